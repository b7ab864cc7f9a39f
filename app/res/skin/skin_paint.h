// Drawing primitives of the skin generator: text, panels, faces, emblems.
// Everything is drawn with antialiasing on QImage; sizes are in pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "skin_layout.h"

namespace skin {

QColor ToColor(Rgb c);

// Palette shared by all pictures.
namespace ink {
inline const QColor kNavy{20, 52, 98};
inline const QColor kNavyLight{34, 88, 152};
inline const QColor kAccent{kAccentInk.r, kAccentInk.g, kAccentInk.b};
inline const QColor kTitle{kTitleInk.r, kTitleInk.g, kTitleInk.b};
inline const QColor kLabel{38, 43, 52};
inline const QColor kPanelBorder{192, 196, 202};
}  // namespace ink

// The UI typeface at a pixel size (DejaVu Sans, registered by the generator).
QFont UiFont(qreal pixelSize, bool bold);

// An image filled with `fill`; `alpha` images start transparent instead.
QImage NewImage(int w, int h, QColor fill, bool alpha = false);
// Turns on antialiasing for shapes and text.
void Prepare(QPainter& p);

// Text with its left end at x; `centreY` is where the middle of the capitals goes.
void DrawLabel(QPainter& p, qreal x, qreal centreY, const QString& text, const QFont& font,
               QColor colour);
// Text whose baseline starts at (x, baseline).
void DrawTextAt(QPainter& p, qreal x, qreal baseline, const QString& text, const QFont& font,
                QColor colour);

// A grey rounded panel; a title, when given, goes into its top-left corner
// behind a small accent bar.
void DrawPanel(QPainter& p, const QRectF& r, const QString& title);

// A cog wheel filling a circle of `radius` around `centre`.
void DrawGear(QPainter& p, QPointF centre, qreal radius, QColor colour);

// The product's emblem: a rounded tile with a "V" and two signal arcs.
void DrawEmblem(QPainter& p, const QRectF& r, bool withWaves);
// "VATROLINK" spread to fill `r` exactly (used where the size is fixed).
void DrawWordmark(QPainter& p, const QRectF& r, QColor colour);

// Looks of a skinned button face.
enum class Look { Blue, Grey, Dark };
// A button face: rounded body on `surface` (the colour the face sits on, so
// its corners blend into the picture behind it), caption centred.
QImage ButtonFace(int w, int h, const QString& caption, Look look, QColor surface);

// A white rounded frame (the border around a rich edit) on `surface`.
QImage Frame(int w, int h, QColor surface);

// The application icon at `size` pixels, transparent outside its tile.
QImage AppIcon(int size);

}  // namespace skin
