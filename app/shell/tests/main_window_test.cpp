// The main window: start-up state, tab changes, device arrival and removal,
// keys, menu commands and the About entries.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <memory>

#include "app_test_support.h"
#include "bitmap_button.h"
#include "busy_cursor.h"
#include "comwire.h"
#include "device_connect_dlg.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "device_watch_start.h"
#include "message_box.h"
#include "message_dlg.h"
#include "modal_seam.h"
#include "resource.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"
#include "virtual_module.h"

namespace {

// Fixture for the main window tests. COM6 is linked before the window is built, and session_
// points at the window's session only while that window exists.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link must succeed before the window is constructed, because the window lists the ports
    // it finds while it is being built.
    ASSERT_TRUE(com6_.Link());
    window_ = std::make_unique<CVatrolinkDlg>();
    WatchWindowSession(*window_);
    window_->show();
    apptest::Settle();
  }
  // session_ is moved off the window's session before window_.reset(), so it never points into a
  // destroyed window. gComClose runs after the window is gone.
  void TearDown() override {
    WatchOwnSession();
    window_.reset();
    gComClose();
  }
  // The session the test looks at: the window's while there is one.
  Session own_session_;
  // session_ starts on own_session_, so it is valid before SetUp and after TearDown.
  Session* session_ = &own_session_;
  void WatchWindowSession(CVatrolinkDlg& window) { session_ = &window.WindowSession(); }
  void WatchOwnSession() { session_ = &own_session_; }
  // A real mouse click at the centre of the tab's rectangle makes the tab change go through the
  // same path as a user's click.
  void ClickTab(int index) {
    QTabBar* bar = window_->m_tab->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  // Opens the virtual module's port from the page of tab `index`.
  void OpenFrom(int index) {
    CPortPage* page = window_->Page(index);
    auto* list = page->ItemAs<QComboBox>(page->GroupIds().com);
    // The list is refilled first so the module's port is an entry, since the module starts after
    // the window. If findText still misses it, it returns -1, setCurrentIndex clears the selection
    // and the ASSERT on OpenSelectedPort fails.
    page->FillPortList();
    page->ApplyPortSelection();
    list->setCurrentIndex(list->findText(QString::fromStdString(module_.ComName())));
    ASSERT_EQ(page->OpenSelectedPort(), 1);
  }
  // The module starts on the same line the settings page shows by default, so the page and the
  // module agree.
  void StartModule() {
    vmod::Options options;
    options.initial.ATL = '5';  // the program's default 115200, no flow, one stop
    options.initial.ATC = '0';
    ASSERT_TRUE(module_.Start(options)) << module_.Error();
  }

  // Members are destroyed in reverse order: window_ first, then module_, then com6_.
  apptest::PtyLink com6_{"COM6"};
  vmod::VirtualModule module_;
  std::unique_ptr<CVatrolinkDlg> window_;
};

TEST_F(MainWindowTest, StartsOnTheSettingsPageWithTheDefaultLine) {
  EXPECT_EQ(window_->windowTitle(), "VATROLINK Configuration Tool");
  EXPECT_EQ(window_->m_tab->GetCurSel(), 0);
  EXPECT_EQ(window_->m_tab->ItemCount(), 3);
  EXPECT_EQ(window_->m_tab->Bar()->tabText(2), "Device Connection");
  CDeviceSetDlg* page = window_->m_deviceSetPage;
  EXPECT_TRUE(page->isVisible());
  // The other pages are built when first asked for, hidden.
  EXPECT_EQ(window_->m_deviceParingPage, nullptr);
  EXPECT_EQ(window_->m_deviceConnectPage, nullptr);
  // Page(1) and Page(2) build those pages here. This must come after the nullptr checks above, or
  // those checks would fail.
  EXPECT_FALSE(window_->Page(1)->isVisible());
  EXPECT_FALSE(window_->Page(2)->isVisible());
  // A built page and the shown page share one rectangle under the tab bar: 25 pixels down, 800 by
  // 548.
  EXPECT_EQ(window_->Page(2)->geometry(), QRect(0, 25, 800, 548));
  EXPECT_EQ(page->geometry(), QRect(0, 25, 800, 548));

  EXPECT_EQ(page->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentText(), "115200");
  EXPECT_EQ(page->ItemAs<QComboBox>(res::IDC_PARITY_LIST)->currentText(), "None");
  EXPECT_TRUE(page->IsChecked(res::IDC_FLOW_DISABLED) && !page->IsChecked(res::IDC_FLOW_ENABLED));
  EXPECT_TRUE(page->IsChecked(res::IDC_STOP_ONE) && !page->IsChecked(res::IDC_STOP_TWO));
  EXPECT_EQ(page->ItemAs<QComboBox>(res::IDC_COM_LIST)->currentIndex(), 0);
  // SelectedPortIndex matches the list's index 0, and PortOpenFlag 0 is the closed state.
  EXPECT_EQ(session_->SelectedPortIndex, 0);
  EXPECT_EQ(session_->PortOpenFlag, 0u);

  // The closed state: Port Open usable, everything that needs the module not.
  EXPECT_EQ(page->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->Face(), res::IDB_PORT_OPEN);
  EXPECT_EQ(page->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->size(), QSize(111, 25));
  EXPECT_EQ(page->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->Face(), res::IDB_TRANSMIT_GREY);
  EXPECT_EQ(page->ItemAs<dlg::BitmapButton>(res::IDC_ADVANCED_SETTINGS)->Face(), res::IDB_ADVANCED_GREY);
  // The ids are raw numbers: eight controls must be disabled and seven enabled while no port is
  // open. Each id is streamed so a failure names its control.
  for (int id : {1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015}) EXPECT_FALSE(page->Item(id)->isEnabled()) << id;
  for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007}) EXPECT_TRUE(page->Item(id)->isEnabled()) << id;
  EXPECT_FALSE(page->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->isEnabled());
  EXPECT_TRUE(page->WaitNotice()->isHidden());
}

TEST_F(MainWindowTest, EveryTabChangeClosesTheOpenPortAndClearsTheFlags) {
  StartModule();
  // These are all six ordered pairs of the three tabs, so each page is left twice and entered
  // twice.
  const std::pair<int, int> changes[] = {{0, 1}, {1, 2}, {2, 0}, {0, 2}, {2, 1}, {1, 0}};
  for (auto [from, to] : changes) {
    OpenFrom(from);
    // Both flags are set by hand, so the tab change must clear the second-port flag and the busy
    // flag as well as the open port.
    session_->SecondPortOpenFlag = 1;
    session_->BusyFlag = 1;
    dlg::SyncBusyCursors();
    // The wait cursor confirms that BusyFlag reached the page's cursor before the change.
    EXPECT_EQ(window_->Page(from)->cursor().shape(), Qt::WaitCursor);
    ClickTab(to);
    EXPECT_EQ(window_->m_tab->GetCurSel(), to);
    // A status of 0 means the library port is closed. The pair is streamed to name the failing
    // change.
    EXPECT_EQ(gComStatus(), 0) << from << "->" << to;
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_EQ(session_->SecondPortOpenFlag, 0u);
    EXPECT_EQ(session_->BusyFlag, 0);
    EXPECT_FALSE(window_->Page(from)->isVisible());
    EXPECT_TRUE(window_->Page(to)->isVisible());
    // After the change, resyncing must lift the wait cursor on the new page, because BusyFlag was
    // cleared.
    dlg::SyncBusyCursors();
    EXPECT_NE(window_->Page(to)->cursor().shape(), Qt::WaitCursor);
  }
  // The shown pages came up closed.
  ClickTab(2);
  auto* connect = window_->m_deviceConnectPage;
  EXPECT_EQ(connect->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->Face(), res::IDB_PORT_OPEN);
  EXPECT_EQ(connect->ItemAs<dlg::BitmapButton>(res::IDC_SEARCH_DEVICES)->Face(), res::IDB_SEARCH_GREY);
  EXPECT_FALSE(connect->Item(res::IDC_CONNECT)->isEnabled());
  ClickTab(1);
  auto* paring = window_->m_deviceParingPage;
  EXPECT_EQ(paring->ItemAs<dlg::BitmapButton>(res::IDC_PARING)->Face(), res::IDB_PARING_GREY);
  EXPECT_FALSE(paring->ItemAs<dlg::BitmapButton>(res::IDC_PARING)->isEnabled());
  EXPECT_FALSE(paring->Item(res::IDC_MASTER_ADDRESS)->isEnabled());
  EXPECT_TRUE(paring->ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST)->isEnabled());
}

TEST_F(MainWindowTest, APortThatComesOrGoesRefillsEveryListWithOneNotice) {
  dlg::MessageRecorder boxes;
  auto lists = [&] {
    // A lambda fetches the lists fresh at each check, because Page(2) builds the connection page
    // on its first call, after the arrival.
    return std::vector<QComboBox*>{window_->Page(0)->ItemAs<QComboBox>(res::IDC_COM_LIST),
                                   window_->Page(1)->ItemAs<QComboBox>(res::IDC_COM_LIST),
                                   window_->Page(1)->ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST),
                                   window_->Page(2)->ItemAs<QComboBox>(res::IDC_CONNECT_COM_LIST)};
  };
  // The pairing page is built before the arrival, the connection page after
  // it: both list the new port.
  window_->Page(1);
  // A new device node alone is no port yet; its link makes it one.
  apptest::PtyLink com58("COM58");
  ASSERT_TRUE(com58.Link());
  // The first notice marks the arrival as handled.
  ASSERT_TRUE(apptest::WaitUntil([&] { return !boxes.Boxes().empty(); }));
  // The connection page is still unbuilt here, so the COM58 in its list must come from
  // construction, not from the refill.
  EXPECT_EQ(window_->m_deviceConnectPage, nullptr);
  for (QComboBox* list : lists()) EXPECT_TRUE(apptest::Entries(list).contains("COM58"));

  com58.Unlink();
  ASSERT_TRUE(apptest::WaitUntil([&] { return boxes.Boxes().size() >= 2; }));
  for (QComboBox* list : lists()) EXPECT_FALSE(apptest::Entries(list).contains("COM58"));
  // There is exactly one notice per change, in arrival-then-removal order.
  EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"  Deivce is arrival !!  ", "  Deivce is removed !!  "}));
  EXPECT_EQ(boxes.Boxes()[0].icon, dlg::BoxIcon::Information);
  EXPECT_EQ(boxes.Boxes()[1].icon, dlg::BoxIcon::Information);
}

TEST_F(MainWindowTest, DeviceChangeLeavesAnOpenPortOpen) {
  StartModule();
  OpenFrom(0);
  dlg::MessageRecorder boxes;
  apptest::PtyLink com58("COM58");
  ASSERT_TRUE(com58.Link());
  ASSERT_TRUE(apptest::WaitUntil([&] { return !boxes.Boxes().empty(); }));
  // The refill on arrival leaves the open port alone: the status and the flag both stay 1.
  EXPECT_EQ(gComStatus(), 1);
  EXPECT_EQ(session_->PortOpenFlag, 1u);
}

TEST_F(MainWindowTest, EscapeAndEnterDoNothing) {
  QWidget* targets[] = {window_.get(), window_->m_tab->Bar(), window_->m_deviceSetPage,
                        window_->m_deviceSetPage->ItemAs<QComboBox>(res::IDC_COM_LIST),
                        window_->m_deviceSetPage->Item(res::IDC_AT_COMMAND)};
  // Each of the three keys goes to the window, the tab bar, the page, the COM list and the AT
  // command box. None of them may close the dialog, hide the page or move the tab.
  for (QWidget* target : targets) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(target, key);
      EXPECT_TRUE(window_->isVisible()) << target->metaObject()->className() << " " << key;
      EXPECT_TRUE(window_->m_deviceSetPage->isVisible());
      EXPECT_EQ(window_->m_tab->GetCurSel(), 0);
    }
  }
}

TEST_F(MainWindowTest, AboutOpensFromHelpAndFromTheWindowMenu) {
  // Runs() lists the dialog id of each modal run the interceptor saw.
  dlg::ModalInterceptor modal;
  window_->CommandAction(res::ID_HELP_ABOUT)->trigger();
  QAction* window_menu_entry = window_->CommandAction(res::IDM_ABOUTBOX);
  ASSERT_NE(window_menu_entry, nullptr);
  // The entry's text is checked as it stands, including its accelerator.
  EXPECT_EQ(window_menu_entry->text(), QString::fromUtf8("Vatrolink 정보(&A)..."));
  EXPECT_TRUE(window_->m_windowMenu->actions().contains(window_menu_entry));
  EXPECT_EQ(window_->MenuBar()->contextMenuPolicy(), Qt::CustomContextMenu);
  window_menu_entry->trigger();
  window_->OnSysCommand(0xF060);  // another system command: not ours
  // There are exactly two About runs, one from Help and one from the window menu, so the other
  // command added none.
  EXPECT_EQ(modal.Runs(), (std::vector<int>{res::IDD_ABOUTBOX, res::IDD_ABOUTBOX}));
}

TEST_F(MainWindowTest, SettingsFileCommandsNeedTheSettingsPage) {
  dlg::MessageRecorder boxes;
  for (int tab : {1, 2}) {
    ClickTab(tab);
    window_->CommandAction(res::ID_FILE_SAVE_SETTINGS)->trigger();
    window_->CommandAction(res::ID_FILE_LOAD_SETTINGS)->trigger();
  }
  // The two commands on each of the two tabs give 2 × 2 = 4 identical notices.
  EXPECT_EQ(boxes.Texts(), std::vector<QString>(4, " Please use the Local Device Settings "));
  EXPECT_EQ(boxes.Boxes()[0].icon, dlg::BoxIcon::None);
}

// QDesktopServices::setUrlHandler calls a slot by name, so this needs Q_OBJECT and the moc include
// at the end.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls << url; }
};

TEST_F(MainWindowTest, UserManualOpensThePdfOfTheCurrentDirectorySilently) {
  // An empty PDF in a temporary directory, made current, checks that the manual is found relative
  // to the current directory.
  QTemporaryDir here;
  ASSERT_TRUE(QFile(here.filePath("Vatrolink_manual.pdf")).open(QIODevice::WriteOnly));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here.path()));
  UrlRecorder viewer;
  QDesktopServices::setUrlHandler("file", &viewer, "Open");
  dlg::MessageRecorder boxes;
  window_->CommandAction(res::ID_HELP_USER_MANUAL)->trigger();
  // The handler and the directory are restored before any ASSERT, so a failed ASSERT returning
  // early cannot leave them changed for later tests.
  QDesktopServices::unsetUrlHandler("file");
  QDir::setCurrent(before);
  ASSERT_EQ(viewer.urls.size(), 1);
  EXPECT_EQ(viewer.urls[0].toLocalFile(), QDir(here.path()).absoluteFilePath("Vatrolink_manual.pdf"));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MainWindowTest, ExitAndDestructionClosePort) {
  StartModule();
  OpenFrom(0);
  // Exit must close the port, clear the flag and end the dialog as Accepted.
  window_->CommandAction(res::ID_FILE_EXIT)->trigger();
  EXPECT_EQ(gComStatus(), 0);
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(window_->result(), QDialog::Accepted);
  EXPECT_FALSE(window_->isVisible());

  // The pairing page's second module holds the port: destruction closes it.
  window_ = std::make_unique<CVatrolinkDlg>();
  WatchWindowSession(*window_);
  OpenFrom(1);
  // The flags say only the pairing page's second module holds the port, so destruction must close
  // it by SecondPortOpenFlag.
  session_->PortOpenFlag = 0;
  session_->SecondPortOpenFlag = 1;
  // session_ leaves the window's session before reset, which would otherwise destroy what it
  // points to.
  WatchOwnSession();
  window_.reset();
  EXPECT_EQ(gComStatus(), 0);
}

// The program starts its device watch while the window is built: the window
// lists what the watch found, and a port that came in between is not lost.
TEST(MainWindowStartTest, AWatchStartedAheadListsThePortsAndMissesNoneThatCameMeanwhile) {
  apptest::PtyLink com6("COM6");
  ASSERT_TRUE(com6.Link());
  DeviceWatchStart watch;
  apptest::PtyLink com58("COM58");
  ASSERT_TRUE(com58.Link());
  dlg::MessageRecorder boxes;
  // The window is built after COM58 linked but from a watch started before that. So COM58 is
  // either in the first list or arrives later as a change.
  CVatrolinkDlg window(watch);
  window.show();
  auto* list = window.Page(0)->ItemAs<QComboBox>(res::IDC_COM_LIST);
  EXPECT_TRUE(apptest::Entries(list).contains("COM6"));
  // Listed at the start or reported after it, with one notice at most.
  ASSERT_TRUE(apptest::WaitUntil([&] { return apptest::Entries(list).contains("COM58"); }));
  // A port that came in between gives at most one notice.
  EXPECT_LE(boxes.Boxes().size(), 1u);
  EXPECT_EQ(watch.Take(), nullptr);  // the window has it
}

}  // namespace

#include "main_window_test.moc"
