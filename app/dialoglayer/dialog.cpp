#include "dialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QValidator>
#include <algorithm>
#include <cstring>

#include "bitmap_button.h"
#include "bitmaps.h"
#include "combo_list.h"
#include "modal_seam.h"
#include "named_list_accessible.h"
#include "picture_control.h"
#include "tab_control.h"
#include "textconv.h"

namespace dlg {

namespace {

// Every single-line edit behaves as the platform's edit control: a paste
// keeps its text up to the first line break, and no control character can be
// typed, pasted, dropped or set (a CR in a box would reach the module as the
// end of one command and the start of another). In an upper-case edit letters
// become capitals as they are typed.
//
// The edit runs this after every change, with the caret behind what was
// inserted. The text held no control character before, so a line break lies
// inside the insertion: from there to the caret goes.
class SingleLineValidator : public QValidator {
 public:
  SingleLineValidator(bool upper_case, QObject* parent) : QValidator(parent), upper_case_(upper_case) {}
  State validate(QString& input, int& pos) const override {
    KeepSingleLine(input, pos);
    if (upper_case_) input = input.toUpper();
    return Acceptable;
  }

 private:
  bool upper_case_;
};

// A rich edit on a frame picture (the settings page's log, the connection
// page's device list) keeps the same margin from the frame's right and
// bottom edges as from its left and top: the template's units put the log's
// bottom on its frame's last pixel row, which hid the frame's bottom border.
// The frame is the smallest picture that holds the edit's top-left corner.
QRect InsideFrame(const QRect& r, const QWidget* client) {
  const QWidget* frame = nullptr;
  for (const QObject* child : client->children()) {
    const auto* picture = qobject_cast<const PictureControl*>(child);
    if (picture == nullptr || !picture->geometry().contains(r.topLeft())) continue;
    const QSize s = picture->size();
    if (frame == nullptr || s.width() * s.height() < frame->width() * frame->height()) frame = picture;
  }
  if (frame == nullptr) return r;
  const QRect f = frame->geometry();
  QRect inside = r;
  inside.setRight(std::min(r.right(), f.right() - (r.left() - f.left())));
  inside.setBottom(std::min(r.bottom(), f.bottom() - (r.top() - f.top())));
  return inside;
}

// The invisible group box of a radio pair: it draws nothing (the picture
// under it carries the heading) and takes no input, but holds the pair, so
// that assistive technology announces the radios as one named group.
class RadioGroupBox final : public QGroupBox {
 public:
  explicit RadioGroupBox(QWidget* parent) : QGroupBox(parent) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

bool IsEscapeOrEnter(const QKeyEvent* key) {
  return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
         key->key() == Qt::Key_Enter;
}

}  // namespace

void KeepSingleLine(QString& text, int& caret) {
  caret = std::clamp(caret, 0, int(text.size()));
  qsizetype line_break = -1;
  for (qsizetype i = 0; i < text.size() && line_break < 0; ++i) {
    if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) line_break = i;
  }
  if (line_break >= 0 && line_break < caret) {
    text.remove(line_break, caret - line_break);
    caret = int(line_break);
  }
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].category() == QChar::Other_Control) {
      text.remove(i, 1);
      if (i < caret) --caret;
    } else {
      ++i;
    }
  }
}

QFont TemplateFont(const DialogTemplate& tmpl) {
  QFont font;
  // The template faces belong to another platform; asking the font system
  // for them first would cost a substitution search at every start. DejaVu
  // Sans matches their metrics closely enough at these sizes; the fallback
  // face carries the Korean of the window menu's entry.
  (void)tmpl.font_face;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("NanumGothic")});
  font.setPixelSize((tmpl.font_points * 96 + 36) / 72);
  return font;
}

void ApplyTransparentOnPicture(QWidget* control) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Window, QColor(218, 218, 218));
  control->setPalette(palette);
  control->setAutoFillBackground(false);
  control->setAttribute(Qt::WA_NoSystemBackground, true);
}

// ---- DataExchange ------------------------------------------------------

void DataExchange::Text(int id, QString& value, int max_chars) {
  QWidget* w = dialog_.Item(id);
  auto* edit = qobject_cast<QLineEdit*>(w);
  if (edit != nullptr && max_chars >= 0) edit->setMaxLength(max_chars);
  if (fetching_) {
    if (edit != nullptr) {
      value = edit->text();
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
      value = text->toPlainText();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      value = label->text();
    }
    if (max_chars >= 0 && value.size() > max_chars) value.truncate(max_chars);
  } else {
    if (edit != nullptr) {
      if (edit->text() != value) edit->setText(value);
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
      if (text->toPlainText() != value) text->setPlainText(value);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      label->setText(value);
    }
  }
}

void DataExchange::Text(int id, char* buffer, std::size_t capacity, int max_chars) {
  if (buffer == nullptr || capacity == 0) return;
  // The buffers hold what the module reported: decoded as every page
  // decodes it (UTF-8 where valid, else Latin-1).
  const QString reported = QString::fromStdString(DecodeDeviceText(buffer, strnlen(buffer, capacity)));
  QString value = fetching_ ? QString() : reported;
  Text(id, value, max_chars);
  if (!fetching_) return;
  // Text the user left as it was keeps the module's own bytes: a Latin-1 name
  // is not rewritten as UTF-8 by a Save Setting that did not touch it.
  if (value == reported) return;
  QByteArray utf8 = value.toUtf8();
  std::size_t n = std::min<std::size_t>(std::size_t(utf8.size()), capacity - 1);
  // Do not cut a multi-byte character in half.
  while (n > 0 && n < std::size_t(utf8.size()) && (uint8_t(utf8[qsizetype(n)]) & 0xC0) == 0x80) --n;
  std::memset(buffer, 0, capacity);
  std::memcpy(buffer, utf8.constData(), n);
}

void DataExchange::Check(int id, int& state) {
  auto* button = qobject_cast<QAbstractButton*>(dialog_.Item(id));
  if (button == nullptr) return;
  if (fetching_) {
    state = button->isChecked() ? 1 : 0;
  } else {
    button->setChecked(state != 0);
  }
}

// ---- Dialog ------------------------------------------------------------

Dialog::Dialog(const DialogTemplate& tmpl, QWidget* parent) : QDialog(parent), tmpl_(tmpl) {
  Qt::WindowFlags flags;
  if (tmpl.style & kChild) {
    flags = Qt::Widget;
  } else {
    flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (tmpl.style & kCaption) {
      flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (tmpl.style & (kThinBorder | kBorderless)) flags |= Qt::FramelessWindowHint;
    if (tmpl.style & kTopmost) flags |= Qt::WindowStaysOnTopHint;
  }
  setWindowFlags(flags);
  if (tmpl.caption != nullptr) setWindowTitle(QString::fromUtf8(tmpl.caption));
  setFont(TemplateFont(tmpl));
  InstallNamedListAccessible();
  Build();
  qApp->installEventFilter(this);
}

Dialog::~Dialog() = default;

QRect Dialog::PixelRect(const ControlTemplate& c) const {
  return QRect(DluToPixelsX(c.x, tmpl_.base_x), DluToPixelsY(c.y, tmpl_.base_y),
               DluToPixelsX(c.cx, tmpl_.base_x), DluToPixelsY(c.cy, tmpl_.base_y));
}

void Dialog::Build() {
  int menu_height = 0;
  if (tmpl_.menu != nullptr) {
    // The menu bar belongs to the window. Asking the desktop for a global
    // menu bar first costs a bus round trip at every start.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    menu_bar_ = new QMenuBar(this);
    menu_bar_->setNativeMenuBar(false);
    for (const PopupTemplate& popup : tmpl_.menu->popups) {
      QMenu* menu = menu_bar_->addMenu(QString::fromUtf8(popup.text));
      for (const MenuItemTemplate& item : popup.items) {
        menu->addAction(AddCommand(item.command, QString::fromUtf8(item.text)));
      }
    }
    menu_height = menu_bar_->sizeHint().height();
  }
  const QSize client_size(DluToPixelsX(tmpl_.cx, tmpl_.base_x), DluToPixelsY(tmpl_.cy, tmpl_.base_y));
  client_ = new QWidget(this);
  client_->setGeometry(QRect(QPoint(0, menu_height), client_size));
  if (menu_bar_ != nullptr) menu_bar_->setGeometry(0, 0, client_size.width(), menu_height);
  setFixedSize(client_size.width(), client_size.height() + menu_height);

  QButtonGroup* group = nullptr;
  for (const ControlTemplate& c : tmpl_.controls) {
    QWidget* w = CreateControl(c, group);
    if (w == nullptr) continue;
    // The caption painted beside the control is its name for assistive
    // technology; lists and edits keep their contents as their value.
    if (c.label != nullptr) w->setAccessibleName(QString::fromUtf8(c.label));
    if (c.kind == ControlKind::GroupBox) continue;
    w->setObjectName(c.id >= 0 ? QStringLiteral("ctl%1").arg(c.id) : QString());
    if (c.style & kDisabled) w->setEnabled(false);
    if (c.style & kHidden) w->hide();
    if (c.id >= 0) items_[c.id] = w;
  }
}

QWidget* Dialog::CreateControl(const ControlTemplate& c, QButtonGroup*& group) {
  const QRect r = PixelRect(c);
  const QString text = QString::fromUtf8(c.text);
  switch (c.kind) {
    case ControlKind::Picture: {
      auto* picture = new PictureControl(c.bitmap, r.size(), client_);
      picture->move(r.topLeft());
      return picture;
    }
    case ControlKind::Static: {
      auto* label = new QLabel(text, client_);
      label->setTextFormat(Qt::PlainText);
      label->setGeometry(r);
      return label;
    }
    case ControlKind::GroupBox: {
      group = new QButtonGroup(this);
      group->setExclusive(true);
      auto* box = new RadioGroupBox(client_);
      box->setGeometry(r);
      group_box_ = box;
      return box;
    }
    case ControlKind::Radio: {
      // Inside the group box of its pair (when it lies there), at the same
      // place on the page.
      QWidget* holder = client_;
      if (group != nullptr && group_box_ != nullptr && group_box_->geometry().contains(r))
        holder = group_box_;
      auto* radio = new QRadioButton(holder);
      radio->setGeometry(holder == client_ ? r : r.translated(-holder->pos()));
      radio->setFocusPolicy(Qt::TabFocus);
      ApplyTransparentOnPicture(radio);
      if (group != nullptr) group->addButton(radio, c.id);
      return radio;
    }
    case ControlKind::CheckBox: {
      auto* check = new QCheckBox(client_);
      check->setGeometry(r);
      check->setFocusPolicy(Qt::TabFocus);
      ApplyTransparentOnPicture(check);
      return check;
    }
    case ControlKind::DropList: {
      auto* combo = new QComboBox(client_);
      SetSortedList(combo, (c.style & kSorted) != 0);
      for (const char* item : c.items) AddListEntry(combo, QString::fromUtf8(item));
      combo->setCurrentIndex(-1);
      // The template height includes the dropped-down list.
      const int edit_height = combo->sizeHint().height();
      const int item_height = combo->fontMetrics().height() + 2;
      combo->setMaxVisibleItems(std::max(1, (r.height() - edit_height) / item_height));
      combo->setGeometry(r.x(), r.y(), r.width(), edit_height);
      return combo;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(client_);
      edit->setReadOnly((c.style & kReadOnly) != 0);
      edit->setValidator(new SingleLineValidator((c.style & kUpperCase) != 0, edit));
      edit->setGeometry(r);
      return edit;
    }
    case ControlKind::RichEdit: {
      auto* rich = new QTextEdit(client_);
      rich->setReadOnly((c.style & kReadOnly) != 0);
      rich->setAcceptRichText(false);
      rich->setFrameShape(QFrame::NoFrame);
      rich->setVerticalScrollBarPolicy((c.style & kVScroll) ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
      rich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      rich->setLineWrapMode(QTextEdit::WidgetWidth);
      rich->setGeometry(InsideFrame(r, client_));
      return rich;
    }
    case ControlKind::BitmapButton: {
      auto* button = new BitmapButton(client_);
      button->setText(text);
      button->SetPressedFace(c.bitmap);
      button->setGeometry(r);
      return button;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, client_);
      if (c.style & kDefault) {
        button->setDefault(true);
        button->setAutoDefault(true);
      }
      button->setGeometry(r);
      return button;
    }
    case ControlKind::Tab: {
      auto* tab = new TabControl(client_);
      tab->setGeometry(r);
      return tab;
    }
  }
  return nullptr;
}

QWidget* Dialog::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::Fetch() {
  DataExchange dx(*this, true);
  DoDataExchange(dx);
}

void Dialog::Push() {
  DataExchange dx(*this, false);
  DoDataExchange(dx);
}

int Dialog::DoModal() {
  if (ModalInterceptor* seam = ModalInterceptor::Current()) return seam->Run(*this);
  return exec();
}

void Dialog::EnableItem(int id, bool enable) {
  if (QWidget* w = Item(id)) w->setEnabled(enable);
}

void Dialog::EnableItems(std::initializer_list<int> ids, bool enable) {
  for (int id : ids) EnableItem(id, enable);
}

bool Dialog::FocusFirstControl(Qt::FocusReason reason) {
  for (const ControlTemplate& c : tmpl_.controls) {
    QWidget* w = Item(c.id);
    if (w == nullptr || !w->isEnabled() || !w->isVisibleTo(this) || !(w->focusPolicy() & Qt::TabFocus))
      continue;
    // Of a radio pair, the radio that is checked.
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      if (radio->group() != nullptr && radio->group()->checkedButton() != nullptr) {
        w = radio->group()->checkedButton();
      }
    }
    w->setFocus(reason);
    return true;
  }
  return false;
}

void Dialog::CheckRadioPair(int checked, int unchecked) {
  SetChecked(checked, true);
  SetChecked(unchecked, false);
}

bool Dialog::IsChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(Item(id));
  return button != nullptr && button->isChecked();
}

void Dialog::SetChecked(int id, bool checked) {
  auto* button = qobject_cast<QAbstractButton*>(Item(id));
  if (button == nullptr) return;
  QButtonGroup* group = button->group();
  // An exclusive group refuses to uncheck its checked button; the platform's
  // radios can be unchecked one by one.
  if (!checked && group != nullptr && group->exclusive() && button->isChecked()) {
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
    return;
  }
  button->setChecked(checked);
}

void Dialog::OnClicked(int id, std::function<void()> handler) {
  if (auto* button = qobject_cast<QAbstractButton*>(Item(id))) {
    connect(button, &QAbstractButton::clicked, this, [h = std::move(handler)] { h(); });
  }
}

void Dialog::OnSelChange(int id, std::function<void()> handler) {
  if (auto* combo = qobject_cast<QComboBox*>(Item(id))) {
    connect(combo, &QComboBox::activated, this, [h = std::move(handler)] { h(); });
  }
}

void Dialog::OnEditChange(int id, std::function<void()> handler) {
  if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) {
    connect(edit, &QLineEdit::textChanged, this, [h = std::move(handler)] { h(); });
  }
}

QAction* Dialog::AddCommand(int command, const QString& text) {
  auto* action = new QAction(text, this);
  commands_[command] = action;
  connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  return action;
}

QAction* Dialog::CommandAction(int command) const {
  auto it = commands_.find(command);
  return it == commands_.end() ? nullptr : it->second;
}

void Dialog::OnCommand(int command, std::function<void()> handler) {
  command_handlers_[command] = std::move(handler);
}

void Dialog::RunCommand(int command) {
  auto it = command_handlers_.find(command);
  if (it != command_handlers_.end()) it->second();
}

void Dialog::OnOK() {
  Fetch();
  accept();
}

void Dialog::OnCancel() { reject(); }

void Dialog::OnShowChanged(bool) {}

void Dialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (isWindow() && (tmpl_.style & kCentred) && parentWidget() == nullptr) {
    if (QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  if (!event->spontaneous()) OnShowChanged(true);
}

void Dialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) OnShowChanged(false);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
  if (!IsEscapeOrEnter(event)) {
    QDialog::keyPressEvent(event);
    return;
  }
  event->accept();
  if (swallow_keys_) return;
  if (event->key() == Qt::Key_Escape) {
    OnCancel();
  } else {
    OnOK();
  }
}

void Dialog::closeEvent(QCloseEvent* event) {
  // The close box and Alt+F4 take the cancel path.
  event->ignore();
  OnCancel();
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
  if (swallow_keys_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (IsEscapeOrEnter(key) && widget != nullptr && (widget == this || isAncestorOf(widget))) {
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace dlg
