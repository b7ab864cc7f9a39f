// Waits of the serial library keep the window alive and do not spin.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <ctime>

#include "app_test_support.h"
#include "comwire.h"

namespace {

double CpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

TEST(ComwireDispatch, DelayRunsTheWindowsEventsWithoutSpinning) {
  QElapsedTimer clock;
  clock.start();
  qint64 posted_at = -1, timer_at = -1;
  QMetaObject::invokeMethod(qApp, [&] { posted_at = clock.elapsed(); }, Qt::QueuedConnection);
  QTimer::singleShot(150, qApp, [&] { timer_at = clock.elapsed(); });
  const double cpu_before = CpuMillis();
  gComDelay(600);
  const double cpu = CpuMillis() - cpu_before;
  const qint64 elapsed = clock.elapsed();

  EXPECT_GE(elapsed, 595);  // the tick counts whole milliseconds
  EXPECT_GE(posted_at, 0);
  EXPECT_LT(posted_at, 300);  // handled at once, not after the delay
  EXPECT_GE(timer_at, 150);
  EXPECT_LT(timer_at, 450);
  // A blocked wait costs next to nothing; a spinning one a whole core.
  EXPECT_LT(cpu, elapsed * 0.25) << cpu << " ms CPU over " << elapsed << " ms";
}

TEST(ComwireDispatch, ZeroDelayStillDispatchesOnce) {
  bool ran = false;
  QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
  gComDelay(0);
  EXPECT_TRUE(ran);
}

}  // namespace
