// The port group shared by the three pages: COM list, baud list, parity list,
// flow-control and stop-bit radios and the Port Open button.
//
// Its state is the session's, not the page's (session.h): what the user picks
// on one page is what the next page shows and what the next open uses.
// Window thread only; nothing here is locked.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "dialog.h"
#include "open_failure.h"
#include "running_operation.h"
#include "session.h"
#include "portmap.h"
#include "resource.h"

class QComboBox;

// Control identifiers of one port group on a page.
struct PortGroupIds {
  int com, baud, parity;
  int flowEnabled, flowDisabled, stopOne, stopTwo;
  int portOpen;
};
// Enables or disables the group's seven port controls (not Port Open).
void EnablePortControls(dlg::Dialog& page, const PortGroupIds& ids, bool enable);
// Checks the flow-control radio of `flow_flags` (0 or 6; others change
// nothing).
void CheckFlowRadios(dlg::Dialog& page, const PortGroupIds& ids, uint8_t flow_flags);
inline constexpr PortGroupIds kPortGroupIds = {
    res::IDC_COM_LIST,     res::IDC_BAUD_LIST,         res::IDC_PARITY_LIST, res::IDC_FLOW_ENABLED,
    res::IDC_FLOW_DISABLED, res::IDC_STOP_ONE,         res::IDC_STOP_TWO,    res::IDC_PORT_OPEN};
inline constexpr PortGroupIds kConnectPortGroupIds = {
    res::IDC_CONNECT_COM_LIST, res::IDC_CONNECT_BAUD_LIST, res::IDC_CONNECT_PARITY_LIST,
    res::IDC_FLOW_ENABLED,     res::IDC_FLOW_DISABLED,     res::IDC_STOP_ONE,
    res::IDC_STOP_TWO,         res::IDC_PORT_OPEN};

// Refills `combo` with the COM names of `ports` in text order (COM10 before
// COM2). Names that are no COM name (com_name.h) are left out: they could
// not be opened. The selected name stays selected while it is listed
// (the session's SelectedPortIndex follows it to its new place); otherwise
// the list takes the shared choice, and a list on screen without one its first port.
// Any number of ports is listed; the shared choice follows a name among the
// first kListedPortCapacity (64) only, and is dropped past them (session.h).
void FillComList(Session& session, QComboBox* combo, const std::vector<portmap::PortEntry>& ports);

// Reads a group's COM, baud and parity lists into `line`; its stop-bit and
// flow radios write the line as they are clicked. Without a COM entry
// selected the name stays empty.
void ReadPortGroupLine(const dlg::Dialog& page, const PortGroupIds& ids, PortLineSettings& line);
// The page's message for a failed open (`message`) with why it failed and
// what to do under it.
void ShowOpenFailure(QWidget* page, const QString& message, const OpenFailure& failure);

// Puts the session's port state into one group's controls (see CPortPage).
void ApplyPortSelectionTo(Session& session, dlg::Dialog& page, const PortGroupIds& ids);

// A page that carries the port group.
class CPortPage : public dlg::Dialog {
  Q_OBJECT
 public:
  // `open_error` is the page's message when gComOpen fails.
  // The page works on `session`, which outlives it.
  CPortPage(Session& session, const dlg::DialogTemplate& tmpl, QWidget* parent, const PortGroupIds& ids,
            const char* open_error);

  Session& PageSession() const { return session_; }

  const PortGroupIds& GroupIds() const { return ids_; }

  // Refills the COM list(s) from the machine's serial ports, or from a list
  // of them the caller already has.
  void FillPortList();
  virtual void FillPortList(const std::vector<portmap::PortEntry>& ports);
  // The devices of the ports `com_names` went away while the page is shown,
  // in two steps around the main window's removal notice. Before it,
  // ForgetRemovedPorts clears the port flags of the modules the page held on
  // those ports (`port_closed`: the library port was one of them, and the
  // main window has closed it); after it, ShowRemovedPorts shows the closed
  // state. An operation that runs meanwhile ends through its own failure
  // path and shows the port as it then is. This page: PortOpenFlag and the
  // flag of OpenedPortSettings go with the library port.
  virtual void ForgetRemovedPorts(const std::vector<std::string>& com_names, bool port_closed);
  virtual void ShowRemovedPorts();
  // An operation is running (waits dispatch messages).
  bool Busy() const { return session_.OperationRunning(); }
  // Puts the shared state into the page's controls: selects the first COM
  // entry when none is chosen yet, then the chosen COM, baud and parity
  // entries, the stop-bit radio for 0 / 2 and the flow radio for 0 / 6.
  void ApplyPortSelection();
  // Reads the group's controls into PortSelection and opens the port.
  // Returns 1 with PortOpenFlag set, or 0 after the page's failure message
  // (also when no COM entry is selected).
  int OpenSelectedPort();

  // Handlers of the group's controls.
  void OnPortSelChange();
  void OnBaudSelChange();
  void OnParitySelChange();
  void OnFlowEnabled();
  void OnFlowDisabled();
  void OnStopOne();
  void OnStopTwo();

 protected:
  Session& session_;
  PortGroupIds ids_;
  QString open_error_;

 private:
  bool m_portLost = false;  // between ForgetRemovedPorts and ShowRemovedPorts
};
