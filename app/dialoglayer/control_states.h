// A page's states as data: each state (closed, open, running, searching...)
// is one table of rows {control, face, enabled}, and a handler applies the
// table of the state it enters instead of setting faces one by one.
#pragma once

#include <initializer_list>
#include <span>

namespace dlg {

class Dialog;

// Face value of a row that leaves the control's face (or a control that has
// none, such as a list) as it is.
inline constexpr int kKeepFace = 0;

struct ControlState {
  int control;  // identifier in the dialog's template
  int face;     // bitmap of a BitmapButton (sized to it), or kKeepFace
  bool enabled;
};

// Applies every row of `rows` to `dialog`, then repaints it.
//
// The keyboard focus follows: when a state disables the control that has the
// window's focus (the button that starts an operation, while it runs), the
// toolkit moves the focus on; the state that enables the control again gives
// it back, unless the user has moved the focus meanwhile.
void ApplyStates(Dialog& dialog, std::span<const ControlState> rows);
inline void ApplyStates(Dialog& dialog, std::initializer_list<ControlState> rows) {
  ApplyStates(dialog, std::span<const ControlState>(rows.begin(), rows.size()));
}

}  // namespace dlg
