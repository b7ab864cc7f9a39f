/*
 * Gives non-editable combo boxes an accessibility interface that reports the widget's accessible
 * name as name and the current entry as value, exposes the popup view as the only child, and
 * toggles the popup for the show-menu and press actions. A factory, installed once per process,
 * builds it for each such combo.
 */
#include "named_list_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace dlg {

namespace {

class NamedListAccessible final : public QAccessibleWidget {
 public:
  explicit NamedListAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("activated(int)"));
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Combo()->currentText();
    const QString s = QAccessibleWidget::text(t);  // the name is the widget's accessible name
    // A list with an empty accessible name falls back to its current entry as name.
    if (t == QAccessible::Name && s.isEmpty()) return Combo()->currentText();
    return s;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // Expanded exactly while the popup view is visible.
    s.expanded = Combo()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }
  // The entries, as the toolkit's list shows them: the popup's view.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
  }
  // The widget's own actions (the focus, asked for by assistive tools) and
  // the list's.
  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
  }
  void doAction(const QString& name) override {
    // Both list actions toggle the popup; any other action, such as focus, goes to the base class.
    if (name != showMenuAction() && name != pressAction()) {
      QAccessibleWidget::doAction(name);
    } else if (Combo()->view()->isVisible()) {
      Combo()->hidePopup();
    } else {
      Combo()->showPopup();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* MakeNamedList(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QComboBox")) return nullptr;
  auto* combo = static_cast<QComboBox*>(object);
  // Editable combos keep the toolkit's own interface.
  if (combo->isEditable()) return nullptr;
  return new NamedListAccessible(combo);
}

}  // namespace

void InstallNamedListAccessible() {
  // The static initializer installs the factory on the first call only.
  static const bool installed = [] {
    QAccessible::installFactory(MakeNamedList);
    return true;
  }();
  (void)installed;
}

}  // namespace dlg
