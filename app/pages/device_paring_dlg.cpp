#include "device_paring_dlg.h"

#include <QComboBox>

#include "resource.h"
#include "templates.h"

CDeviceParingDlg::CDeviceParingDlg(QWidget* parent)
    : CPortPage(res::Template(res::IDD_DEVICE_PARING), parent, kPortGroupIds, "Port open error!!") {
  m_masterComList = ItemAs<QComboBox>(res::IDC_COM_LIST);
  m_masterBaudList = ItemAs<QComboBox>(res::IDC_BAUD_LIST);
  m_masterParityList = ItemAs<QComboBox>(res::IDC_PARITY_LIST);
  m_slaveComList = ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST);
  m_slaveBaudList = ItemAs<QComboBox>(res::IDC_SLAVE_BAUD_LIST);
  m_slaveParityList = ItemAs<QComboBox>(res::IDC_SLAVE_PARITY_LIST);
  m_masterPortOpenButton = ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN);
  m_slavePortOpenButton = ItemAs<dlg::BitmapButton>(res::IDC_SLAVE_PORT_OPEN);
  m_paringButton = ItemAs<dlg::BitmapButton>(res::IDC_PARING);

  m_masterPortOpenButton->SetFace(res::IDB_PORT_OPEN);
  m_slavePortOpenButton->SetFace(res::IDB_PORT_OPEN);

  OnClicked(res::IDC_PORT_OPEN, [this] { OnMasterPortOpen(); });
  OnClicked(res::IDC_SLAVE_PORT_OPEN, [this] { OnSlavePortOpen(); });
  OnClicked(res::IDC_PARING, [this] { OnParing(); });
}

void CDeviceParingDlg::FillBothPortLists() { FillBothPortLists(portmap::ListPorts()); }

void CDeviceParingDlg::FillBothPortLists(const std::vector<portmap::PortEntry>& ports) {
  FillComList(m_masterComList, ports);
  FillComList(m_slaveComList, ports);
}

void CDeviceParingDlg::DoDataExchange(dlg::DataExchange& dx) {
  dx.Text(res::IDC_MASTER_ADDRESS, m_masterAddress);
  dx.Text(res::IDC_MASTER_NAME, m_masterName);
  dx.Text(res::IDC_SLAVE_ADDRESS, m_slaveAddress);
  dx.Text(res::IDC_SLAVE_NAME, m_slaveName);
}

void CDeviceParingDlg::OnShowChanged(bool) {
  MasterSequenceRunning = 0;
  SlaveSequenceRunning = 0;
  MasterReady = 0;
  SlaveReady = 0;
  m_masterPortOpenButton->SetFace(res::IDB_PORT_OPEN);
  m_slavePortOpenButton->SetFace(res::IDB_PORT_OPEN);
  m_paringButton->SetFace(res::IDB_PARING_GREY);
  m_paringButton->setEnabled(false);
  MasterSettings = CurrentSettings;
  SlaveSettings = CurrentSettings;
  // Both groups start from the same shared values.
  ApplyPortSelectionTo(*this, kPortGroupIds);
  ApplyPortSelectionTo(*this, kSlaveGroupIds);
  for (const PortGroupIds& ids : {kPortGroupIds, kSlaveGroupIds}) {
    for (int id : {ids.com, ids.baud, ids.parity, ids.flowEnabled, ids.flowDisabled, ids.stopOne, ids.stopTwo}) {
      EnableItem(id, true);
    }
  }
  m_masterAddress.clear();
  m_masterName.clear();
  m_slaveAddress.clear();
  m_slaveName.clear();
  for (int id : {res::IDC_MASTER_ADDRESS, res::IDC_MASTER_NAME, res::IDC_SLAVE_ADDRESS, res::IDC_SLAVE_NAME}) {
    EnableItem(id, false);
  }
  m_masterPortOpenButton->setText(QStringLiteral("Port Open"));
  m_slavePortOpenButton->setText(QStringLiteral("Port Open"));
  Push();
  update();
}
