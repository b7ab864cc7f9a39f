#include "vatrolink_app.h"

#include <QApplication>
#include <QStyleFactory>

#include "bitmaps.h"
#include "comwire_dispatch.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "vatrolink_dlg.h"

namespace {

void InitStyleAndNames() {
  // One look on every desktop: the skin is drawn for it.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("Vatrolink"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
}

void InitAppIcon() { QApplication::setWindowIcon(dlg::LoadIconGroup(res::IDR_PROGRAM_ICON)); }

}  // namespace

void InitVatrolinkApp() {
  InitStyleAndNames();
  InitAppIcon();
}

int RunVatrolink() {
  InitStyleAndNames();
  InstallComwireDispatch();
  QtHostUi host_ui;
  SetHostUi(&host_ui);
  {
    CVatrolinkDlg dialog;
    // The main window has an icon of its own, but an X window is created
    // with the application's icon and only then given its own: every size
    // of the application icon would be decoded and sent just to be replaced.
    // So the main window is created first and the application icon, which
    // serves the other windows, set after.
    dialog.winId();
    InitAppIcon();
    dialog.DoModal();
  }
  SetHostUi(nullptr);
  RemoveComwireDispatch();
  return 0;
}
