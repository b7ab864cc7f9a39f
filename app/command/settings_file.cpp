#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "host_ui.h"

void ParseSettingsFileLine(const char* entry) {
  if (entry == nullptr) return;
  const SettingsField* field = FindSettingsField(entry);
  if (field == nullptr) return;

  // A matched key means three characters; the value starts behind the fourth
  // and is empty when the entry ends before it.
  const char* value = entry[3] != '\0' ? entry + 4 : entry + 3;
  if (field->is_text) {
    StoreTextField(CurrentSettings, *field, value, std::strlen(value), false);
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

// Flushes the directory entry of a rename to disk; best effort.
void SyncCurrentDirectory() {
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

int WriteThroughTemporary(const ModuleSettings& record, const char* temp_name) {
  int fd = ::open(temp_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  struct stat old_file;
  if (::stat(kSettingsFileName, &old_file) == 0) ::fchmod(fd, old_file.st_mode & 07777);

  std::FILE* stream = ::fdopen(fd, "w");
  if (stream == nullptr) {
    ::close(fd);
    return 0;
  }
  bool ok = WriteSettingsEntries(stream, record) == 1;
  ok = std::fflush(stream) == 0 && ok;
  ok = ::fsync(fd) == 0 && ok;
  ok = std::fclose(stream) == 0 && ok;
  if (!ok) return 0;
  if (::rename(temp_name, kSettingsFileName) != 0) return 0;
  SyncCurrentDirectory();
  return 1;
}

}  // namespace

int WriteSettingsFile(ModuleSettings record) {
  // One temporary name per process, beside the file so the rename stays on
  // one file system.
  char temp_name[64];
  std::snprintf(temp_name, sizeof temp_name, "%s.%ld.tmp", kSettingsFileName,
                static_cast<long>(::getpid()));
  if (WriteThroughTemporary(record, temp_name) == 1) return 1;
  ::unlink(temp_name);
  ShowMessageBox(kFileWriteFailMessage, MessageIcon::None);
  return 0;
}
