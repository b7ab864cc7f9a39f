// The Local Device Settings page's own exchanges with the module, without any
// widget, on top of the shared steps (module_steps.h): the read after Port
// Open and the command steps of Save Setting and Factory Reset.
//
// The page (device_set_dlg.h) puts its controls' values in and shows the
// results; everything here works on the session's settings records
// (CurrentSettings, ConfirmedSettings), its port records (PortSelection,
// OpenedPortSettings, PortOpenFlag), its AT buffers and the command layer, so
// tests drive it without a window.
//
// Results follow the command layer: 1 done, 0 stopped; the operation that
// failed has shown its own message box. Window thread only.
//
// Save Setting and Factory Reset run with the session's BusyFlag set. When the
// running operation is ended in the middle (a tab change, File > Exit:
// Session::EndRunningOperation), busy drops and the port closes: the steps
// then stop at their next pause or reopen instead of sending more or opening
// the port behind a page no longer shown.
#pragma once

#include <cstdint>

#include "baud_rates.h"
#include "module_settings.h"
#include "module_steps.h"
#include "session.h"

// Reads the module into `read`: "ATI1" (the dump), then the address with
// "ATB?" (stored without '-'). A module that keeps silent (ATQ '1' in the
// dump) is made to answer with "ATQ0" before "ATB?" and set silent again with
// "ATQ1" after it. Fields the dump does not name keep their values; on
// failure `read` holds whatever the dump had stored.
int ReadModuleSettings(AtBuffers& buffers, ModuleSettings& read);

// The command step that writes field `key` of `record`: a character field
// goes out as "%c", a text field as "=%s".
int FieldStep(AtBuffers& buffers, const ModuleSettings& record, const char* key);
// Copies field `key` of `from` into `to`, all of its bytes.
void CopyField(ModuleSettings& to, const ModuleSettings& from, const char* key);

// What the page's controls give Save Setting beyond the working copy.
struct SaveSettingLine {
  // Baud rate of the baud list's selected entry; 0 when the list has no
  // selection (the module reported a rate the list does not offer): the
  // reopen after "ATL" then keeps the port's current rate.
  uint32_t baudRate;
  // Parity list position; outside 0 to 2 the reopen keeps the current parity.
  int parityPosition;
};

// Puts the line choices into `record`: ATL from the baud list position
// (positions 0 to 10; others keep the code), ATM from the parity position
// (0 to 2; others keep it), ATK from `port_line`'s stop bits (0 or 2) and
// ATC from its flow-control flags (0 or 6).
void ApplyLineChoices(ModuleSettings& record, int baud_position, int parity_position,
                      const PortLineSettings& port_line);

// A set of Save Setting's commands, by key.
class SettingKeys {
 public:
  // Every command Save Setting sends: "ATR" to "ATQ" (a slave's "ATO" is
  // never sent).
  static SettingKeys All();
  void Add(const char* key);
  bool Has(const char* key) const;
  bool Empty() const { return bits_ == 0; }
  bool operator==(const SettingKeys&) const = default;

 private:
  uint32_t bits_ = 0;  // bit i: kSettingsFields[i]
};

// The keys in the order Save Setting sends them.
inline constexpr const char* kSaveSettingOrder[] = {"ATR", "ATO", "ATN", "ATP", "ATD", "ATG", "ATH", "ATE",
                                                    "ATX", "ATS", "ATL", "ATM", "ATK", "ATC", "ATQ"};

// Save Setting's command steps on the working copy `working`, "ATR" to "ATQ",
// with their pauses and the four reopens. After each acknowledged step the
// step's field of ConfirmedSettings takes working's value, so ConfirmedSettings is
// always what the module acknowledged. A reopen that fails shows
// "Port Open Error!!" and ends the steps with PortOpenFlag 0. `scope` is the
// handler's: once the running operation was ended the steps stop.
//
// `send` picks the commands that go out (the page sends all); each keeps its
// place in the order, its pause and its reopen, and the others are left out
// with theirs. A silent module (ConfirmedSettings.ATQ '1') is made to answer
// first and always gets its "ATQ" step, so it is silent again at the end.
// Nothing is sent when `send` is empty. `acknowledged`, when given, receives
// the keys the module acknowledged, also when a later step failed.
//
// A value of `working` that `send` picks and that holds a control character is
// refused (kControlCharacterFormat) before the first command.
int RunSaveSettingSteps(Session& session, const ModuleSettings& working, const SaveSettingLine& line, const CancelScope& scope,
                        SettingKeys send = SettingKeys::All(), SettingKeys* acknowledged = nullptr);

// Factory Reset's steps: "ATZ0", the fixed configuration (115200 baud, master,
// "VATROHOST2", escape off, responses off) and the two reopens. `working` is the
// working copy; it takes the factory values and each follow-up value as its
// step is acknowledged. The reopens use OpenedPortSettings and its own open
// flag. Once the running operation was ended (`scope`) the steps stop.
int RunFactoryResetSteps(Session& session, ModuleSettings& working, const CancelScope& scope);

inline constexpr char kSettingsPortOpenError[] = "Port Open Error!!";
