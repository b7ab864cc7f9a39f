/*
 * Shows the command layer's messages over the active window. A null text or detail becomes empty,
 * and any icon but Information shows none.
 */
#include "qt_host_ui.h"

#include <QApplication>

#include "message_box.h"

void QtHostUi::ShowMessage(const char* text, MessageIcon icon, const char* detail) {
  dlg::MessageBox(QApplication::activeWindow(), QString::fromUtf8(text != nullptr ? text : ""),
                  icon == MessageIcon::Information ? dlg::BoxIcon::Information : dlg::BoxIcon::None,
                  QString::fromUtf8(detail != nullptr ? detail : ""));
}
