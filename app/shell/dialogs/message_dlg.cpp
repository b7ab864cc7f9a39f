#include "message_dlg.h"

#include <QPainter>

#include "resource.h"
#include "templates.h"

CMessageDlg::CMessageDlg(QWidget* parent) : dlg::Dialog(res::Template(res::IDD_MESSAGE), parent) {
  // Arial, cell height 15, average width 8, normal weight.
  m_font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  m_font.setPixelSize(13);
  m_font.setWeight(QFont::Normal);
  for (int id : {res::IDC_WAIT_TEXT, res::IDC_PROCESSING_TEXT}) Item(id)->setFont(m_font);
  // Notice only: no buttons, no input.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void CMessageDlg::paintEvent(QPaintEvent* event) {
  dlg::Dialog::paintEvent(event);
  // Thin border of a frame without caption.
  QPainter painter(this);
  painter.setPen(QColor(100, 100, 100));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
