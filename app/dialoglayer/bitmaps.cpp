#include "bitmaps.h"

#include <QFile>
#include <QPixmapCache>

namespace dlg {

QString BitmapPath(int id) { return QStringLiteral(":/skin/%1.png").arg(id); }

QPixmap LoadBitmap(int id) {
  const QString key = BitmapPath(id);
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap) && pixmap.load(key)) QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QIcon LoadIconGroup(int group) {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 256}) {
    const QString name = QStringLiteral(":/skin/icon%1_%2.png").arg(group).arg(size);
    // Decoded when a size is asked for, not at start-up.
    if (QFile::exists(name)) icon.addFile(name, QSize(size, size));
  }
  return icon;
}

}  // namespace dlg
