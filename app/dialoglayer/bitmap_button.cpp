#include "bitmap_button.h"

#include <QPainter>

#include "bitmaps.h"

namespace dlg {

BitmapButton::BitmapButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
}

void BitmapButton::LoadFace(int bitmap_id) {
  face_id_ = bitmap_id;
  face_ = LoadBitmap(bitmap_id);
  update();
}

void BitmapButton::SizeToFace() {
  if (!face_.isNull()) resize(face_.size());
}

void BitmapButton::SetFace(int bitmap_id) {
  LoadFace(bitmap_id);
  SizeToFace();
}

QSize BitmapButton::sizeHint() const { return face_.isNull() ? size() : face_.size(); }

void BitmapButton::paintEvent(QPaintEvent*) {
  // One face for every state: pressed, focused and disabled look the same.
  QPainter painter(this);
  if (!face_.isNull()) painter.drawPixmap(0, 0, face_);
}

}  // namespace dlg
