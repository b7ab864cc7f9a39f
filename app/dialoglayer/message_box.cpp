#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace dlg {

namespace {
MessageRecorder* g_recorder = nullptr;  // window thread only
bool g_ended = false;                   // window thread only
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

void MessageBox(QWidget* parent, const QString& text, BoxIcon icon) {
  if (g_ended) return;
  if (g_recorder != nullptr) {
    MessageRecorder* recorder = g_recorder;
    recorder->boxes_.push_back({text, icon});
    if (recorder->on_box) recorder->on_box(recorder->boxes_.back());
    return;
  }
  QMessageBox box(icon == BoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                  QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace dlg
