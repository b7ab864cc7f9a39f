// The skin as the program loads it: every picture present at its size, faces
// in the right look, and pictures that fit the backgrounds they lie on.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include "skin_layout.h"

namespace {

using skin::DluX;
using skin::DluY;

QImage Load(const QString& name) { return QImage(QStringLiteral(":/skin/") + name); }
QImage Bitmap(int id) { return Load(QStringLiteral("%1.png").arg(id)); }

QString ColourText(QRgb c) {
  return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

TEST(Skin, EveryPictureIsThereAtItsSize) {
  struct Expected {
    QString name;
    int w, h;
  };
  std::vector<Expected> expected;
  const struct {
    std::initializer_list<int> ids;
    int w, h;
  } kBitmaps[] = {
      {{162, 163, 203, 160, 161, 207}, 111, 25},
      {{154, 155, 205, 156, 157, 206, 194, 195, 204}, 141, 25},
      {{158, 159}, 181, 25},
      {{187, 189, 208}, 133, 25},
      {{223, 191}, 125, 25},
      {{210, 193, 192}, 91, 25},
      {{197}, 70, 28},
      {{198}, 100, 28},
      {{213, 214, 215}, 800, 548},
      {{201}, 320, 192},
      {{202}, 320, 367},
      {{221}, 530, 290},
      {{144}, 52, 16},
  };
  for (const auto& group : kBitmaps)
    for (int id : group.ids) expected.push_back({QStringLiteral("%1.png").arg(id), group.w, group.h});
  for (int size : {16, 24, 32, 48, 256})
    expected.push_back({QStringLiteral("icon128_%1.png").arg(size), size, size});
  for (int size : {32, 48})
    expected.push_back({QStringLiteral("icon224_%1.png").arg(size), size, size});

  for (const Expected& e : expected) {
    const QImage img = Load(e.name);
    ASSERT_FALSE(img.isNull()) << e.name.toStdString();
    EXPECT_EQ(img.width(), e.w) << e.name.toStdString();
    EXPECT_EQ(img.height(), e.h) << e.name.toStdString();
    // Icons are rounded tiles: their corners must stay see-through.
    if (e.name.startsWith(QLatin1String("icon"))) {
      EXPECT_LT(qAlpha(img.pixel(0, 0)), 64) << e.name.toStdString();
    }
  }
}

// Each face ID must carry the look its button expects: a swapped ID would show
// a usable button as unusable or the other way round.
TEST(Skin, FacesHaveTheirLook) {
  enum Look { Blue, Grey, Dark };
  const struct {
    Look look;
    std::initializer_list<int> ids;
  } kLooks[] = {
      {Blue, {162, 154, 156, 158, 160, 194, 187, 223, 210, 197, 198}},
      {Grey, {163, 155, 157, 159, 161, 195, 189, 191, 193}},
      {Dark, {203, 205, 206, 207, 204, 208, 192}},
  };
  for (const auto& group : kLooks) {
    for (int id : group.ids) {
      const QImage img = Bitmap(id);
      ASSERT_FALSE(img.isNull()) << id;
      // A point of the body left of the caption, half-way down.
      const QColor c = img.pixelColor(6, img.height() / 2);
      const bool bluish = c.blue() > c.red() + 60;
      const bool greyish = qAbs(c.red() - c.blue()) < 24;
      switch (group.look) {
        case Blue:
          EXPECT_TRUE(bluish && c.lightness() > 90) << id << " " << ColourText(c.rgb()).toStdString();
          break;
        case Grey:
          EXPECT_TRUE(greyish && c.lightness() > 150) << id << " " << ColourText(c.rgb()).toStdString();
          break;
        case Dark:
          EXPECT_TRUE(bluish && c.lightness() <= 90) << id << " " << ColourText(c.rgb()).toStdString();
          break;
      }
    }
  }
}

// A face or frame is drawn opaque over its background. Everything the
// background holds under it must be the plain colour of the face's corners,
// otherwise the corners show a seam or the face hides a label.
TEST(Skin, PicturesFitTheBackgroundUnderThem) {
  const struct {
    int picture, background, x, y;  // position in dialog units
  } kPlaced[] = {
      {162, skin::kSettingsPage, 148, 138},   {160, skin::kSettingsPage, 364, 59},
      {201, skin::kSettingsPage, 245, 77},    {154, skin::kSettingsPage, 164, 263},
      {156, skin::kSettingsPage, 250, 263},   {158, skin::kSettingsPage, 336, 263},
      {162, skin::kPairingPage, 148, 138},    {162, skin::kPairingPage, 365, 138},
      {194, skin::kPairingPage, 189, 263},    {162, skin::kConnectionPage, 148, 149},
      {202, skin::kConnectionPage, 245, 53},  {187, skin::kConnectionPage, 231, 265},
      {223, skin::kConnectionPage, 311, 265}, {210, skin::kConnectionPage, 386, 265},
      {197, skin::kAdvancedDialog, 157, 118}, {198, skin::kAdvancedDialog, 212, 118},
  };
  for (const auto& placed : kPlaced) {
    const QImage pic = Bitmap(placed.picture);
    const QImage bg = Bitmap(placed.background);
    ASSERT_FALSE(pic.isNull() || bg.isNull());
    const QRect area(DluX(placed.x), DluY(placed.y), pic.width(), pic.height());
    ASSERT_TRUE(bg.rect().contains(area)) << placed.picture << " on " << placed.background;
    const QRgb corner = pic.pixel(0, 0);
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) differing += bg.pixel(x, y) != corner;
    EXPECT_EQ(differing, 0) << placed.picture << " on " << placed.background << ": corner "
                            << ColourText(corner).toStdString() << ", background there "
                            << ColourText(bg.pixel(area.topLeft())).toStdString();
  }
}

// Radios and check boxes are drawn transparent over the picture: the picture
// must be plain panel where they are and carry their label just right of them.
TEST(Skin, OptionLabelsSitBesideTheirControls) {
  for (const skin::OptionMark& m : skin::kOptionMarks) {
    const QImage bg = Bitmap(m.background);
    ASSERT_FALSE(bg.isNull());
    const skin::Rgb panel =
        m.background == skin::kAdvancedDialog ? skin::kDialogPanel : skin::kPagePanel;
    const QRgb plain = qRgb(panel.r, panel.g, panel.b);
    const QRect control(DluX(m.x), DluY(m.y), DluX(m.w), DluY(m.h));
    // Plain under the control and in a margin around it (the indicator may
    // be drawn a little larger than the template's box).
    const QRect clear = control.adjusted(-3, -3, 2, 2);
    int inkUnder = 0;
    for (int y = clear.top(); y <= clear.bottom(); ++y)
      for (int x = clear.left(); x <= clear.right(); ++x) inkUnder += bg.pixel(x, y) != plain;
    EXPECT_EQ(inkUnder, 0) << m.label << " on " << m.background;

    // Label ink in a band starting right after the control, centred on it.
    const int cy = control.center().y();
    const QRect band(control.right() + 1, cy - 5, 30, 11);
    int inkBeside = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x)
        inkBeside += qGray(bg.pixel(x, y)) < qGray(plain) - 80;
    EXPECT_GT(inkBeside, 15) << m.label << " on " << m.background;
  }
}

}  // namespace
