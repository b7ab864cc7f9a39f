#include "control_states.h"

#include "bitmap_button.h"
#include "dialog.h"

namespace dlg {

void ApplyStates(Dialog& dialog, std::span<const ControlState> rows) {
  for (const ControlState& row : rows) {
    if (row.face != kKeepFace) {
      if (auto* button = dialog.ItemAs<BitmapButton>(row.control)) button->SetFace(row.face);
    }
    dialog.EnableItem(row.control, row.enabled);
  }
  dialog.update();
}

}  // namespace dlg
