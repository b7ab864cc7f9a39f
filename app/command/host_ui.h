// What the command layer needs from the program's user interface: modal
// message boxes. The shell installs its implementation at start-up; tests
// install a recorder. Without one, messages go to standard error.
//
// Waiting with a responsive window goes through comwire (gComSetDispatch,
// gComDelay), not through this interface.
#pragma once

enum class MessageIcon { None, Information };

class HostUi {
 public:
  virtual ~HostUi() = default;
  // Shows a modal box with an OK button and returns when it is dismissed.
  // `detail` (never null, "" for none) says why, under the text.
  virtual void ShowMessage(const char* text, MessageIcon icon, const char* detail) = 0;
};

void SetHostUi(HostUi* ui);
HostUi* GetHostUi();
// Shows `text` through the installed HostUi, with `detail` (null or "" for
// none) under it.
void ShowMessageBox(const char* text, MessageIcon icon = MessageIcon::None, const char* detail = nullptr);
