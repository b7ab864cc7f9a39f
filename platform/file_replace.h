// Replacing a file's contents without losing it on a crash or a failed write:
// the platform's part of saving the settings file.
//
// ReplaceFileContents writes the new contents into a temporary file beside
// the target, flushes it to disk and renames it over the target, so the
// target holds either its old or its new contents, never a part.
//   Linux: a symbolic link stays a link and the file it leads to is replaced
//     (a link that leads nowhere yet is written through, which creates the
//     file); the new file takes the old one's owner, group and mode. Where
//     no temporary can be made beside the target, or its owner cannot be
//     kept, the target is rewritten in place instead (old bytes overwritten
//     first, the file cut only once the new ones are in).
//   Windows: the new file takes the old one's attributes and security
//     (ReplaceFileA); where no temporary can be made, the target is
//     rewritten in place.
// A target that is write-protected (no write bit, or no write access; on
// Windows the read-only attribute) or not a regular file is left alone.
// The stream is binary: '\n' stays one byte on every system.
#pragma once

#include <cstdio>
#include <functional>

namespace platform {

// Replaces the contents of the file `path` with what `write` puts into the
// stream it is given (`write` returns false on failure). False when the file
// is protected or any step failed.
bool ReplaceFileContents(const char* path, const std::function<bool(std::FILE*)>& write);

}  // namespace platform
