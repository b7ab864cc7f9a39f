#include "tab_control.h"

#include <QTabBar>

namespace dlg {

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setFocusPolicy(Qt::TabFocus);
  // Flat-button tabs: raised only while selected or under the mouse.
  bar_->setStyleSheet(QStringLiteral(
      "QTabBar::tab { border: 1px solid transparent; border-radius: 2px; padding: 3px 10px;"
      " margin: 1px 2px; background: transparent; }"
      "QTabBar::tab:selected { border-color: #8a8a8a; background: #d4d4d4; }"
      "QTabBar::tab:hover:!selected { border-color: #b0b0b0; }"));
  connect(bar_, &QTabBar::currentChanged, this, &TabControl::OnBarChanged);
}

void TabControl::DeleteAllItems() {
  filling_ = true;
  while (bar_->count() > 0) bar_->removeTab(0);
  current_ = -1;
  filling_ = false;
}

void TabControl::InsertItem(int index, const QString& text) {
  filling_ = true;
  bar_->insertTab(index, text);
  bar_->adjustSize();
  current_ = bar_->currentIndex();
  filling_ = false;
}

int TabControl::ItemCount() const { return bar_->count(); }

void TabControl::Select(int index) { bar_->setCurrentIndex(index); }

void TabControl::OnBarChanged(int index) {
  if (filling_) return;
  emit SelChanging(current_);
  current_ = index;
  emit SelChanged(index);
}

}  // namespace dlg
