// Helpers of the program's tests: bounded waits on the event loop, COM links
// to pseudo-terminals in the test's own port map.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "event_wait.h"
#include "pty_link.h"

namespace apptest {

// Runs the event loop until `done` holds or `timeout_ms` pass; blocks between
// events instead of sleeping.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    const qint64 left = timeout_ms - clock.elapsed();
    if (left <= 0) return done();
    dlg::WaitForEvents(uint32_t(std::min<qint64>(left, 100)));
  }
  return true;
}

// Dispatches what is pending now.
inline void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A pseudo-terminal linked into the port map as `com_name`, with no module
// behind it.
using PtyLink = vmod::PtyLink;

inline QStringList Entries(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

}  // namespace apptest
