// The Device Pairing page (second tab): two port groups, the master module's
// (left, the shared port group) and the slave module's (right), their device
// information boxes and the Paring button.
//
// This file holds the controls, the show handler and the port lists; the open
// and pairing sequences live in device_paring_sequences.cpp.
#pragma once

#include <QString>
#include <cstdint>

#include "bitmap_button.h"
#include "module_settings.h"
#include "port_group.h"

class QComboBox;

class CDeviceParingDlg : public CPortPage {
  Q_OBJECT
 public:
  explicit CDeviceParingDlg(QWidget* parent);

  // Refills both COM lists from the machine's serial ports (or from `ports`).
  void FillBothPortLists();
  void FillBothPortLists(const std::vector<portmap::PortEntry>& ports);
  using CPortPage::FillPortList;
  void FillPortList(const std::vector<portmap::PortEntry>& ports) override { FillBothPortLists(ports); }

  // Button handlers.
  void OnMasterPortOpen();
  void OnSlavePortOpen();
  void OnParing();

  // The slave group's control identifiers (its lists have no handlers).
  static constexpr PortGroupIds kSlaveGroupIds = {
      res::IDC_SLAVE_COM_LIST,       res::IDC_SLAVE_BAUD_LIST, res::IDC_SLAVE_PARITY_LIST,
      res::IDC_SLAVE_FLOW_ENABLED,   res::IDC_SLAVE_FLOW_DISABLED, res::IDC_SLAVE_STOP_ONE,
      res::IDC_SLAVE_STOP_TWO,       res::IDC_SLAVE_PORT_OPEN};

  // Controls.
  QComboBox* m_masterComList;
  QComboBox* m_masterBaudList;
  QComboBox* m_masterParityList;
  QComboBox* m_slaveComList;
  QComboBox* m_slaveBaudList;
  QComboBox* m_slaveParityList;
  dlg::BitmapButton* m_masterPortOpenButton;
  dlg::BitmapButton* m_slavePortOpenButton;
  dlg::BitmapButton* m_paringButton;

  // Members exchanged with the four edits.
  QString m_masterAddress;
  QString m_masterName;
  QString m_slaveAddress;
  QString m_slaveName;

  // Page state.
  uint32_t MasterSequenceRunning = 0;
  uint32_t SlaveSequenceRunning = 0;
  uint32_t MasterReady = 0;
  uint32_t SlaveReady = 0;
  ModuleSettings MasterSettings{};
  ModuleSettings SlaveSettings{};

 protected:
  void DoDataExchange(dlg::DataExchange& dx) override;
  void OnShowChanged(bool shown) override;
};
