// Text pasted into the boxes whose text becomes a command, in the real main
// window: "1234" CR "ATR1" must not reach the module as a second command.
// Each box keeps "1234", as the platform's edit control keeps a paste up to
// its first line break, and the module receives the one command that carries
// it. Pauses pass at once: the pause observer moves the clock on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "bitmap_button.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "module_steps.h"
#include "page_fixture.h"
#include "resource.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace pasted_text_test {
namespace {

using pagetest::DefaultLineModule;
using pagetest::kComNames;

constexpr int kSettingsTab = 0;
constexpr int kParingTab = 1;

struct Case {
  const char* name;
  int tab;
  int box;     // the edit pasted into
  int button;  // what sends it then
  int module;  // the module whose wire carries it
  const char* line;
  std::vector<QString> boxes;  // the messages of the run
  const char* after = "1234";  // the box after the run
};

class PastedTextTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    SetPauseObserver(&OnPause);
  }
  void TearDown() override {
    SetPauseObserver(nullptr);
    WatchOwnSession();
    window_.reset();
    PageFixture::TearDown();
  }
  // A pause passes at once: the clock moves on while it runs.
  static void OnPause(uint32_t milliseconds) {
    QMetaObject::invokeMethod(
        qApp, [milliseconds] { gComSetTestClock(gComTick() + milliseconds, pagetest::kSpeed); },
        Qt::QueuedConnection);
  }

  dlg::Dialog* PageOn(int tab) const {
    return tab == kSettingsTab ? static_cast<dlg::Dialog*>(window_->m_deviceSetPage) : window_->Page(kParingTab);
  }
  static void Click(dlg::Dialog* page, int id) { page->ItemAs<dlg::BitmapButton>(id)->click(); }

  // The window on the case's page with its modules open and read.
  void OpenPage(const Case& c) {
    vmod::Settings master = DefaultLineModule();
    master.ATR = '0';
    ASSERT_TRUE(StartModuleAt(0, master));
    if (c.tab == kParingTab) {
      ASSERT_TRUE(StartModuleAt(1));  // a slave
    }
    window_ = std::make_unique<CVatrolinkDlg>();
    WatchWindowSession(*window_);
    window_->show();
    if (c.tab == kParingTab) {
      window_->m_tab->Select(kParingTab);
      dlg::Dialog* page = PageOn(kParingTab);
      Choose(*page, res::IDC_COM_LIST, kComNames[0]);
      Choose(*page, res::IDC_SLAVE_COM_LIST, kComNames[1]);
      Click(page, res::IDC_PORT_OPEN);
      Click(page, res::IDC_SLAVE_PORT_OPEN);
      ASSERT_EQ(session_->PortOpenFlag + session_->SecondPortOpenFlag, 2u) << Boxes();
    } else {
      dlg::Dialog* page = PageOn(kSettingsTab);
      Choose(*page, res::IDC_COM_LIST, kComNames[0]);
      Click(page, res::IDC_PORT_OPEN);
      ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
    }
    ASSERT_EQ(Boxes(), "");
    for (int i = 0; i < 2; ++i) Module(i).ClearTranscript();
  }
  void EndCase() {
    WatchOwnSession();
    window_.reset();
    gComClose();
    for (vmod::VirtualModule& module : modules_) module.Stop();
    boxes_.Clear();
  }

  std::unique_ptr<CVatrolinkDlg> window_;
};

TEST_F(PastedTextTest, APastedLineBreakNeverReachesTheModule) {
  const QString save_ok = QStringLiteral(" Success ");
  // The module takes no 4-digit address: it answers that "ATD=1234" with ERROR.
  const QString refused = QStringLiteral(" ATD=1234\r Command : ERROR received ");
  const Case cases[] = {
      {"pairing master address", kParingTab, res::IDC_MASTER_ADDRESS, res::IDC_PARING, 1, "ATD=1234",
       {refused, QStringLiteral("Paring Fail")}},
      {"pairing slave address", kParingTab, res::IDC_SLAVE_ADDRESS, res::IDC_PARING, 0, "ATD=1234",
       {refused, QStringLiteral("Paring Fail")}},
      {"device name", kSettingsTab, res::IDC_DEVICE_NAME, res::IDC_SAVE_SETTING, 0, "ATN=1234", {save_ok}},
      {"pin code", kSettingsTab, res::IDC_PIN_CODE, res::IDC_SAVE_SETTING, 0, "ATP=1234", {save_ok}},
      {"bonded address", kSettingsTab, res::IDC_BONDED_ADDRESS, res::IDC_SAVE_SETTING, 0, "ATD=1234",
       // A failed Save Setting shows the module's value again.
       {refused, QStringLiteral(" Save Setting Fail !! ")}, "000000000000"},
      // Not an AT command: the module answers ERROR, which the log shows.
      {"transmit", kSettingsTab, res::IDC_AT_COMMAND, res::IDC_TRANSMIT, 0, "1234", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage(c);
    if (HasFatalFailure()) return;
    dlg::Dialog* page = PageOn(c.tab);
    auto* box = page->ItemAs<QLineEdit>(c.box);
    box->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1234\rATR1"));
    QTest::keySequence(box, QKeySequence::Paste);
    EXPECT_EQ(box->text(), QStringLiteral("1234"));

    Click(page, c.button);

    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(box->text(), QLatin1String(c.after));
    const std::vector<std::string> lines = Lines(c.module);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << testing::PrintToString(lines);
    // A master stays a master: no "ATR1" went out.
    for (int i = 0; i < (c.tab == kParingTab ? 2 : 1); ++i) {
      for (const std::string& line : Lines(i)) {
        EXPECT_EQ(line.find("ATR1"), std::string::npos) << "module " << i << ": " << line;
      }
      EXPECT_EQ(Module(i).CurrentSettings().ATR, i == 0 ? '0' : '1') << "module " << i;
    }
    EndCase();
  }
}

}  // namespace
}  // namespace pasted_text_test
