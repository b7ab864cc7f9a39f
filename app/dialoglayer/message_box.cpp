#include "message_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace dlg {

namespace {
MessageRecorder* g_recorder = nullptr;  // window thread only
bool g_ended = false;                   // window thread only

// The pages' face at their 9-point size, so a box reads like the window
// behind it whatever the desktop's default font is.
QFont BoxFont() {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("NanumGothic")});
  font.setPixelSize(12);
  return font;
}

constexpr int kMarginX = 20, kMarginTop = 18, kMarginBottom = 12, kIconSize = 32;

// A message box is an alert for assistive technology: named by its text,
// described by its detail, announced when it shows.
class AlertBox final : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
};

constexpr char kAlertProperty[] = "vatroAlert";

QAccessibleInterface* MakeAlertAccessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QDialog") || !object->property(kAlertProperty).toBool()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
}
}  // namespace

void EndMessageBoxes() { g_ended = true; }
void ResumeMessageBoxes() { g_ended = false; }

// A test's recorder starts with boxes shown, whatever a main window of an
// earlier test did at its end.
MessageRecorder::MessageRecorder() : outer_(g_recorder) {
  g_recorder = this;
  g_ended = false;
}

MessageRecorder::~MessageRecorder() { g_recorder = outer_; }

std::vector<QString> MessageRecorder::Texts() const {
  std::vector<QString> texts;
  for (const ShownBox& box : boxes_) texts.push_back(box.text);
  return texts;
}

std::unique_ptr<QDialog> BuildMessageBox(QWidget* parent, const QString& text, BoxIcon icon,
                                         const QString& detail) {
  static const bool alert_factory = [] {
    QAccessible::installFactory(MakeAlertAccessible);
    return true;
  }();
  (void)alert_factory;
  std::unique_ptr<QDialog> box = std::make_unique<AlertBox>(parent);
  box->setProperty(kAlertProperty, true);
  box->setWindowTitle(QApplication::applicationDisplayName());
  box->setAccessibleName(text);
  box->setAccessibleDescription(detail);
  box->setFont(BoxFont());

  auto* row = new QHBoxLayout;
  row->setSpacing(14);
  int text_room = kMessageBoxMinWidth - 2 * kMarginX;
  if (icon == BoxIcon::Information) {
    auto* picture = new QLabel(box.get());
    picture->setObjectName(QStringLiteral("icon"));
    picture->setPixmap(box->style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, box.get())
                           .pixmap(kIconSize, kIconSize));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    text_room -= kIconSize + row->spacing();
  }
  auto* label = new QLabel(box.get());
  label->setObjectName(QStringLiteral("text"));
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // As wide as the text, blanks included; only a very long text wraps.
  const int text_width = label->fontMetrics().size(0, text).width();
  if (text_width > kMessageBoxMaxTextWidth) {
    label->setWordWrap(true);
    label->setMinimumWidth(kMessageBoxMaxTextWidth);
  } else {
    label->setMinimumWidth(std::max(text_width, text_room));
  }
  if (detail.isEmpty()) {
    row->addWidget(label, 1);
  } else {
    // The detail is a paragraph of its own under the text, as wide as the
    // text's column and wrapped there; it never changes the text's line.
    auto* detail_label = new QLabel(box.get());
    detail_label->setObjectName(QStringLiteral("detail"));
    detail_label->setTextFormat(Qt::PlainText);
    detail_label->setText(detail);
    detail_label->setWordWrap(true);
    detail_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int detail_width = detail_label->fontMetrics().size(0, detail).width();
    label->setMinimumWidth(std::max(label->minimumWidth(), std::min(detail_width, kMessageBoxMaxTextWidth)));
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(label);
    column->addWidget(detail_label);
    row->addLayout(column, 1);
  }

  // A plain button: some styles put a theme icon on dialog buttons.
  auto* ok = new QPushButton(QStringLiteral("OK"), box.get());
  ok->setObjectName(QStringLiteral("ok"));
  ok->setIcon(QIcon());
  ok->setDefault(true);
  ok->setAutoDefault(true);
  ok->setMinimumWidth(80);
  QObject::connect(ok, &QPushButton::clicked, box.get(), &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(box.get());
  layout->setContentsMargins(kMarginX, kMarginTop, kMarginX, kMarginBottom);
  layout->setSpacing(16);
  layout->addLayout(row);
  layout->addLayout(buttons);
  // Sized to the contents, not resizable.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ok->setFocus();
  return box;
}

void MessageBox(QWidget* parent, const QString& text, BoxIcon icon, const QString& detail) {
  if (g_ended) return;
  if (g_recorder != nullptr) {
    MessageRecorder* recorder = g_recorder;
    recorder->boxes_.push_back({text, icon, detail});
    if (recorder->on_box) recorder->on_box(recorder->boxes_.back());
    return;
  }
  std::unique_ptr<QDialog> box = BuildMessageBox(parent, text, icon, detail);
  // A parent closed during the run takes the box with it.
  const QPointer<QDialog> alive = box.get();
  // The keyboard user goes on where they were: the window gets its focus
  // control back when it is active again; one that lost it meanwhile gets
  // it back from here, if it can still take it.
  const QPointer<QWidget> had_focus = QApplication::focusWidget();
  box->exec();
  if (alive.isNull()) (void)box.release();
  if (!had_focus.isNull() && had_focus->window()->focusWidget() == nullptr && had_focus->isEnabled() &&
      had_focus->isVisible()) {
    had_focus->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace dlg
