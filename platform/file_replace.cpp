#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

using Writer = std::function<bool(std::FILE*)>;

// What the writer replaces: the named file itself or, when it is a symbolic
// link, the file the link leads to (the link stays a link).
struct Target {
  std::string path;
  std::string folder;
  bool exists = false;
  bool dangling_link = false;  // a link that leads nowhere yet
  struct stat info {};
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool FindTarget(const char* name, Target& target) {
  target.path = name;
  target.folder = FolderOf(target.path);
  struct stat link_info;
  if (::lstat(name, &link_info) != 0) return errno == ENOENT;
  if (S_ISLNK(link_info.st_mode)) {
    char* real = ::realpath(name, nullptr);
    if (real == nullptr) {
      target.dangling_link = errno == ENOENT;
      return target.dangling_link;
    }
    target.path = real;
    std::free(real);
    target.folder = FolderOf(target.path);
  }
  if (::stat(target.path.c_str(), &target.info) != 0) return false;
  target.exists = true;
  return S_ISREG(target.info.st_mode);
}

// A file without any write bit is protected, also from root (whom access()
// lets through); otherwise the caller's own rights decide.
bool WriteProtected(const Target& target) {
  return (target.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::access(target.path.c_str(), W_OK) != 0;
}

// Flushes the directory entry of a rename to disk; best effort.
void SyncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// Writes the contents on `fd` (which it closes) and syncs it. With `cut`, the
// file is cut to what was written, for a rewrite in place.
bool WriteAndSync(int fd, const Writer& write, bool cut) {
  std::FILE* stream = ::fdopen(fd, "w");
  if (stream == nullptr) {
    ::close(fd);
    return false;
  }
  bool ok = write(stream);
  ok = std::fflush(stream) == 0 && ok;
  if (cut) ok = ok && ::ftruncate(fd, std::ftell(stream)) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = std::fclose(stream) == 0 && ok;
  return ok;
}

enum class Outcome { kWritten, kFailed, kNoTemporary };

Outcome WriteThroughTemporary(const Writer& write, const Target& target) {
  // One temporary name per process, beside the target so the rename stays on
  // one file system.
  const std::string temp_name =
      target.path + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
  int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A folder that takes no new file may still hold a writable file.
    const bool folder_closed = errno == EACCES || errno == EPERM || errno == EROFS;
    return folder_closed && target.exists ? Outcome::kNoTemporary : Outcome::kFailed;
  }
  if (target.exists) {
    // The new file takes the old one's owner, group and mode (the mode after
    // the owner: a change of owner clears set-id bits). Where the user may
    // not give them, the old file is rewritten in place instead, so they stay.
    struct stat temp_info;
    const bool same_owner = ::fstat(fd, &temp_info) == 0 &&
                            temp_info.st_uid == target.info.st_uid &&
                            temp_info.st_gid == target.info.st_gid;
    if ((!same_owner && ::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) ||
        ::fchmod(fd, target.info.st_mode & 07777) != 0) {
      ::close(fd);
      ::unlink(temp_name.c_str());
      return Outcome::kNoTemporary;
    }
  }
  if (WriteAndSync(fd, write, false) && ::rename(temp_name.c_str(), target.path.c_str()) == 0) {
    SyncFolder(target.folder);
    return Outcome::kWritten;
  }
  ::unlink(temp_name.c_str());
  return Outcome::kFailed;
}

// Not crash-safe, the last resort: the old bytes are overwritten first and
// the file is cut only once the new ones are in.
bool WriteInPlace(const Writer& write, const Target& target) {
  const int flags = O_WRONLY | O_CLOEXEC | (target.exists ? 0 : O_CREAT);
  int fd = ::open(target.path.c_str(), flags, 0666);
  return fd >= 0 && WriteAndSync(fd, write, true);
}

}  // namespace

bool ReplaceFileContents(const char* path, const Writer& write) {
  Target target;
  if (path == nullptr || !FindTarget(path, target)) return false;
  if (target.exists && WriteProtected(target)) return false;
  // A link leading nowhere yet: written through, which creates the file it
  // names, as a plain write would.
  if (target.dangling_link) return WriteInPlace(write, target);
  switch (WriteThroughTemporary(write, target)) {
    case Outcome::kWritten:
      return true;
    case Outcome::kNoTemporary:
      return WriteInPlace(write, target);
    case Outcome::kFailed:
      break;
  }
  return false;
}

}  // namespace platform
