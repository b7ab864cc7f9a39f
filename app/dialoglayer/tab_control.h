// Tab control: a strip of tabs drawn as flat buttons above a client area in
// which the owner places its pages.
//
// A change of selection by the user is reported in two steps, like the
// platform's notifications: SelChanging(old index) while the old selection is
// still current, then SelChanged(new index).
#pragma once

#include <QWidget>

class QTabBar;

namespace dlg {

class TabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);

  void DeleteAllItems();
  void InsertItem(int index, const QString& text);
  int GetCurSel() const { return current_; }
  int ItemCount() const;
  QTabBar* Bar() const { return bar_; }
  // Selects tab `index` as a user click does (both notifications are sent).
  void Select(int index);

 signals:
  void SelChanging(int old_index);
  void SelChanged(int new_index);

 private:
  void OnBarChanged(int index);
  QTabBar* bar_;
  int current_ = -1;
  bool filling_ = false;
};

}  // namespace dlg
