#include "file_replace.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace platform {
namespace {

using Writer = std::function<bool(std::FILE*)>;

// Writes the contents into `stream` (which it closes) and flushes them to disk.
bool WriteAndCommit(std::FILE* stream, const Writer& write) {
  bool ok = write(stream);
  ok = std::fflush(stream) == 0 && ok;
  ok = _commit(_fileno(stream)) == 0 && ok;
  return std::fclose(stream) == 0 && ok;
}

}  // namespace

bool ReplaceFileContents(const char* path, const Writer& write) {
  if (path == nullptr) return false;
  const DWORD attributes = GetFileAttributesA(path);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;

  // One temporary name per process, beside the target so the rename stays on
  // one volume.
  const std::string temp = std::string(path) + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  std::FILE* stream = std::fopen(temp.c_str(), "wb");
  if (stream == nullptr) {
    // A folder that takes no new file may still hold a writable file: the
    // last resort, not crash-safe, is a rewrite in place.
    if (!exists) return false;
    std::FILE* in_place = std::fopen(path, "wb");
    return in_place != nullptr && WriteAndCommit(in_place, write);
  }
  if (!WriteAndCommit(stream, write)) {
    DeleteFileA(temp.c_str());
    return false;
  }
  // ReplaceFileA keeps the old file's attributes and security.
  const bool replaced = exists ? ReplaceFileA(path, temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                              nullptr, nullptr) != 0
                               : MoveFileExA(temp.c_str(), path, MOVEFILE_WRITE_THROUGH) != 0;
  if (!replaced) DeleteFileA(temp.c_str());
  return replaced;
}

}  // namespace platform
