#include "vatrolink_app.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <functional>

#include "bitmaps.h"
#include "comwire_dispatch.h"
#include "device_watch_start.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "vatrolink_dlg.h"

namespace {

// An icon made the first time it is used.
class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }

 private:
  const QIcon& Icon() {
    if (make_) {
      icon_ = make_();
      make_ = nullptr;
    }
    return icon_;
  }
  std::function<QIcon()> make_;
  QIcon icon_;
};

// Fusion, but a menu bar's overflow button gets its icon when the button is
// first drawn: the menu bar builds that button at once, and the style's icon
// files are read with format detection, which loads every image-format
// plugin, for a button that shows only when the menus do not fit.
class ProgramStyle final : public QProxyStyle {
 public:
  ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  QIcon standardIcon(StandardPixmap id, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (id != SP_ToolBarHorizontalExtensionButton && id != SP_ToolBarVerticalExtensionButton) {
      return QProxyStyle::standardIcon(id, option, widget);
    }
    QPointer<QStyle> base = baseStyle();
    return QIcon(new DeferredIconEngine([base, id] { return base ? base->standardIcon(id) : QIcon(); }));
  }
};

void InitStyleAndNames() {
  // One look on every desktop: the skin is drawn for it.
  QApplication::setStyle(new ProgramStyle);
  QApplication::setApplicationName(QStringLiteral("Vatrolink"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  // Desktops match the windows to the installed menu entry (and its icon) by this.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vatrolink.Vatrolink"));
}

void InitAppIcon() { QApplication::setWindowIcon(dlg::LoadIconGroup(res::IDR_PROGRAM_ICON)); }

}  // namespace

void InitVatrolinkApp() {
  InitStyleAndNames();
  InitAppIcon();
}

int RunVatrolink() {
  // The serial ports are listed while the window is built.
  DeviceWatchStart watch;
  InitStyleAndNames();
  InstallComwireDispatch();
  QtHostUi host_ui;
  SetHostUi(&host_ui);
  {
    CVatrolinkDlg dialog(watch);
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
