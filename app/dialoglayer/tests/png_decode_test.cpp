// The skin's PNG decoder: every skin picture as the toolkit's reader gives
// it, every row filter, and damaged or foreign files refused without harm.
#include "png_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <string>
#include <vector>

#include "bitmaps.h"

namespace {

using dlg::DecodePng;
using dlg::PngResult;

// Decodes the bytes through Qt's PNG reader from an in-memory buffer, giving a null image on
// failure; this is the reference each decode is compared with.
QImage ReadWithToolkit(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  return reader.read();
}

// A PNG written by hand, so that a test can pick each field and each row's
// filter.
struct PngBuilder {
  uint32_t width = 5;
  uint32_t height = 5;
  uint8_t depth = 8;
  uint8_t colour = 6;  // RGBA
  uint8_t interlace = 0;

  static void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
  }
  // Writes a chunk as length, type, data and CRC. start marks the type, so the CRC covers type and
  // data but not the length, as PNG requires.
  static void Chunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(out.size() - start))));
  }
  std::string Header() const {
    std::string ihdr;
    PutU32(ihdr, width);
    PutU32(ihdr, height);
    // Depth and colour type, then compression and filter method 0, then the interlace flag.
    ihdr += {char(depth), char(colour), 0, 0, char(interlace)};
    std::string file("\x89PNG\r\n\x1a\n", 8);
    Chunk(file, "IHDR", ihdr);
    return file;
  }
  // compress2 at level 9 writes into a buffer of compressBound bytes, which is then cut to the
  // packed length.
  static std::string Deflate(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(size);
    return packed;
  }
  // Rows of a fixed pattern, row y filtered with type y % 5.
  std::string FilteredRows() const {
    // Bytes per pixel at depth 8: 4 for RGBA, 3 for RGB. Only colour types 2 and 6 are built.
    const size_t bpp = colour == 6 ? 4 : 3;
    const size_t bytes = width * bpp;
    std::vector<unsigned char> prior(bytes, 0), row(bytes);
    std::string raw;
    uint32_t seed = 1;
    for (uint32_t y = 0; y < height; ++y) {
      // Noise, every other row of small values so that the predictors tie.
      for (size_t i = 0; i < bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Odd rows keep only 2 bits, so neighbouring values are close and the Paeth distances
        // often tie, which tests the tie order.
        row[i] = static_cast<unsigned char>((seed >> 16) & (y % 2 != 0 ? 0x03 : 0xff));
      }
      const unsigned type = y % 5;
      raw.push_back(char(type));
      for (size_t i = 0; i < bytes; ++i) {
        // a is the byte one pixel left, b the byte above, c the byte above-left. Each is 0 off the
        // left edge, and above the first row, since prior starts as zeros.
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        int predict = 0;
        if (type == 1) predict = a;
        if (type == 2) predict = b;
        if (type == 3) predict = (a + b) / 2;
        if (type == 4) {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Ties go to a, then b, then c, the PNG Paeth order.
          predict = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        }
        raw.push_back(char((row[i] - predict) & 0xff));
      }
      // prior keeps the unfiltered row, since predictors use reconstructed values.
      prior = row;
    }
    return raw;
  }
  // The whole file: a text chunk, then the pixel data split over two IDAT
  // chunks.
  QByteArray File(const std::string& raw) const {
    std::string file = Header();
    const std::string packed = Deflate(raw);
    // The length 17 keeps the NUL between keyword and text, which a plain C string would cut off.
    Chunk(file, "tEXt", std::string("Comment\0hand made", 17));
    // The pixel data is split over two consecutive IDAT chunks, so the decoder must join them.
    Chunk(file, "IDAT", packed.substr(0, packed.size() / 2));
    Chunk(file, "IDAT", packed.substr(packed.size() / 2));
    Chunk(file, "IEND", "");
    return QByteArray(file.data(), qsizetype(file.size()));
  }
  QByteArray File() const { return File(FilteredRows()); }
};

// The format is compared as well as size and pixels. The ASSERT ends only this helper, not the
// test.
void ExpectSameImage(const QImage& ours, const QImage& theirs, const QString& what) {
  ASSERT_FALSE(theirs.isNull()) << what.toStdString();
  EXPECT_EQ(ours.format(), theirs.format()) << what.toStdString();
  EXPECT_EQ(ours.size(), theirs.size()) << what.toStdString();
  EXPECT_TRUE(ours == theirs) << what.toStdString();
}

// Each skin PNG must decode and equal Qt's reading. PngSize must match it, and so must
// ReadSkinImage on the resource path.
TEST(PngDecodeTest, EverySkinPictureDecodesAsTheToolkitReadsIt) {
  const QStringList files = QDir(QStringLiteral(":/skin")).entryList({QStringLiteral("*.png")});
  ASSERT_GT(files.size(), 30);
  for (const QString& name : files) {
    QFile file(QStringLiteral(":/skin/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QImage ours;
    ASSERT_EQ(DecodePng(bytes, ours), PngResult::kDecoded) << name.toStdString();
    ExpectSameImage(ours, ReadWithToolkit(bytes), name);
    EXPECT_EQ(dlg::PngSize(bytes), ours.size());
    ExpectSameImage(dlg::ReadSkinImage(file.fileName()), ours, name);
  }
}

TEST(PngDecodeTest, EveryRowFilterOfRgbAndRgba) {
  for (uint8_t colour : {2, 6}) {
    PngBuilder png;
    png.colour = colour;
    png.width = 9;
    // Rows cycle through filter types 0 to 4, so 20 rows use each type four times.
    png.height = 20;  // each filter four times
    const QByteArray bytes = png.File();
    QImage ours;
    ASSERT_EQ(DecodePng(bytes, ours), PngResult::kDecoded) << int(colour);
    ExpectSameImage(ours, ReadWithToolkit(bytes), QStringLiteral("colour %1").arg(colour));
  }
}

TEST(PngDecodeTest, DamagedOrForeignFilesAreRefused) {
  const PngBuilder good;
  const QByteArray file = good.File();
  const std::string rows = good.FilteredRows();
  // A header with one field changed, and no pixel data: refused on the header.
  auto with = [](auto change) {
    PngBuilder png;
    change(png);
    std::string file = png.Header();
    PngBuilder::Chunk(file, "IEND", "");
    return QByteArray(file.data(), qsizetype(file.size()));
  };
  QByteArray bad_crc = file;
  // The 12-byte IEND and the 4-byte CRC sit at the end, so size - 20 falls in the last data bytes
  // of the second IDAT and breaks its CRC.
  bad_crc[bad_crc.size() - 20] = char(bad_crc[bad_crc.size() - 20] ^ 0x01);
  QByteArray bad_signature = file;
  bad_signature[1] = 'Q';
  std::string bad_filter = rows;
  // Filter types run 0 to 4; 5 is unknown.
  bad_filter[0] = 5;
  // The pixel data split by a text chunk.
  std::string split = good.Header();
  const std::string packed = PngBuilder::Deflate(rows);
  PngBuilder::Chunk(split, "IDAT", packed.substr(0, 10));
  PngBuilder::Chunk(split, "tEXt", std::string("Comment\0between", 15));
  PngBuilder::Chunk(split, "IDAT", packed.substr(10));
  PngBuilder::Chunk(split, "IEND", "");
  // 21 bytes is one row of the 5-pixel RGBA default: a filter byte plus 5 x 4 bytes. left(size -
  // 12) drops exactly the IEND chunk. Header-only cases carry no pixel data, so they are judged on
  // the header alone.
  const struct {
    const char* what;
    QByteArray bytes;
    PngResult expected;
  } cases[] = {
      {"empty", QByteArray(), PngResult::kBroken},
      {"signature only", file.left(8), PngResult::kBroken},
      {"wrong signature", bad_signature, PngResult::kBroken},
      {"cut in the pixel data", file.left(file.size() / 2), PngResult::kBroken},
      {"no end chunk", file.left(file.size() - 12), PngResult::kBroken},
      {"a flipped bit", bad_crc, PngResult::kBroken},
      {"a row short", good.File(rows.substr(0, rows.size() - 21)), PngResult::kBroken},
      {"a row too many", good.File(rows + rows.substr(0, 21)), PngResult::kBroken},
      {"unknown row filter", good.File(bad_filter), PngResult::kBroken},
      {"pixel data split", QByteArray(split.data(), qsizetype(split.size())), PngResult::kBroken},
      {"zero width", with([](PngBuilder& p) { p.width = 0; }), PngResult::kBroken},
      {"huge", with([](PngBuilder& p) { p.width = p.height = 0x40000000; }), PngResult::kBroken},
      {"16-bit", with([](PngBuilder& p) { p.depth = 16; }), PngResult::kUnsupported},
      {"grey", with([](PngBuilder& p) { p.colour = 0; }), PngResult::kUnsupported},
      {"interlaced", with([](PngBuilder& p) { p.interlace = 1; }), PngResult::kUnsupported},
  };
  for (const auto& c : cases) {
    // Each case starts from a non-null image, so a refusal must leave it null, not untouched.
    QImage image(3, 3, QImage::Format_RGB32);
    EXPECT_EQ(DecodePng(c.bytes, image), c.expected) << c.what;
    EXPECT_TRUE(image.isNull()) << c.what;
  }
  // 20 bytes hold the signature, the IHDR length and type, and the width but not the height, so no
  // size is given.
  EXPECT_FALSE(dlg::PngSize(file.left(20)).isValid());
  EXPECT_FALSE(dlg::PngSize(with([](PngBuilder& p) { p.height = 5000; })).isValid());
}

}  // namespace
