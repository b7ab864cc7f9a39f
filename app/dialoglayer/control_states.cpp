#include "control_states.h"

#include <QVariant>

#include "bitmap_button.h"
#include "dialog.h"

namespace dlg {

namespace {
// Dynamic properties of the dialog: the control that lost the focus to a
// state, and where the toolkit moved the focus then. Both are only compared
// or looked up among the dialog's own controls, never followed blindly.
constexpr char kParked[] = "vatroFocusParked";
constexpr char kParkedAt[] = "vatroFocusParkedAt";

QWidget* Property(const Dialog& dialog, const char* name) {
  return qobject_cast<QWidget*>(dialog.property(name).value<QObject*>());
}
}  // namespace

void ApplyStates(Dialog& dialog, std::span<const ControlState> rows) {
  QWidget* window = dialog.window();
  QWidget* before = window->focusWidget();
  for (const ControlState& row : rows) {
    if (row.face != kKeepFace) {
      if (auto* button = dialog.ItemAs<BitmapButton>(row.control)) button->SetFace(row.face);
    }
    dialog.EnableItem(row.control, row.enabled);
  }
  QWidget* after = window->focusWidget();
  if (before != nullptr && before != after && !before->isEnabled() && dialog.isAncestorOf(before)) {
    dialog.setProperty(kParked, QVariant::fromValue<QObject*>(before));
    dialog.setProperty(kParkedAt, QVariant::fromValue<QObject*>(after));
  } else if (QWidget* parked = Property(dialog, kParked); parked != nullptr && parked->isEnabled()) {
    if (dialog.isAncestorOf(parked) && after == Property(dialog, kParkedAt) && parked->isVisible()) {
      parked->setFocus(Qt::OtherFocusReason);
    }
    dialog.setProperty(kParked, QVariant());
    dialog.setProperty(kParkedAt, QVariant());
  }
  dialog.update();
}

}  // namespace dlg
