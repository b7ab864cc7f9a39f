// Bitmaps of the program's skin, by resource ID.
//
// The skin is prepared at build time and embedded as Qt resources
// (":/skin/<id>.png"); loading goes through QPixmapCache so a face shown on
// several buttons is decoded once. Skin files are read by the program's own
// PNG decoder (see png_decode.h); what it declines goes to the toolkit's
// reader, always as PNG by name: that reader is never left to guess the
// format, which would load every image-format plugin just to ask it.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace dlg {

// The bitmap with resource ID `id` (a null pixmap when there is none).
QPixmap LoadBitmap(int id);
// Where bitmap `id` is found.
QString BitmapPath(int id);
// The pixel size of bitmap `id` from its header, without decoding it
// (invalid when there is no such bitmap).
QSize BitmapSize(int id);

// A PNG of the skin at `path`, decoded (null when missing or broken).
QImage ReadSkinImage(const QString& path);

// Icon group `group` (all its sizes), from ":/skin/icon<group>_<size>.png".
// A size is decoded the first time it is drawn or asked for; a group with no
// files gives a null icon.
QIcon LoadIconGroup(int group);

}  // namespace dlg
