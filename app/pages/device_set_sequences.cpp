// What the Local Device Settings page's handlers share: the baud code table,
// the reopen, the command step, the re-entry guard and the running state of
// Save Setting and Factory Reset.
//
// The handlers themselves: device_set_open.cpp (Port Open and Close, the
// read, ShowModuleSettings), device_set_transmit.cpp (the AT Command Test
// box), device_set_file.cpp (the settings file), save_setting_sequence.cpp
// and factory_reset_sequence.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "at_exchange.h"
#include "at_reply_parser.h"
#include "bitmap_button.h"
#include "busy_cursor.h"
#include "comwire.h"
#include "device_set_internal.h"
#include "device_set_steps.h"
#include "message_box.h"
#include "message_dlg.h"
#include "resource.h"
#include "sequence_progress.h"

// Returns the list position of a baud code, or -1 when kBaudCodes holds no such code;
// ShowModuleSettings then keeps the previous SelectedBaudIndex.
int BaudListPositionOfCode(char code) {
  for (int i = 0; i < kBaudCodeCount; ++i) {
    if (kBaudCodes[i] == code) return i;
  }
  return -1;
}

// The reverse lookup: a position outside the table, such as -1 for a list without a selection,
// gives 0, and ApplyLineChoices then leaves ATL as it was.
char BaudCodeAtListPosition(int position) {
  return position >= 0 && position < kBaudCodeCount ? kBaudCodes[position] : 0;
}

// open_flag is cleared before the open, so it stays 0 when gComOpen fails and becomes 1 only when
// it returns nonzero; the result of gComOpen is passed on.
int ReopenPort(const PortLineSettings& line, uint32_t& open_flag) {
  gComClose();
  open_flag = 0;
  DelayWithMessages(200);
  const int opened = gComOpen(line.portName, line.dataBits, line.parity, line.stopBits,
                              line.baudRate, line.flowFlags);
  if (opened != 0) open_flag = 1;
  return opened;
}

// Turns the list and radio choices into the module's characters. A choice the record has no
// character for leaves its field unchanged: parity position 1 gives ATM '1', while position -1
// keeps ATM, and stop bits or flow flags other than the two known values keep ATK and ATC.
void ApplyLineChoices(ModuleSettings& record, int baud_position, int parity_position) {
  if (char code = BaudCodeAtListPosition(baud_position)) record.ATL = code;
  if (parity_position >= 0 && parity_position <= 2) record.ATM = char('0' + parity_position);
  if (PortSelection.stopBits == kStopOne) record.ATK = '0';
  if (PortSelection.stopBits == kStopTwo) record.ATK = '1';
  if (PortSelection.flowFlags == kFlowNone) record.ATC = '0';
  if (PortSelection.flowFlags == kFlowHandshake) record.ATC = '1';
}

namespace devset {

namespace {
constexpr std::size_t kArgumentSize = 256;
bool g_sequence_running = false;  // window thread only
}  // namespace

// Returns 0 when the send fails; otherwise it returns what ParseAtResponse gives for the reply.
// That reply is read into a local buffer and is not kept.
int CommandStep(const char* key, const char* argument) {
  char reply[kAtReplyCapacity] = {};
  int32_t length = 0;
  ReportSequenceStep(key);
  if (SendAtCommand(key, argument) == 0) return 0;
  return ParseAtResponse(reply, &length, sizeof reply);
}

// A text field is sent as '=' followed by at most width - 1 characters, ending sooner at a zero
// byte. Any other field is sent as its first character alone. For example, a text field of width 9
// holding "1234" gives "=1234".
int FieldStep(const ModuleSettings& record, const char* key) {
  const SettingsField* field = FindSettingsField(key);
  const char* value = FieldIn(record, *field);
  char argument[kArgumentSize] = {};
  if (field->is_text) {
    std::snprintf(argument, sizeof argument, "=%.*s", int(field->width - 1), value);
  } else {
    std::snprintf(argument, sizeof argument, "%c", value[0]);
  }
  return CommandStep(key, argument);
}

// Copies the full field width, including any zero bytes after the text.
void CopyField(ModuleSettings& to, const ModuleSettings& from, const char* key) {
  const SettingsField* field = FindSettingsField(key);
  std::memcpy(FieldIn(to, *field), FieldIn(from, *field), field->width);
}

// The flag is set while a SequenceScope lives and cleared when it is destroyed; Running reports
// it.
SequenceScope::SequenceScope() { g_sequence_running = true; }
SequenceScope::~SequenceScope() { g_sequence_running = false; }
bool SequenceScope::Running() { return g_sequence_running; }

// At most size - 1 characters are copied, and never more than field_width, so the member always
// ends with a zero even when the field fills its width.
void TextToMember(char* member, std::size_t size, const char* field, std::size_t field_width) {
  std::memset(member, 0, size);
  std::memcpy(member, field, strnlen(field, std::min(size - 1, field_width)));
}

namespace {

// The controls a running sequence disables and its end enables again, apart
// from the buttons: the port set but the COM list, and the settings set but
// the read-only Device Address.
constexpr int kLineControls[] = {res::IDC_BAUD_LIST,    res::IDC_PARITY_LIST, res::IDC_FLOW_DISABLED,
                                 res::IDC_FLOW_ENABLED, res::IDC_STOP_ONE,    res::IDC_STOP_TWO};
constexpr int kEditableSettings[] = {res::IDC_DEVICE_NAME,      res::IDC_PIN_CODE,
                                     res::IDC_BONDED_ADDRESS,   res::IDC_NON_DISCOVERABLE,
                                     res::IDC_DISCOVERABLE,     res::IDC_MASTER_ROLE,
                                     res::IDC_SLAVE_ROLE};
constexpr int kCommandButtons[] = {res::IDC_PORT_OPEN, res::IDC_SAVE_SETTING, res::IDC_FACTORY_RESET,
                                   res::IDC_ADVANCED_SETTINGS, res::IDC_TRANSMIT};

}  // namespace

// m_waitDialog must already exist (WaitNotice makes it). Step reports go to the notice until
// LeaveRunningState. Every button gets a grey or given face, and the buttons, the line controls
// and the editable settings are disabled.
void EnterRunningState(CDeviceSetDlg& page, int save_face, int reset_face) {
  page.m_waitDialog->show();
  SetSequenceStepHook(&CMessageDlg::OnSequenceStep, page.m_waitDialog);
  CDeviceSetDlg::SetFace(page.m_portOpenButton, res::IDB_PORT_OPEN_GREY);
  CDeviceSetDlg::SetFace(page.m_saveSettingButton, save_face);
  CDeviceSetDlg::SetFace(page.m_factoryResetButton, reset_face);
  CDeviceSetDlg::SetFace(page.m_advancedButton, res::IDB_ADVANCED_GREY);
  CDeviceSetDlg::SetFace(page.m_transmitButton, res::IDB_TRANSMIT_GREY);
  page.update();
  page.EnableItems(kCommandButtons, false);
  page.EnableItems(kLineControls, false);
  page.EnableItems(kEditableSettings, false);
  dlg::SyncBusyCursors();
}

// Undoes EnterRunningState in reverse: it restores the faces and enables the controls, detaches
// step reports before ending the notice, and clears BusyFlag. The message box comes last, so it
// appears over a page that can already be used.
void LeaveRunningState(CDeviceSetDlg& page, const char* message) {
  CDeviceSetDlg::SetFace(page.m_portOpenButton, res::IDB_PORT_OPEN_DARK);
  CDeviceSetDlg::SetFace(page.m_saveSettingButton, res::IDB_SAVE_SETTING);
  CDeviceSetDlg::SetFace(page.m_factoryResetButton, res::IDB_FACTORY_RESET);
  CDeviceSetDlg::SetFace(page.m_advancedButton, res::IDB_ADVANCED);
  CDeviceSetDlg::SetFace(page.m_transmitButton, res::IDB_TRANSMIT);
  page.EnableItems(kCommandButtons, true);
  page.update();
  page.EnableItems(kLineControls, true);
  page.EnableItems(kEditableSettings, true);
  SetSequenceStepHook(nullptr, nullptr);
  page.m_waitDialog->End();
  BusyFlag = 0;
  dlg::SyncBusyCursors();
  dlg::MessageBox(&page, QString::fromLatin1(message));
}

}  // namespace devset
