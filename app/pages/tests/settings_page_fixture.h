// Fixture of the Local Device Settings page's tests: the page on Qt's
// offscreen platform, a virtual module on a real pseudo-terminal linked as
// COM41, message boxes recorded, a fresh current directory for DevInfo.cfg,
// and comwire's clock at 250 % so the module's pauses and the program's run
// faster while the 500 ms silence window stays at 200 ms of real time.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_button.h"
#include "comwire.h"
#include "device_set_dlg.h"
#include "message_box.h"
#include "message_dlg.h"
#include "module_settings.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "virtual_module.h"

// Readable failures for the recorded message texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace devset_test {

inline constexpr uint32_t kSpeed = 250;
// Close to the 32-bit wrap, so the longer sequences cross it.
inline constexpr uint32_t kStartTick = 0xFFFFC000u;
inline constexpr char kComName[] = "COM41";

// The program's default line (115200, no parity, one stop bit, no flow
// control) on a module that otherwise holds its factory values.
inline vmod::Settings DefaultLineModule() {
  vmod::Settings s = vmod::Settings::Factory();
  s.ATL = '5';
  s.ATC = '0';
  return s;
}

// Faces of Port Open, Save Setting, Factory Reset, Advanced Settings, Transmit.
struct Faces {
  int port_open, save, reset, advanced, transmit;
  bool operator==(const Faces&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Faces& f) {
  return os << f.port_open << ' ' << f.save << ' ' << f.reset << ' ' << f.advanced << ' ' << f.transmit;
}
inline constexpr Faces kClosedFaces = {162, 155, 157, 159, 161};
inline constexpr Faces kOpenFaces = {203, 154, 156, 158, 160};

// Which controls are enabled, by group.
struct Enabled {
  bool com;        // 1001
  bool line;       // 1002 to 1007
  bool address;    // 1008
  bool settings;   // 1009 to 1015
  bool buttons;    // 1044, 1043, 1041
  bool port_open;  // 1025
  bool transmit;   // 1046
  bool operator==(const Enabled&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Enabled& e) {
  return os << "com " << e.com << " line " << e.line << " address " << e.address << " settings "
            << e.settings << " buttons " << e.buttons << " port_open " << e.port_open
            << " transmit " << e.transmit;
}
inline constexpr Enabled kOpenEnabled = {false, true, true, true, true, true, true};
inline constexpr Enabled kRunningEnabled = {false, false, true, false, false, false, false};

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_dir_.isValid());
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(work_dir_.path().toStdString());
    gComSetTestClock(kStartTick, kSpeed);
    ResetPortState();
    BusyFlag = 0;
    std::memset(&CurrentSettings, 0, sizeof CurrentSettings);
    std::memset(&ConfirmedSettings, 0, sizeof ConfirmedSettings);
    std::memset(&FileSettings, 0, sizeof FileSettings);
    SetHostUi(&host_ui_);
  }

  void TearDown() override {
    page_.reset();
    gComClose();
    module_.Stop();
    gComSetTestClock(0, 100);
    SetHostUi(nullptr);
    PortOpenFlag = 0;
    BusyFlag = 0;
    std::filesystem::current_path(previous_dir_);
  }

  static vmod::Options ModuleOptions(const vmod::Settings& initial) {
    vmod::Options options;
    options.com_name = kComName;
    options.address = "00-1A-7D-DA-71-13";
    options.initial = initial;
    options.speed_percent = kSpeed;
    return options;
  }
  // Starts the module and shows the page with its port chosen.
  void StartModule(const vmod::Settings& initial = DefaultLineModule()) {
    ASSERT_TRUE(module_.Start(ModuleOptions(initial))) << module_.Error();
    if (!page_) page_ = std::make_unique<CDeviceSetDlg>(nullptr);
    page_->FillPortList();
    page_->show();
    Choose(page_->m_comList, kComName);
  }

  // Port Open as the user clicks it; expects the open and read state.
  void OpenAndRead() {
    page_->m_portOpenButton->click();
    ASSERT_EQ(PortOpenFlag, 1u) << Boxes();
    ASSERT_TRUE(boxes_.Boxes().empty()) << Boxes();
    module_.ClearTranscript();
  }

  // The page under test: the fixture's own, or one the test points at.
  CDeviceSetDlg* Page() const { return page_ ? page_.get() : other_page_; }

  // Chooses `text` in a list as the user does (selection-change handler included).
  static void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Replaces an edit's text by typing, as the user does.
  void Type(int id, const QString& text) {
    auto* edit = Page()->ItemAs<QLineEdit>(id);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  QString Text(int id) const { return Page()->ItemAs<QLineEdit>(id)->text(); }
  QString Log() const { return Page()->m_log->toPlainText(); }

  Faces PageFaces() const {
    return {Page()->m_portOpenButton->Face(), Page()->m_saveSettingButton->Face(),
            Page()->m_factoryResetButton->Face(), Page()->m_advancedButton->Face(),
            Page()->m_transmitButton->Face()};
  }
  // Each group reports true or false only when all its controls agree.
  Enabled PageEnabled() const {
    const auto all = [this](std::initializer_list<int> ids) {
      bool first = Page()->Item(*ids.begin())->isEnabled();
      for (int id : ids) EXPECT_EQ(Page()->Item(id)->isEnabled(), first) << id;
      return first;
    };
    return {all({1001}), all({1002, 1003, 1004, 1005, 1006, 1007}), all({1008}),
            all({1009, 1010, 1011, 1012, 1013, 1014, 1015}), all({1044, 1043, 1041}), all({1025}),
            all({1046})};
  }

  std::vector<std::string> Lines() const { return module_.GetTranscript().Lines(); }
  // Ticks between the arrival of command `from` and the next command.
  uint32_t GapAfter(const std::string& from) const {
    const vmod::Transcript t = module_.GetTranscript();
    for (std::size_t i = 0; i + 1 < t.commands.size(); ++i) {
      if (t.commands[i].line == from) return t.commands[i + 1].tick - t.commands[i].tick;
    }
    ADD_FAILURE() << "no command after " << from;
    return 0;
  }
  std::string Boxes() const {
    std::string all;
    for (const QString& text : boxes_.Texts()) all += "[" + text.toStdString() + "]";
    return all;
  }
  std::vector<QString> BoxTexts() const { return boxes_.Texts(); }

  static std::string ReadFile(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return "<missing>";
    std::string text;
    char chunk[512];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return text;
  }

  QTemporaryDir work_dir_;
  std::filesystem::path previous_dir_;
  QtHostUi host_ui_;
  dlg::MessageRecorder boxes_;
  vmod::VirtualModule module_;
  std::unique_ptr<CDeviceSetDlg> page_;
  CDeviceSetDlg* other_page_ = nullptr;
};

}  // namespace devset_test
