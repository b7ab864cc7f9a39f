// Modal message boxes with an OK button.
//
// MessageBox() shows the text exactly as given (plain text, blanks kept) with
// the information icon or none, and an optional detail (why it happened, what
// to do) as a second paragraph under it. The box takes the pages' font, is as wide as
// its text (at least kMessageBoxMinWidth, wrapping only past
// kMessageBoxMaxTextWidth), has no icon column without an icon and a plain
// OK button. A test installs a MessageRecorder: every box
// is then recorded and answered with OK without showing a window.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace dlg {

enum class BoxIcon { None, Information };

struct ShownBox {
  QString text;
  BoxIcon icon;
  QString detail;  // empty when the box has none
};

inline constexpr int kMessageBoxMinWidth = 260;
inline constexpr int kMessageBoxMaxTextWidth = 520;

// Shows a modal box with an OK button; returns when it is dismissed.
void MessageBox(QWidget* parent, const QString& text, BoxIcon icon = BoxIcon::None,
                const QString& detail = QString());

// The program is ending (its main window is gone or going): from now on
// MessageBox shows and records nothing, so an operation that was running
// ends quietly instead of holding the process with a box. ResumeMessageBoxes
// undoes it for the next main window (tests create several).
void EndMessageBoxes();
void ResumeMessageBoxes();

// The box MessageBox() runs, built but neither shown nor run (tests look at
// it). Its children are named "text", "detail" (only with a detail), "icon"
// (only with an icon) and "ok".
std::unique_ptr<QDialog> BuildMessageBox(QWidget* parent, const QString& text, BoxIcon icon,
                                         const QString& detail = QString());

// While alive, records every box instead of showing it (innermost recorder
// wins). Window thread only.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  std::vector<QString> Texts() const;
  void Clear() { boxes_.clear(); }
  // Called for every recorded box, after recording it (e.g. to act while the
  // "box" is up, as a user would).
  std::function<void(const ShownBox&)> on_box;

 private:
  friend void MessageBox(QWidget*, const QString&, BoxIcon, const QString&);
  std::vector<ShownBox> boxes_;
  MessageRecorder* outer_;
};

}  // namespace dlg
