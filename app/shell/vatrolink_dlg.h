// The main window: menu bar, tab control with the three pages, the About
// entry of the window's context menu and the serial device watch.
//
// The pages are created at initialisation and live until the window is
// destroyed; exactly one is visible. Every tab change, File > Exit and the
// destruction of the window close the serial port.
#pragma once

#include <array>
#include <memory>

#include "device_watch.h"
#include "dialog.h"
#include "session.h"

class QMenu;
// Tells when the device watch has news: its descriptor on Linux, its event
// on Windows.
#if defined(_WIN32)
class QWinEventNotifier;
using DeviceNotifier = QWinEventNotifier;
#else
class QSocketNotifier;
using DeviceNotifier = QSocketNotifier;
#endif
class CPortPage;
class DeviceWatchStart;
class CDeviceSetDlg;
class CDeviceParingDlg;
class CDeviceConnectDlg;
namespace dlg {
class TabControl;
}

class CVatrolinkDlg : public dlg::Dialog {
  Q_OBJECT
 public:
  explicit CVatrolinkDlg(QWidget* parent = nullptr);
  // As above, with a device watch started ahead (see DeviceWatchStart); the
  // window starts one of its own if that one could not watch.
  explicit CVatrolinkDlg(DeviceWatchStart& started_watch, QWidget* parent = nullptr);
  ~CVatrolinkDlg() override;

  // Menu commands.
  void OnSaveSettingsFile();
  void OnLoadSettingsFile();
  void OnExit();
  // Closing the window: as File > Exit.
  void OnCancel() override;
  void OnUserManual();
  void OnAbout();
  // The window-menu equivalent: a command ID of the About entry (16) opens
  // the About box.
  void OnSysCommand(int id);
  // Serial devices came or went: refill every page's COM lists and tell the
  // user once per port. The library port closes when its device went, and
  // the page shown forgets the modules it held on the ports that went.
  void OnDeviceChange();

  // Tab changes, in the two steps the tab control reports.
  void OnTabChanging(int old_index);
  void OnTabChanged(int new_index);

  dlg::TabControl* m_tab = nullptr;
  CDeviceSetDlg* m_deviceSetPage = nullptr;
  CDeviceParingDlg* m_deviceParingPage = nullptr;
  CDeviceConnectDlg* m_deviceConnectPage = nullptr;

  // The window-menu equivalent (context menu of the menu bar and tab strip);
  // nullptr when string 101 is empty.
  QMenu* m_windowMenu = nullptr;

  // What this window works on; its pages share it.
  Session& WindowSession() { return m_session; }

  // The page of tab `index`, built now if it was not yet; nullptr for any
  // other index.
  CPortPage* Page(int index);

 private:
  CVatrolinkDlg(DeviceWatchStart* started_watch, QWidget* parent);
  void OnInitDialog(DeviceWatchStart* started_watch);
  void CreatePages();
  void AddTabKeys();
  static constexpr int kPageCount = 3;
  // The page of tab `index` if it is built, else nullptr.
  CPortPage* BuiltPage(int index) const;
  void OnDestroy();
  // The user leaves the page shown (tab change, Exit, the window closing):
  // a running sequence stops, the port closes, the flags clear.
  void LeaveCurrentPage();
  // File > Exit, closing or destroying the window: as leaving the page, and
  // the running wait ends now, with no box after.
  void EndProgram();

  Session m_session;
  std::unique_ptr<portmap::DeviceWatch> m_deviceWatch;
  DeviceNotifier* m_deviceNotifier = nullptr;
  bool m_focusFollowsPage = false;  // a tab change found the focus on the page it hides
};
