// The port group: its list filling, its shared state across pages and the
// open with the chosen line settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app_test_support.h"
#include "comwire.h"
#include "device_connect_dlg.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "message_box.h"
#include "port_group.h"
#include "port_holder.h"
#include "virtual_module.h"

namespace {

// Fixture for the port group tests: each test gets a fresh Session that every page it builds
// shares, and the library port is closed afterwards so no test leaves one open for the next.
class PortGroupTest : public ::testing::Test {
 protected:
  void TearDown() override { gComClose(); }
  // Pages copy their choices into this session (SelectedPortIndex, PortSelection), which is how a
  // choice on one page reaches another.
  Session own_session_;  // the pages' session
  Session* session_ = &own_session_;
  // Chooses `text` in a list as the user does (selection-change handler included).
  static void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    // findText gives -1 for a missing entry, so a misspelt port name stops the helper here instead
    // of clearing the selection.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated only for user interaction, never for setCurrentIndex, so it is emitted by
    // hand to run the page's selection handler.
    emit combo->activated(index);
  }
};

TEST_F(PortGroupTest, ListsPortsInTextOrderAndSkipsNamesThatCannotOpen) {
  // COM600 is linked like the others but must not appear in the lists.
  apptest::PtyLink com58("COM58"), com6("COM6"), com600("COM600");
  ASSERT_TRUE(com58.Link() && com6.Link() && com600.Link());
  CDeviceSetDlg settings(*session_, nullptr);
  CDeviceParingDlg paring(*session_, nullptr);
  settings.FillPortList();
  paring.FillBothPortLists();
  // Both lists of the pairing page are checked, not just the master list, alongside the settings
  // page's list.
  for (QComboBox* list : {settings.ItemAs<QComboBox>(res::IDC_COM_LIST), paring.ItemAs<QComboBox>(res::IDC_COM_LIST), paring.ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST)}) {
    const QStringList entries = apptest::Entries(list);
    // Text order, not numeric: "COM58" sorts before "COM6" because '5' < '6'.
    EXPECT_LT(entries.indexOf("COM58"), entries.indexOf("COM6"));
    EXPECT_GE(entries.indexOf("COM58"), 0);
    EXPECT_FALSE(entries.contains("COM600"));
    QStringList sorted = entries;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(entries, sorted);
    // Filling a list selects nothing; a port is chosen only on a page's first show.
    EXPECT_EQ(list->currentIndex(), -1);
  }
}

TEST_F(PortGroupTest, ChoicesOnOnePageAreWhatTheNextPageShows) {
  apptest::PtyLink com6("COM6");
  ASSERT_TRUE(com6.Link());
  CDeviceSetDlg settings(*session_, nullptr);
  CDeviceConnectDlg connect(*session_, nullptr);
  settings.FillPortList();
  connect.FillPortList();
  // A first show selects the first port.
  connect.show();
  connect.hide();
  settings.show();
  // The settings page starts with 115200 in its baud list.
  EXPECT_EQ(settings.ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentText(), "115200");
  EXPECT_EQ(session_->SelectedPortIndex, 0);

  Choose(settings.ItemAs<QComboBox>(res::IDC_COM_LIST), "COM6");
  Choose(settings.ItemAs<QComboBox>(res::IDC_BAUD_LIST), "9600");
  Choose(settings.ItemAs<QComboBox>(res::IDC_PARITY_LIST), "Even");
  QTest::mouseClick(settings.Item(1007), Qt::LeftButton);  // Two
  QTest::mouseClick(settings.Item(1004), Qt::LeftButton);  // Enabled
  // Clicking a radio button updates the shared PortSelection at once, without waiting for the page
  // to be hidden; in this test "Even" is stored as parity 2.
  EXPECT_EQ(session_->PortSelection.stopBits, kStopTwo);
  EXPECT_EQ(session_->PortSelection.flowFlags, kFlowHandshake);
  EXPECT_EQ(session_->PortSelection.parity, 2);
  settings.hide();

  // The connect page shows the session's choices when it is shown again, with the same radio ids:
  // 1006/1007 for the stop bits and 1004/1005 for flow control.
  connect.show();
  EXPECT_EQ(connect.ItemAs<QComboBox>(res::IDC_CONNECT_COM_LIST)->currentText(), "COM6");
  EXPECT_EQ(connect.ItemAs<QComboBox>(res::IDC_CONNECT_BAUD_LIST)->currentText(), "9600");
  EXPECT_EQ(connect.ItemAs<QComboBox>(res::IDC_CONNECT_PARITY_LIST)->currentText(), "Even");
  EXPECT_TRUE(connect.IsChecked(1007) && !connect.IsChecked(1006));
  EXPECT_TRUE(connect.IsChecked(1004) && !connect.IsChecked(1005));
}

TEST_F(PortGroupTest, OpensWithTheChosenLineSettings) {
  vmod::Options options;
  options.com_name = "COM57";
  options.initial.ATL = '3';  // 38400
  options.initial.ATC = '0';
  options.initial.ATK = '0';
  vmod::VirtualModule module;
  ASSERT_TRUE(module.Start(options)) << module.Error();
  CDeviceSetDlg settings(*session_, nullptr);
  settings.FillPortList();
  settings.show();
  Choose(settings.ItemAs<QComboBox>(res::IDC_COM_LIST), "COM57");
  Choose(settings.ItemAs<QComboBox>(res::IDC_BAUD_LIST), "38400");

  // Opening on COM57 at 38400 matches the module, which was started with ATL '3'.
  ASSERT_EQ(settings.OpenSelectedPort(), 1);
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_STREQ(session_->PortSelection.portName, "COM57");
  EXPECT_EQ(session_->PortSelection.baudRate, 38400u);
  EXPECT_EQ(session_->PortSelection.dataBits, 8);
  EXPECT_EQ(gComStatus(), 1);
  EXPECT_TRUE(module.LineMatches());
  termios line{};
  // The pseudo-terminal's slave side is read directly, so the speed checked is the one really set
  // on the line and not the library's own record of it.
  const int fd = open(module.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&line), speed_t(B38400));
}

TEST_F(PortGroupTest, FailedOpenShowsThePagesMessage) {
  apptest::PtyLink dangling("COM59");
  ASSERT_TRUE(dangling.Link());
  CDeviceSetDlg settings(*session_, nullptr);
  CDeviceParingDlg paring(*session_, nullptr);
  CDeviceConnectDlg connect(*session_, nullptr);
  struct Case {
    CPortPage* page;
    const char* message;
  } cases[] = {{&settings, "Port Open Error!!"}, {&paring, "Port open error!!"}, {&connect, "Port open error!!"}};
  for (const Case& c : cases) {
    c.page->FillPortList();
    auto* list = c.page->ItemAs<QComboBox>(c.page->GroupIds().com);
    for (bool with_selection : {false, true}) {
      // Without a selection; then with a port whose device went away.
      list->setCurrentIndex(with_selection ? list->findText("COM59") : -1);
      // The link is removed after the list is filled, so the list still offers COM59 but nothing
      // is behind it.
      if (with_selection) dangling.Unlink();
      dlg::MessageRecorder boxes;
      EXPECT_EQ(c.page->OpenSelectedPort(), 0);
      EXPECT_EQ(boxes.Texts(), std::vector<QString>{c.message});
      EXPECT_EQ(session_->PortOpenFlag, 0u);
      EXPECT_EQ(gComStatus(), 0);
      if (with_selection) {
        // The link is restored so the next page's FillPortList lists COM59 again.
        ASSERT_TRUE(dangling.Link());
      }
    }
  }
}

TEST_F(PortGroupTest, FailedOpenSaysWhyUnderThePagesMessage) {
  apptest::PtyLink held("COM61");
  ASSERT_TRUE(held.Link());
  const std::string map = portmap::MapDirectory();
  // Both targets lie outside the map directory; only COM62 and COM63 inside it point at them.
  const std::string file = map + "/../plain-file", pulled = map + "/../pulled-device";
  std::filesystem::create_symlink(pulled, map + "/COM62");
  std::filesystem::create_symlink(file, map + "/COM63");
  CDeviceSetDlg settings(*session_, nullptr);
  CDeviceParingDlg paring(*session_, nullptr);
  struct Case {
    const char* what;
    const char* port;
    const char* says;
  } cases[] = {
      {"held by another process", "COM61", "is in use by porthog (process "},
      {"device gone since the list was filled", "COM62", "is not there: the device was unplugged"},
      {"link to a regular file", "COM63", "is not a serial device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [page, message] : {std::pair<CPortPage*, const char*>{&settings, "Port Open Error!!"},
                                 {&paring, "Port open error!!"}}) {
      // Both targets are recreated on each pass, so COM62 resolves when the list is filled and its
      // selection at 351 succeeds.
      std::ofstream(file) << "not a line";
      std::ofstream(pulled) << "";
      page->FillPortList();
      page->show();
      auto* list = page->ItemAs<QComboBox>(page->GroupIds().com);
      list->setCurrentIndex(list->findText(c.port));
      ASSERT_GE(list->currentIndex(), 0);
      // Removing the target after selection makes COM62 a port whose device left between the fill
      // and the open.
      std::filesystem::remove(pulled);
      std::unique_ptr<PortHolder> holder;
      if (std::string(c.port) == "COM61") {
        // The holder keeps the pty slave open during the open attempt, so the detail must name its
        // process.
        holder = std::make_unique<PortHolder>(held.Slave());
        ASSERT_TRUE(holder->Held());
      }
      dlg::MessageRecorder boxes;
      EXPECT_EQ(page->OpenSelectedPort(), 0);
      page->hide();
      // Exactly one box: the page's message, with the reason carried in the box's detail text.
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Texts(), std::vector<QString>{message});
      const std::string detail = boxes.Boxes()[0].detail.toStdString();
      EXPECT_NE(detail.find(c.says), std::string::npos) << detail;
      if (holder) {
        // The holder's pid must be followed by ")", e.g. "(process 4321)".
        EXPECT_NE(detail.find(std::to_string(holder->Pid()) + ")"), std::string::npos) << detail;
      }
    }
  }
  std::filesystem::remove(map + "/COM62");
  std::filesystem::remove(map + "/COM63");
}

// The lists are refilled when a device comes or goes; the user's port stays
// chosen while it is there, in every list of every page.
TEST_F(PortGroupTest, RefillKeepsTheChosenPortWhileItIsThere) {
  apptest::PtyLink com65("COM65"), com67("COM67"), com64("COM64");
  ASSERT_TRUE(com65.Link() && com67.Link());
  CDeviceSetDlg settings(*session_, nullptr);
  CDeviceParingDlg paring(*session_, nullptr);
  settings.FillPortList();
  paring.FillPortList();
  settings.show();
  Choose(settings.ItemAs<QComboBox>(res::IDC_COM_LIST), "COM67");
  settings.hide();
  paring.show();
  // Set without emitting activated, so only the slave list's own selection changes, not the shared
  // index.
  paring.ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST)->setCurrentIndex(paring.ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST)->findText("COM65"));

  // An arrival before the chosen port moves it down the list.
  ASSERT_TRUE(com64.Link());
  settings.FillPortList();
  paring.FillPortList();
  EXPECT_EQ(paring.ItemAs<QComboBox>(res::IDC_COM_LIST)->currentText(), "COM67");
  EXPECT_EQ(paring.ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST)->currentText(), "COM65");
  EXPECT_EQ(session_->SelectedPortIndex, apptest::Entries(paring.ItemAs<QComboBox>(res::IDC_COM_LIST)).indexOf("COM67"));
  paring.hide();
  settings.show();
  EXPECT_EQ(settings.ItemAs<QComboBox>(res::IDC_COM_LIST)->currentText(), "COM67");

  // The chosen port goes: the page's usual preset, the first port.
  com67.Unlink();
  settings.FillPortList();
  paring.FillPortList();
  // With COM67 gone, the settings list falls back to index 0 and so does the shared index.
  EXPECT_EQ(settings.ItemAs<QComboBox>(res::IDC_COM_LIST)->currentIndex(), 0);
  EXPECT_EQ(session_->SelectedPortIndex, 0);
  settings.hide();
  paring.show();
  EXPECT_EQ(paring.ItemAs<QComboBox>(res::IDC_COM_LIST)->currentIndex(), 0);
}

// More ports than the session's name table holds: every one is listed; the
// shared choice follows its name among the table's names, and a choice past
// them is dropped at the next refill rather than landing on another port.
TEST_F(PortGroupTest, ListsMorePortsThanTheNameTableHolds) {
  // The last entry must be COM70, so kPorts is 70 and, for the test to pass, the table holds 64
  // names; FillComList keeps the given order.
  constexpr int kPorts = kListedPortCapacity + 6;
  const auto ports_from = [](int first) {
    std::vector<portmap::PortEntry> ports;
    // ports_from(first) lists COM(first+1) through COM(kPorts): ports_from(1) drops COM1.
    for (int n = first + 1; n <= kPorts; ++n) ports.push_back({"COM" + std::to_string(n), ""});
    return ports;
  };
  QComboBox first_list, second_list;
  FillComList(*session_, &first_list, ports_from(0));
  FillComList(*session_, &second_list, ports_from(0));
  ASSERT_EQ(first_list.count(), kPorts);
  EXPECT_EQ(first_list.itemText(kPorts - 1), "COM70");

  // Within the table: the choice follows its port when one before it goes.
  session_->SelectedPortIndex = 10;
  FillComList(*session_, &first_list, ports_from(1));
  FillComList(*session_, &second_list, ports_from(1));
  EXPECT_EQ(session_->SelectedPortIndex, 9);
  EXPECT_EQ(second_list.itemText(session_->SelectedPortIndex), "COM11");

  // Past the table: no name to follow, so no choice; the lists keep their own.
  first_list.setCurrentIndex(first_list.findText("COM68"));
  session_->SelectedPortIndex = first_list.currentIndex();
  FillComList(*session_, &first_list, ports_from(0));
  FillComList(*session_, &second_list, ports_from(0));
  // The refill drops the shared choice to -1 instead of pointing at whatever port now has that
  // index.
  EXPECT_EQ(session_->SelectedPortIndex, -1);
  EXPECT_EQ(first_list.currentText(), "COM68");
  // The second list keeps COM11, its selection from the earlier refill, because it has no shared
  // index to follow.
  EXPECT_EQ(second_list.currentText(), "COM11");
  EXPECT_EQ(second_list.count(), kPorts);
}

}  // namespace
