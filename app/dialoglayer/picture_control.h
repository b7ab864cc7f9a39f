// A static picture: shows one bitmap at its pixel size.
//
// The bitmap is decoded when the picture is first painted, not when it is
// created: the pages of hidden tabs cost no decoding and no memory for their
// backgrounds until they are shown.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace dlg {

class PictureControl : public QWidget {
  Q_OBJECT
 public:
  // Takes the bitmap's pixel size at once (read from the image header);
  // `fallback` when there is no such bitmap.
  PictureControl(int bitmap_id, const QSize& fallback, QWidget* parent);
  int Bitmap() const { return bitmap_id_; }
  // The bitmap, decoding it if that has not happened yet.
  QPixmap Picture();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int bitmap_id_;
  QPixmap picture_;
};

}  // namespace dlg
