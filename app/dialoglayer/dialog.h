// Dialog: a window built from a DialogTemplate.
//
// Controls are created from the template in order (a full-size background
// picture comes first, so every later control lies above it) and found by
// their identifiers with Item()/ItemAs<T>(). Data exchange is explicit:
// subclasses describe their bound members in DoDataExchange(), and Fetch()
// moves the controls' contents into the members, Push() the reverse.
//
// Keys: with SwallowEscapeEnter(true) a key press of Escape or Enter anywhere
// inside the window is discarded before any control sees it. Otherwise Enter
// runs OnOK() and Escape OnCancel(), like a dialog's default buttons.
//
// Modal runs go through DoModal(), which a test can intercept (modal_seam.h).
// Child pages (template style kChild) are plain child widgets; their show
// handler OnShowChanged() runs after every show and hide.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "dialog_template.h"

class QMenuBar;
class QButtonGroup;
class QAbstractButton;
class QComboBox;
class QAction;

namespace dlg {

class Dialog;

// One direction of data exchange between a dialog's controls and members.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool fetching) : dialog_(dialog), fetching_(fetching) {}
  bool Fetching() const { return fetching_; }

  // Text of an edit or static control. With max_chars >= 0 the control
  // accepts at most that many characters and a fetch keeps at most that many.
  void Text(int id, QString& value, int max_chars = -1);
  // The same into a fixed char buffer (UTF-8, always NUL-terminated, cut to
  // capacity - 1 bytes at a character boundary).
  void Text(int id, char* buffer, std::size_t capacity, int max_chars = -1);
  // Check state of a check box or radio button: 0 unchecked, 1 checked.
  void Check(int id, int& state);

 private:
  Dialog& dialog_;
  bool fetching_;
};

class Dialog : public QDialog {
  Q_OBJECT
 public:
  Dialog(const DialogTemplate& tmpl, QWidget* parent);
  ~Dialog() override;

  const DialogTemplate& Template() const { return tmpl_; }

  // The control with identifier `id`, or nullptr.
  QWidget* Item(int id) const;
  template <class T>
  T* ItemAs(int id) const {
    return qobject_cast<T*>(Item(id));
  }
  // The widget that holds the template's controls (below the menu bar).
  QWidget* Client() const { return client_; }
  QMenuBar* MenuBar() const { return menu_bar_; }

  void Fetch();  // controls -> members
  void Push();   // members -> controls

  void SwallowEscapeEnter(bool on) { swallow_keys_ = on; }

  // Runs the dialog modally (or through the installed modal seam) and returns
  // its result: QDialog::Accepted for OK, QDialog::Rejected otherwise.
  int DoModal();

  // Enable or disable one control, or every control of a list.
  void EnableItem(int id, bool enable);
  void EnableItems(std::initializer_list<int> ids, bool enable);
  // Check state of a radio button or check box.
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  // Gives the keyboard focus to the first control in template order that can
  // take it (enabled, shown, reachable by Tab); false when none can.
  bool FocusFirstControl(Qt::FocusReason reason = Qt::OtherFocusReason);
  // A radio pair: `checked` on, `unchecked` off.
  void CheckRadioPair(int checked, int unchecked);

  // Handlers (the dialog's message map).
  void OnClicked(int id, std::function<void()> handler);
  void OnSelChange(int id, std::function<void()> handler);
  void OnEditChange(int id, std::function<void()> handler);
  // Menu command `command` of the menu bar (or of a context menu built with
  // AddCommand()).
  void OnCommand(int command, std::function<void()> handler);
  // Runs the handler of menu command `command` as if it had been chosen.
  void RunCommand(int command);
  // The action of menu command `command` (nullptr when unknown).
  QAction* CommandAction(int command) const;
  // Creates an action for `command` (used for menus built outside the menu bar).
  QAction* AddCommand(int command, const QString& text);

  // Ends a modal run with OK / Cancel. Subclasses extend them.
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  virtual void DoDataExchange(DataExchange& dx);
  // Runs after every show and hide of the window (after default processing).
  virtual void OnShowChanged(bool shown);

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QWidget* CreateControl(const ControlTemplate& c, QButtonGroup*& group);
  QRect PixelRect(const ControlTemplate& c) const;

  const DialogTemplate& tmpl_;
  QWidget* client_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
  QWidget* group_box_ = nullptr;  // the last group box made while building
  std::unordered_map<int, QWidget*> items_;
  std::unordered_map<int, QAction*> commands_;
  std::unordered_map<int, std::function<void()>> command_handlers_;
  bool swallow_keys_ = false;
};

// The control-colour rule for radios and check boxes placed on a background
// picture: panel colour RGB(218, 218, 218) as background colour, nothing
// painted behind the control, so the picture shows through.
void ApplyTransparentOnPicture(QWidget* control);

// What every single-line edit of a dialog does to its text after a change,
// as the platform's edit control: the text from the first line break (CR or
// LF) up to `caret` (behind what was just inserted) goes, the caret moving to
// where it stood, and every other control character (C0, DEL, C1) goes.
// "1234" CR "ATR1" pasted into an empty box leaves "1234".
void KeepSingleLine(QString& text, int& caret);

// Template font for `tmpl` (point size converted at 96 dpi).
QFont TemplateFont(const DialogTemplate& tmpl);

}  // namespace dlg
