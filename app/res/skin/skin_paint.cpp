/*
 * Draws the skin's pieces onto QImage with antialiasing: text placed by baseline or by the middle
 * of its capitals, rounded panels, a cog, the emblem and the wordmark, and whole pictures for
 * button faces, frames and the icon. Each Draw helper saves and restores the painter state it
 * changes, so callers can chain them on one painter. ButtonFace, Frame and AppIcon each make their
 * own image through NewImage and Prepare. Button looks come from one style table in which Dark is
 * the pressed variant.
 */
#include "skin_paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace skin {

QColor ToColor(Rgb c) { return QColor(c.r, c.g, c.b); }

QFont UiFont(qreal pixelSize, bool bold) {
  QFont f(QStringLiteral("DejaVu Sans"));
  // Pixel sizes are whole numbers, so 12.6 becomes 13 here.
  f.setPixelSize(qRound(pixelSize));
  f.setBold(bold);
  // Full hinting keeps small captions sharp on the pixel grid.
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QImage NewImage(int w, int h, QColor fill, bool alpha) {
  // Premultiplied ARGB is the format QPainter draws into fastest; for alpha images `fill` is
  // ignored and the image starts fully transparent.
  QImage img(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  img.fill(alpha ? QColor(Qt::transparent) : fill);
  return img;
}

void Prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void DrawTextAt(QPainter& p, qreal x, qreal baseline, const QString& text, const QFont& font,
                QColor colour) {
  p.save();
  p.setFont(font);
  p.setPen(colour);
  // Whole-pixel origins keep hinted glyphs crisp.
  p.drawText(QPointF(qRound(x), qRound(baseline)), text);
  p.restore();
}

void DrawLabel(QPainter& p, qreal x, qreal centreY, const QString& text, const QFont& font,
               QColor colour) {
  const QFontMetricsF fm(font);
  // Lowering the baseline by half the cap height puts the middle of the capitals at centreY: with
  // a cap height of 9 and centreY 29 the baseline is 33.5, which DrawTextAt rounds to 34.
  DrawTextAt(p, x, centreY + fm.capHeight() / 2, text, font, colour);
}

void DrawPanel(QPainter& p, const QRectF& r, const QString& title) {
  p.save();
  p.setPen(QPen(ink::kPanelBorder, 1));
  p.setBrush(ToColor(kPagePanel));
  // The half-pixel inset puts the 1-pixel border on whole pixels inside r instead of straddling
  // its edge.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  if (!title.isEmpty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink::kAccent);
    // The bar runs from y+11 to y+26, so its middle at y+18.5 is also where the title's capitals
    // are centred.
    p.drawRoundedRect(QRectF(r.x() + 12, r.y() + 11, 4, 15), 1.5, 1.5);
    DrawLabel(p, r.x() + 22, r.y() + 18.5, title, UiFont(13, true), ink::kTitle);
  }
  p.restore();
}

void DrawGear(QPainter& p, QPointF centre, qreal radius, QColor colour) {
  constexpr int kTeeth = 8;
  // With 8 teeth a step is 45 degrees: each tooth is 27 degrees wide at the root circle and about
  // 15 at its tip, leaving 18-degree gaps between teeth.
  const qreal step = 2 * M_PI / kTeeth;
  const qreal root = radius * 0.74;
  QPolygonF outline;
  for (int i = 0; i < kTeeth; ++i) {
    const qreal a = i * step;
    const qreal corners[4][2] = {{root, a - step * 0.30},
                                 {radius, a - step * 0.17},
                                 {radius, a + step * 0.17},
                                 {root, a + step * 0.30}};
    for (const auto& c : corners)
      outline << centre + QPointF(c[0] * qCos(c[1]), c[0] * qSin(c[1]));
  }
  QPainterPath path;
  // Odd-even filling turns the inner circle, 32% of the radius, into a hole rather than filling
  // it.
  path.setFillRule(Qt::OddEvenFill);
  path.addPolygon(outline);
  path.closeSubpath();
  path.addEllipse(centre, radius * 0.32, radius * 0.32);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(path);
  p.restore();
}

void DrawEmblem(QPainter& p, const QRectF& r, bool withWaves) {
  // Corner radius and stroke widths scale with the shorter side, so the emblem keeps its
  // proportions in a rectangle that is not square.
  const qreal s = qMin(r.width(), r.height());
  p.save();
  QLinearGradient tile(r.topLeft(), r.bottomRight());
  tile.setColorAt(0, QColor(0, 178, 226));
  tile.setColorAt(1, QColor(18, 84, 170));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(r, s * 0.22, s * 0.22);

  QPen stroke(Qt::white, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(stroke);
  p.setBrush(Qt::NoBrush);
  auto at = [&](qreal fx, qreal fy) {
    return r.topLeft() + QPointF(r.width() * fx, r.height() * fy);
  };
  if (!withWaves) {
    p.drawPolyline(QPolygonF({at(0.24, 0.28), at(0.5, 0.76), at(0.76, 0.28)}));
  } else {
    // The V moves left to make room for two arcs rising from its right arm.
    const QPointF antenna = at(0.60, 0.36);
    p.drawPolyline(QPolygonF({at(0.18, 0.36), at(0.39, 0.78), antenna}));
    stroke.setWidthF(s * 0.075);
    p.setPen(stroke);
    // drawArc takes angles in sixteenths of a degree; 0 to 90*16 is the quarter from three o'clock
    // round to twelve, so both arcs open up and to the right of the antenna point, at radii of 13%
    // and 25% of s.
    for (qreal k : {0.13, 0.25}) {
      const qreal rr = s * k;
      p.drawArc(QRectF(antenna.x() - rr, antenna.y() - rr, 2 * rr, 2 * rr), 0, 90 * 16);
    }
  }
  p.restore();
}

void DrawWordmark(QPainter& p, const QRectF& r, QColor colour) {
  QFont f = UiFont(100, true);
  // The outline is scaled afterwards, so it is taken without hinting.
  f.setHintingPreference(QFont::PreferNoHinting);
  QPainterPath text;
  text.addText(0, 0, f, QStringLiteral("VATROLINK"));
  const QRectF b = text.boundingRect();
  QTransform t;
  t.translate(r.x(), r.y());
  // The three steps apply last-first: move the text's bounding box to the origin, stretch it to
  // r's size on each axis separately, then move it to r, so the text's proportions are not kept.
  t.scale(r.width() / b.width(), r.height() / b.height());
  t.translate(-b.x(), -b.y());
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(t.map(text));
  p.restore();
}

namespace {

struct FaceStyle {
  QColor top, bottom, border, text, textShadow;
  int highlight;  // alpha of the white line under the top edge; 0 for none
  bool pressed;
};

FaceStyle StyleOf(Look look) {
  switch (look) {
    case Look::Blue:
      return {{72, 152, 232}, {22, 96, 188}, {16, 70, 146}, Qt::white, {0, 36, 90, 140}, 90, false};
    case Look::Grey:
      return {{232, 234, 237}, {200, 203, 208}, {158, 163, 170}, {128, 133, 141},
              {255, 255, 255, 200}, 160, false};
    case Look::Dark:
      break;
  }
  // Dark, and any value the switch does not list, ends up here; it is the only style with
  // `pressed` set and no highlight.
  return {{12, 44, 96}, {28, 78, 150}, {8, 32, 72}, {214, 228, 244}, {0, 0, 0, 120}, 0, true};
}

}  // namespace

QImage ButtonFace(int w, int h, const QString& caption, Look look, QColor surface) {
  const FaceStyle st = StyleOf(look);
  QImage img = NewImage(w, h, surface);
  QPainter p(&img);
  Prepare(p);
  const QRectF body(0.5, 0.5, w - 1, h - 1);
  constexpr qreal kRadius = 4.5;

  QLinearGradient fill(0, 0, 0, h);
  fill.setColorAt(0, st.top);
  fill.setColorAt(1, st.bottom);
  p.setPen(QPen(st.border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(body, kRadius, kRadius);

  if (st.highlight) {
    p.setPen(QPen(QColor(255, 255, 255, st.highlight), 1));
    // The highlight stops kRadius short of each end so it stays clear of the rounded corners; at y
    // 1.5 it fills pixel row 1, just inside the border.
    p.drawLine(QPointF(kRadius, 1.5), QPointF(w - kRadius, 1.5));
  }
  if (st.pressed) {
    // Inner shadow along the top edge: the face looks pushed in.
    QLinearGradient shade(0, 1, 0, 6);
    // The shade fades from alpha 110 at y 1 to nothing at y 6, darkening only the top five pixel
    // rows.
    shade.setColorAt(0, QColor(0, 0, 0, 110));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(body.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
  }

  // The size drops one pixel at a time until the caption fits with 7 pixels to spare on each side,
  // stopping at 9; a caption still too wide at 9 pixels runs past the margins.
  QFont font = UiFont(h >= 28 ? 13 : 12, true);
  while (QFontMetricsF(font).horizontalAdvance(caption) > w - 14 && font.pixelSize() > 9)
    font.setPixelSize(font.pixelSize() - 1);
  const QFontMetricsF fm(font);
  const qreal x = (w - fm.horizontalAdvance(caption)) / 2;
  // Centres the capitals vertically; a pressed face moves its text one pixel down.
  const qreal baseline = (h + fm.capHeight()) / 2 + (st.pressed ? 1 : 0);
  // The shadow is drawn first and one pixel lower, so the text covers all of it but its lower
  // edge.
  DrawTextAt(p, x, baseline + 1, caption, font, st.textShadow);
  DrawTextAt(p, x, baseline, caption, font, st.text);
  return img;
}

QImage Frame(int w, int h, QColor surface) {
  QImage img = NewImage(w, h, surface);
  QPainter p(&img);
  Prepare(p);
  p.setPen(QPen(QColor(168, 176, 188), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
  return img;
}

QImage AppIcon(int size) {
  QImage img = NewImage(size, size, Qt::transparent, true);
  QPainter p(&img);
  Prepare(p);
  // From 32 pixels up the tile is inset by 4% (1.92 pixels at 48) and carries the waves; smaller
  // icons fill the whole image with the plain V.
  const qreal inset = size >= 32 ? size * 0.04 : 0;
  DrawEmblem(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size >= 32);
  // The painter must be done with img before it is converted; the conversion turns the
  // premultiplied pixels into straight ARGB.
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace skin
