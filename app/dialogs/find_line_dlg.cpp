/*
 * Shows an application-modal notice while LineSearch runs on the calling thread. Search clears the
 * cancel flag, shows the notice, runs m_search with OnTry and this as context, then hides it.
 * OnTry updates the labels and bar on each try. Cancel, Escape and the close box go to reject,
 * which sets m_cancelled and cancels the search instead of closing. From then on OnTry gives back
 * false.
 */
#include "find_line_dlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CFindLineDlg::CFindLineDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Find Module Line"));
  // Nothing else of the window may start a command while the search owns
  // the port.
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  m_title = new QLabel(this);
  m_tryText = new QLabel(this);
  m_progress = new QProgressBar(this);
  m_progress->setRange(0, kLineCandidateCount);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  layout->addWidget(m_title);
  layout->addWidget(m_tryText);
  layout->addWidget(m_progress);
  layout->addWidget(m_cancel, 0, Qt::AlignRight);
  connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CFindLineDlg::reject() {
  m_cancelled = true;
  m_search.Cancel();
}

bool CFindLineDlg::OnTry(void* dialog, int index, int total, const PortLineSettings& line) {
  auto* self = static_cast<CFindLineDlg*>(dialog);
  char text[64];
  DescribeLine(line, text, sizeof text);
  self->m_tryText->setText(QStringLiteral("Trying %1 (%2 of %3)").arg(QString::fromLatin1(text)).arg(index).arg(total));
  // The bar counts finished tries: on try 3 it shows 2.
  self->m_progress->setValue(index - 1);
  return !self->m_cancelled;
}

LineSearchResult CFindLineDlg::Search(const char* com_name, PortLineSettings* found) {
  m_cancelled = false;
  m_title->setText(QStringLiteral("Looking for the module on %1...").arg(QString::fromLatin1(com_name)));
  m_progress->setValue(0);
  show();
  const LineSearchResult result = m_search.Run(com_name, found, &CFindLineDlg::OnTry, this);
  hide();
  return result;
}
