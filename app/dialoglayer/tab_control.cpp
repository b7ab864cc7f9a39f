/*
 * Draws a tab strip as flat buttons and wraps it in a widget that reports selection changes as two
 * signals. FlatTabBar sizes each tab from its text plus margin, border and padding, and paints a
 * rounded box only for the selected or hovered tab. TabControl tracks the selection in current_.
 * While filling_ is set, during insertion or removal, changes from the bar are ignored. Any other
 * change emits SelChanging with the old index, then SelChanged with the new one.
 */
#include "tab_control.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QTabBar>

namespace dlg {

namespace {

// Tabs drawn as flat buttons: raised only while selected or under the
// mouse. Drawn here rather than by a style sheet, which would parse and
// polish at every start for three tabs.
class FlatTabBar final : public QTabBar {
 public:
  explicit FlatTabBar(QWidget* parent) : QTabBar(parent) { setAttribute(Qt::WA_Hover, true); }

 protected:
  QSize tabSizeHint(int index) const override {
    const QFontMetrics metrics = fontMetrics();
    // Each side adds 2 + 1 + 10 = 13 pixels across and 1 + 1 + 3 = 5 down, so text 40 wide in a
    // 15-high font gives a 66 x 25 tab.
    return QSize(metrics.horizontalAdvance(tabText(index)) + 2 * (kMarginX + kBorder + kPaddingX),
                 metrics.height() + 2 * (kMarginY + kBorder + kPaddingY));
  }
  // The minimum equals the full hint, so tabs are never shrunk below their text.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab option;
      initStyleOption(&option, i);
      const QRect box = option.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
      const bool selected = (option.state & QStyle::State_Selected) != 0;
      // A disabled bar shows no hover box.
      const bool hovered = (option.state & QStyle::State_MouseOver) != 0 && isEnabled();
      if (selected || hovered) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(selected ? QColor(0x8a, 0x8a, 0x8a) : QColor(0xb0, 0xb0, 0xb0));
        painter.setBrush(selected ? QBrush(QColor(0xd4, 0xd4, 0xd4)) : QBrush(Qt::NoBrush));
        // The half-pixel inset puts the 1-pixel antialiased pen on whole pixels inside box.
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        painter.restore();
      }
      const QRect label = box.adjusted(kBorder + kPaddingX, kBorder + kPaddingY,
                                       -kBorder - kPaddingX, -kBorder - kPaddingY);
      style()->drawItemText(&painter, label, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                            (option.state & QStyle::State_Enabled) != 0, option.text,
                            QPalette::WindowText);
      // The focus frame is drawn only on the selected tab, and only while the bar has keyboard
      // focus.
      if (selected && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = box.adjusted(kBorder + 1, kBorder + 1, -kBorder - 1, -kBorder - 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
      }
    }
  }

 private:
  static constexpr int kMarginX = 2, kMarginY = 1, kBorder = 1, kPaddingX = 10, kPaddingY = 3;
  static constexpr qreal kRadius = 2;
};

}  // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new FlatTabBar(this)) {
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setFocusPolicy(Qt::TabFocus);
  connect(bar_, &QTabBar::currentChanged, this, &TabControl::OnBarChanged);
}

void TabControl::DeleteAllItems() {
  // removeTab moves the bar's current index, and filling_ keeps those moves from emitting signals.
  filling_ = true;
  while (bar_->count() > 0) bar_->removeTab(0);
  current_ = -1;
  filling_ = false;
}

void TabControl::InsertItem(int index, const QString& text) {
  filling_ = true;
  bar_->insertTab(index, text);
  bar_->adjustSize();
  // Inserting into an empty bar makes tab 0 current silently; reading it back keeps current_ in
  // step, here 0.
  current_ = bar_->currentIndex();
  filling_ = false;
}

int TabControl::ItemCount() const { return bar_->count(); }

void TabControl::Select(int index) { bar_->setCurrentIndex(index); }

void TabControl::OnBarChanged(int index) {
  if (filling_) return;
  // current_ still holds the old index here, because it is updated only after this signal.
  emit SelChanging(current_);
  current_ = index;
  emit SelChanged(index);
}

}  // namespace dlg
