// Paring: each module gets the other's address, as the address boxes show
// it, as its bonded address. Both groups stay open and ready afterwards.
#include <QByteArray>
#include <cstring>

#include "device_paring_dlg.h"
#include "message_box.h"

void CDeviceParingDlg::OnParing() {
  if (session_.OperationRunning()) return;
  const CancelScope scope(session_);
  Fetch();
  // The ATB field holds 14 characters: a longer box is refused before
  // anything is sent, rather than cut to the address of another module.
  ModuleSettings records[2] = {session_.MasterSettings, session_.SlaveSettings};
  for (PairSide side : {PairSide::kMaster, PairSide::kSlave}) {
    const QByteArray text = GroupOf(side).address.toUtf8();
    if (StoreBoxAddress(records[int(side)], std::string_view(text.constData(), std::size_t(text.size()))) == 0) {
      dlg::MessageBox(this, QStringLiteral("%1 Device1 Address is too long: at most %2 characters without '-'")
                                .arg(QLatin1String(GroupOf(side).title))
                                .arg(kPairAddressChars));
      return;
    }
  }
  // The boxes show the addresses as they are sent, without '-'.
  for (PairSide side : {PairSide::kMaster, PairSide::kSlave}) {
    const Group g = GroupOf(side);
    g.settings = records[int(side)];
    g.address = FieldText(g.settings.ATB);
  }
  Push();

  RunningOperation paring(session_, Operation::kParing, this);
  paring.ShowBusy();
  EnterParingState(ParingState::kRunning);
  const PairLines lines{ReadGroupLine(GroupOf(PairSide::kMaster)), ReadGroupLine(GroupOf(PairSide::kSlave))};
  const int paired = RunPairingSteps(session_, lines, session_.MasterSettings, session_.SlaveSettings, scope);
  // The page was left: it has been reset, the port closed and busy dropped.
  if (scope.Cancelled()) return;
  // A module whose port went away meanwhile has closed its group.
  EnterParingState(MasterReady != 0 && SlaveReady != 0 ? ParingState::kUsable : ParingState::kUnusable);
  paring.End();
  dlg::MessageBox(this, QLatin1String(paired != 0 ? "Paring Success" : "Paring Fail"));
}
