// write COMn KEY=value... | FILE: the values checked first, then Save
// Setting's commands for what they change (or all of them), and a report.
#include "cli_run.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "line_options.h"
#include "running_operation.h"
#include "setting_values.h"

namespace cli {

// Runs the write command. GatherValues checks every value before any port is opened, so a bad
// value or an unreadable file ends the run before the module hears anything. WriteValues then does
// the exchange, and the one report is printed on standard error, and also as JSON on standard
// output with --json.
int Run::Write() {
  std::vector<NewValue> values;
  if (const int code = GatherValues(values); code != kExitOk) return code;
  WriteReport report;
  // words[0] is the command and words[1] the port, as in "write COM51 ATN=Desk".
  report.port = args_.words[1];
  // Seeds not_sent with the given keys in Save Setting's order, each key once even when repeated.
  // If WriteValues returns early, because the port did not open or the dump was not read, the
  // report then lists every key as unsent. WriteValues replaces this list once it has planned the
  // send.
  for (const char* key : kSaveSettingOrder) {
    for (const NewValue& v : values) {
      if (std::strcmp(v.field->key, key) == 0) {
        report.not_sent.emplace_back(key);
        break;
      }
    }
  }
  const int code = WriteValues(values, report);
  report.exit_code = code;
  report.done = code == kExitOk;
  PrintWriteReport(report, kProgram, err_);
  if (args_.json) PrintWriteReportJson(report, out_);
  return code;
}

// Fills values with checked pairs from either one settings file or the KEY=value words, and
// returns a usage code at the first problem. The first word decides the source. "desk.cfg" does
// not look like a pair, so it is read as a file. "ATY=1" does look like one, so every word must
// then be a known setting, and the run stops with "not a setting to write: ATY=1".
int Run::GatherValues(std::vector<NewValue>& values) {
  const std::vector<std::string> words(args_.words.begin() + 2, args_.words.end());
  // from_file_ is kept for WriteValues, where a file sends every setting unless --changed is
  // given.
  from_file_ = !LooksLikePair(words[0]);
  std::vector<std::string> entries;
  std::string source;
  if (from_file_) {
    if (words.size() != 1) return Usage("write takes one settings file, or KEY=value words");
    // Prefix for complaints, so that they name the file, as in "badvalue.cfg: ATC takes 0".
    source = words[0] + ": ";
    if (const int code = ReadEntries(words[0], entries); code != kExitOk) return code;
  } else {
    for (const std::string& word : words) {
      const SettingsField* field = IsPair(word) ? FindSettingsField(word.c_str()) : nullptr;
      if (field == nullptr) {
        return Usage("not a setting to write: " + word +
                     " (keys: ATC ATD ATE ATG ATH ATK ATL ATM ATN ATO ATP ATQ ATR ATS ATX)");
      }
    }
    entries = words;
  }
  for (const std::string& entry : entries) {
    const SettingsField* field = FindSettingsField(entry.c_str());
    // Every entry here has a three-letter key and '=' at index 3, so the value starts at index 4:
    // "ATN=Desk Link" gives "Desk Link".
    const std::string value = entry.substr(4);
    // A settings file names the address of the module it was saved from:
    // that one is never written.
    if (from_file_ && std::strcmp(field->key, "ATB") == 0) continue;
    // On the command line ATB is not skipped, and this check refuses it.
    if (const std::string complaint = CheckSettingValue(*field, value); !complaint.empty()) {
      return Usage(source + complaint);
    }
    values.push_back({field, value});
  }
  // Reached when a file holds no settings pairs, or holds only an ATB line.
  if (values.empty()) {
    return Usage(source + "no settings lines (KEY=value, as Save Settings File writes them)");
  }
  return kExitOk;
}

// Checks only the shape: "AT", then any letter, then '=' at index 3. IsPair also requires the key
// to be a known setting.
bool Run::LooksLikePair(const std::string& word) {
  return word.size() >= 4 && word[3] == '=' && word.compare(0, 2, "AT") == 0;
}

bool Run::IsPair(const std::string& word) {
  return word.size() >= 4 && word[3] == '=' && FindSettingsField(word.c_str()) != nullptr;
}

// Reads the file one byte at a time, splits it on '\n' and keeps only lines that are known
// settings pairs, dropping comments and other text. A file error exits with kExitPort, the same
// code a port that does not open gets.
int Run::ReadEntries(const std::string& name, std::vector<std::string>& entries) {
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) {
    Say(name + ": " + std::strerror(errno));
    return kExitPort;
  }
  std::string line;
  int c;
  // Cleared so that an errno left over from earlier calls is not reported as this file's read
  // error.
  errno = 0;
  while ((c = std::getc(file)) != EOF) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    if (IsPair(line)) entries.push_back(line);
    line.clear();
  }
  // errno and the error flag are taken before fclose, which can change errno. If errno is still 0,
  // the message uses EIO's text.
  const int error = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {  // a folder opens, and then every read fails
    Say(name + ": " + std::strerror(error != 0 ? error : EIO));
    return kExitPort;
  }
  // A last line without a trailing newline is still taken.
  if (IsPair(line)) entries.push_back(line);
  for (std::string& entry : entries) {
    // The '\r' is removed only after IsPair has accepted the line, so it never reaches the value
    // check: "ATN=Desk\r" becomes "ATN=Desk".
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();  // a file saved on Windows
  }
  return kExitOk;
}

// Lists the keys Save Setting will send, in its order. send is a copy, so adding ATQ leaves the
// caller's set unchanged. A silent module (confirmed ATQ '1') gets ATQ whenever anything is sent.
// ATO is kept only when the working record is a master (ATR '0'). Example: {ATP, ATN} on a
// speaking slave plans as ATN, ATP.
std::vector<std::string> Run::Planned(SettingKeys send, const ModuleSettings& working) const {
  if (!send.Empty() && session_.ConfirmedSettings.ATQ == '1') send.Add("ATQ");
  std::vector<std::string> keys;
  for (const char* key : kSaveSettingOrder) {
    if (send.Has(key) && (working.ATR == '0' || std::strcmp(key, "ATO") != 0)) keys.emplace_back(key);
  }
  return keys;
}

// Opens the port, reads the dump, applies the values to a copy of the confirmed settings, and runs
// Save Setting's steps for the planned keys. It then rewrites the report with the keys the module
// acknowledged, the first key it failed on, and the keys never sent.
int Run::WriteValues(const std::vector<NewValue>& values, WriteReport& report) {
  const std::string& com = report.port;
  if (const int code = Open(com); code != kExitOk) return code;
  // Set before anything can fail, so an early return still reports the line the port was opened
  // at.
  report.line = LineOptions(session_.PortSelection);
  // The dump alone: the address is never written, so "ATB?" is not asked.
  if (const int code = ReadOpened(ModuleRead::kDumpOnly); code != kExitOk) return code;

  ModuleSettings working = session_.ConfirmedSettings;
  for (const NewValue& v : values) {
    // Text values go through StoreTextField. Every other field holds one character, the value's
    // first, whose length GatherValues has already checked.
    if (v.field->is_text) {
      std::string value = v.value;
      const bool address = std::strcmp(v.field->key, "ATD") == 0;
      // The module keeps an address in capitals: a value in small letters is no change.
      if (address) std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      StoreTextField(working, *v.field, value.data(), value.size(), address);
    } else {
      *FieldIn(working, *v.field) = v.value[0];
    }
  }
  SettingKeys send;
  // With --all, or with a file and no --changed, every setting is sent. Otherwise only fields
  // whose bytes, over the field's width, differ from the confirmed record are sent. So "ATN=Serial
  // Adaptor" on a module already named that sends nothing.
  if (args_.all || (from_file_ && !args_.changed)) {
    send = SettingKeys::All();
  } else {
    for (const NewValue& v : values) {
      if (std::memcmp(FieldIn(working, *v.field), FieldIn(session_.ConfirmedSettings, *v.field), v.field->width) != 0) {
        send.Add(v.field->key);
      }
    }
  }
  const std::vector<std::string> planned = Planned(send, working);
  report.not_sent = planned;
  // Nothing differs: the port is closed and the run exits 0 with "nothing to change".
  if (planned.empty()) {
    Close();
    Say(com + ": nothing to change");
    return kExitOk;
  }

  // The line choices come from the values, where the page takes them from
  // its controls: the port follows them after "ATL", "ATM", "ATK" and "ATC".
  SaveSettingLine line{0, -1};
  const PortLineSettings module_line = ModuleLine(working, session_.PortSelection);
  line.baudRate = module_line.baudRate;
  if (working.ATM >= '0' && working.ATM <= '2') line.parityPosition = working.ATM - '0';
  // PortSelection is changed in the session, so the steps reopen the port with the module's new
  // stop bits and flow control. For example, ATL=1 ATK=1 ATC=1 leaves the port at 9600 8N2 with
  // flow control on.
  session_.PortSelection.stopBits = module_line.stopBits;
  session_.PortSelection.flowFlags = module_line.flowFlags;

  RunningOperation save(session_, Operation::kSaveSetting, this);
  save.ShowBusy();
  const CancelScope scope(session_);
  SettingKeys acknowledged;
  // done is nonzero on success; acknowledged collects each key the module acknowledged.
  const int done = RunSaveSettingSteps(session_, working, line, scope, send, &acknowledged);
  save.End();
  session_.CurrentSettings = session_.ConfirmedSettings;
  // A port that failed to reopen is told apart from a module failure by the last message shown.
  const bool port_failed = ui_.Last() == kSettingsPortOpenError;
  const int code = done != 0 ? kExitOk : port_failed ? kExitPort : ExchangeFailure();
  const PortLineSettings now = session_.OpenedPortSettings.selection;
  Close();

  report.acknowledged.clear();
  report.not_sent.clear();
  // Sorts the planned keys into three groups. Acknowledged keys go first. On a failed exchange
  // with a usable port, the first unacknowledged key is the one sent and not acknowledged. The
  // rest were never sent. Example: ATN=Desk ATM=2 ATL=1 plans ATN, ATL, ATM. With ATM answered by
  // ERROR, ATN and ATL are acknowledged, ATM failed, and nothing is left unsent.
  for (const std::string& key : planned) {
    if (acknowledged.Has(key.c_str())) {
      report.acknowledged.push_back(key);
    } else if (!port_failed && report.failed.empty() && done == 0) {
      report.failed = key;  // sent, and not acknowledged
    } else {
      report.not_sent.push_back(key);
    }
  }
  // Where the module listens now: at what it acknowledged.
  report.line = LineOptions(ModuleLine(session_.ConfirmedSettings, now));
  // StderrUi trims the blanks, so this prints "Success" or "Save Setting Fail !!".
  ui_.ShowMessage(done != 0 ? " Success " : " Save Setting Fail !! ", MessageIcon::None, "");
  if (done != 0) Say(com + " now at " + LineText(now));
  return code;
}

}  // namespace cli
