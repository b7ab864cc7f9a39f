// The About box: logo, program name and version, OK.
#pragma once

#include "dialog.h"

class CAboutDlg : public dlg::Dialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
