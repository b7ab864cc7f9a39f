// Port Open and Close of the pairing page's two groups: one implementation,
// the side as data. Opening a group switches the library port to its module,
// reads the module and gives it the group's role.
#include <QComboBox>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "combo_list.h"
#include "comwire.h"
#include "device_paring_dlg.h"
#include "message_box.h"
#include "open_failure.h"
#include "port_open_flow.h"

void CDeviceParingDlg::OnMasterPortOpen() { OnGroupPortOpen(PairSide::kMaster); }
void CDeviceParingDlg::OnSlavePortOpen() { OnGroupPortOpen(PairSide::kSlave); }

PortLineSettings& CDeviceParingDlg::ReadGroupLine(const Group& group) const {
  ReadPortGroupLine(*this, group.ids, group.line);
  return group.line;
}

bool CDeviceParingDlg::HoldsLibraryPort(const Group& group) const {
  return gComStatus() != 0 &&
         std::strncmp(session_.LastOpen.openedPort, group.line.portName, sizeof group.line.portName) == 0;
}

void CDeviceParingDlg::OnGroupPortOpen(PairSide side) {
  const Group g = GroupOf(side);
  // One operation at a time: none while the other group opens or a pairing
  // uses the port. The group's own open runs: its first click closes the
  // group, the next ones wait for the open to unwind.
  const bool own_open = session_.Runs(Operation::kPairingOpen, &g.ids);
  if (session_.OperationRunning() && !(own_open && g.open_flag != 0)) return;
  const CancelScope scope(session_);
  Fetch();
  if (g.open_flag != 0) {
    // The library port closes when it holds this module's device; it stays
    // open while it belongs to the other module.
    if (HoldsLibraryPort(g)) gComClose();
    g.ready = 0;
    g.open_flag = 0;
    EnterGroupState(side, GroupState::kClosed);
    EndGroupOpen(g, true);
    return;
  }

  // The port chosen now is the one opened, also if the lists are refilled
  // during the pause below.
  const PortLineSettings& line = ReadGroupLine(g);
  const bool other_open = g.other_open_flag != 0;
  if (other_open && dlg::SelectedText(g.com) == dlg::SelectedText(g.other_com)) {
    dlg::MessageBox(this, QStringLiteral("Please choose a different Port !!"));
    return;
  }
  OpenFailure failure{};
  const int opened = OpenPairGroupPort(session_, line, other_open, g.open_flag, scope, failure);
  if (scope.Cancelled()) return;
  if (opened == 0) {
    ShowOpenFailure(this, open_error_, failure);
    return;
  }
  m_goneDuringOpen[int(side)] = false;
  RunningOperation open(session_, Operation::kPairingOpen, &g.ids);
  EnterGroupState(side, GroupState::kOpening);

  const uint8_t flow_before = g.line.flowFlags;
  const int read = ReadPairGroup(session_, side, g.line, scope);
  // The page was left: it has been reset and the port closed under it.
  if (scope.Cancelled()) return;
  if (g.line.flowFlags != flow_before) CheckFlowRadios(*this, g.ids, g.line.flowFlags);
  open.End();
  // A module whose port went away during the read has not been opened.
  const bool gone = m_goneDuringOpen[int(side)];
  m_goneDuringOpen[int(side)] = false;
  if (read == 0 || gone) {
    if (CloseFailedGroup(g.open_flag, scope) == 0) return;
    EnterGroupState(side, GroupState::kClosed);
    EndGroupOpen(g, false);
    return;
  }
  if (g.open_flag == 0) {
    // Closed by a click during the read: the group stays closed.
    EndGroupOpen(g, true);
    return;
  }
  g.ready = 1;
  g.address = FieldText(g.settings.ATB);
  g.name = FieldText(g.settings.ATN);
  EnterGroupState(side, GroupState::kReady);
  EndGroupOpen(g, true);
}

void CDeviceParingDlg::EndGroupOpen(const Group& group, bool succeeded) {
  // Only this group's boxes: the other group's may have been edited while
  // this one opened.
  dlg::DataExchange dx(*this, false);
  dx.Text(group.address_id, group.address);
  dx.Text(group.name_id, group.name);
  EnterParingState(MasterReady != 0 && SlaveReady != 0 ? ParingState::kUsable : ParingState::kUnusable);
  if (!succeeded) dlg::MessageBox(this, QString::fromLatin1(kRetryPortOpenMessage));
}
