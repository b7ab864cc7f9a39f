// Fixture of the pages' tests: real widgets on Qt's offscreen platform, one
// or more virtual modules on real pseudo-terminals, each linked under a COM
// name of its own, message boxes recorded, a fresh current directory for
// DevInfo.cfg, and comwire's clock at 250 % so the modules' pauses run
// faster while the 500 ms silence window stays at 200 ms of real time. The
// program's designed pauses pass at once (pause_skip.h); a test that watches
// the pauses itself installs its own observer.
//
// A page's own helpers (its faces, its enabled groups) live with its tests.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "comwire.h"
#include "comwire_dispatch.h"
#include "dialog.h"
#include "message_box.h"
#include "module_rig.h"
#include "module_settings.h"
#include "module_steps.h"
#include "pause_skip.h"
#include "pauses.h"
#include "session.h"
#include "qt_host_ui.h"
#include "settings_file.h"
#include "virtual_module.h"

// Readable failures for the recorded message texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace pagetest {

using testclock::kSpeed;
// Close to the 32-bit wrap, so the longer sequences cross it.
inline constexpr uint32_t kStartTick = 0xFFFFC000u;
// The modules a test may start: COM name and address of each.
using testsupport::DefaultLineModule;
using testsupport::kAddresses;
using testsupport::kMaxModules;
inline constexpr const char* kComNames[kMaxModules] = {"COM41", "COM42", "COM43"};

// The pause observer of these tests: the pause passes at once, the clock
// moved on from the event loop that the pause dispatches. Not the escape's
// guard time (the pause after the space ahead of "+++"): the module times it
// from the space it hears, which may reach it only after the clock moved.
inline void SkipPause(uint32_t milliseconds) {
  if (milliseconds == kEscapeGuardPauseMs) return;
  QMetaObject::invokeMethod(
      qApp, [milliseconds] { testclock::MoveClockOn(milliseconds); }, Qt::QueuedConnection);
}

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_dir_.isValid());
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(work_dir_.path().toStdString());
    testsupport::ResetProgramState(kStartTick);
    SetHostUi(&host_ui_);
    SetPauseObserver(&SkipPause);
    DispatchWaitsOf(session_);
  }

  void TearDown() override {
    SetPauseObserver(nullptr);
    DispatchWaitsOf(nullptr);
    testsupport::StopModulesAndPort(modules_);
    SetHostUi(nullptr);
    std::filesystem::current_path(previous_dir_);
  }

  // For a test that acts from another thread while a pause of the program
  // runs: the pauses take their time again (at the test clock's speed).
  static void KeepPauses() { SetPauseObserver(nullptr); }

  // Options of module `index` (0 to kMaxModules - 1) at the test speed.
  static vmod::Options ModuleOptions(const vmod::Settings& initial, int index = 0) {
    return testsupport::ModuleOptions(kComNames[index], index, initial);
  }
  // Starts module `index`; false (with the reason in the test's output) when
  // it did not start.
  bool StartModuleAt(int index, const vmod::Settings& initial = DefaultLineModule()) {
    return StartModuleWith(index, ModuleOptions(initial, index));
  }
  bool StartModuleWith(int index, const vmod::Options& options) {
    return testsupport::StartModule(modules_[index], options);
  }
  vmod::VirtualModule& Module(int index = 0) { return modules_[index]; }
  const vmod::VirtualModule& Module(int index = 0) const { return modules_[index]; }

  // Chooses `text` in a list as the user does (selection-change handler included).
  static void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  static void Choose(const dlg::Dialog& page, int id, const QString& text) {
    Choose(page.ItemAs<QComboBox>(id), text);
  }
  // Replaces an edit's text by typing, as the user does.
  static void Type(const dlg::Dialog& page, int id, const QString& text) {
    auto* edit = page.ItemAs<QLineEdit>(id);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static QString Text(const dlg::Dialog& page, int id) { return page.ItemAs<QLineEdit>(id)->text(); }

  // The command lines module `index` received (without their CR).
  std::vector<std::string> Lines(int index = 0) const { return modules_[index].GetTranscript().Lines(); }
  // Ticks between the arrival of command `from` at module `index` and the
  // next command there.
  uint32_t GapAfter(const std::string& from, int index = 0) const {
    const std::optional<uint32_t> gap = modules_[index].GetTranscript().GapAfter(from);
    if (!gap) ADD_FAILURE() << "no command after " << from;
    return gap.value_or(0);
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
  // DevInfo.cfg as WriteSettingsFile writes `record`.
  static std::string FileOf(const ModuleSettings& record) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    WriteSettingsEntries(stream, record);
    std::fclose(stream);
    std::string file(text, size);
    std::free(text);
    return file;
  }

  // The session the test works on: the fixture's own, or that of a main
  // window the test has built (WatchWindowSession).
  Session own_session_;
  Session* session_ = &own_session_;
  template <class Window>
  void WatchWindowSession(Window& window) { session_ = &window.WindowSession(); }
  void WatchOwnSession() {
    session_ = &own_session_;
    DispatchWaitsOf(session_);
  }

  QTemporaryDir work_dir_;
  std::filesystem::path previous_dir_;
  QtHostUi host_ui_;
  dlg::MessageRecorder boxes_;
  std::array<vmod::VirtualModule, kMaxModules> modules_;
};

}  // namespace pagetest
