// One run of vatrolink-cli: the command its words name, on a session of its
// own, through the same steps as the program's pages.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cancel_scope.h"
#include "cli.h"
#include "cli_args.h"
#include "line_finder.h"
#include "module_settings.h"
#include "open_failure.h"
#include "paring_steps.h"
#include "port_open_flow.h"
#include "session.h"
#include "settings_steps.h"
#include "stderr_ui.h"
#include "write_report.h"

namespace cli {

// "19200 8N1, flow control on".
std::string LineText(const PortLineSettings& line);

class Run {
 public:
  Run(const Args& args, std::FILE* out, std::FILE* err) : args_(args), out_(out), err_(err), ui_(err) {}

  int Dispatch();

 private:
  int Usage(const std::string& why);
  bool Expect(std::size_t least, std::size_t most);
  bool ComArg(std::size_t index);
  void Say(const std::string& text) { std::fprintf(err_, "%s: %s\n", kProgram, text.c_str()); }

  // The line to open `com` at: the options', or with --line auto the one the
  // line finder finds (said on standard error). kExitOk, or the failure after
  // its message.
  int ChooseLine(const std::string& com, PortLineSettings& line);
  int LineSearchFailure(const std::string& com, LineSearchResult result, const OpenFailure& failure);

  // A port that did not open: why, in the pages' words. kExitPort.
  int PortFailure(const std::string& com, const OpenFailure& failure);

  // Opens `com` at the chosen line as the pages' Port Open does.
  // kExitOk, or the failure after its message.
  int Open(const std::string& com);
  void Close();

  // Why the last exchange failed: silence, or a reply that was ERROR or made
  // no sense (its message has been printed).
  int ExchangeFailure() const { return session_.Buffers.AtResponseLength == 0 ? kExitNoAnswer : kExitModuleError; }

  // The read after the open, as Port Open: CurrentSettings and
  // ConfirmedSettings hold what the module reported. On failure the port is
  // closed and the retry message said.
  int ReadOpened(ModuleRead what);
  int OpenAndRead(const std::string& com);

  // The commands, each in a file of its name (cli_read.cpp, cli_write.cpp,
  // cli_factory_reset.cpp, cli_pair.cpp; ports, find-line and at here in
  // cli_run.cpp).
  int Ports();
  int FindLine();
  int At();
  int Read();
  void PrintJson(const ModuleSettings& record);

  // One value to write, checked.
  struct NewValue {
    const SettingsField* field;
    std::string value;
  };

  // The KEY=value words, or the settings lines of the one file, each checked
  // against what the module accepts. kExitOk, or the failure after its
  // message; nothing has been sent either way.
  int GatherValues(std::vector<NewValue>& values);
  // "ATY=1" is a setting the user got wrong, not a file's name.
  static bool LooksLikePair(const std::string& word);
  static bool IsPair(const std::string& word);

  // The KEY=value lines of a settings file; other lines are passed over, as
  // the program's loader does.
  int ReadEntries(const std::string& name, std::vector<std::string>& entries);

  // The commands of Save Setting that `send` picks for the working copy,
  // in their order (a slave's "ATO" never goes; a silent module's "ATQ"
  // always does).
  std::vector<std::string> Planned(SettingKeys send, const ModuleSettings& working) const;

  int Write();
  // Reads the module, then sends what the values change (or all of them).
  int WriteValues(const std::vector<NewValue>& values, WriteReport& report);

  int FactoryReset();

  int Pair();
  int OpenPairGroup(PairSide side, const std::string& com, PortLineSettings& line, const CancelScope& scope);

  const Args& args_;
  std::FILE* out_;
  std::FILE* err_;
  StderrUi ui_;
  Session session_;  // this run's own
  bool from_file_ = false;  // write: the values come from a settings file
};

}  // namespace cli
