// The Device Connection page (third tab): one port group, the list of found
// devices and the Search Devices, Cancel Search and Connect buttons.
//
// This file holds the controls, the show handler, the state tables and the
// list click; the operations the user starts live in files of their own:
// device_connect_open.cpp (Port Open and Close), device_connect_search.cpp
// (the inquiry and its cancel), device_connect_link.cpp (Connect and
// Disconnect). Their exchanges with the module are window-free
// (connect_steps.h).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>

#include "cancel_scope.h"
#include "port_group.h"

class QTextEdit;
class QTimer;

class CDeviceConnectDlg : public CPortPage {
  Q_OBJECT
 public:
  CDeviceConnectDlg(Session& session, QWidget* parent);

  // Adds one line to the device list.
  void AppendDeviceLine(const QString& line);

  // Button handlers.
  void OnPortOpen();
  void OnSearchDevices();
  void OnCancelSearch();
  void OnConnect();
  // A left-button release in the device list: selects the caret's line.
  void OnDeviceListClick();

  bool IsSearching() const { return Searching != 0; }
  bool IsConnected() const { return Connected != 0; }

  // The inquiry's wait ends at once: nothing more can come from the port.
  void ForgetRemovedPorts(const std::vector<std::string>& com_names, bool port_closed) override;

  // The page's states, each one table of faces and enabled controls.
  enum class State {
    kClosed,        // after the show handler or Port Close
    kOpening,       // Port Open's exchanges run
    kOpen,          // after a successful open
    kSearching,     // the inquiry runs
    kSearched,      // after a completed or cancelled inquiry
    kConnected,     // connected to a listed device
    kDisconnected,  // after a successful disconnect
  };
  void EnterState(State state);

 private:
  void OnShowChanged(bool shown) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ClearDeviceList();
  // The end of Port Open: the failure path and its message.
  void FailOpen(const CancelScope& scope);
  // Ends the wait of the inquiry once the limit has passed on gComTick.
  void ArmInquiryLimit(uint32_t start_tick);
  void OnInquiryLimitTimer();
  void Connect(RunningOperation& link, int number, char saved_atq, const CancelScope& scope);
  void Disconnect(RunningOperation& link, char saved_atq, const CancelScope& scope);
  // At the end of an operation: the port went away meanwhile (its device was
  // removed), so the page shows it closed. True when it did.
  bool ClosedUnderneath();

  // The inquiry's scope while it runs: Cancel Search, the limit and a
  // removed port end its wait through it, never another operation's.
  const CancelScope* m_inquiryScope = nullptr;

  QTextEdit* m_deviceList;
  QTimer* m_inquiryLimit;
  QElapsedTimer m_inquiryClock;  // real time since the inquiry started
  uint32_t m_inquiryStart = 0;   // its gComTick

  // Page state.
  uint8_t Searching = 0;
  uint8_t Connected = 0;
};
