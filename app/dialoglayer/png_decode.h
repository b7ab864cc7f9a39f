// A PNG decoder for the skin's own pictures, which are 8-bit RGB or RGBA
// without interlacing (see the skin generator's writer).
//
// The toolkit's image reader looks through every image-format plugin
// installed before it reads a single file, even when told the format: at
// start-up that search costs more than decoding the whole skin. This decoder
// reads the kinds of PNG the skin uses, with every row filter, and checks
// each chunk's CRC and the exact amount of pixel data; for any other kind it
// declines, and the caller falls back to the toolkit's reader.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace dlg {

enum class PngResult {
  kDecoded,      // the image is filled in
  kUnsupported,  // a well-formed PNG of a kind this decoder does not read
  kBroken,       // not a PNG, or a damaged one
};

// Decodes `data` into `image`: Format_RGB32 for RGB, Format_ARGB32 for RGBA,
// as the toolkit's reader gives them. `image` is left null unless kDecoded.
PngResult DecodePng(QByteArrayView data, QImage& image);

// The pixel size from the header alone; invalid when `data` does not start
// with a well-formed PNG header.
QSize PngSize(QByteArrayView data);

}  // namespace dlg
