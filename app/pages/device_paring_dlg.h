// The Device Pairing page (second tab): two port groups, the master module's
// (left, the shared port group) and the slave module's (right), their device
// information boxes and the Paring button.
//
// The two groups are one implementation with the side as data (Group). The
// library holds one port at a time: the page keeps its own record of which
// module is open (PortOpenFlag for the master, SecondPortOpenFlag for the
// slave) and switches the library port between them. Each group opens its
// module with its own line: the master group with PortSelection (its radios
// set it, as on the other pages), the slave group with a line of its own.
// Closing a group releases the library port when it holds that group's
// module; a group that stays ready without it is reopened by the pairing.
//
// This file holds the controls, the show handler, the state tables and the
// port lists; device_paring_open.cpp opens and closes a group,
// device_paring_pair.cpp pairs the two modules. Their exchanges with the
// modules are window-free (paring_steps.h).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "module_settings.h"
#include "paring_steps.h"
#include "port_group.h"
#include "textconv.h"

class QComboBox;

class CDeviceParingDlg : public CPortPage {
  Q_OBJECT
 public:
  CDeviceParingDlg(Session& session, QWidget* parent);

  // Refills both COM lists from the machine's serial ports (or from `ports`).
  void FillBothPortLists();
  void FillBothPortLists(const std::vector<portmap::PortEntry>& ports);
  using CPortPage::FillPortList;
  void FillPortList(const std::vector<portmap::PortEntry>& ports) override { FillBothPortLists(ports); }

  // A group whose module's port went away closes, as with its Port Close;
  // the other group keeps its module. A group whose open sequence runs is
  // left to end it, which then takes its failure path.
  void ForgetRemovedPorts(const std::vector<std::string>& com_names, bool port_closed) override;
  void ShowRemovedPorts() override;

  // Button handlers.
  void OnMasterPortOpen();
  void OnSlavePortOpen();
  void OnParing();
  // The slave group's radios: its own line's flow control and stop bits.
  void OnSlaveFlowEnabled();
  void OnSlaveFlowDisabled();
  void OnSlaveStopOne();
  void OnSlaveStopTwo();

  // The slave group's control identifiers.
  static constexpr PortGroupIds kSlaveGroupIds = {
      res::IDC_SLAVE_COM_LIST,     res::IDC_SLAVE_BAUD_LIST,     res::IDC_SLAVE_PARITY_LIST,
      res::IDC_SLAVE_FLOW_ENABLED, res::IDC_SLAVE_FLOW_DISABLED, res::IDC_SLAVE_STOP_ONE,
      res::IDC_SLAVE_STOP_TWO,     res::IDC_SLAVE_PORT_OPEN};

  // States of one group and of the Paring button, each one table.
  enum class GroupState {
    kClosed,   // port button normal, port controls enabled, information boxes disabled
    kOpening,  // the port is open and the module being read
    kReady,    // the module read: its address and name shown and editable
  };
  enum class ParingState {
    kUnusable,  // not both groups ready
    kUsable,    // both groups ready
    kRunning,   // a pairing runs
  };
  void EnterGroupState(PairSide side, GroupState state);
  void EnterParingState(ParingState state);

  // The line the slave group opens its module with.
  const PortLineSettings& SlaveLine() const { return m_slaveLine; }

  // Page state; the two modules' records are the session's MasterSettings
  // and SlaveSettings.
  uint32_t MasterReady = 0;
  uint32_t SlaveReady = 0;

 private:
  // One side of the page: its controls, its flags, its record and its line.
  struct Group {
    PairSide side;
    const PortGroupIds& ids;
    int address_id, name_id;
    QComboBox* com;
    QComboBox* baud;
    QComboBox* parity;
    QComboBox* other_com;
    uint32_t& open_flag;
    uint32_t& ready;
    const uint32_t& other_open_flag;
    ModuleSettings& settings;
    PortLineSettings& line;
    QString& address;
    QString& name;
    const char* title;  // as the page's artwork names the group
  };
  Group GroupOf(PairSide side);
  // The text of a field of a settings record, as a box shows it (decoded
  // as everywhere: UTF-8 where valid, else Latin-1).
  template <std::size_t N>
  static QString FieldText(const char (&field)[N]) {
    return QString::fromStdString(DecodeDeviceText(field, strnlen(field, N)));
  }

  void DoDataExchange(dlg::DataExchange& dx) override;
  void OnShowChanged(bool shown) override;

  // Open or close one group (device_paring_open.cpp).
  void OnGroupPortOpen(PairSide side);
  // The end of an open or close: the group's own boxes, the Paring button,
  // and on failure the retry message.
  void EndGroupOpen(const Group& group, bool succeeded);
  // The library port holds the device of the group's module.
  bool HoldsLibraryPort(const Group& group) const;
  // Reads the group's COM, baud and parity lists into its line.
  PortLineSettings& ReadGroupLine(const Group& group) const;

  QComboBox* m_masterComList;
  QComboBox* m_masterBaudList;
  QComboBox* m_masterParityList;
  QComboBox* m_slaveComList;
  QComboBox* m_slaveBaudList;
  QComboBox* m_slaveParityList;

  // Members exchanged with the four edits.
  QString m_masterAddress;
  QString m_masterName;
  QString m_slaveAddress;
  QString m_slaveName;

  // The slave group's line: its lists and radios, and its module's flow
  // control once read.
  PortLineSettings m_slaveLine{};
  // Per side: the module's port went away during the group's open sequence /
  // the group was closed for it and is still to be shown closed.
  bool m_goneDuringOpen[2] = {};
  bool m_goneToShow[2] = {};
};
