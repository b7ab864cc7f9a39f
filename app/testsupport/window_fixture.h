// Fixture of the tests that drive the whole main window against virtual
// modules: the pages' fixture (modules on ptys, recorded boxes, the clock at
// 250 %), the window on its tab, and a way to act "during" a sequence: from a
// module's thread, once the module has reached a point, on the window thread
// inside the sequence's waits, as the user's clicks arrive there.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>

#include <functional>
#include <memory>
#include <thread>

#include "device_connect_dlg.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "module_steps.h"
#include "page_fixture.h"
#include "resource.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace windowtest {

class WindowTest : public pagetest::PageFixture {
 protected:
  void TearDown() override {
    if (probe_.joinable()) probe_.join();
    for (vmod::VirtualModule& module : modules_) module.SetCommandHook(nullptr);
    WatchOwnSession();
    window_.reset();
    PageFixture::TearDown();
  }

  // The window, built after the modules so that their ports are listed, on
  // tab `tab`.
  void ShowWindow(int tab) {
    window_ = std::make_unique<CVatrolinkDlg>();
    WatchWindowSession(*window_);
    window_->show();
    if (tab != 0) window_->m_tab->Select(tab);
  }
  CDeviceSetDlg* Settings() const { return window_->m_deviceSetPage; }
  CDeviceParingDlg* Paring() const { return static_cast<CDeviceParingDlg*>(window_->Page(1)); }
  CDeviceConnectDlg* Connection() const { return static_cast<CDeviceConnectDlg*>(window_->Page(2)); }
  static void Click(dlg::Dialog* page, int id) { page->ItemAs<QAbstractButton>(id)->click(); }

  // Moves the clock on by `ticks` now; waits under way end no later than
  // they would have.
  static void MoveClockOn(uint32_t ticks) { testclock::MoveClockOn(ticks); }

  // Runs `act` on the window thread once `ready` holds for module `index`
  // (checked on a thread of the test's own): it runs inside whatever wait
  // the program is in then.
  void WhenModule(int index, std::function<bool(vmod::VirtualModule&)> ready, std::function<void()> act) {
    if (probe_.joinable()) probe_.join();
    probe_ = std::thread([this, index, ready, act] {
      if (!ready(Module(index))) return;
      QMetaObject::invokeMethod(window_.get(), act, Qt::QueuedConnection);
    });
  }
  // Runs `act` on the window thread when module `index` receives a command
  // line starting with `prefix`, before the module answers it (once).
  void AtCommand(int index, const std::string& prefix, std::function<void()> act) {
    auto fired = std::make_shared<bool>(false);
    Module(index).SetCommandHook([this, prefix, act, fired](const std::string& line) {
      if (*fired || line.rfind(prefix, 0) != 0) return false;
      *fired = true;
      QMetaObject::invokeMethod(window_.get(), act, Qt::QueuedConnection);
      return false;
    });
  }

  std::unique_ptr<CVatrolinkDlg> window_;
  std::thread probe_;
};

}  // namespace windowtest
