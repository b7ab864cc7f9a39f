// Skin generator: draws every bitmap and icon of the program into PNG files.
//
//   vatro_skingen <output dir> [font file ...]
//
// Runs at build time (offscreen); the build embeds the files as ":/skin/...".
// Writes <id>.png for each bitmap, icon128_<size>.png and icon224_<size>.png,
// and the desktop's icons hicolor/vatrolink_<size>.png at the usual sizes.
// The font files, when given, are registered first so that the artwork does
// not depend on what fontconfig would pick; DejaVu Sans must be available.
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <cstdio>
#include <functional>
#include <vector>

#include "skin_layout.h"
#include "skin_paint.h"
#include "skin_png.h"

namespace skin {
namespace {

constexpr int kPageW = 800;
constexpr int kPageH = 548;
// Left and right panel columns of the pages, in pixels.
constexpr qreal kLeftX = 36, kLeftW = 348;
constexpr qreal kRightX = 414, kRightW = 350;
constexpr qreal kPanelTop = 80;

const QFont& CaptionFont() {
  static const QFont f = UiFont(11, true);
  return f;
}
const QFont& TextFont() {
  static const QFont f = UiFont(12, false);
  return f;
}
const QColor kCaptionColour = ToColor(kCaptionInk);

// ---- Pieces shared by the pages -------------------------------------------

void DrawLogo(QPainter& p, qreal right, qreal centreY) {
  QFont f = UiFont(17, true);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  const QString name = QStringLiteral("VATROLINK");
  const qreal w = QFontMetricsF(f).horizontalAdvance(name) - 1.5;
  const qreal x = right - w;
  DrawEmblem(p, QRectF(x - 38, centreY - 15, 30, 30), true);
  DrawLabel(p, x, centreY, name, f, Qt::white);
}

void DrawHeader(QPainter& p, const QString& title, bool gear) {
  QLinearGradient band(0, 0, kPageW, 0);
  band.setColorAt(0, ink::kNavy);
  band.setColorAt(1, ink::kNavyLight);
  p.fillRect(QRectF(0, 0, kPageW, 58), band);
  p.fillRect(QRectF(0, 58, kPageW, 2), ink::kAccent);
  qreal x = kLeftX;
  if (gear) {
    DrawGear(p, QPointF(x + 12, 29), 12, Qt::white);
    x += 34;
  }
  DrawLabel(p, x, 29, title, UiFont(20, true), Qt::white);
  DrawLogo(p, kRightX + kRightW, 29);
}

// A caption over a control whose top-left is (x, y) in dialog units.
void CaptionAbove(QPainter& p, int x, int y, const char* text) {
  DrawTextAt(p, DluX(x), DluY(y) - 7, QString::fromUtf8(text), CaptionFont(), kCaptionColour);
}

// A label left of an edit at dialog-unit row y (12 units high), in a panel.
void LabelLeftOf(QPainter& p, qreal panelX, int y, const char* text) {
  DrawLabel(p, panelX + 16, DluY(y) + DluY(12) / 2.0, QString::fromUtf8(text), TextFont(),
            ink::kLabel);
}

// The option labels right of the radios and check boxes on `background`,
// and the heading over each radio pair (found by its first option).
void DrawOptionLabels(QPainter& p, int background) {
  struct Heading {
    const char* firstOption;
    const char* text;
  };
  static constexpr Heading kHeadings[] = {{"Enabled", "Flow Control"},
                                          {"One", "Stop Bits"},
                                          {"Non Discoverable", "Discoverable Mode"},
                                          {"Master", "Device Mode"}};
  for (const OptionMark& m : kOptionMarks) {
    if (m.background != background) continue;
    const qreal x = DluX(m.x) + DluX(m.w) + kLabelGap;
    DrawLabel(p, x, DluY(m.y) + DluY(m.h) / 2.0, QString::fromUtf8(m.label), TextFont(),
              ink::kLabel);
    for (const Heading& h : kHeadings)
      if (qstrcmp(h.firstOption, m.label) == 0) CaptionAbove(p, m.x, m.y, h.text);
  }
}

// COM Port, Baud Rate and Parity over the three lists at row 72.
void DrawListCaptions(QPainter& p, int comX, int baudX, int parityX) {
  CaptionAbove(p, comX, 72, "COM Port");
  CaptionAbove(p, baudX, 72, "Baud Rate");
  CaptionAbove(p, parityX, 72, "Parity");
}

struct Page {
  QImage image;
  QPainter painter;
  explicit Page(const QString& title, bool gear)
      : image(NewImage(kPageW, kPageH, ToColor(kPageBase))), painter(&image) {
    Prepare(painter);
    DrawHeader(painter, title, gear);
  }
};

// ---- The pictures ---------------------------------------------------------

QImage SettingsPage() {
  Page pg(QStringLiteral("Local Device Settings"), true);
  QPainter& p = pg.painter;
  DrawPanel(p, QRectF(kLeftX, kPanelTop, kLeftW, 218), QStringLiteral("Serial Port Settings"));
  DrawListCaptions(p, 33, 99, 158);
  DrawPanel(p, QRectF(kLeftX, 308, kLeftW, 173), QStringLiteral("Device Information"));
  LabelLeftOf(p, kLeftX, 184, "Device Address");
  LabelLeftOf(p, kLeftX, 203, "Device Name");
  LabelLeftOf(p, kLeftX, 222, "Pin Code");
  LabelLeftOf(p, kLeftX, 240, "Bonded Address");
  DrawPanel(p, QRectF(kRightX, kPanelTop, kRightW, 270), QStringLiteral("AT Command Test"));
  DrawPanel(p, QRectF(kRightX, 360, kRightW, 121), QStringLiteral("Mode Config"));
  DrawOptionLabels(p, kSettingsPage);
  p.end();
  return pg.image;
}

QImage PairingPage() {
  Page pg(QStringLiteral("Device Pairing"), false);
  QPainter& p = pg.painter;
  DrawPanel(p, QRectF(kLeftX, kPanelTop, kLeftW, 218), QStringLiteral("Master Role"));
  DrawListCaptions(p, 33, 99, 158);
  DrawPanel(p, QRectF(kRightX, kPanelTop, kRightW, 218), QStringLiteral("Slave Role"));
  DrawListCaptions(p, 250, 316, 375);
  // One Device Information panel under each role, edits at rows 193 and 223.
  const struct {
    qreal panelX, panelW;
    int editX;
  } kInfo[] = {{kLeftX, kLeftW, 28}, {kRightX, kRightW, 245}};
  for (const auto& d : kInfo) {
    DrawPanel(p, QRectF(d.panelX, 308, d.panelW, 148), QStringLiteral("Device Information"));
    CaptionAbove(p, d.editX, 193, "Device1 Address");
    CaptionAbove(p, d.editX, 223, "Device1 Name");
  }
  DrawOptionLabels(p, kPairingPage);
  p.end();
  return pg.image;
}

QImage ConnectionPage() {
  Page pg(QStringLiteral("Device Connection"), false);
  QPainter& p = pg.painter;
  DrawPanel(p, QRectF(kLeftX, kPanelTop, kLeftW, 238), QStringLiteral("Serial Port Settings"));
  DrawListCaptions(p, 33, 99, 158);
  // The device list's panel; its white frame is a picture of its own.
  DrawPanel(p, QRectF(kRightX, kPanelTop, kRightW, 406), QString());
  DrawOptionLabels(p, kConnectionPage);
  p.end();
  return pg.image;
}

QImage AdvancedDialog() {
  constexpr int kW = 530, kH = 290;
  QImage img = NewImage(kW, kH, ink::kNavy);
  QPainter p(&img);
  Prepare(p);
  QLinearGradient edge(0, 0, kW, kH);
  edge.setColorAt(0, ink::kNavy);
  edge.setColorAt(1, ink::kNavyLight);
  p.fillRect(img.rect(), edge);
  p.setPen(Qt::NoPen);
  p.setBrush(ToColor(kDialogPanel));
  p.drawRoundedRect(QRectF(3, 3, kW - 6, kH - 6), 10, 10);

  DrawGear(p, QPointF(42, 40), 13, ink::kTitle);
  DrawLabel(p, 66, 40, QStringLiteral("Advanced Settings"), UiFont(18, true), ink::kTitle);
  p.fillRect(QRectF(24, 70, kW - 48, 2), ink::kAccent);
  p.fillRect(QRectF(24, 72, kW - 48, 1), QColor(222, 226, 232));
  DrawOptionLabels(p, kAdvancedDialog);
  p.end();
  return img;
}

// The wait notice: a header band like the pages', a light panel with a gear
// left of "Wait," "Now Processing..." (labels of their own), and an empty
// groove under them where the notice draws its progress bar.
QImage WaitNotice() {
  constexpr int kW = kWaitNoticeW, kH = kWaitNoticeH, kBand = 38;
  QImage img = NewImage(kW, kH, ToColor(kDialogPanel));
  QPainter p(&img);
  Prepare(p);
  QLinearGradient band(0, 0, kW, 0);
  band.setColorAt(0, ink::kNavy);
  band.setColorAt(1, ink::kNavyLight);
  p.fillRect(QRectF(0, 0, kW, kBand), band);
  p.fillRect(QRectF(0, kBand, kW, 2), ink::kAccent);
  DrawEmblem(p, QRectF(12, 8, 22, 22), true);
  QFont name = UiFont(13, true);
  name.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  DrawLabel(p, 42, kBand / 2.0, QStringLiteral("VATROLINK"), name, Qt::white);
  DrawGear(p, QPointF(44, 85), 11, ink::kTitle);
  // Groove of the progress bar: one pixel larger than the bar all round.
  p.setPen(QPen(ink::kPanelBorder, 1));
  p.setBrush(ToColor(kTrackInk));
  p.drawRoundedRect(QRectF(kNoticeBarX - 1.5, kNoticeBarY - 1.5, kNoticeBarW + 3, kNoticeBarH + 3),
                    (kNoticeBarH + 3) / 2.0, (kNoticeBarH + 3) / 2.0);
  // The thin border of the captionless window.
  p.setPen(QPen(ink::kNavy, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, kW - 1, kH - 1));
  p.end();
  return img;
}

QImage AboutLogo() {
  QImage img = NewImage(52, 16, ink::kNavy);
  QPainter p(&img);
  Prepare(p);
  DrawWordmark(p, QRectF(3, 4, 46, 9), Qt::white);
  p.end();
  return img;
}

// ---- Output ---------------------------------------------------------------

struct FaceSet {
  const char* caption;
  int w, h;
  int blue, grey, dark;  // bitmap IDs; 0 where the look does not exist
  Rgb surface;           // what the button sits on
};

constexpr FaceSet kFaces[] = {
    {"PORT OPEN", 111, 25, 162, 163, 203, kPagePanel},
    {"Save Settings", 141, 25, 154, 155, 205, kPageBase},
    {"Factory Reset", 141, 25, 156, 157, 206, kPageBase},
    {"Advanced Settings", 181, 25, 158, 159, 0, kPageBase},
    {"Transmit", 111, 25, 160, 161, 207, kPagePanel},
    {"Pairing", 141, 25, 194, 195, 204, kPageBase},
    {"Search Devices", 133, 25, 187, 189, 208, kPageBase},
    {"Cancel Search", 125, 25, 223, 191, 0, kPageBase},
    {"Connect", 91, 25, 210, 193, 192, kPageBase},
    {"OK", 70, 28, 197, 0, 0, kDialogPanel},
    {"Cancel", 100, 28, 198, 0, 0, kDialogPanel},
};

// The icon sizes desktops look for in the hicolor theme.
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int Generate(const QDir& out) {
  std::vector<std::pair<QString, std::function<QImage()>>> jobs;
  auto bitmap = [&](int id, std::function<QImage()> make) {
    jobs.emplace_back(QStringLiteral("%1.png").arg(id), std::move(make));
  };
  for (const FaceSet& f : kFaces) {
    const QString caption = QString::fromUtf8(f.caption);
    const std::pair<int, Look> looks[] = {{f.blue, Look::Blue}, {f.grey, Look::Grey},
                                          {f.dark, Look::Dark}};
    for (const auto& [id, look] : looks)
      if (id) bitmap(id, [=] { return ButtonFace(f.w, f.h, caption, look, ToColor(f.surface)); });
  }
  bitmap(kSettingsPage, SettingsPage);
  bitmap(kPairingPage, PairingPage);
  bitmap(kConnectionPage, ConnectionPage);
  bitmap(kAdvancedDialog, AdvancedDialog);
  bitmap(kWaitNotice, WaitNotice);
  bitmap(201, [] { return Frame(320, 192, ToColor(kPagePanel)); });
  bitmap(202, [] { return Frame(320, 367, ToColor(kPagePanel)); });
  bitmap(144, AboutLogo);
  for (int size : {16, 24, 32, 48, 256})
    jobs.emplace_back(QStringLiteral("icon128_%1.png").arg(size), [size] { return AppIcon(size); });
  for (int size : {32, 48})
    jobs.emplace_back(QStringLiteral("icon224_%1.png").arg(size), [size] { return AppIcon(size); });

  for (int size : kHicolorSizes) {
    jobs.emplace_back(QStringLiteral("hicolor/vatrolink_%1.png").arg(size),
                      [size] { return AppIcon(size); });
  }
  if (!out.mkpath(QStringLiteral("hicolor"))) return 1;

  for (const auto& [name, make] : jobs)
    if (!WriteFastPng(make(), out.filePath(name))) return 1;
  return 0;
}

}  // namespace
}  // namespace skin

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vatro_skingen <output dir> [font file ...]\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    if (QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[i])) < 0) {
      std::fprintf(stderr, "vatro_skingen: cannot load font %s\n", argv[i]);
      return 1;
    }
  }
  // A fallback face would silently change every caption's width.
  const QFontInfo used(skin::UiFont(12, false));
  if (used.family() != QLatin1String("DejaVu Sans")) {
    std::fprintf(stderr, "vatro_skingen: DejaVu Sans not available (got %s)\n",
                 qPrintable(used.family()));
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "vatro_skingen: cannot create %s\n", argv[1]);
    return 1;
  }
  return skin::Generate(out);
}
