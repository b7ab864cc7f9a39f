#include "manual_shots.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "about_dlg.h"
#include "advanced_dlg.h"
#include "device_set_dlg.h"
#include "message_box.h"
#include "message_dlg.h"
#include "portmap.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace manual {
namespace {

// A pseudo-terminal linked as COM3 while alive, so the COM lists show a port.
class ShownPort {
 public:
  ShownPort() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    std::error_code ec;
    std::filesystem::create_directories(portmap::MapDirectory(), ec);
    std::filesystem::create_symlink(ptsname(master_), link_, ec);
  }
  ~ShownPort() {
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    if (master_ >= 0) close(master_);
  }
  ShownPort(const ShownPort&) = delete;
  ShownPort& operator=(const ShownPort&) = delete;

 private:
  std::filesystem::path link_ = std::filesystem::path(portmap::MapDirectory()) / "COM3";
  int master_ = -1;
};

void Settle() {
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
  ShownPort port;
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
  window.m_tab->Select(0);
  Settle();

  CAdvancedDlg advanced(window.WindowSession().CurrentSettings);
  shots.push_back({QStringLiteral("dialog_advanced_settings.png"), Grab(&advanced)});
  CAboutDlg about;
  shots.push_back({QStringLiteral("dialog_about.png"), Grab(&about)});
  CMessageDlg* notice = window.m_deviceSetPage->WaitNotice();
  shots.push_back({QStringLiteral("notice_wait.png"), Grab(notice)});
  notice->hide();
  std::unique_ptr<QDialog> box = dlg::BuildMessageBox(nullptr, QStringLiteral(" Success "),
                                                      dlg::BoxIcon::None);
  shots.push_back({QStringLiteral("message_box.png"), Grab(box.get())});
  return shots;
}

QByteArray ImageDigest(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const int size[2] = {argb.width(), argb.height()};
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
  for (int y = 0; y < argb.height(); ++y) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)),
                                qsizetype(argb.width()) * 4));
  }
  return hash.result().toHex();
}

}  // namespace manual
