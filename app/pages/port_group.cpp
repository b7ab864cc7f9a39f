#include "port_group.h"

#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "busy_cursor.h"
#include "com_name.h"
#include "combo_list.h"
#include "comwire.h"
#include "message_box.h"
#include "open_failure.h"
#include "port_open_flow.h"
#include "portmap.h"

namespace {

// The listed names held in the session's table.
int32_t KeptNames(const ListedPortNames& listed) { return std::min(listed.count, kListedPortCapacity); }

bool SameNames(const ListedPortNames& listed, const QComboBox* combo) {
  if (listed.count != combo->count()) return false;
  for (int32_t i = 0; i < KeptNames(listed); ++i) {
    if (combo->itemText(i) != QLatin1String(listed.names[i])) return false;
  }
  return true;
}

// SelectedPortIndex counts in the names of the session's table: every list
// holds the same ports, so the session's choice follows its name once per
// change of the ports. A choice past the table's kListedPortCapacity names
// has no name to follow: it is dropped at the next refill (the list's own
// choice, or the first port, shows) rather than land on another port.
void FollowChosenName(ListedPortNames& listed, int32_t& chosen, const QComboBox* combo) {
  const bool past_table = listed.count > kListedPortCapacity && chosen >= kListedPortCapacity;
  if (SameNames(listed, combo) && !past_table) return;  // another list of this refill did it
  if (past_table) {
    chosen = -1;
  } else if (chosen >= 0 && chosen < listed.count) {
    chosen = combo->findText(QLatin1String(listed.names[chosen]), Qt::MatchExactly | Qt::MatchCaseSensitive);
  }
  listed.count = combo->count();
  for (int32_t i = 0; i < KeptNames(listed); ++i) {
    const QByteArray name = combo->itemText(i).toLatin1();
    std::snprintf(listed.names[i], sizeof listed.names[i], "%s", name.constData());
  }
}

}  // namespace

void FillComList(Session& session, QComboBox* combo, const std::vector<portmap::PortEntry>& ports) {
  const QString chosen = dlg::SelectedText(combo);
  combo->clear();
  for (const portmap::PortEntry& port : ports) {
    if (portmap::ComNumber(port.com_name) == 0) continue;  // no port the library opens
    dlg::AddListEntry(combo, QString::fromStdString(port.com_name));
  }
  FollowChosenName(session.ListedPorts, session.SelectedPortIndex, combo);
  // The user's port stays chosen while it is there. Otherwise the list shows
  // the shared choice, and a list on screen without one the first port, as
  // when its page is shown.
  int index = chosen.isEmpty() ? -1 : combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0 && session.SelectedPortIndex < combo->count()) index = session.SelectedPortIndex;
  if (index < 0 && combo->count() > 0 && combo->isVisible()) index = session.SelectedPortIndex = 0;
  combo->setCurrentIndex(index);
}

namespace {

QComboBox* Combo(const dlg::Dialog& page, int id) { return page.ItemAs<QComboBox>(id); }

}  // namespace

void ApplyPortSelectionTo(Session& session, dlg::Dialog& page, const PortGroupIds& ids) {
  QComboBox* com = Combo(page, ids.com);
  // The first port only when none is chosen: a list shown for the first time
  // takes the choice made on another page.
  if (com->count() > 0 && (session.SelectedPortIndex < 0 || session.SelectedPortIndex >= com->count())) session.SelectedPortIndex = 0;
  com->setCurrentIndex(session.SelectedPortIndex < com->count() ? session.SelectedPortIndex : -1);
  QComboBox* baud = Combo(page, ids.baud);
  baud->setCurrentIndex(session.SelectedBaudIndex < baud->count() ? session.SelectedBaudIndex : -1);
  QComboBox* parity = Combo(page, ids.parity);
  parity->setCurrentIndex(session.PortSelection.parity < parity->count() ? session.PortSelection.parity : -1);
  if (session.PortSelection.stopBits == kStopOne) {
    page.CheckRadioPair(ids.stopOne, ids.stopTwo);
  } else if (session.PortSelection.stopBits == kStopTwo) {
    page.CheckRadioPair(ids.stopTwo, ids.stopOne);
  }
  CheckFlowRadios(page, ids, session.PortSelection.flowFlags);
}

void EnablePortControls(dlg::Dialog& page, const PortGroupIds& ids, bool enable) {
  page.EnableItems({ids.com, ids.baud, ids.parity, ids.flowEnabled, ids.flowDisabled, ids.stopOne,
                    ids.stopTwo},
                   enable);
}

void CheckFlowRadios(dlg::Dialog& page, const PortGroupIds& ids, uint8_t flow_flags) {
  if (flow_flags == kFlowHandshake) {
    page.CheckRadioPair(ids.flowEnabled, ids.flowDisabled);
  } else if (flow_flags == kFlowNone) {
    page.CheckRadioPair(ids.flowDisabled, ids.flowEnabled);
  }
}

CPortPage::CPortPage(Session& session, const dlg::DialogTemplate& tmpl, QWidget* parent,
                     const PortGroupIds& ids, const char* open_error)
    : dlg::Dialog(tmpl, parent), session_(session), ids_(ids), open_error_(QString::fromUtf8(open_error)) {
  SwallowEscapeEnter(true);
  dlg::WatchBusyCursor(this, [this] { return session_.BusyFlag != 0; });
  session_.BusyChanged = &dlg::SyncBusyCursors;
  OnSelChange(ids_.com, [this] { OnPortSelChange(); });
  OnSelChange(ids_.baud, [this] { OnBaudSelChange(); });
  OnSelChange(ids_.parity, [this] { OnParitySelChange(); });
  OnClicked(ids_.flowEnabled, [this] { OnFlowEnabled(); });
  OnClicked(ids_.flowDisabled, [this] { OnFlowDisabled(); });
  OnClicked(ids_.stopOne, [this] { OnStopOne(); });
  OnClicked(ids_.stopTwo, [this] { OnStopTwo(); });
}

void CPortPage::FillPortList() { FillPortList(portmap::ListPorts()); }

void CPortPage::FillPortList(const std::vector<portmap::PortEntry>& ports) {
  FillComList(session_, Combo(*this, ids_.com), ports);
}

void CPortPage::ForgetRemovedPorts(const std::vector<std::string>&, bool port_closed) {
  if (!port_closed) return;
  session_.PortOpenFlag = 0;
  session_.OpenedPortSettings.openFlag = 0;
  m_portLost = true;
}

void CPortPage::ShowRemovedPorts() {
  if (m_portLost && !Busy() && isVisible()) OnShowChanged(true);
  m_portLost = false;
}

void CPortPage::ApplyPortSelection() { ApplyPortSelectionTo(session_, *this, ids_); }

void ReadPortGroupLine(const dlg::Dialog& page, const PortGroupIds& ids, PortLineSettings& line) {
  std::memset(line.portName, 0, sizeof line.portName);
  const QByteArray name = dlg::SelectedText(Combo(page, ids.com)).toUtf8();
  // The list holds only names that fit; without a selection the name stays
  // empty and the open fails like one of a missing port.
  std::memcpy(line.portName, name.constData(), std::min<std::size_t>(std::size_t(name.size()), sizeof line.portName - 1));
  const QByteArray baud = dlg::SelectedText(Combo(page, ids.baud)).toLatin1();
  line.baudRate = uint32_t(std::strtoul(baud.constData(), nullptr, 10));
  line.parity = uint8_t(Combo(page, ids.parity)->currentIndex() & 0xFF);
}

void ShowOpenFailure(QWidget* page, const QString& message, const OpenFailure& failure) {
  char why[512];
  DescribeOpenFailure(failure, why, sizeof why);
  dlg::MessageBox(page, message, dlg::BoxIcon::None, QString::fromUtf8(why));
}

int CPortPage::OpenSelectedPort() {
  ReadPortGroupLine(*this, ids_, session_.PortSelection);
  OpenFailure failure{};
  if (OpenSessionPort(session_, failure) == 0) {
    ShowOpenFailure(this, open_error_, failure);
    return 0;
  }
  return 1;
}

void CPortPage::OnPortSelChange() {
  Fetch();
  session_.SelectedPortIndex = Combo(*this, ids_.com)->currentIndex();
}

void CPortPage::OnBaudSelChange() {
  Fetch();
  session_.SelectedBaudIndex = Combo(*this, ids_.baud)->currentIndex();
}

void CPortPage::OnParitySelChange() {
  Fetch();
  session_.PortSelection.parity = uint8_t(Combo(*this, ids_.parity)->currentIndex() & 0xFF);
}

void CPortPage::OnFlowEnabled() { session_.PortSelection.flowFlags = kFlowHandshake; }
void CPortPage::OnFlowDisabled() { session_.PortSelection.flowFlags = kFlowNone; }
void CPortPage::OnStopOne() { session_.PortSelection.stopBits = kStopOne; }
void CPortPage::OnStopTwo() { session_.PortSelection.stopBits = kStopTwo; }
