// The wait notice ("Wait," "Now Processing..."): a small window without
// title bar that stays above ordinary windows. The settings page owns the one
// instance, shows it while it writes or resets the module and hides it after.
#pragma once

#include <QFont>

#include "dialog.h"

class CMessageDlg : public dlg::Dialog {
  Q_OBJECT
 public:
  explicit CMessageDlg(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont m_font;
};
