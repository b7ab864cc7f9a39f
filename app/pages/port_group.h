// The port group shared by the three pages: COM list, baud list, parity list,
// flow-control and stop-bit radios and the Port Open button.
//
// Its state is program-wide, not per page: what the user picks on one page is
// what the next page shows and what the next open uses. Window thread only;
// nothing here is locked.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "dialog.h"
#include "portmap.h"

class QComboBox;

// The line settings handed to gComOpen.
struct PortLineSettings {
  char portName[6];   // text of the chosen COM list entry, at most 5 characters
  uint8_t dataBits;   // always 8
  uint8_t parity;     // 0 none, 1 odd, 2 even (position in the parity list)
  uint8_t stopBits;   // 0 one stop bit, 2 two
  uint32_t baudRate;  // taken from the baud list's text at the open
  uint8_t flowFlags;  // 0 none, kFlowHandshake CTS handshake with RTS held on
};

// The settings page's copy of the line settings it last opened with.
struct OpenedPortRecord {
  PortLineSettings selection;
  uint32_t openFlag;
};

inline constexpr uint8_t kFlowNone = 0;
inline constexpr uint8_t kFlowHandshake = 6;
inline constexpr uint8_t kStopOne = 0;
inline constexpr uint8_t kStopTwo = 2;
inline constexpr int32_t kDefaultBaudIndex = 7;  // "115200"

extern PortLineSettings PortSelection;
extern int32_t SelectedPortIndex;   // position in the COM list, -1 none
extern int32_t SelectedBaudIndex;   // position in the baud list
extern uint32_t PortOpenFlag;       // the active page's port is open
extern uint32_t SecondPortOpenFlag; // the pairing page's second module is open
extern uint8_t BusyFlag;            // a long sequence runs: wait cursor
extern OpenedPortRecord OpenedPortSettings;

// Start values, set when the main window starts.
void ResetPortState();

// Control identifiers of one port group on a page.
struct PortGroupIds {
  int com, baud, parity;
  int flowEnabled, flowDisabled, stopOne, stopTwo;
  int portOpen;
};
inline constexpr PortGroupIds kPortGroupIds = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1025};
inline constexpr PortGroupIds kConnectPortGroupIds = {1048, 1049, 1050, 1004, 1005, 1006, 1007, 1025};

// Refills `combo` with the COM names of `ports` in text order (COM10 before
// COM2). Names that do not fit the 5-character port name are left out: they
// could not be opened.
void FillComList(QComboBox* combo, const std::vector<portmap::PortEntry>& ports);

// Puts the shared state into one group's controls (see CPortPage).
void ApplyPortSelectionTo(dlg::Dialog& page, const PortGroupIds& ids);

// A page that carries the port group.
class CPortPage : public dlg::Dialog {
  Q_OBJECT
 public:
  // `open_error` is the page's message when gComOpen fails.
  CPortPage(const dlg::DialogTemplate& tmpl, QWidget* parent, const PortGroupIds& ids,
            const char* open_error);

  const PortGroupIds& GroupIds() const { return ids_; }

  // Refills the COM list(s) from the machine's serial ports, or from a list
  // of them the caller already has.
  void FillPortList();
  virtual void FillPortList(const std::vector<portmap::PortEntry>& ports);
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
  PortGroupIds ids_;
  QString open_error_;
};
