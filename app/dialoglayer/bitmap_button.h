// A push button that shows exactly one bitmap face.
//
// The same face is drawn whether the button is pressed, focused or disabled;
// the button's caption (its text()) is kept for the program's own use but is
// never drawn: the text the user sees is painted into the face. Owners swap
// faces to show state and resize the button to its face with SizeToFace().
//
// For keyboard and assistive technology: a button that got the focus from
// the keyboard carries a dotted focus mark inside its face (never after a
// click, so the mouse user's picture stays as it is); Space presses it. Its
// accessible name is its caption; it reports itself pressed while held down
// or while it shows its pressed-in face (SetPressedFace).
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace dlg {

class BitmapButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit BitmapButton(QWidget* parent = nullptr);

  // Replaces the face with bitmap `bitmap_id` (the previous one is released).
  void LoadFace(int bitmap_id);
  int Face() const { return face_id_; }
  // Resizes the button to the face's pixel size, keeping its position.
  void SizeToFace();
  // Both: the face `bitmap_id`, and the button sized to it.
  void SetFace(int bitmap_id);

  // The face that shows the button pressed in (0: none).
  void SetPressedFace(int bitmap_id) { pressed_face_ = bitmap_id; }
  // Held down, or showing the pressed-in face.
  bool LooksPressed() const;
  // The focus mark is drawn now.
  bool ShowsFocusMark() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
 private:
  int face_id_ = 0;
  int pressed_face_ = 0;
  QPixmap face_;
};

}  // namespace dlg
