// The Device Connection page (third tab): one port group, the list of found
// devices and the Search Devices, Cancel Search and Connect buttons.
//
// This file holds the controls, the show handler and the list click; the open,
// inquiry and connect sequences live in device_connect_sequences.cpp.
#pragma once

#include <cstdint>

#include "bitmap_button.h"
#include "port_group.h"

class QComboBox;
class QTextEdit;

class CDeviceConnectDlg : public CPortPage {
  Q_OBJECT
 public:
  explicit CDeviceConnectDlg(QWidget* parent);

  // Adds one line to the device list.
  void AppendDeviceLine(const QString& line);

  // Button handlers.
  void OnPortOpen();
  void OnSearchDevices();
  void OnCancelSearch() { Searching = 0; }
  void OnConnect();
  // A left-button release in the device list: selects the caret's line.
  void OnDeviceListClick();

  // Controls.
  QComboBox* m_comList;
  QComboBox* m_baudList;
  QComboBox* m_parityList;
  QTextEdit* m_deviceList;
  dlg::BitmapButton* m_portOpenButton;
  dlg::BitmapButton* m_searchButton;
  dlg::BitmapButton* m_cancelSearchButton;
  dlg::BitmapButton* m_connectButton;

  // Page state.
  uint8_t Searching = 0;
  uint8_t Connected = 0;

 protected:
  void OnShowChanged(bool shown) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
