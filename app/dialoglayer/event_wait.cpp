#include "event_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>
#include <atomic>

namespace dlg {

namespace {

std::atomic<QAbstractEventDispatcher*> g_dispatcher{nullptr};

// Receives the bounding timer of a wait and notes that it ran out.
class BoundTimer : public QObject {
 public:
  bool expired = false;
  void timerEvent(QTimerEvent*) override { expired = true; }
};

}  // namespace

void InitEventWait() { g_dispatcher.store(QAbstractEventDispatcher::instance(), std::memory_order_release); }

int WaitForEvents(uint32_t max_wait_ms) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return 0;
  if (max_wait_ms == 0) {
    return dispatcher->processEvents(QEventLoop::AllEvents) ? 1 : 0;
  }
  static BoundTimer* const bound = new BoundTimer;  // window thread only, lives for the run
  bound->expired = false;
  const int timer_id = dispatcher->registerTimer(int(std::min<uint32_t>(max_wait_ms, INT32_MAX)),
                                                 Qt::PreciseTimer, bound);
  // Blocks until something happens: an event, the bound's timer or a wake-up.
  dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  dispatcher->unregisterTimer(timer_id);
  return bound->expired ? 0 : 1;
}

void WakeWaiter() {
  if (QAbstractEventDispatcher* dispatcher = g_dispatcher.load(std::memory_order_acquire)) {
    dispatcher->wakeUp();
  }
}

}  // namespace dlg
