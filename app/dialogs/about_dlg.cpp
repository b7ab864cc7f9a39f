/*
 * Builds the About box from its template; clicking OK runs OnOK.
 */
#include "about_dlg.h"

#include <QPushButton>

#include "resource.h"
#include "templates.h"

CAboutDlg::CAboutDlg(QWidget* parent) : dlg::Dialog(res::Template(res::IDD_ABOUTBOX), parent) {
  OnClicked(res::IDOK, [this] { OnOK(); });
}
