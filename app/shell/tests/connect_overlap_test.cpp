// The Device Connection page's search while the user does other things in the
// main window: a tab change in the middle of Search Devices, and Cancel Search
// with device lines already in.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTextEdit>
#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

#include "at_exchange.h"
#include "bitmap_button.h"
#include "connect_steps.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;
using pagetest::DefaultLineModule;
using pagetest::kComNames;

// A master with auto-connect off: Port Open and Search Devices send nothing
// before the inquiry.
vmod::Settings MasterModule() {
  vmod::Settings s = DefaultLineModule();
  s.ATR = '0';
  s.ATO = '1';
  return s;
}

class ConnectOverlapTest : public windowtest::WindowTest {
 protected:
  vmod::Options SearchOptions(int index) const {
    vmod::Options options = ModuleOptions(MasterModule(), index);
    options.remotes = {{"00-1A-7D-DA-72-01", "Alpha"}, {"00-1A-7D-DA-72-02", "Beta"},
                       {"00-1A-7D-DA-72-03", "Gamma"}};
    return options;
  }
  // The connection page shown with the port of module `index` open.
  void OpenOnConnectionPage(int index) {
    ShowWindow(2);
    Choose(*Connection(), res::IDC_CONNECT_COM_LIST, kComNames[index]);
    Click(Connection(), res::IDC_PORT_OPEN);
    ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
    Module(index).ClearTranscript();
    boxes_.Clear();
  }
  QStringList Listed() const {
    const QString text = Connection()->ItemAs<QTextEdit>(res::IDC_DEVICE_LIST)->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
  }
  int Face(int id) const { return Connection()->ItemAs<dlg::BitmapButton>(id)->Face(); }
};

// A tab change during Search Devices ends the search at once: nothing more
// goes to its module, its end does not cut into what the user does next on
// another page (even once the search's 60.5 s limit has passed there), and
// back on the page Port Open works at the first click.
TEST_F(ConnectOverlapTest, LeavingDuringASearchEndsItAtOnce) {
  vmod::Options searching = SearchOptions(0);
  searching.inquiry_first_ms = 600000;  // the module stays busy with its inquiry
  ASSERT_TRUE(StartModuleWith(0, searching));
  ASSERT_TRUE(StartModuleAt(1, MasterModule()));
  OpenOnConnectionPage(0);

  uint32_t settings_open = 0, connection_open = 0;
  std::vector<QString> boxes_meanwhile;
  QElapsedTimer after_user;
  WhenModule(0, [](vmod::VirtualModule& m) { return m.WaitForMode(vmod::Mode::kInquiry, 20s); }, [&] {
    window_->m_tab->Select(0);
    MoveClockOn(kInquiryLimitMs + 1000);
    Choose(*Settings(), res::IDC_COM_LIST, kComNames[1]);
    Click(Settings(), res::IDC_PORT_OPEN);
    settings_open = session_->PortOpenFlag;
    window_->m_tab->Select(2);
    Choose(*Connection(), res::IDC_CONNECT_COM_LIST, kComNames[1]);
    Click(Connection(), res::IDC_PORT_OPEN);
    connection_open = session_->PortOpenFlag;
    boxes_meanwhile = BoxTexts();
    after_user.start();
  });
  // A search that never ends would hold the test: end its wait late.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] { VatroBT_CmdCancel(); });
  rescue.start(20000);
  Click(Connection(), res::IDC_SEARCH_DEVICES);
  const qint64 unwound_ms = after_user.isValid() ? after_user.elapsed() : -1;
  rescue.stop();

  ASSERT_TRUE(after_user.isValid()) << "the tab change never came";
  EXPECT_EQ(settings_open, 1u) << "the settings page's read was cut";
  EXPECT_EQ(connection_open, 1u) << "Port Open did nothing";
  EXPECT_TRUE(boxes_meanwhile.empty()) << Boxes();
  EXPECT_LT(unwound_ms, 1000) << "the search ran on after the page was left";
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
  EXPECT_EQ(Lines(0), std::vector<std::string>{"ATF?"});
  // The page is open on the second module, the search is over.
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_EQ(gComStatus(), 1);
  EXPECT_STREQ(session_->LastOpen.openedPort, kComNames[1]);
  EXPECT_FALSE(Connection()->IsSearching());
  EXPECT_EQ(session_->BusyFlag, 0);
  EXPECT_EQ(Face(res::IDC_PORT_OPEN), res::IDB_PORT_OPEN_DARK);
  EXPECT_EQ(Face(res::IDC_SEARCH_DEVICES), res::IDB_SEARCH);
  EXPECT_TRUE(Connection()->Item(res::IDC_SEARCH_DEVICES)->isEnabled());
}

// Cancel Search while the module's answer is still coming in: every device
// line complete before the click is listed.
TEST_F(ConnectOverlapTest, CancelSearchListsTheLinesAlreadyIn) {
  struct Case {
    const char* name;
    const char* click_after;  // the click comes once the program has this
  } cases[] = {
      {"one line in", "Alpha\r\n"},
      {"two lines in", "Beta\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Options options = SearchOptions(0);
    // The lines follow each other inside the 500 ms the transport's wait
    // listens on: they all come in one wait.
    options.inquiry_first_ms = 300;
    options.inquiry_gap_ms = 400;
    options.inquiry_end_ms = 600000;
    ASSERT_TRUE(StartModuleWith(0, options));
    OpenOnConnectionPage(0);

    std::string before_click;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!before_click.empty() || std::strstr(session_->Buffers.ResponseText(), c.click_after) == nullptr) return;
      before_click = session_->Buffers.ResponseText();
      Click(Connection(), res::IDC_CANCEL_SEARCH);
    });
    watch.start(5);
    Click(Connection(), res::IDC_SEARCH_DEVICES);
    watch.stop();

    ASSERT_FALSE(before_click.empty());
    QStringList lines = QString::fromLatin1(before_click.c_str()).split("\r\n");
    lines.removeLast();  // what follows the last CR LF is not a line yet
    QStringList complete;
    for (const QString& line : lines) {
      if (!line.isEmpty() && line[0] >= '1' && line[0] <= '8') complete << line;
    }
    ASSERT_FALSE(complete.isEmpty());
    const QStringList listed = Listed();
    ASSERT_GE(listed.size(), complete.size()) << listed.join('|').toStdString();
    EXPECT_EQ(listed.mid(0, complete.size()), complete);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{" Cancel Searching Complete. "});
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"ATF?", "AT"}));
    EXPECT_EQ(session_->BusyFlag, 0);

    WatchOwnSession();

    window_.reset();
    gComClose();
    Module(0).Stop();
    boxes_.Clear();
  }
}

}  // namespace
