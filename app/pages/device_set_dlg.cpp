/*
 * Drives the settings page: each State is a table of rows (control, face, enabled) that RowsOf
 * selects and EnterState applies. The constructor binds controls, wires the buttons and radios and
 * fetches on the user's edits. The show handler copies the module's address, name, PIN code and
 * bonded address from CurrentSettings into fixed-size members and pushes them. A long operation
 * brackets its run with EnterRunningState, which shows a wait dialog fed by the sequence's
 * progress hook, and LeaveRunningState, which undoes that, ends busy and shows the outcome.
 */
#include "device_set_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <cstring>

#include "advanced_dlg.h"
#include "bitmap_button.h"
#include "control_states.h"
#include "device_set_internal.h"
#include "message_box.h"
#include "message_dlg.h"
#include "module_settings.h"
#include "resource.h"
#include "sequence_progress.h"
#include "templates.h"

using namespace res;

namespace {

using Row = dlg::ControlState;
constexpr int kKeep = dlg::kKeepFace;

// The port set but the COM list, and the settings set.
#define LINE_CONTROLS(on)                                                                   \
  {IDC_BAUD_LIST, kKeep, on}, {IDC_PARITY_LIST, kKeep, on}, {IDC_FLOW_ENABLED, kKeep, on},  \
      {IDC_FLOW_DISABLED, kKeep, on}, {IDC_STOP_ONE, kKeep, on}, {IDC_STOP_TWO, kKeep, on}
// The device address is not among these; each table lists it on its own, since it is editable in a
// different set of states.
#define EDITABLE_SETTINGS(on)                                                                    \
  {IDC_DEVICE_NAME, kKeep, on}, {IDC_PIN_CODE, kKeep, on}, {IDC_BONDED_ADDRESS, kKeep, on},      \
      {IDC_NON_DISCOVERABLE, kKeep, on}, {IDC_DISCOVERABLE, kKeep, on},                          \
      {IDC_MASTER_ROLE, kKeep, on}, {IDC_SLAVE_ROLE, kKeep, on}

// Differs from kClosed: Transmit is disabled and the line controls are enabled, since nothing on
// the page has been opened yet.
constexpr Row kShownClosed[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN, true},           {IDC_TRANSMIT, IDB_TRANSMIT_GREY, false},
    {IDC_SAVE_SETTING, IDB_SAVE_SETTING_GREY, false}, {IDC_FACTORY_RESET, IDB_FACTORY_RESET_GREY, false},
    {IDC_ADVANCED_SETTINGS, IDB_ADVANCED_GREY, false}, {IDC_COM_LIST, kKeep, true},
    LINE_CONTROLS(true),                             {IDC_DEVICE_ADDRESS, kKeep, false},
    EDITABLE_SETTINGS(false)};
// The port button stays enabled with a grey face so a click can close; while open, the COM list
// and the line controls are locked and the module's fields are editable.
constexpr Row kShownOpen[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_GREY, true},      {IDC_TRANSMIT, IDB_TRANSMIT, true},
    {IDC_SAVE_SETTING, IDB_SAVE_SETTING, true},     {IDC_FACTORY_RESET, IDB_FACTORY_RESET, true},
    {IDC_ADVANCED_SETTINGS, IDB_ADVANCED, true},    {IDC_COM_LIST, kKeep, false},
    LINE_CONTROLS(false),                           {IDC_DEVICE_ADDRESS, kKeep, true},
    EDITABLE_SETTINGS(true)};
// Transmit keeps its state: it answers "Please. Port Open" on a closed port.
constexpr Row kClosed[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN, true},           {IDC_TRANSMIT, IDB_TRANSMIT_GREY, true},
    {IDC_SAVE_SETTING, IDB_SAVE_SETTING_GREY, false}, {IDC_FACTORY_RESET, IDB_FACTORY_RESET_GREY, false},
    {IDC_ADVANCED_SETTINGS, IDB_ADVANCED_GREY, false}, {IDC_COM_LIST, kKeep, true},
    {IDC_DEVICE_ADDRESS, kKeep, false},             EDITABLE_SETTINGS(false)};
// Only the port button and COM list are re-enabled so another port can be picked; every other
// control keeps its state.
constexpr Row kRetry[] = {{IDC_PORT_OPEN, IDB_PORT_OPEN, true}, {IDC_COM_LIST, kKeep, true}};
// Unlike kShownOpen, the face is dark and the line controls stay enabled after a read.
constexpr Row kOpenRead[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_DARK, true},      {IDC_TRANSMIT, IDB_TRANSMIT, true},
    {IDC_SAVE_SETTING, IDB_SAVE_SETTING, true},     {IDC_FACTORY_RESET, IDB_FACTORY_RESET, true},
    {IDC_ADVANCED_SETTINGS, IDB_ADVANCED, true},    {IDC_COM_LIST, kKeep, false},
    LINE_CONTROLS(true),                            {IDC_DEVICE_ADDRESS, kKeep, true},
    EDITABLE_SETTINGS(true)};
// Every control is disabled and only the running operation's button turns dark; kResetting differs
// only in which face is dark.
constexpr Row kSaving[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_GREY, false},      {IDC_SAVE_SETTING, IDB_SAVE_SETTING_DARK, false},
    {IDC_FACTORY_RESET, IDB_FACTORY_RESET_GREY, false}, {IDC_ADVANCED_SETTINGS, IDB_ADVANCED_GREY, false},
    {IDC_TRANSMIT, IDB_TRANSMIT_GREY, false},        LINE_CONTROLS(false),
    EDITABLE_SETTINGS(false)};
constexpr Row kResetting[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_GREY, false},      {IDC_SAVE_SETTING, IDB_SAVE_SETTING_GREY, false},
    {IDC_FACTORY_RESET, IDB_FACTORY_RESET_DARK, false}, {IDC_ADVANCED_SETTINGS, IDB_ADVANCED_GREY, false},
    {IDC_TRANSMIT, IDB_TRANSMIT_GREY, false},        LINE_CONTROLS(false),
    EDITABLE_SETTINGS(false)};
// The four buttons stay enabled while Transmit waits; the page's exchange
// guard keeps them from starting anything.
constexpr Row kTransmitting[] = {
    {IDC_SAVE_SETTING, IDB_SAVE_SETTING_GREY, true}, {IDC_FACTORY_RESET, IDB_FACTORY_RESET_GREY, true},
    {IDC_ADVANCED_SETTINGS, IDB_ADVANCED_GREY, true}, {IDC_TRANSMIT, IDB_TRANSMIT_DARK, true}};
// Restores the normal faces of the four buttons kTransmitting greyed.
constexpr Row kTransmitted[] = {
    {IDC_SAVE_SETTING, IDB_SAVE_SETTING, true}, {IDC_FACTORY_RESET, IDB_FACTORY_RESET, true},
    {IDC_ADVANCED_SETTINGS, IDB_ADVANCED, true}, {IDC_TRANSMIT, IDB_TRANSMIT, true}};

#undef LINE_CONTROLS
#undef EDITABLE_SETTINGS

// The switch covers every State; the empty span is returned only for a value outside the enum, and
// then ApplyStates gets no rows.
std::span<const Row> RowsOf(CDeviceSetDlg::State state) {
  switch (state) {
    case CDeviceSetDlg::State::kShownClosed: return kShownClosed;
    case CDeviceSetDlg::State::kShownOpen: return kShownOpen;
    case CDeviceSetDlg::State::kClosed: return kClosed;
    case CDeviceSetDlg::State::kRetry: return kRetry;
    case CDeviceSetDlg::State::kOpenRead: return kOpenRead;
    case CDeviceSetDlg::State::kSaving: return kSaving;
    case CDeviceSetDlg::State::kResetting: return kResetting;
    case CDeviceSetDlg::State::kTransmitting: return kTransmitting;
    case CDeviceSetDlg::State::kTransmitted: return kTransmitted;
  }
  return {};
}

}  // namespace

CDeviceSetDlg::CDeviceSetDlg(Session& session, QWidget* parent)
    : CPortPage(session, res::Template(IDD_DEVICE_SET), parent, kPortGroupIds, kSettingsPortOpenError) {
  m_baudList = ItemAs<QComboBox>(IDC_BAUD_LIST);
  m_parityList = ItemAs<QComboBox>(IDC_PARITY_LIST);
  m_log = ItemAs<QTextEdit>(IDC_LOG);

  ItemAs<dlg::BitmapButton>(IDC_PORT_OPEN)->SetFace(IDB_PORT_OPEN);

  OnClicked(IDC_PORT_OPEN, [this] { OnPortOpenClose(); });
  OnClicked(IDC_TRANSMIT, [this] { OnTransmit(); });
  OnClicked(IDC_SAVE_SETTING, [this] { OnSaveSetting(); });
  OnClicked(IDC_FACTORY_RESET, [this] { OnFactoryReset(); });
  OnClicked(IDC_ADVANCED_SETTINGS, [this] { OnAdvancedSettings(); });
  OnClicked(IDC_NON_DISCOVERABLE, [this] { OnNonDiscoverable(); });
  OnClicked(IDC_DISCOVERABLE, [this] { OnDiscoverable(); });
  OnClicked(IDC_MASTER_ROLE, [this] { OnMasterRole(); });
  OnClicked(IDC_SLAVE_ROLE, [this] { OnSlaveRole(); });
  // Only the user's edits fetch: a push sets the edits one by one, and a
  // fetch on each of those changes would take back the texts not pushed yet.
  for (int id : {IDC_DEVICE_ADDRESS, IDC_DEVICE_NAME, IDC_PIN_CODE, IDC_BONDED_ADDRESS}) {
    connect(ItemAs<QLineEdit>(id), &QLineEdit::textEdited, this, [this] { Fetch(); });
  }
}

CDeviceSetDlg::~CDeviceSetDlg() = default;

// Creates the wait dialog on first use, as a hidden child of the page, and returns that same
// dialog on every later call.
CMessageDlg* CDeviceSetDlg::WaitNotice() {
  if (m_waitDialog == nullptr) {
    m_waitDialog = new CMessageDlg(this);
    m_waitDialog->hide();
  }
  return m_waitDialog;
}


void CDeviceSetDlg::EnterState(State state) { dlg::ApplyStates(*this, RowsOf(state)); }

// The last argument caps each text: 14 characters for the addresses, 31 for the name, 8 for the
// PIN code; the AT command has no cap.
void CDeviceSetDlg::DoDataExchange(dlg::DataExchange& dx) {
  dx.Text(IDC_DEVICE_ADDRESS, m_deviceAddress, sizeof m_deviceAddress, 14);
  dx.Text(IDC_DEVICE_NAME, m_deviceName, sizeof m_deviceName, 31);
  dx.Text(IDC_PIN_CODE, m_pinCode, sizeof m_pinCode, 8);
  dx.Text(IDC_BONDED_ADDRESS, m_bondedAddress, sizeof m_bondedAddress, 14);
  dx.Text(IDC_AT_COMMAND, m_atCommand);
}

// The shown flag is ignored; the state follows PortOpenFlag, and the four members are filled from
// CurrentSettings (ATB, ATN, ATP, ATD) before Push writes them to the edits.
void CDeviceSetDlg::OnShowChanged(bool) {
  EnterState(session_.PortOpenFlag != 0 ? State::kShownOpen : State::kShownClosed);
  ApplyPortSelection();
  devset::TextToMember(m_deviceAddress, session_.CurrentSettings.ATB);
  devset::TextToMember(m_deviceName, session_.CurrentSettings.ATN);
  devset::TextToMember(m_pinCode, session_.CurrentSettings.ATP);
  devset::TextToMember(m_bondedAddress, session_.CurrentSettings.ATD);
  Push();
  update();
}

// WaitNotice must run before the hook is set: it is what creates m_waitDialog, which the hook
// receives.
void CDeviceSetDlg::EnterRunningState(State running) {
  WaitNotice()->show();
  SetSequenceStepHook(session_.Buffers.Progress, &CMessageDlg::OnSequenceStep, m_waitDialog);
  EnterState(running);
}

// The hook is removed before the dialog ends so that no later step reaches it; the message comes
// only after busy has ended.
void CDeviceSetDlg::LeaveRunningState(RunningOperation& operation, const char* message) {
  // The port as it is now: a reopen may have failed, or the user left the
  // page and the main window closed it.
  EnterState(session_.PortOpenFlag != 0 ? State::kOpenRead : State::kShownClosed);
  SetSequenceStepHook(session_.Buffers.Progress, nullptr, nullptr);
  WaitNotice()->End();
  operation.EndBusy();
  dlg::MessageBox(this, QString::fromLatin1(message));
}

// The modal dialog edits CurrentSettings in place, parented to the top-level window.
void CDeviceSetDlg::OnAdvancedSettings() {
  CAdvancedDlg dialog(session_.CurrentSettings, window());
  dialog.DoModal();
}

// Radio clicks write straight into CurrentSettings: ATH '0' or '1' for discoverability, and ATR
// '0' for the master role or '1' for the slave role.
void CDeviceSetDlg::OnNonDiscoverable() { session_.CurrentSettings.ATH = '0'; }
void CDeviceSetDlg::OnDiscoverable() { session_.CurrentSettings.ATH = '1'; }
void CDeviceSetDlg::OnMasterRole() { session_.CurrentSettings.ATR = '0'; }
void CDeviceSetDlg::OnSlaveRole() { session_.CurrentSettings.ATR = '1'; }
