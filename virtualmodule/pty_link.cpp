/*
 * Opens a pseudo-terminal master when constructed and records the path of its slave side. Link()
 * then places a symlink, named after the COM name, in the port map directory and points it at that
 * slave. The destructor removes the symlink before it closes the master.
 */
#include "pty_link.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "portmap.h"

namespace vmod {

PtyLink::PtyLink(std::string com_name) : name_(std::move(com_name)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* slave = ptsname(master_);
  if (slave != nullptr) slave_ = slave;
}

PtyLink::~PtyLink() {
  Unlink();
  if (master_ >= 0) close(master_);
}

bool PtyLink::Link() {
  if (slave_.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(portmap::MapDirectory(), ec);
  std::filesystem::create_symlink(slave_, Path(), ec);
  return !ec;
}

void PtyLink::Unlink() {
  std::error_code ec;
  std::filesystem::remove(Path(), ec);
}

std::filesystem::path PtyLink::Path() const {
  return std::filesystem::path(portmap::MapDirectory()) / name_;
}

}  // namespace vmod
