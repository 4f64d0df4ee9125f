#pragma once

// Box layout of parsed math lists after TeX's rules, with the font's MATH constants.

#include "src/features/notes/math/math_font.h"
#include "src/features/notes/math/math_parser.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace tavora::notes::math::detail {

// One drawn piece, relative to the box's baseline origin; y grows downward.
struct LayoutItem {
    bool rule = false;
    int font = 0;
    quint32 glyph = 0;
    qreal size = 0;   // pixel size of the glyph
    qreal x = 0;      // glyph: its origin; rule: its top left corner
    qreal y = 0;
    qreal w = 0;      // rule only
    qreal h = 0;
};

struct LayoutBox {
    qreal width = 0;
    qreal height = 0;   // above the baseline
    qreal depth = 0;    // below the baseline
    qreal italic = 0;
    std::optional<qreal> topAccent;
    std::vector<LayoutItem> items;
};

// nullopt with *error set when a character has no glyph in the fonts.
std::optional<LayoutBox> layoutFormula(const MathFont& font, const AtomList& atoms, qreal pixelSize,
                                       bool displayStyle, QString* error);

}   // namespace tavora::notes::math::detail
