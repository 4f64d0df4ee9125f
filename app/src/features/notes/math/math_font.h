#pragma once

// The math font: glyphs through QRawFont and the OpenType "MATH" table read by hand.
// Everything here is in font design units; the layout scales by pixel size / unitsPerEm.

#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tavora::notes::math::detail {

// The MathConstants of the table, in the table's order.
enum class MathConstant {
    ScriptPercentScaleDown,
    ScriptScriptPercentScaleDown,
    DelimitedSubFormulaMinHeight,
    DisplayOperatorMinHeight,
    MathLeading,
    AxisHeight,
    AccentBaseHeight,
    FlattenedAccentBaseHeight,
    SubscriptShiftDown,
    SubscriptTopMax,
    SubscriptBaselineDropMin,
    SuperscriptShiftUp,
    SuperscriptShiftUpCramped,
    SuperscriptBottomMin,
    SuperscriptBaselineDropMax,
    SubSuperscriptGapMin,
    SuperscriptBottomMaxWithSubscript,
    SpaceAfterScript,
    UpperLimitGapMin,
    UpperLimitBaselineRiseMin,
    LowerLimitGapMin,
    LowerLimitBaselineDropMin,
    StackTopShiftUp,
    StackTopDisplayStyleShiftUp,
    StackBottomShiftDown,
    StackBottomDisplayStyleShiftDown,
    StackGapMin,
    StackDisplayStyleGapMin,
    StretchStackTopShiftUp,
    StretchStackBottomShiftDown,
    StretchStackGapAboveMin,
    StretchStackGapBelowMin,
    FractionNumeratorShiftUp,
    FractionNumeratorDisplayStyleShiftUp,
    FractionDenominatorShiftDown,
    FractionDenominatorDisplayStyleShiftDown,
    FractionNumeratorGapMin,
    FractionNumDisplayStyleGapMin,
    FractionRuleThickness,
    FractionDenominatorGapMin,
    FractionDenomDisplayStyleGapMin,
    SkewedFractionHorizontalGap,
    SkewedFractionVerticalGap,
    OverbarVerticalGap,
    OverbarRuleThickness,
    OverbarExtraAscender,
    UnderbarVerticalGap,
    UnderbarRuleThickness,
    UnderbarExtraDescender,
    RadicalVerticalGap,
    RadicalDisplayStyleVerticalGap,
    RadicalRuleThickness,
    RadicalExtraAscender,
    RadicalKernBeforeDegree,
    RadicalKernAfterDegree,
    RadicalDegreeBottomRaisePercent,
    Count
};

struct GlyphMetrics {
    qreal advance = 0;
    QRectF ink;   // y grows downward, as Qt draws
    qreal italic = 0;
    std::optional<qreal> topAccent;
};

struct GlyphVariant {
    quint32 glyph = 0;
    qreal advance = 0;   // height for vertical, width for horizontal variants
};

struct GlyphPart {
    quint32 glyph = 0;
    qreal startConnector = 0;
    qreal endConnector = 0;
    qreal fullAdvance = 0;
    bool extender = false;
};

struct GlyphConstruction {
    std::vector<GlyphVariant> variants;   // smallest first
    std::vector<GlyphPart> parts;         // bottom to top, or left to right; empty: none
    qreal assemblyItalic = 0;
};

// The parsed MATH table; also usable on raw bytes for tests.
struct MathTable {
    std::array<qreal, size_t(MathConstant::Count)> constants{};
    QHash<quint32, qreal> italics;
    QHash<quint32, qreal> topAccents;
    qreal minConnectorOverlap = 0;
    QHash<quint32, GlyphConstruction> vertical;
    QHash<quint32, GlyphConstruction> horizontal;

    // False when the bytes are too short or an offset points outside them.
    bool parse(const QByteArray& bytes);
};

// The "ssty" (script style) alternates of a GSUB table: glyph to its alternates, the first for
// script style, the second (when there is one) for scriptscript. Empty when unreadable.
QHash<quint32, std::vector<quint32>> readScriptAlternates(const QByteArray& gsub);

class MathFont {
public:
    // An empty path looks the font up by family in the font database instead.
    explicit MathFont(const QString& mathFontPath, const QString& textFontPath = {});

    bool isValid() const { return m_valid; }
    qreal unitsPerEm() const { return m_unitsPerEm; }
    qreal constant(MathConstant which) const { return m_table.constants[size_t(which)]; }
    const MathTable& table() const { return m_table; }

    // Font 0 is the math font, font 1 the text font (the math font again when missing).
    const QRawFont& rawFont(int font) const { return font == 1 && m_textValid ? m_text : m_math; }
    // 0 when the font has no glyph for it.
    quint32 glyphFor(char32_t codePoint, int font = 0) const;
    GlyphMetrics metrics(quint32 glyph, int font = 0) const;
    // The glyph drawn for `glyph` in script (level 1) or scriptscript (level 2) style: the
    // font's "ssty" alternate when it has one.
    quint32 scriptVariant(quint32 glyph, int level) const;
    // The font at a pixel size, for drawing.
    QRawFont sizedFont(int font, qreal pixelSize) const;
    const GlyphConstruction* vertical(quint32 glyph) const;
    const GlyphConstruction* horizontal(quint32 glyph) const;

private:
    QRawFont m_math;
    QRawFont m_text;
    bool m_valid = false;
    bool m_textValid = false;
    qreal m_unitsPerEm = 1000;
    MathTable m_table;
    QHash<quint32, std::vector<quint32>> m_scriptAlternates;
    // Per typesetter, filled as glyphs are first asked for.
    mutable QHash<quint64, GlyphMetrics> m_metrics;
    mutable QHash<quint64, quint32> m_glyphs;
    mutable QHash<quint64, QRawFont> m_sized;
};

}   // namespace tavora::notes::math::detail
