/*
 * Sizes the widget from the bitmap header at construction and paints the bitmap at the origin,
 * loading it on first paint.
 */
#include "picture_control.h"

#include <QPainter>

#include "bitmaps.h"

namespace dlg {

PictureControl::PictureControl(int bitmap_id, const QSize& fallback, QWidget* parent)
    : QWidget(parent), bitmap_id_(bitmap_id) {
  const QSize size = BitmapSize(bitmap_id);
  resize(size.isValid() ? size : fallback);
}

QPixmap PictureControl::Picture() {
  // Loads only while the cached pixmap is null.
  if (picture_.isNull()) picture_ = LoadBitmap(bitmap_id_);
  return picture_;
}

void PictureControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, Picture());
}

}  // namespace dlg
