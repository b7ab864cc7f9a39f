// Helpers of the program's tests: bounded waits on the event loop, COM links
// to pseudo-terminals in the test's own port map.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "event_wait.h"
#include "portmap.h"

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

// A pseudo-terminal linked into the port map as `com_name`.
class PtyLink {
 public:
  explicit PtyLink(std::string com_name) : name_(std::move(com_name)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ptsname(master_);
  }
  ~PtyLink() {
    Unlink();
    if (master_ >= 0) close(master_);
  }
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  bool Link() {
    std::error_code ec;
    std::filesystem::create_directories(portmap::MapDirectory(), ec);
    std::filesystem::create_symlink(slave_, Path(), ec);
    return !ec;
  }
  void Unlink() {
    std::error_code ec;
    std::filesystem::remove(Path(), ec);
  }
  const std::string& Slave() const { return slave_; }

 private:
  std::filesystem::path Path() const { return std::filesystem::path(portmap::MapDirectory()) / name_; }
  std::string name_;
  std::string slave_;
  int master_ = -1;
};

inline QStringList Entries(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

}  // namespace apptest
