#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "library_look.h"
#include "library_rules.h"

class QFont;
class QPainter;

// The library tiles' drawing: the three looks' backgrounds, chips and symbols.
namespace tavora::library {

QColor alpha(QRgb argb, double opacity);
// The accent of a tile: its own colour in the glass look, gold on parchment, ink when flat.
QColor tileAccent(TileLook look, std::uint32_t color);

// Two-layer glass: a back sheet peeking out below the front one.
struct GlassLayer {
    QColor frontTop, frontBottom;
    QColor backTop, backBottom;
    QColor glow;
    double radius = 32;
    double offset = 18;
};
// The front sheet fills `front`; the back sheet reaches offset / 2 below it.
void paintGlassLayer(QPainter& painter, const QRectF& front, const GlassLayer& layer);
// Parchment card with a roller above and below; the content area lies between them.
void paintPapyrusFrame(QPainter& painter, const QRectF& rect);
inline constexpr int kPapyrusRoller = 18;
void paintMinimalCard(QPainter& painter, const QRectF& rect);

// A pill with an optional glyph and a label, from `topLeft`; returns its width.
double paintChip(QPainter& painter, const QPointF& topLeft, const QString& glyph,
                 const QString& label, const QColor& ink, const QColor& fill, const QColor& border,
                 double radius, int glyphSize = 15, double labelSize = 12);

// An icon value: none draws `fallbackGlyph` (a Material icon name), "lib/assets/..." the
// picture (the fallback when it cannot be loaded), anything else the text (an emoji).
void paintIconValue(QPainter& painter, const QRectF& box, const std::optional<QString>& icon,
                    const QColor& color, const QString& fallbackGlyph);

// The lines of `text` in `width`, at most `lines`, the last one cut with an ellipsis; a line
// break in the text starts a new line.
QStringList elidedLines(const QFont& font, double width, const QString& text, int lines);
// Text in `rect` over at most `lines` lines, the last one cut with an ellipsis.
void paintElidedText(QPainter& painter, const QRectF& rect, const QString& text, int lines,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);

} // namespace tavora::library
