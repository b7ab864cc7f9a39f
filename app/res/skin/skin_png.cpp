/*
 * Builds a minimal PNG in memory (signature, IHDR, one IDAT and IEND) from the image converted to
 * 8-bit RGB or RGBA, then writes it to disk in one call. PutChunk frames each chunk with its
 * big-endian length and a CRC-32, and every failure goes through Fail, which prints the reason and
 * returns false.
 */
#include "skin_png.h"

#include <zlib.h>

#include <QFile>
#include <cstdio>
#include <string>

namespace skin {
namespace {

void PutU32(std::string& out, uint32_t v) {
  // PNG integers are big-endian: 800 is written as the bytes 00 00 03 20.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void PutChunk(std::string& out, const char type[4], const std::string& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  // The CRC covers the chunk type and data but not the length; zlib's crc32 starts from 0.
  PutU32(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

bool Fail(const QString& path, const char* why) {
  std::fprintf(stderr, "vatro_skingen: cannot write %s: %s\n", qPrintable(path), why);
  return false;
}

}  // namespace

bool WriteFastPng(const QImage& img, const QString& path) {
  const bool alpha = img.hasAlphaChannel();
  const QImage src = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  // Only the pixel bytes are copied, so any padding a scan line may carry after them never reaches
  // the file.
  const int rowBytes = src.width() * (alpha ? 4 : 3);

  std::string raw;
  // Each row is one filter byte plus its pixels: an 800 x 548 RGB page needs 2401 * 548 bytes.
  raw.reserve(static_cast<size_t>(rowBytes + 1) * src.height());
  for (int y = 0; y < src.height(); ++y) {
    raw.push_back('\0');  // filter type None
    raw.append(reinterpret_cast<const char*>(src.constScanLine(y)), rowBytes);
  }
  // compressBound gives the worst-case deflate size; compress2 writes the real size back into
  // packedSize, and the buffer is cut to it below.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                1) != Z_OK)
    return Fail(path, "deflate failed");
  packed.resize(packedSize);

  std::string header;
  PutU32(header, static_cast<uint32_t>(src.width()));
  PutU32(header, static_cast<uint32_t>(src.height()));
  header += {8, alpha ? '\6' : '\2', 0, 0, 0};  // depth, colour type, deflate, filters, no interlace

  std::string file("\x89PNG\r\n\x1a\n", 8);
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", std::string());

  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Fail(path, "cannot open");
  if (out.write(file.data(), static_cast<qint64>(file.size())) != static_cast<qint64>(file.size()) ||
      !out.flush())
    return Fail(path, "short write");
  return true;
}

}  // namespace skin
