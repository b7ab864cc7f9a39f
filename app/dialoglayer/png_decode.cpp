#include "png_decode.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace dlg {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger than any picture of the skin by far; keeps a damaged header from
// asking for gigabytes.
constexpr uint32_t kMaxSide = 4096;

uint32_t U32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned depth = 0;
  unsigned colour = 0;
  unsigned compression = 0;
  unsigned filter = 0;
  unsigned interlace = 0;
};

// The signature and the IHDR chunk that must follow it, CRC checked.
bool ReadHeader(const unsigned char* data, size_t size, Header& h) {
  if (size < 8 + 8 + 13 + 4 || std::memcmp(data, kSignature, 8) != 0) return false;
  const unsigned char* chunk = data + 8;
  if (U32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return false;
  if (crc32(0, chunk + 4, 4 + 13) != U32(chunk + 8 + 13)) return false;
  const unsigned char* d = chunk + 8;
  h.width = U32(d);
  h.height = U32(d + 4);
  h.depth = d[8];
  h.colour = d[9];
  h.compression = d[10];
  h.filter = d[11];
  h.interlace = d[12];
  return h.width != 0 && h.height != 0 && h.width <= kMaxSide && h.height <= kMaxSide &&
         h.compression == 0 && h.filter == 0 && h.interlace <= 1;
}

unsigned char Paeth(unsigned char a, unsigned char b, unsigned char c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - int(a));
  const int pb = std::abs(p - int(b));
  const int pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the row filter of `row` in place; `prior` is the row above,
// already unfiltered (all zero for the first row).
bool Unfilter(unsigned type, unsigned char* row, const unsigned char* prior, size_t bytes, size_t bpp) {
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < bytes; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bytes; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<unsigned char>(row[i] + ((left + prior[i]) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < bytes; ++i) {
        const unsigned char left = i >= bpp ? row[i - bpp] : 0;
        const unsigned char upper_left = i >= bpp ? prior[i - bpp] : 0;
        row[i] = static_cast<unsigned char>(row[i] + Paeth(left, prior[i], upper_left));
      }
      return true;
    default:
      return false;
  }
}

// Receives the inflated rows: each is unfiltered against the one above as
// soon as it is complete and written to the image, so that only two rows are
// kept.
class RowSink {
 public:
  RowSink(QImage& image, size_t bpp)
      : image_(image), bpp_(bpp), row_bytes_(size_t(image.width()) * bpp),
        lines_(2 * (row_bytes_ + 1), 0) {}

  // Points the stream at the rest of the current row; once every row is
  // complete, at a byte that nothing may fill.
  void Aim(z_stream& z) {
    if (Done()) {
      z.next_out = &overflow_;
      z.avail_out = 1;
      return;
    }
    z.next_out = Line(y_) + filled_;
    z.avail_out = static_cast<uInt>(row_bytes_ + 1 - filled_);
  }

  // After the stream wrote where Aim() pointed it: completes the row when it
  // is full. False for an unknown row filter or more data than rows.
  bool Take(const z_stream& z) {
    if (Done()) return z.avail_out != 0;
    filled_ = row_bytes_ + 1 - z.avail_out;
    if (filled_ < row_bytes_ + 1) return true;
    unsigned char* line = Line(y_);
    unsigned char* row = line + 1;
    // The row above the first is all zero: the other line, not yet used.
    if (!Unfilter(line[0], row, Line(y_ + 1) + 1, row_bytes_, bpp_)) return false;
    auto* pixels = reinterpret_cast<QRgb*>(image_.scanLine(y_));
    for (int x = 0; x < image_.width(); ++x) {
      const unsigned char* p = row + size_t(x) * bpp_;
      pixels[x] = qRgba(p[0], p[1], p[2], bpp_ == 4 ? p[3] : 0xff);
    }
    ++y_;
    filled_ = 0;
    return true;
  }

  bool Done() const { return y_ == image_.height(); }

 private:
  unsigned char* Line(int y) { return lines_.data() + size_t(y % 2) * (row_bytes_ + 1); }

  QImage& image_;
  const size_t bpp_;
  const size_t row_bytes_;
  std::vector<unsigned char> lines_;  // the current row and the one above, each with its filter byte
  int y_ = 0;
  size_t filled_ = 0;  // bytes of the current row received
  unsigned char overflow_ = 0;
};

// Inflates the IDAT chunks, which must follow one another, into `sink`,
// whose rows they must fill exactly.
PngResult Inflate(const unsigned char* data, size_t size, RowSink& sink) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return PngResult::kBroken;
  size_t at = 8 + 8 + 13 + 4;  // past the header
  enum { kBefore, kInData, kAfter } idat = kBefore;
  bool ended = false;  // the stream's end was reached
  bool damaged = false;
  PngResult result = PngResult::kBroken;
  while (!damaged && at + 12 <= size) {
    const uint32_t length = U32(data + at);
    const unsigned char* type = data + at + 4;
    if (length > size - at - 12) break;  // runs past the end
    const unsigned char* body = type + 4;
    if (crc32(0, type, 4 + length) != U32(body + length)) break;
    at += 12 + size_t(length);
    if (std::memcmp(type, "IDAT", 4) != 0) {
      if (idat == kInData) idat = kAfter;
      if (std::memcmp(type, "IEND", 4) == 0) {
        if (ended) result = PngResult::kDecoded;
        break;
      }
      // Another critical chunk than a suggested palette: not ours to read.
      if ((type[0] & 0x20) == 0 && std::memcmp(type, "PLTE", 4) != 0) {
        result = PngResult::kUnsupported;
        break;
      }
      continue;
    }
    if (idat == kAfter) break;  // pixel data split by another chunk
    idat = kInData;
    if (length == 0) continue;
    if (ended) break;  // pixel data after the stream's end
    z.next_in = const_cast<unsigned char*>(body);
    z.avail_in = length;
    while (z.avail_in != 0) {
      sink.Aim(z);
      const uInt in_before = z.avail_in;
      const uInt out_before = z.avail_out;
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (!sink.Take(z) || (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END)) {
        damaged = true;
      } else if (rc == Z_STREAM_END) {
        ended = true;
        damaged = !sink.Done() || z.avail_in != 0;  // too few rows, or more after the end
        break;
      } else if (z.avail_in == in_before && z.avail_out == out_before) {
        damaged = true;  // no progress
      }
      if (damaged) break;
    }
  }
  inflateEnd(&z);
  return result;
}

}  // namespace

QSize PngSize(QByteArrayView data) {
  Header h;
  if (!ReadHeader(reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size()), h)) return QSize();
  return QSize(int(h.width), int(h.height));
}

PngResult DecodePng(QByteArrayView view, QImage& image) {
  image = QImage();
  const auto* data = reinterpret_cast<const unsigned char*>(view.data());
  const size_t size = size_t(view.size());
  Header h;
  if (!ReadHeader(data, size, h)) return PngResult::kBroken;
  if (h.depth != 8 || (h.colour != 2 && h.colour != 6) || h.interlace != 0) return PngResult::kUnsupported;

  QImage out(int(h.width), int(h.height), h.colour == 6 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (out.isNull()) return PngResult::kBroken;
  RowSink sink(out, h.colour == 6 ? 4 : 3);
  const PngResult inflated = Inflate(data, size, sink);
  if (inflated != PngResult::kDecoded) return inflated;
  image = std::move(out);
  return PngResult::kDecoded;
}

}  // namespace dlg
