/*
 * Builds the user manual's pictures by showing the program's main window and dialogs offscreen and
 * grabbing them, and hashes each picture in a way that does not depend on file encoding.
 * RenderShots keeps a pseudo-terminal port linked while it runs. It grabs the main window's three
 * tabs, then the Advanced Settings dialog editing the window's own settings, the About box, the
 * wait notice and a message box. Settle runs before every grab so pending layout and paint work is
 * done first.
 */
#include "manual_shots.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>

#include <memory>

#include "about_dlg.h"
#include "advanced_dlg.h"
#include "device_set_dlg.h"
#include "message_box.h"
#include "message_dlg.h"
#include "pty_link.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace manual {
namespace {

void Settle() {
  // Posted events, such as deferred layouts, are delivered first, then whatever they queued is
  // processed.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

QImage Grab(QWidget* widget) {
  widget->show();
  Settle();
  return widget->grab().toImage();
}

}  // namespace

std::vector<Shot> RenderShots() {
  // A port for the COM lists to show while the pictures are taken.
  vmod::PtyLink port("COM3");
  // The port stays linked only until RenderShots returns and `port` is destroyed.
  port.Link();
  std::vector<Shot> shots;
  CVatrolinkDlg window;
  window.show();
  const char* pages[] = {"page_local_device_settings.png", "page_device_pairing.png",
                         "page_device_connection.png"};
  for (int tab = 0; tab < 3; ++tab) {
    window.m_tab->Select(tab);
    Settle();
    shots.push_back({QString::fromLatin1(pages[tab]), window.grab().toImage()});
  }
  // The window is put back on its first tab before the dialogs are grabbed.
  window.m_tab->Select(0);
  Settle();

  CAdvancedDlg advanced(window.WindowSession().CurrentSettings);
  shots.push_back({QStringLiteral("dialog_advanced_settings.png"), Grab(&advanced)});
  CAboutDlg about;
  shots.push_back({QStringLiteral("dialog_about.png"), Grab(&about)});
  CMessageDlg* notice = window.m_deviceSetPage->WaitNotice();
  shots.push_back({QStringLiteral("notice_wait.png"), Grab(notice)});
  // Hidden again because the notice stays above other windows while it is shown.
  notice->hide();
  std::unique_ptr<QDialog> box = dlg::BuildMessageBox(nullptr, QStringLiteral(" Success "),
                                                      dlg::BoxIcon::None);
  shots.push_back({QStringLiteral("message_box.png"), Grab(box.get())});
  return shots;
}

QByteArray ImageDigest(const QImage& image) {
  // Converting first makes equal pixels give the same digest whatever format the image arrived in.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The size is hashed too, so a 10x20 and a 20x10 picture with the same pixel bytes do not share
  // a digest.
  const int size[2] = {argb.width(), argb.height()};
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
  for (int y = 0; y < argb.height(); ++y) {
    // Each row contributes exactly width*4 bytes, the ARGB32 pixels of that line.
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)),
                                qsizetype(argb.width()) * 4));
  }
  return hash.result().toHex();
}

}  // namespace manual
