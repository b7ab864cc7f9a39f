// Bitmaps of the program's skin, by resource ID.
//
// The skin is prepared at build time and embedded as Qt resources
// (":/skin/<id>.png"); loading goes through QPixmapCache so a face shown on
// several buttons is decoded once.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace dlg {

// The bitmap with resource ID `id` (a null pixmap when there is none).
QPixmap LoadBitmap(int id);
// Where bitmap `id` is found.
QString BitmapPath(int id);

// Icon group `group` (all its sizes), from ":/skin/icon<group>_<size>.png".
QIcon LoadIconGroup(int group);

}  // namespace dlg
