// The Local Device Settings page (first tab).
//
// This file holds the page's controls, its data exchange, its show handler,
// its state tables and the small handlers; the operations the user starts
// live in files of their own: device_set_open.cpp (Port Open and the read),
// device_set_transmit.cpp (the AT Command Test box), device_set_file.cpp (the
// settings file), save_setting_sequence.cpp and factory_reset_sequence.cpp.
// Their exchanges with the module are window-free (settings_steps.h).
#pragma once

#include <QString>

#include "port_group.h"

class QComboBox;
class QTextEdit;
class CMessageDlg;
namespace dlg {
class BitmapButton;
}

class CDeviceSetDlg : public CPortPage {
  Q_OBJECT
 public:
  CDeviceSetDlg(Session& session, QWidget* parent);
  ~CDeviceSetDlg() override;

  // Puts CurrentSettings into the controls and the shared port state.
  void ShowModuleSettings();
  // Appends a line to the AT Command Test log.
  void AppendLog(const QString& text);
  // File menu: save CurrentSettings (as the controls show them) to the
  // settings file / load it. LoadSettingsFile returns 0 when the file could
  // not be read. Both do nothing while an operation runs
  // (Session::OperationRunning).
  void SaveSettingsFile();
  int LoadSettingsFile();

  // Button handlers.
  void OnPortOpenClose();
  void OnTransmit();
  void OnSaveSetting();
  void OnFactoryReset();
  void OnAdvancedSettings();
  // Mode radios: discoverability and role in CurrentSettings.
  void OnNonDiscoverable();
  void OnDiscoverable();
  void OnMasterRole();
  void OnSlaveRole();

  // The wait notice shown while Save Setting or Factory Reset runs, made
  // when first needed.
  CMessageDlg* WaitNotice();

  // The page's states, each one table of faces and enabled controls.
  enum class State {
    kShownClosed,   // shown with the port closed
    kShownOpen,     // shown with the port open
    kClosed,        // Port Close; Transmit keeps its state
    kRetry,         // a failed read: the port closed again
    kOpenRead,      // the module read after Port Open, and after a sequence
    kSaving,        // Save Setting runs
    kResetting,     // Factory Reset runs
    kTransmitting,  // Transmit waits for the reply
    kTransmitted,   // the reply is in the log
  };
  void EnterState(State state);

 private:
  void DoDataExchange(dlg::DataExchange& dx) override;
  void OnShowChanged(bool shown) override;
  // The running state of Save Setting and Factory Reset, and its end.
  void EnterRunningState(State running);
  void LeaveRunningState(RunningOperation& operation, const char* message);

  QComboBox* m_baudList;
  QComboBox* m_parityList;
  QTextEdit* m_log;
  CMessageDlg* m_waitDialog = nullptr;

  // Members exchanged with the edits (each one byte shorter than its field
  // in the settings record).
  char m_deviceAddress[15] = {};
  char m_deviceName[32] = {};
  char m_pinCode[9] = {};
  char m_bondedAddress[15] = {};
  QString m_atCommand;
};
