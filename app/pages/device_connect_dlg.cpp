#include "device_connect_dlg.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextEdit>

#include "resource.h"
#include "templates.h"

CDeviceConnectDlg::CDeviceConnectDlg(QWidget* parent)
    : CPortPage(res::Template(res::IDD_DEVICE_CONNECT), parent, kConnectPortGroupIds, "Port open error!!") {
  m_comList = ItemAs<QComboBox>(res::IDC_CONNECT_COM_LIST);
  m_baudList = ItemAs<QComboBox>(res::IDC_CONNECT_BAUD_LIST);
  m_parityList = ItemAs<QComboBox>(res::IDC_CONNECT_PARITY_LIST);
  m_deviceList = ItemAs<QTextEdit>(res::IDC_DEVICE_LIST);
  m_portOpenButton = ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN);
  m_searchButton = ItemAs<dlg::BitmapButton>(res::IDC_SEARCH_DEVICES);
  m_cancelSearchButton = ItemAs<dlg::BitmapButton>(res::IDC_CANCEL_SEARCH);
  m_connectButton = ItemAs<dlg::BitmapButton>(res::IDC_CONNECT);

  m_portOpenButton->SetFace(res::IDB_PORT_OPEN);
  // Button releases inside the list select the caret's line.
  m_deviceList->viewport()->installEventFilter(this);

  OnClicked(res::IDC_PORT_OPEN, [this] { OnPortOpen(); });
  OnClicked(res::IDC_SEARCH_DEVICES, [this] { OnSearchDevices(); });
  OnClicked(res::IDC_CANCEL_SEARCH, [this] { OnCancelSearch(); });
  OnClicked(res::IDC_CONNECT, [this] { OnConnect(); });
}

void CDeviceConnectDlg::OnShowChanged(bool) {
  m_portOpenButton->SetFace(res::IDB_PORT_OPEN);
  m_searchButton->SetFace(res::IDB_SEARCH_GREY);
  m_cancelSearchButton->SetFace(res::IDB_CANCEL_SEARCH_GREY);
  m_connectButton->SetFace(res::IDB_CONNECT_GREY);
  Connected = 0;
  ApplyPortSelection();
  m_portOpenButton->setText(QStringLiteral("Port Open"));
  for (int id : {ids_.com, ids_.baud, ids_.parity, ids_.flowEnabled, ids_.flowDisabled, ids_.stopOne, ids_.stopTwo}) {
    EnableItem(id, true);
  }
  for (int id : {res::IDC_SEARCH_DEVICES, res::IDC_CANCEL_SEARCH, res::IDC_CONNECT}) EnableItem(id, false);
  Push();
  update();
}

void CDeviceConnectDlg::AppendDeviceLine(const QString& line) {
  Fetch();
  QTextCursor cursor = m_deviceList->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(m_deviceList->document()->isEmpty() ? line : QStringLiteral("\n") + line);
  m_deviceList->setTextCursor(cursor);
  Push();
  update();
}

void CDeviceConnectDlg::OnDeviceListClick() {
  QTextCursor cursor = m_deviceList->textCursor();
  const QTextBlock line = cursor.block();
  cursor.setPosition(line.position());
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
  return CPortPage::eventFilter(watched, event);
}
