#include "vatrolink_dlg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#if defined(_WIN32)
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif
#include <QTabBar>
#include <cstring>

#include "about_dlg.h"
#include "bitmaps.h"
#include "comwire.h"
#include "comwire_dispatch.h"
#include "device_connect_dlg.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "device_watch_start.h"
#include "find_line_runner.h"
#include "message_box.h"
#include "module_settings.h"
#include "port_group.h"
#include "resource.h"
#include "tab_control.h"
#include "templates.h"
#include "user_manual.h"

namespace {
// The pages sit below the tab buttons, in the tab control's coordinates.
constexpr int kPageTop = 25;
}  // namespace

CVatrolinkDlg::CVatrolinkDlg(QWidget* parent) : CVatrolinkDlg(nullptr, parent) {}

CVatrolinkDlg::CVatrolinkDlg(DeviceWatchStart& started_watch, QWidget* parent)
    : CVatrolinkDlg(&started_watch, parent) {}

CVatrolinkDlg::CVatrolinkDlg(DeviceWatchStart* started_watch, QWidget* parent)
    : dlg::Dialog(res::Template(res::IDD_VATROLINK_DIALOG), parent) {
  setWindowIcon(dlg::LoadIconGroup(res::IDI_WINDOW_ICON));
  SwallowEscapeEnter(true);
  // The waits of this window's operations end through its session.
  DispatchWaitsOf(&m_session);
  OnInitDialog(started_watch);
}

CVatrolinkDlg::~CVatrolinkDlg() {
  OnDestroy();
  DispatchWaitsOf(nullptr);
}

void CVatrolinkDlg::OnInitDialog(DeviceWatchStart* started_watch) {
  m_tab = ItemAs<dlg::TabControl>(res::IDC_TAB);

  // Window managers keep their window menu to themselves: the About entry
  // of the window menu is offered by a right click on the menu bar or the
  // tab strip instead.
  const QString about_text = res::LoadString(res::IDS_ABOUTBOX);
  if (!about_text.isEmpty()) {
    m_windowMenu = new QMenu(this);
    m_windowMenu->setFont(font());  // a window of its own: it does not inherit the font
    m_windowMenu->addAction(AddCommand(res::IDM_ABOUTBOX, about_text));
    for (QWidget* strip : {static_cast<QWidget*>(MenuBar()), static_cast<QWidget*>(m_tab->Bar())}) {
      strip->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(strip, &QWidget::customContextMenuRequested, this,
              [this, strip](const QPoint& at) { m_windowMenu->popup(strip->mapToGlobal(at)); });
    }
    OnCommand(res::IDM_ABOUTBOX, [this] { OnSysCommand(res::IDM_ABOUTBOX); });
  }

  OnCommand(res::ID_FILE_SAVE_SETTINGS, [this] { OnSaveSettingsFile(); });
  OnCommand(res::ID_FILE_LOAD_SETTINGS, [this] { OnLoadSettingsFile(); });
  OnCommand(res::ID_FILE_EXIT, [this] { OnExit(); });
  OnCommand(res::ID_HELP_USER_MANUAL, [this] { OnUserManual(); });
  OnCommand(res::ID_HELP_ABOUT, [this] { OnAbout(); });
  OnCommand(res::ID_TOOLS_FIND_LINE, [this] { FindLineForPage(this, Page(m_tab->GetCurSel())); });

  // Shared state starts fresh with every main window (its session does too).
  dlg::ResumeMessageBoxes();

  // The watch lists the ports once for all pages.
  if (started_watch != nullptr) m_deviceWatch = started_watch->Take();
  if (m_deviceWatch == nullptr) m_deviceWatch = std::make_unique<portmap::DeviceWatch>();
  if (m_deviceWatch->Start()) {
#if defined(_WIN32)
    m_deviceNotifier = new QWinEventNotifier(m_deviceWatch->Handle(), this);
#else
    m_deviceNotifier = new QSocketNotifier(m_deviceWatch->Fd(), QSocketNotifier::Read, this);
#endif
    connect(m_deviceNotifier, &DeviceNotifier::activated, this, [this] { OnDeviceChange(); });
  }
  CreatePages();
  AddTabKeys();
}

void CVatrolinkDlg::AddTabKeys() {
  // Ctrl+Tab / Ctrl+PgDn to the next tab, Ctrl+Shift+Tab / Ctrl+PgUp to the
  // previous one, wrapping round, wherever the focus is in the window.
  const auto step = [this](int by) {
    const int count = m_tab->ItemCount();
    if (count > 0) m_tab->Select((m_tab->GetCurSel() + by + count) % count);
  };
  const struct {
    QKeyCombination keys;
    int by;
  } kKeys[] = {{Qt::CTRL | Qt::Key_Tab, 1},
               {Qt::CTRL | Qt::Key_PageDown, 1},
               {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
               {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
               {Qt::CTRL | Qt::Key_PageUp, -1}};
  for (const auto& k : kKeys) {
    auto* shortcut = new QShortcut(QKeySequence(k.keys), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [step, by = k.by] { step(by); });
  }
}

void CVatrolinkDlg::CreatePages() {
  m_tab->DeleteAllItems();
  m_tab->InsertItem(0, QStringLiteral("Local Device Settings"));
  m_tab->InsertItem(1, QStringLiteral("Device Pairing"));
  m_tab->InsertItem(2, QStringLiteral("Device Connection"));
  // Only the first page is built before the window shows; the others are
  // built when first asked for, with the port list as it is then.
  Page(0)->show();
  connect(m_tab, &dlg::TabControl::SelChanging, this, &CVatrolinkDlg::OnTabChanging);
  connect(m_tab, &dlg::TabControl::SelChanged, this, &CVatrolinkDlg::OnTabChanged);
}

CPortPage* CVatrolinkDlg::BuiltPage(int index) const {
  switch (index) {
    case 0:
      return m_deviceSetPage;
    case 1:
      return m_deviceParingPage;
    case 2:
      return m_deviceConnectPage;
    default:
      return nullptr;
  }
}

CPortPage* CVatrolinkDlg::Page(int index) {
  if (index < 0 || index >= kPageCount) return nullptr;
  if (CPortPage* page = BuiltPage(index)) return page;
  CPortPage* page = nullptr;
  switch (index) {
    case 0:
      page = m_deviceSetPage = new CDeviceSetDlg(m_session, m_tab);
      break;
    case 1:
      page = m_deviceParingPage = new CDeviceParingDlg(m_session, m_tab);
      break;
    default:
      page = m_deviceConnectPage = new CDeviceConnectDlg(m_session, m_tab);
      break;
  }
  page->setVisible(false);
  page->move(0, kPageTop);
  if (m_deviceNotifier != nullptr) {
    page->FillPortList(m_deviceWatch->Ports());
  } else {
    page->FillPortList();
  }
  return page;
}

void CVatrolinkDlg::LeaveCurrentPage() {
  // A sequence running on the page ends: its wait under way now, its
  // pauses and reopens when they look at its cancel scope.
  m_session.EndRunningOperation();
}

void CVatrolinkDlg::OnTabChanging(int old_index) {
  LeaveCurrentPage();
  CPortPage* page = BuiltPage(old_index);
  QWidget* focus = focusWidget();
  m_focusFollowsPage = focus == nullptr || (page != nullptr && page->isAncestorOf(focus));
  if (page != nullptr) page->hide();
}

void CVatrolinkDlg::OnTabChanged(int new_index) {
  CPortPage* page = Page(new_index);
  if (page == nullptr) return;
  page->show();
  // The focus was on the page that hid (or nowhere): the keyboard user
  // goes on at the first control of the page shown. On the tab strip it stays.
  QWidget* focus = focusWidget();
  if (m_focusFollowsPage || focus == nullptr || !focus->isVisible()) page->FocusFirstControl();
  m_focusFollowsPage = false;
}

void CVatrolinkDlg::OnSaveSettingsFile() {
  if (m_session.OperationRunning()) return;
  if (m_tab->GetCurSel() == 0) {
    m_deviceSetPage->SaveSettingsFile();
  } else {
    dlg::MessageBox(this, QStringLiteral(" Please use the Local Device Settings "));
  }
}

void CVatrolinkDlg::OnLoadSettingsFile() {
  if (m_session.OperationRunning()) return;
  if (m_tab->GetCurSel() == 0) {
    m_deviceSetPage->LoadSettingsFile();
  } else {
    dlg::MessageBox(this, QStringLiteral(" Please use the Local Device Settings "));
  }
}

void CVatrolinkDlg::OnExit() {
  EndProgram();
  dlg::Dialog::OnOK();
}

void CVatrolinkDlg::EndProgram() {
  // What still runs ends at once and without a box: its current wait is
  // cancelled, and nobody is left to answer a box.
  dlg::EndMessageBoxes();
  VatroBT_CmdCancel();
  LeaveCurrentPage();
}

void CVatrolinkDlg::OnCancel() {
  EndProgram();
  dlg::Dialog::OnCancel();
}

void CVatrolinkDlg::OnUserManual() {
  // Opened with the desktop's viewer; a missing file or viewer stays silent.
  OpenUserManual();
}

void CVatrolinkDlg::OnAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

void CVatrolinkDlg::OnSysCommand(int id) {
  if ((id & 0xFFF0) == res::IDM_ABOUTBOX) OnAbout();
}

void CVatrolinkDlg::OnDeviceChange() {
  const std::vector<portmap::DeviceWatch::Change> changes = m_deviceWatch->Collect();
  if (changes.empty()) return;
  // The device of the open port went away: nothing more can reach it, so the
  // port is closed now, before anything else runs, and the page shown forgets
  // the modules it held on the ports that went.
  std::vector<std::string> removed;
  bool lost = false;
  for (const portmap::DeviceWatch::Change& change : changes) {
    if (change.arrived) continue;
    removed.push_back(change.com_name);
    lost = lost || (gComStatus() != 0 && change.com_name == m_session.LastOpen.openedPort);
  }
  if (lost) gComClose();
  CPortPage* shown = Page(m_tab->GetCurSel());
  if (shown != nullptr && !removed.empty()) shown->ForgetRemovedPorts(removed, lost);
  // A page not built yet fills its lists when it is.
  for (int i = 0; i < kPageCount; ++i) {
    if (CPortPage* page = BuiltPage(i)) page->FillPortList(m_deviceWatch->Ports());
  }
  for (const portmap::DeviceWatch::Change& change : changes) {
    dlg::MessageBox(this,
                    change.arrived ? QStringLiteral("  Deivce is arrival !!  ")
                                   : QStringLiteral("  Deivce is removed !!  "),
                    dlg::BoxIcon::Information);
  }
  if (shown != nullptr && !removed.empty()) shown->ShowRemovedPorts();
}

void CVatrolinkDlg::OnDestroy() {
  if (m_deviceNotifier != nullptr) m_deviceNotifier->setEnabled(false);
  // The pairing page's second module is closed too: nothing may keep the
  // port once the window is gone.
  EndProgram();
  delete m_deviceSetPage;
  m_deviceSetPage = nullptr;
  delete m_deviceParingPage;
  m_deviceParingPage = nullptr;
  delete m_deviceConnectPage;
  m_deviceConnectPage = nullptr;
}
