// The Local Device Settings page (first tab).
//
// This file holds the page's controls, its data exchange, its show handler
// and the small handlers; the command sequences (Port Open with the module
// read, Transmit, Save Setting, Factory Reset, the settings file) live in
// device_set_sequences.cpp and the files it lists.
#pragma once

#include <QString>

#include "bitmap_button.h"
#include "port_group.h"

class QComboBox;
class QTextEdit;
class CMessageDlg;

class CDeviceSetDlg : public CPortPage {
  Q_OBJECT
 public:
  explicit CDeviceSetDlg(QWidget* parent);
  ~CDeviceSetDlg() override;

  // Puts CurrentSettings into the controls and the shared port state.
  void ShowModuleSettings();
  // Appends a line to the AT Command Test log.
  void AppendLog(const QString& text);
  // File menu: save CurrentSettings (as the controls show them) to the
  // settings file / load it. LoadSettingsFile returns 0 when the file could
  // not be read.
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

  // Controls.
  QComboBox* m_comList;
  QComboBox* m_baudList;
  QComboBox* m_parityList;
  dlg::BitmapButton* m_portOpenButton;
  dlg::BitmapButton* m_saveSettingButton;
  dlg::BitmapButton* m_factoryResetButton;
  dlg::BitmapButton* m_advancedButton;
  dlg::BitmapButton* m_transmitButton;
  QTextEdit* m_log;
  CMessageDlg* m_waitDialog;

  // Members exchanged with the edits (each one byte shorter than its field
  // in the settings record).
  char m_deviceAddress[15] = {};
  char m_deviceName[32] = {};
  char m_pinCode[9] = {};
  char m_bondedAddress[15] = {};
  QString m_atCommand;

  // The port set (1001-1007) and the settings set (1008-1015).
  static constexpr int kPortSet[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007};
  static constexpr int kSettingsSet[] = {1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015};

  // Enables or disables every control of `ids`.
  template <std::size_t N>
  void EnableItems(const int (&ids)[N], bool enable) {
    for (int id : ids) EnableItem(id, enable);
  }
  // Swaps a button's face and sizes it to the face.
  static void SetFace(dlg::BitmapButton* button, int bitmap_id);

 protected:
  void DoDataExchange(dlg::DataExchange& dx) override;
  void OnShowChanged(bool shown) override;
};
