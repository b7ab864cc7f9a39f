/*
 * Runs the connect page as a set of button states: each State has a table of faces and enabled
 * flags, and EnterState applies it. The constructor wires the four buttons and a one-shot timer
 * that bounds a device inquiry. OnShowChanged starts every visit over in the closed state. Found
 * devices are appended one per line to a text list. A left click there selects the whole line
 * under the caret, through an event filter and a queued call.
 */
#include "device_connect_dlg.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <span>

#include "bitmap_button.h"
#include "comwire.h"
#include "control_states.h"
#include "resource.h"
#include "templates.h"

using namespace res;

namespace {

using Row = dlg::ControlState;
// The port controls take kKeep as their face, so across the tables only their enabled flag
// changes.
constexpr int kKeep = dlg::kKeepFace;

// The seven port controls of the group.
#define PORT_CONTROLS(on)                                                                          \
  {IDC_CONNECT_COM_LIST, kKeep, on}, {IDC_CONNECT_BAUD_LIST, kKeep, on},                           \
      {IDC_CONNECT_PARITY_LIST, kKeep, on}, {IDC_FLOW_ENABLED, kKeep, on},                         \
      {IDC_FLOW_DISABLED, kKeep, on}, {IDC_STOP_ONE, kKeep, on}, {IDC_STOP_TWO, kKeep, on}

// The only enabled controls are Port Open and the seven port controls.
constexpr Row kClosed[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN, true},       {IDC_SEARCH_DEVICES, IDB_SEARCH_GREY, false},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH_GREY, false}, {IDC_CONNECT, IDB_CONNECT_GREY, false},
    PORT_CONTROLS(true)};
// Port Open's exchanges run; a click meanwhile is refused by the sequence
// guard, not by the faces.
constexpr Row kOpening[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_DARK, true},  {IDC_SEARCH_DEVICES, IDB_SEARCH_GREY, false},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH_GREY, false}, {IDC_CONNECT, IDB_CONNECT_GREY, false},
    PORT_CONTROLS(false)};
// Search Devices is enabled, and the port settings are locked while the port is open.
constexpr Row kOpen[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_DARK, true},  {IDC_SEARCH_DEVICES, IDB_SEARCH, true},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH_GREY, false}, {IDC_CONNECT, IDB_CONNECT_GREY, false},
    PORT_CONTROLS(false)};
// Cancel Search is the only enabled button; Port Open is greyed for the whole inquiry.
constexpr Row kSearching[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_GREY, false}, {IDC_SEARCH_DEVICES, IDB_SEARCH_DARK, false},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH, true}, {IDC_CONNECT, IDB_CONNECT_GREY, false},
    PORT_CONTROLS(false)};
// Connect becomes enabled only once a search has finished.
constexpr Row kSearched[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_DARK, true},  {IDC_SEARCH_DEVICES, IDB_SEARCH, true},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH_GREY, false}, {IDC_CONNECT, IDB_CONNECT, true},
    PORT_CONTROLS(false)};
// Search is greyed while Connect keeps its dark face and stays enabled.
constexpr Row kConnected[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_DARK, true},  {IDC_SEARCH_DEVICES, IDB_SEARCH_GREY, false},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH_GREY, false}, {IDC_CONNECT, IDB_CONNECT_DARK, true},
    PORT_CONTROLS(false)};
// Identical to kOpen, so after a disconnect the page can search again but not connect.
constexpr Row kDisconnected[] = {
    {IDC_PORT_OPEN, IDB_PORT_OPEN_DARK, true},  {IDC_SEARCH_DEVICES, IDB_SEARCH, true},
    {IDC_CANCEL_SEARCH, IDB_CANCEL_SEARCH_GREY, false}, {IDC_CONNECT, IDB_CONNECT_GREY, false},
    PORT_CONTROLS(false)};

#undef PORT_CONTROLS

std::span<const Row> RowsOf(CDeviceConnectDlg::State state) {
  switch (state) {
    case CDeviceConnectDlg::State::kClosed: return kClosed;
    case CDeviceConnectDlg::State::kOpening: return kOpening;
    case CDeviceConnectDlg::State::kOpen: return kOpen;
    case CDeviceConnectDlg::State::kSearching: return kSearching;
    case CDeviceConnectDlg::State::kSearched: return kSearched;
    case CDeviceConnectDlg::State::kConnected: return kConnected;
    case CDeviceConnectDlg::State::kDisconnected: return kDisconnected;
  }
  // Reached only for a value outside the enum; it gives ApplyStates no rows.
  return {};
}

}  // namespace

CDeviceConnectDlg::CDeviceConnectDlg(Session& session, QWidget* parent)
    : CPortPage(session, res::Template(IDD_DEVICE_CONNECT), parent, kConnectPortGroupIds, "Port open error!!") {
  m_deviceList = ItemAs<QTextEdit>(IDC_DEVICE_LIST);
  m_inquiryLimit = new QTimer(this);
  // A single-shot timer whose timeout runs OnInquiryLimitTimer; PreciseTimer asks Qt for
  // millisecond accuracy rather than coarse rounding.
  m_inquiryLimit->setSingleShot(true);
  m_inquiryLimit->setTimerType(Qt::PreciseTimer);
  connect(m_inquiryLimit, &QTimer::timeout, this, [this] { OnInquiryLimitTimer(); });

  ItemAs<dlg::BitmapButton>(IDC_PORT_OPEN)->SetFace(IDB_PORT_OPEN);
  // Button releases inside the list select the caret's line.
  m_deviceList->viewport()->installEventFilter(this);

  OnClicked(IDC_PORT_OPEN, [this] { OnPortOpen(); });
  OnClicked(IDC_SEARCH_DEVICES, [this] { OnSearchDevices(); });
  OnClicked(IDC_CANCEL_SEARCH, [this] { OnCancelSearch(); });
  OnClicked(IDC_CONNECT, [this] { OnConnect(); });
}

void CDeviceConnectDlg::EnterState(State state) { dlg::ApplyStates(*this, RowsOf(state)); }

void CDeviceConnectDlg::ForgetRemovedPorts(const std::vector<std::string>& com_names, bool port_closed) {
  CPortPage::ForgetRemovedPorts(com_names, port_closed);
  // If the page's port went away during a search, the inquiry's wait is cancelled so the search
  // unwinds instead of waiting on a vanished port.
  if (port_closed && Searching != 0 && m_inquiryScope != nullptr) m_inquiryScope->CancelWait();
}

// Returns false while the session marks the port open. Otherwise it drops the connection flag,
// shows the closed faces and returns true.
bool CDeviceConnectDlg::ClosedUnderneath() {
  if (session_.PortOpenFlag != 0) return false;
  Connected = 0;
  EnterState(State::kClosed);
  Push();
  return true;
}

void CDeviceConnectDlg::OnShowChanged(bool) {
  // Shown or hidden, the page starts over: an operation of an earlier visit
  // has been ended by the leave (it only unwinds now) and holds nothing.
  m_inquiryLimit->stop();
  Connected = 0;
  EnterState(State::kClosed);
  ApplyPortSelection();
  ItemAs<dlg::BitmapButton>(IDC_PORT_OPEN)->setText(QStringLiteral("Port Open"));
  Push();
  update();
}

void CDeviceConnectDlg::ClearDeviceList() {
  // Cleared only when there is text to remove.
  if (!m_deviceList->document()->isEmpty()) m_deviceList->clear();
  update();
}

void CDeviceConnectDlg::AppendDeviceLine(const QString& line) {
  Fetch();
  QTextCursor cursor = m_deviceList->textCursor();
  cursor.movePosition(QTextCursor::End);
  // A newline goes before every line but the first, so each device is one text block. For example,
  // "A" then "B" gives "A\nB", which OnDeviceListClick relies on.
  cursor.insertText(m_deviceList->document()->isEmpty() ? line : QStringLiteral("\n") + line);
  m_deviceList->setTextCursor(cursor);
  Push();
  update();
}

void CDeviceConnectDlg::OnDeviceListClick() {
  QTextCursor cursor = m_deviceList->textCursor();
  const QTextBlock line = cursor.block();
  cursor.setPosition(line.position());
  // A block's length counts its separator, so one is taken off. Block "AB" has length 3, and the
  // selection covers positions p to p+2, just "AB".
  cursor.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
  m_deviceList->setTextCursor(cursor);
}

bool CDeviceConnectDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_deviceList->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The list places its caret first (default handling), then the line that
    // holds it is selected.
    QMetaObject::invokeMethod(this, [this] { OnDeviceListClick(); }, Qt::QueuedConnection);
  }
  // The release is passed on, not consumed, so the list still places its caret before the queued
  // selection runs.
  return CPortPage::eventFilter(watched, event);
}
