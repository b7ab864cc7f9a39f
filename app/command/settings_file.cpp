#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_ui.h"

void ParseSettingsFileLine(const char* entry) {
  if (entry == nullptr) return;
  const SettingsField* field = FindSettingsField(entry);
  if (field == nullptr) return;

  // A matched key means three characters; the value starts behind the fourth
  // and is empty when the entry ends before it.
  const char* value = entry[3] != '\0' ? entry + 4 : entry + 3;
  if (field->is_text) {
    // The bonded address is kept without '-': they go before the value is cut
    // to the field, or a hyphenated address would lose its last characters.
    const bool bonded_address = std::strcmp(field->key, "ATD") == 0;
    StoreTextField(CurrentSettings, *field, value, std::strlen(value), bonded_address);
  } else {
    *FieldIn(CurrentSettings, *field) = value[0];
  }
}

int WriteSettingsEntries(std::FILE* stream, const ModuleSettings& record) {
  for (const SettingsField& field : kSettingsFields) {
    const char* value = FieldIn(record, field);
    int written;
    if (field.is_text) {
      // Bounded by the field, whatever the record holds.
      written = std::fprintf(stream, "%s=%.*s\n", field.key, static_cast<int>(field.width - 1),
                             value);
    } else {
      written = std::fprintf(stream, "%s=%c\n", field.key, value[0]);
    }
    if (written < 0) return 0;
  }
  return std::ferror(stream) ? 0 : 1;
}

int ReadSettingsEntries(std::FILE* stream) {
  char entry[kSettingsEntryMax + 1];
  int entries = 0;
  for (;;) {
    int used = 0;
    int c;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
      if (used < kSettingsEntryMax) entry[used++] = static_cast<char>(c);
    }
    if (c == EOF && used == 0) break;  // nothing after the last line end
    entry[used] = '\0';
    ParseSettingsFileLine(entry);
    ++entries;
    if (c == EOF) break;
  }
  return entries;
}

int ReadSettingsFile() {
  // Reading needs no write access: a read-only file loads as well.
  std::FILE* stream = std::fopen(kSettingsFileName, "r");
  if (stream != nullptr) {
    // A folder of that name opens too, and then every read fails: a read
    // error counts as no file, and whatever was taken before it goes back.
    const ModuleSettings before = CurrentSettings;
    ReadSettingsEntries(stream);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (!failed) return 1;
    CurrentSettings = before;
  }
  ShowMessageBox(kFileNotFoundMessage, MessageIcon::Information);
  return 0;
}

namespace {

// What the writer replaces: DevInfo.cfg itself or, when it is a symbolic
// link, the file the link leads to (the link stays a link).
struct Target {
  std::string path = kSettingsFileName;
  std::string folder = ".";
  bool exists = false;
  bool dangling_link = false;  // a link that leads nowhere yet
  struct stat info {};
};

bool FindTarget(Target& target) {
  struct stat link_info;
  if (::lstat(kSettingsFileName, &link_info) != 0) return errno == ENOENT;
  if (S_ISLNK(link_info.st_mode)) {
    char* real = ::realpath(kSettingsFileName, nullptr);
    if (real == nullptr) {
      target.dangling_link = errno == ENOENT;
      return target.dangling_link;
    }
    target.path = real;
    std::free(real);
    const size_t slash = target.path.rfind('/');
    target.folder = slash == 0 ? "/" : target.path.substr(0, slash);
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

// Writes the record on `fd` (which it closes) and syncs it. With `cut`, the
// file is cut to what was written, for a rewrite in place.
bool WriteAndSync(int fd, const ModuleSettings& record, bool cut) {
  std::FILE* stream = ::fdopen(fd, "w");
  if (stream == nullptr) {
    ::close(fd);
    return false;
  }
  bool ok = WriteSettingsEntries(stream, record) == 1;
  ok = std::fflush(stream) == 0 && ok;
  if (cut) ok = ok && ::ftruncate(fd, std::ftell(stream)) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = std::fclose(stream) == 0 && ok;
  return ok;
}

enum class Outcome { kWritten, kFailed, kNoTemporary };

Outcome WriteThroughTemporary(const ModuleSettings& record, const Target& target) {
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
  if (WriteAndSync(fd, record, false) && ::rename(temp_name.c_str(), target.path.c_str()) == 0) {
    SyncFolder(target.folder);
    return Outcome::kWritten;
  }
  ::unlink(temp_name.c_str());
  return Outcome::kFailed;
}

// Not crash-safe, the last resort: the old bytes are overwritten first and
// the file is cut only once the new ones are in.
bool WriteInPlace(const ModuleSettings& record, const Target& target) {
  const int flags = O_WRONLY | O_CLOEXEC | (target.exists ? 0 : O_CREAT);
  int fd = ::open(target.path.c_str(), flags, 0666);
  return fd >= 0 && WriteAndSync(fd, record, true);
}

bool WriteTarget(const ModuleSettings& record) {
  Target target;
  if (!FindTarget(target)) return false;
  if (target.exists && WriteProtected(target)) return false;
  // A link leading nowhere yet: written through, which creates the file it
  // names, as a plain write would.
  if (target.dangling_link) return WriteInPlace(record, target);
  switch (WriteThroughTemporary(record, target)) {
    case Outcome::kWritten:
      return true;
    case Outcome::kNoTemporary:
      return WriteInPlace(record, target);
    case Outcome::kFailed:
      break;
  }
  return false;
}

}  // namespace

int WriteSettingsFile(ModuleSettings record) {
  if (WriteTarget(record)) return 1;
  ShowMessageBox(kFileWriteFailMessage, MessageIcon::None);
  return 0;
}
