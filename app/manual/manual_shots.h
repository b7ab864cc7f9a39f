// The pictures of the user manual: every page and dialog of the program,
// created and grabbed offscreen exactly as the program draws them.
//
// The build's manual generator and the manual's test both call RenderShots,
// so a test can tell whether the manual's pictures are the program's current
// ones. Call it on a QApplication set up by InitVatrolinkApp(), with
// XDG_CONFIG_HOME pointing at an empty folder: the COM lists then hold the
// machine's own serial ports and "COM3", a pseudo-terminal linked there for
// the time of the call, so the pictures never show an empty list.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace manual {

struct Shot {
  QString file;  // "page_local_device_settings.png", the name the manual's sources use
  QImage image;
};

std::vector<Shot> RenderShots();

// SHA-256 (hex) of the picture's size and pixels, independent of how it is
// encoded into a file.
QByteArray ImageDigest(const QImage& image);

}  // namespace manual
