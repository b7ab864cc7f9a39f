/*
 * Builds the Device Pairing page's two port groups and Paring button from tables of faces and
 * enabled flags, and keeps their state across showing and port removal. GroupOf bundles one side's
 * ids, boxes, flags, settings record and line as references, so one piece of code can serve either
 * side. The show handler resets both sides to closed from the session's current settings. A
 * removed port is handled in two steps: ForgetRemovedPorts only clears flags and marks the side,
 * and ShowRemovedPorts later gives it the closed look and recomputes the Paring button.
 */
#include "device_paring_dlg.h"

#include <QComboBox>

#include "bitmap_button.h"
#include "control_states.h"
#include "resource.h"
#include "templates.h"

using namespace res;

namespace {

using Row = dlg::ControlState;
constexpr int kKeep = dlg::kKeepFace;

// Each group state: the port button's face, and whether the seven port
// controls and the two information boxes are enabled. The port button stays
// enabled: a click during the read closes the group.
struct GroupLook {
  // Bitmap id given to the group's Port Open button in this state.
  int port_face;
  bool port_controls;
  bool information;
};
// Indexed by int(GroupState), so its rows must stay in the enum's order (kClosed, kOpening,
// kReady); kReady, for example, gives the dark face, port controls off and the address and name
// boxes on.
constexpr GroupLook kGroupLooks[] = {
    /* kClosed  */ {IDB_PORT_OPEN, true, false},
    /* kOpening */ {IDB_PORT_OPEN_DARK, false, false},
    /* kReady   */ {IDB_PORT_OPEN_DARK, false, true},
};

// Indexed by int(ParingState), in the enum's order; each state is a one-row array, so ApplyStates
// gets just the Paring button's face and enabled flag.
constexpr Row kParingRows[][1] = {
    /* kUnusable */ {{IDC_PARING, IDB_PARING_GREY, false}},
    /* kUsable   */ {{IDC_PARING, IDB_PARING, true}},
    /* kRunning  */ {{IDC_PARING, IDB_PARING_DARK, false}},
};

}  // namespace

// The base takes the master group's ids and the open-error text; the slave group's flow and stop
// radios are wired here, to the slave line only.
CDeviceParingDlg::CDeviceParingDlg(Session& session, QWidget* parent)
    : CPortPage(session, res::Template(IDD_DEVICE_PARING), parent, kPortGroupIds, "Port open error!!") {
  m_masterComList = ItemAs<QComboBox>(IDC_COM_LIST);
  m_masterBaudList = ItemAs<QComboBox>(IDC_BAUD_LIST);
  m_masterParityList = ItemAs<QComboBox>(IDC_PARITY_LIST);
  m_slaveComList = ItemAs<QComboBox>(IDC_SLAVE_COM_LIST);
  m_slaveBaudList = ItemAs<QComboBox>(IDC_SLAVE_BAUD_LIST);
  m_slaveParityList = ItemAs<QComboBox>(IDC_SLAVE_PARITY_LIST);

  ItemAs<dlg::BitmapButton>(IDC_PORT_OPEN)->SetFace(IDB_PORT_OPEN);
  ItemAs<dlg::BitmapButton>(IDC_SLAVE_PORT_OPEN)->SetFace(IDB_PORT_OPEN);

  OnClicked(IDC_PORT_OPEN, [this] { OnMasterPortOpen(); });
  OnClicked(IDC_SLAVE_PORT_OPEN, [this] { OnSlavePortOpen(); });
  OnClicked(IDC_PARING, [this] { OnParing(); });
  OnClicked(IDC_SLAVE_FLOW_ENABLED, [this] { OnSlaveFlowEnabled(); });
  OnClicked(IDC_SLAVE_FLOW_DISABLED, [this] { OnSlaveFlowDisabled(); });
  OnClicked(IDC_SLAVE_STOP_ONE, [this] { OnSlaveStopOne(); });
  OnClicked(IDC_SLAVE_STOP_TWO, [this] { OnSlaveStopTwo(); });
}

// Every member but the ids and the title refers to live page or session state, so writing
// open_flag, ready, settings, line, address or name through the Group changes the real value;
// other_com and other_open_flag are the opposite side's, for the same-port check.
CDeviceParingDlg::Group CDeviceParingDlg::GroupOf(PairSide side) {
  if (side == PairSide::kMaster) {
    return {side,           kPortGroupIds,         IDC_MASTER_ADDRESS, IDC_MASTER_NAME,
            m_masterComList, m_masterBaudList,     m_masterParityList, m_slaveComList,
            session_.PortOpenFlag, MasterReady, session_.SecondPortOpenFlag,
            session_.MasterSettings, session_.PortSelection, m_masterAddress,
            m_masterName,   "Master Role"};
  }
  return {side,           kSlaveGroupIds,       IDC_SLAVE_ADDRESS, IDC_SLAVE_NAME,
          m_slaveComList, m_slaveBaudList,      m_slaveParityList, m_masterComList,
          session_.SecondPortOpenFlag, SlaveReady, session_.PortOpenFlag,
          session_.SlaveSettings, m_slaveLine, m_slaveAddress,
          m_slaveName,    "Slave Role"};
}

// Ten rows are applied: the port button is always enabled with the look's face, the seven port
// controls follow port_controls, and the two information boxes follow information; with kOpening
// all nine are disabled.
void CDeviceParingDlg::EnterGroupState(PairSide side, GroupState state) {
  const PortGroupIds& g = side == PairSide::kMaster ? kPortGroupIds : kSlaveGroupIds;
  const int address = side == PairSide::kMaster ? IDC_MASTER_ADDRESS : IDC_SLAVE_ADDRESS;
  const int name = side == PairSide::kMaster ? IDC_MASTER_NAME : IDC_SLAVE_NAME;
  const GroupLook& look = kGroupLooks[int(state)];
  const bool ports = look.port_controls;
  dlg::ApplyStates(*this, {{g.portOpen, look.port_face, true},
                           {g.com, kKeep, ports},
                           {g.baud, kKeep, ports},
                           {g.parity, kKeep, ports},
                           {g.flowEnabled, kKeep, ports},
                           {g.flowDisabled, kKeep, ports},
                           {g.stopOne, kKeep, ports},
                           {g.stopTwo, kKeep, ports},
                           {address, kKeep, look.information},
                           {name, kKeep, look.information}});
}

void CDeviceParingDlg::EnterParingState(ParingState state) {
  dlg::ApplyStates(*this, kParingRows[int(state)]);
}

void CDeviceParingDlg::FillBothPortLists() { FillBothPortLists(portmap::ListPorts()); }

// The same port list fills both groups, so either may pick any port; picking the other open
// group's port is refused only when a group opens.
void CDeviceParingDlg::FillBothPortLists(const std::vector<portmap::PortEntry>& ports) {
  FillComList(session_, m_masterComList, ports);
  FillComList(session_, m_slaveComList, ports);
}

// Only the four information edits are exchanged; the lists and radios are read into a line when a
// group opens.
void CDeviceParingDlg::DoDataExchange(dlg::DataExchange& dx) {
  dx.Text(IDC_MASTER_ADDRESS, m_masterAddress);
  dx.Text(IDC_MASTER_NAME, m_masterName);
  dx.Text(IDC_SLAVE_ADDRESS, m_slaveAddress);
  dx.Text(IDC_SLAVE_NAME, m_slaveName);
}

// The shown flag is ignored: both showing and hiding clear the pending removal marks and ready
// flags, copy CurrentSettings into both records and start the slave line from PortSelection before
// both groups' controls are set from the selection and the cleared boxes are pushed.
void CDeviceParingDlg::OnShowChanged(bool) {
  m_goneDuringOpen[0] = m_goneDuringOpen[1] = false;
  m_goneToShow[0] = m_goneToShow[1] = false;
  MasterReady = 0;
  SlaveReady = 0;
  session_.MasterSettings = session_.CurrentSettings;
  session_.SlaveSettings = session_.CurrentSettings;
  // Both groups start from the same shared values.
  m_slaveLine = session_.PortSelection;
  ApplyPortSelectionTo(session_, *this, kPortGroupIds);
  ApplyPortSelectionTo(session_, *this, kSlaveGroupIds);
  EnterGroupState(PairSide::kMaster, GroupState::kClosed);
  EnterGroupState(PairSide::kSlave, GroupState::kClosed);
  EnterParingState(ParingState::kUnusable);
  m_masterAddress.clear();
  m_masterName.clear();
  m_slaveAddress.clear();
  m_slaveName.clear();
  ItemAs<dlg::BitmapButton>(IDC_PORT_OPEN)->setText(QStringLiteral("Port Open"));
  ItemAs<dlg::BitmapButton>(IDC_SLAVE_PORT_OPEN)->setText(QStringLiteral("Port Open"));
  Push();
  update();
}

// Only flags and marks change here; the window is updated by ShowRemovedPorts. A side whose open
// sequence runs is only marked in m_goneDuringOpen, which that sequence reads after its read to
// take its failure path.
void CDeviceParingDlg::ForgetRemovedPorts(const std::vector<std::string>& com_names, bool) {
  for (PairSide side : {PairSide::kMaster, PairSide::kSlave}) {
    const Group g = GroupOf(side);
    if (g.open_flag == 0) continue;
    bool gone = false;
    // Stays true after the first matching name; names are compared to the line's portName as text.
    for (const std::string& name : com_names) gone = gone || name == g.line.portName;
    if (!gone) continue;
    if (session_.Runs(Operation::kPairingOpen, &g.ids)) {
      m_goneDuringOpen[int(side)] = true;
      continue;
    }
    g.open_flag = 0;
    g.ready = 0;
    m_goneToShow[int(side)] = true;
  }
}

// Each marked side is cleared and shown closed; the Paring button is recomputed only when a side
// changed, e.g. a removed master with a ready slave gives kUnusable because MasterReady is now 0.
void CDeviceParingDlg::ShowRemovedPorts() {
  bool shown = false;
  for (PairSide side : {PairSide::kMaster, PairSide::kSlave}) {
    if (!m_goneToShow[int(side)]) continue;
    m_goneToShow[int(side)] = false;
    EnterGroupState(side, GroupState::kClosed);
    shown = true;
  }
  // A pairing that runs sets the button at its end.
  if (shown && !session_.Runs(Operation::kParing, this)) {
    EnterParingState(MasterReady != 0 && SlaveReady != 0 ? ParingState::kUsable : ParingState::kUnusable);
  }
}

// These write only the slave line; its COM, baud and parity come from the slave lists when the
// group opens.
void CDeviceParingDlg::OnSlaveFlowEnabled() { m_slaveLine.flowFlags = kFlowHandshake; }
void CDeviceParingDlg::OnSlaveFlowDisabled() { m_slaveLine.flowFlags = kFlowNone; }
void CDeviceParingDlg::OnSlaveStopOne() { m_slaveLine.stopBits = kStopOne; }
void CDeviceParingDlg::OnSlaveStopTwo() { m_slaveLine.stopBits = kStopTwo; }
