// Search Devices and Cancel Search on the Device Connection page: the checks
// before the inquiry, the inquiry with its device lines listed as they come,
// and its end by the module, by the limit or by the user.
#include <QTimer>

#include "at_exchange.h"
#include "comwire.h"
#include "connect_steps.h"
#include "device_connect_dlg.h"
#include "message_box.h"
#include "module_settings.h"
#include "textconv.h"

namespace {

// First look at the clock's pace after this many real milliseconds (the tick
// runs faster than real time under a test clock).
constexpr int kPaceProbeMs = 100;
// The limit is on the tick: look at it at least this often, so that a tick
// that runs ahead of the pace measured so far never oversleeps the limit.
constexpr int64_t kLongestLimitWaitMs = 1000;

}  // namespace

void CDeviceConnectDlg::OnSearchDevices() {
  RunningOperation inquiry(session_, Operation::kInquiry, this);
  if (!inquiry.Started()) return;
  const CancelScope scope(session_);
  ClearDeviceList();
  const char saved_atq = session_.CurrentSettings.ATQ;
  const ModuleSettings snapshot = session_.CurrentSettings;
  inquiry.ShowBusy();

  const auto stop = [&inquiry] { inquiry.EndBusy(); };
  switch (PrepareInquiry(session_.Buffers, scope, saved_atq, snapshot, session_.CurrentSettings)) {
    case InquiryCheck::kReady:
      break;
    case InquiryCheck::kNotMaster:
      stop();
      dlg::MessageBox(this, QStringLiteral("Device not Master Role !!"));
      return;
    case InquiryCheck::kFailed:
      ClosedUnderneath();
      return stop();
  }
  if (scope.Cancelled()) return stop();
  // The port went away in the last pause: nothing more is sent to it.
  if (ClosedUnderneath()) return stop();

  EnterState(State::kSearching);
  m_inquiryScope = &scope;
  Searching = 1;
  InquiryHooks hooks;
  hooks.searching = [this] { return Searching != 0; };
  hooks.list = [this](std::string_view line) {
    // Names decode as everywhere else: UTF-8 where valid, else Latin-1.
    AppendDeviceLine(QString::fromStdString(DecodeDeviceText(line.data(), line.size())));
  };
  hooks.started = [this](uint32_t start_tick) { ArmInquiryLimit(start_tick); };
  const InquiryEnd end = RunInquiry(session_.Buffers, scope, hooks);
  m_inquiryLimit->stop();
  m_inquiryScope = nullptr;
  Searching = 0;
  if (end == InquiryEnd::kEnded) return stop();  // the main window closed the port
  // The port went away: the page shows it closed, the search has no outcome.
  if (ClosedUnderneath()) return stop();

  const char* message = " Device Searching Complete ";
  if (end == InquiryEnd::kCancelled) message = CancelInquiry(session_.Buffers);
  if (scope.Cancelled()) return stop();
  if (saved_atq == '1') Exchange(session_.Buffers, "ATQ", "1");  // its outcome does not change the message
  if (scope.Cancelled()) return stop();
  if (ClosedUnderneath()) return stop();
  EnterState(State::kSearched);
  stop();
  dlg::MessageBox(this, QString::fromLatin1(message));
}

void CDeviceConnectDlg::OnCancelSearch() {
  Searching = 0;
  // The inquiry's wait ends now, not when the module next speaks.
  if (m_inquiryScope != nullptr) m_inquiryScope->CancelWait();
}

void CDeviceConnectDlg::ArmInquiryLimit(uint32_t start_tick) {
  m_inquiryStart = start_tick;
  m_inquiryClock.start();
  m_inquiryLimit->start(kPaceProbeMs);
}

void CDeviceConnectDlg::OnInquiryLimitTimer() {
  if (Searching == 0 || m_inquiryScope == nullptr) return;
  const uint32_t passed = gComTick() - m_inquiryStart;
  if (passed >= kInquiryLimitMs) {
    m_inquiryScope->CancelWait();
    return;
  }
  // The rest of the limit in real time, at the pace the tick has kept so far.
  const int64_t real = m_inquiryClock.elapsed();
  const int64_t left = kInquiryLimitMs - passed;
  int64_t wait = passed > 0 ? (left * real + passed - 1) / passed : left;
  if (wait > kLongestLimitWaitMs) wait = kLongestLimitWaitMs;
  m_inquiryLimit->start(static_cast<int>(wait > 0 ? wait : 1));
}
