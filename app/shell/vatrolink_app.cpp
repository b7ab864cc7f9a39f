#include "vatrolink_app.h"

#include <QApplication>
#include <QStyleFactory>

#include "bitmaps.h"
#include "comwire_dispatch.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "vatrolink_dlg.h"

void InitVatrolinkApp() {
  // One look on every desktop: the skin is drawn for it.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("Vatrolink"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  QApplication::setWindowIcon(dlg::LoadIconGroup(res::IDR_PROGRAM_ICON));
}

int RunVatrolink() {
  InitVatrolinkApp();
  InstallComwireDispatch();
  QtHostUi host_ui;
  SetHostUi(&host_ui);
  {
    CVatrolinkDlg dialog;
    dialog.DoModal();
  }
  SetHostUi(nullptr);
  RemoveComwireDispatch();
  return 0;
}
