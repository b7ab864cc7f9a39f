#include "bitmap_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include "bitmaps.h"

namespace dlg {

namespace {

// What assistive technology sees of a bitmap button: a push button named by
// its caption, disabled with the widget, pressed while held or pressed in.
class BitmapButtonAccessible final : public QAccessibleWidget {
 public:
  explicit BitmapButtonAccessible(BitmapButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty()) s = Button()->text();
    return s;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = Button()->LooksPressed();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList(pressAction()) << QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) {
      QAccessibleWidget::doAction(name);
    } else if (Button()->isEnabled()) {
      Button()->animateClick();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  BitmapButton* Button() const { return static_cast<BitmapButton*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("dlg::BitmapButton")) {
    return new BitmapButtonAccessible(static_cast<BitmapButton*>(object));
  }
  return nullptr;
}

}  // namespace

BitmapButton::BitmapButton(QWidget* parent) : QAbstractButton(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::TabFocus);
}

void BitmapButton::LoadFace(int bitmap_id) {
  const bool was_pressed = LooksPressed();
  face_id_ = bitmap_id;
  face_ = LoadBitmap(bitmap_id);
  update();
  if (LooksPressed() != was_pressed && QAccessible::isActive()) {
    QAccessible::State changed;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void BitmapButton::SizeToFace() {
  if (!face_.isNull()) resize(face_.size());
}

void BitmapButton::SetFace(int bitmap_id) {
  LoadFace(bitmap_id);
  SizeToFace();
}

bool BitmapButton::LooksPressed() const {
  return isDown() || (pressed_face_ != 0 && face_id_ == pressed_face_);
}

bool BitmapButton::ShowsFocusMark() const {
  // Qt marks a window whose focus moved by Tab or a shortcut; a click clears
  // the mark again.
  return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QSize BitmapButton::sizeHint() const { return face_.isNull() ? size() : face_.size(); }

void BitmapButton::paintEvent(QPaintEvent*) {
  // One face for every state: pressed, focused and disabled look the same;
  // only keyboard focus adds its mark.
  QPainter painter(this);
  if (!face_.isNull()) painter.drawPixmap(0, 0, face_);
  if (ShowsFocusMark()) {
    const QRect mark = rect().adjusted(3, 3, -4, -4);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(mark);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(mark);
  }
}

}  // namespace dlg
