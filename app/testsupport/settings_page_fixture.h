// Fixture of the Local Device Settings page's tests: the pages' fixture
// (page_fixture.h) with one module on COM41, the page itself, and the page's
// faces and enabled groups.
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
#include "page_fixture.h"
#include "resource.h"
#include "virtual_module.h"

namespace devset_test {

using pagetest::DefaultLineModule;
using pagetest::kSpeed;
using pagetest::kStartTick;
inline constexpr const char* kComName = pagetest::kComNames[0];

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
inline constexpr Enabled kClosedEnabled = {true, true, false, false, false, true, false};
inline constexpr Enabled kRunningEnabled = {false, false, true, false, false, false, false};

class SettingsPageTest : public pagetest::PageFixture {
 protected:
  void TearDown() override {
    page_.reset();
    PageFixture::TearDown();
  }

  // Starts the module and shows the page with its port chosen.
  void StartModule(const vmod::Settings& initial = DefaultLineModule()) {
    ASSERT_TRUE(module_.Start(ModuleOptions(initial))) << module_.Error();
    if (!page_) page_ = std::make_unique<CDeviceSetDlg>(*session_, nullptr);
    page_->FillPortList();
    page_->show();
    Choose(page_->ItemAs<QComboBox>(res::IDC_COM_LIST), kComName);
  }

  // Port Open as the user clicks it; expects the open and read state.
  void OpenAndRead() {
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
    ASSERT_TRUE(boxes_.Boxes().empty()) << Boxes();
    module_.ClearTranscript();
  }

  // The page under test: the fixture's own, or one the test points at.
  CDeviceSetDlg* Page() const { return page_ ? page_.get() : other_page_; }

  using PageFixture::Text;
  using PageFixture::Type;
  void Type(int id, const QString& text) { Type(*Page(), id, text); }
  QString Text(int id) const { return Text(*Page(), id); }
  QString Log() const { return Page()->ItemAs<QTextEdit>(res::IDC_LOG)->toPlainText(); }

  Faces PageFaces() const {
    return {Page()->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->Face(), Page()->ItemAs<dlg::BitmapButton>(res::IDC_SAVE_SETTING)->Face(),
            Page()->ItemAs<dlg::BitmapButton>(res::IDC_FACTORY_RESET)->Face(), Page()->ItemAs<dlg::BitmapButton>(res::IDC_ADVANCED_SETTINGS)->Face(),
            Page()->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->Face()};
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

  vmod::VirtualModule& module_ = modules_[0];
  std::unique_ptr<CDeviceSetDlg> page_;
  CDeviceSetDlg* other_page_ = nullptr;
};

}  // namespace devset_test
