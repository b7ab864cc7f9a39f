#include "bitmaps.h"

#include <QFile>
#include <QResource>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmapCache>
#include <vector>

#include "png_decode.h"

namespace dlg {

namespace {

// The bytes of a skin file: a resource's own bytes where it is stored
// uncompressed, else a copy.
class SkinBytes {
 public:
  explicit SkinBytes(const QString& path) {
    QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
      view_ = QByteArrayView(resource.data(), resource.size());
      return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) copy_ = file.readAll();
    view_ = copy_;
  }
  QByteArrayView View() const { return view_; }

 private:
  QByteArray copy_;
  QByteArrayView view_;
};

// Reads as PNG without format detection: detection instantiates every
// image-format plugin installed (and the libraries they pull in).
void OpenSkinReader(QImageReader& reader, const QString& path) {
  reader.setAutoDetectImageFormat(false);
  reader.setFormat("png");
  reader.setFileName(path);
}

// The sizes of an icon group, decoded one by one as they are needed.
// Size choice and scaling are those of Qt's own pixmap icons: the smallest
// size at least as large as the request, or else the largest; `decoded_`
// holds the sizes read so far and answers every request once its best size
// is in it, so the result is the same as with every size read up front.
class SkinIconEngine final : public QIconEngine {
 public:
  struct Entry {
    QSize size;
    QString path;
    bool decoded = false;
  };

  explicit SkinIconEngine(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  QIconEngine* clone() const override { return new SkinIconEngine(*this); }

  bool isNull() override { return entries_.empty(); }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (const Entry& entry : entries_) sizes.append(entry.size);
    return sizes;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const Entry* best = Best(size);
    if (best == nullptr) return QSize();
    QSize actual = best->size;
    if (actual.width() > size.width() || actual.height() > size.height()) {
      actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    Entry* best = Best(size);
    if (best == nullptr) return QPixmap();
    if (!best->decoded) {
      best->decoded = true;
      const QImage image = ReadSkinImage(best->path);
      if (!image.isNull()) decoded_.addPixmap(QPixmap::fromImage(image));
    }
    return decoded_.pixmap(size, 1.0, mode, state);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }

 private:
  Entry* Best(const QSize& size) {
    const qint64 wanted = qint64(size.width()) * size.height();
    Entry* best = nullptr;
    for (Entry& entry : entries_) {  // ascending sizes
      best = &entry;
      if (qint64(entry.size.width()) * entry.size.height() >= wanted) break;
    }
    return best;
  }

  std::vector<Entry> entries_;
  QIcon decoded_;
};

}  // namespace

QString BitmapPath(int id) { return QStringLiteral(":/skin/%1.png").arg(id); }

QImage ReadSkinImage(const QString& path) {
  QImage image;
  if (DecodePng(SkinBytes(path).View(), image) == PngResult::kDecoded) return image;
  // Any other kind of PNG, or one this decoder finds fault with.
  QImageReader reader;
  OpenSkinReader(reader, path);
  return reader.read();
}

QSize BitmapSize(int id) {
  const QString path = BitmapPath(id);
  const QSize size = PngSize(SkinBytes(path).View());
  if (size.isValid()) return size;
  QImageReader reader;
  OpenSkinReader(reader, path);
  return reader.size();
}

QPixmap LoadBitmap(int id) {
  const QString key = BitmapPath(id);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const QImage image = ReadSkinImage(key);
  if (image.isNull()) return pixmap;
  pixmap = QPixmap::fromImage(image);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QIcon LoadIconGroup(int group) {
  std::vector<SkinIconEngine::Entry> entries;
  for (int size : {16, 24, 32, 48, 256}) {
    const QString path = QStringLiteral(":/skin/icon%1_%2.png").arg(group).arg(size);
    if (QFile::exists(path)) entries.push_back({QSize(size, size), path});
  }
  if (entries.empty()) return QIcon();
  return QIcon(new SkinIconEngine(std::move(entries)));
}

}  // namespace dlg
