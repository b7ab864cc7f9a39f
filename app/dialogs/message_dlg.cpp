#include "message_dlg.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include "picture_control.h"
#include "resource.h"
#include "skin/skin_layout.h"
#include "templates.h"

namespace {

QColor Ink(skin::Rgb c) { return QColor(c.r, c.g, c.b); }

// The skin's progress bar: a rounded accent fill in the groove that the
// notice's picture carries; no platform style, no text.
class NoticeBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal radius = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink(skin::kTrackInk));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const int span = maximum() - minimum();
    if (span <= 0 || value() <= minimum()) return;
    const qreal filled = width() * qreal(value() - minimum()) / span;
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, Ink(skin::kAccentInk).lighter(115));
    fill.setColorAt(1, Ink(skin::kAccentInk));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, std::max(filled, qreal(height())), height()), radius,
                            radius);
  }
};

}  // namespace

CMessageDlg::CMessageDlg(QWidget* parent) : dlg::Dialog(res::Template(res::IDD_MESSAGE), parent) {
  // The background picture goes first, under the template's texts.
  auto* picture = new dlg::PictureControl(skin::kWaitNotice, size(), Client());
  picture->move(0, 0);
  picture->lower();

  // The pages' typeface at their height (cell height 15).
  m_font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  m_font.setPixelSize(13);
  m_font.setWeight(QFont::Normal);
  QPalette title_ink = palette();
  title_ink.setColor(QPalette::WindowText, Ink(skin::kTitleInk));
  for (int id : {res::IDC_WAIT_TEXT, res::IDC_PROCESSING_TEXT}) {
    QWidget* label = Item(id);
    label->setFont(m_font);
    label->setPalette(title_ink);
  }

  m_progress = new NoticeBar(Client());
  m_progress->setGeometry(skin::kNoticeBarX, skin::kNoticeBarY, skin::kNoticeBarW,
                          skin::kNoticeBarH);
  m_progress->setTextVisible(false);
  // Assistive technology reads the bar with the notice's words as its name
  // and the step line as its description.
  m_progress->setAccessibleName(QStringLiteral("Wait, Now Processing..."));
  m_progress->setRange(0, 1);
  m_progress->setValue(0);

  m_stepText = new QLabel(Client());
  m_stepText->setGeometry(skin::kNoticeBarX, skin::kNoticeStepY, skin::kNoticeBarW,
                          skin::kNoticeStepH);
  m_stepText->setTextFormat(Qt::PlainText);
  QFont step_font = m_font;
  step_font.setPixelSize(11);
  m_stepText->setFont(step_font);
  QPalette caption_ink = palette();
  caption_ink.setColor(QPalette::WindowText, Ink(skin::kCaptionInk));
  m_stepText->setPalette(caption_ink);

  // Notice only: no buttons, no input.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void CMessageDlg::Begin(int total_steps) {
  m_total = std::max(total_steps, 0);
  m_progress->setRange(0, std::max(m_total, 1));
  m_progress->setValue(0);
  m_stepText->clear();
  m_progress->setAccessibleDescription(QString());
}

void CMessageDlg::Step(int index, const char* command) {
  if (m_total <= 0) return;
  index = std::clamp(index, 1, m_total);
  // The line first: whoever watches the bar sees the step it belongs to.
  m_stepText->setText(QStringLiteral("Step %1 of %2: %3")
                          .arg(index)
                          .arg(m_total)
                          .arg(QString::fromLatin1(command != nullptr ? command : "")));
  m_progress->setAccessibleDescription(m_stepText->text());
  m_progress->setValue(index);
}

void CMessageDlg::End() {
  hide();
  Begin(0);
}

void CMessageDlg::OnSequenceStep(void* notice, int step, int total, const char* command) {
  auto* self = static_cast<CMessageDlg*>(notice);
  if (step == 0 || total != self->m_total) self->Begin(total);
  if (step > 0) self->Step(step, command);
}
