// factory-reset COMn: the settings page's Factory Reset.
#include "cli_run.h"

#include "comwire.h"
#include "line_options.h"
#include "running_operation.h"

namespace cli {

int Run::FactoryReset() {
  if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
  ModuleSettings working = session_.CurrentSettings;
  RunningOperation reset(session_, Operation::kFactoryReset, this);
  reset.ShowBusy();
  const CancelScope scope(session_);
  const int done = RunFactoryResetSteps(session_, working, scope);
  reset.End();
  session_.CurrentSettings = session_.ConfirmedSettings = working;
  const int code = done != 0                                ? kExitOk
                   : session_.OpenedPortSettings.openFlag == 0 ? kExitPort
                                                               : ExchangeFailure();
  const PortLineSettings now = session_.OpenedPortSettings.selection;
  Close();
  ui_.ShowMessage(done != 0 ? " Success " : " Factory Reset Fail !! ", MessageIcon::None, "");
  if (done != 0) {
    Say(args_.words[1] + " now at " + LineText(now));
  } else {
    // The working copy holds what the module took: the factory line once
    // "ATZ0" was acknowledged, 115200 baud once "ATL5" was.
    Say(args_.words[1] + " listens at " + LineOptions(ModuleLine(working, now)));
  }
  return code;
}

}  // namespace cli
