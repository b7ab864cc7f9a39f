// PNG writer tuned for decoding speed rather than size.
//
// The program decodes its backgrounds and faces at start-up, so every row is
// stored unfiltered (no per-byte reconstruction when reading) and deflated at
// level 1. Opaque images are written as 8-bit RGB, others as 8-bit RGBA.
#pragma once

#include <QImage>
#include <QString>

namespace skin {

// Writes `img` to `path`; false (with a message on stderr) when it fails.
bool WriteFastPng(const QImage& img, const QString& path);

}  // namespace skin
