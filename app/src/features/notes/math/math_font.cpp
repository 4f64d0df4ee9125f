/*
 * Loads a math font and a text font and answers layout questions about their glyphs. The
 * constructor reads the MATH table into m_table and the script alternates out of GSUB, both
 * through TableReader, whose failure flag is checked once a table has been read. Both raw fonts
 * are set to one pixel per design unit, so metrics come out in design units, and sizedFont() makes
 * copies at real pixel sizes. Font 0 is the math font and font 1 the text font. The const lookups
 * fill caches without a lock, so one object must not serve several threads at once.
 */
#include "src/features/notes/math/math_font.h"

#include <QFile>
#include <QFont>
#include <QPainterPath>

#include <cmath>

namespace tavora::notes::math::detail {
namespace {

// Big-endian reads that stop at the end of the bytes instead of reading past them.
class TableReader {
public:
    // Only a reference is kept: the bytes must outlive the reader.
    explicit TableReader(const QByteArray& bytes) : m_bytes(bytes) {}

    // Once a read has failed this stays false, so callers can read a whole run of fields and check
    // at the end. Failed reads give 0 meanwhile, which is why loops over counts taken from the
    // file also test it.
    bool ok() const { return m_ok; }
    quint16 u16(qsizetype at)
    {
        if (at < 0 || at + 2 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + at;
        // The high byte comes first: 0x01 0x02 gives 258.
        return quint16((p[0] << 8) | p[1]);
    }
    qint16 s16(qsizetype at) { return qint16(u16(at)); }
    quint32 u32(qsizetype at) { return (quint32(u16(at)) << 16) | u16(at + 2); }

    // The glyphs of a Coverage table, in coverage index order.
    std::vector<quint32> coverage(qsizetype at)
    {
        std::vector<quint32> glyphs;
        const quint16 format = u16(at);
        const quint16 count = u16(at + 2);
        if (format == 1) {
            for (quint16 i = 0; i < count && m_ok; ++i)
                glyphs.push_back(u16(at + 4 + 2 * i));
        } else if (format == 2) {
            for (quint16 i = 0; i < count && m_ok; ++i) {
                const qsizetype record = at + 4 + 6 * i;
                const quint16 start = u16(record);
                const quint16 end = u16(record + 2);
                const quint16 startIndex = u16(record + 4);
                // A reversed range is skipped; its negative length would upset the size computed
                // below.
                if (end < start)
                    continue;
                // Ranges are placed by their own start index, not appended. Glyphs 10 to 12 with
                // start index 3 need six slots and fill 3, 4 and 5; slots that no range covers
                // stay 0.
                if (glyphs.size() < size_t(startIndex) + (end - start) + 1)
                    glyphs.resize(size_t(startIndex) + (end - start) + 1, 0);
                // The counter is wider than the 16-bit bounds: with an end of 65535 a quint16
                // would wrap to 0 and the loop would not finish.
                for (quint32 g = start; g <= end; ++g)
                    glyphs[startIndex + (g - start)] = g;
            }
        } else {
            m_ok = false;
        }
        return glyphs;
    }

private:
    const QByteArray& m_bytes;
    bool m_ok = true;
};

// A value list keyed by a coverage: italics corrections and top accent attachments.
QHash<quint32, qreal> readValuesByCoverage(TableReader& reader, qsizetype at)
{
    QHash<quint32, qreal> values;
    // Callers pass 0 for a table the font does not have, which gives an empty result and leaves
    // the reader's flag alone.
    if (at <= 0)
        return values;
    const quint16 coverageOffset = reader.u16(at);
    const quint16 count = reader.u16(at + 2);
    const auto glyphs = reader.coverage(at + coverageOffset);
    // Bounded by the count and by the coverage, which may disagree in a damaged font. Each record
    // has four bytes, of which only the leading value is read.
    for (quint16 i = 0; i < count && i < glyphs.size() && reader.ok(); ++i)
        values.insert(glyphs[i], reader.s16(at + 4 + 4 * i));
    return values;
}

// Reads the ready-made larger variants of a glyph and, if there is one, the assembly that builds
// it from parts. Offsets inside count from the start of this construction, those of the parts from
// the assembly. A failed read leaves a partial result, which parse() turns into a failure through
// the reader's flag.
GlyphConstruction readConstruction(TableReader& reader, qsizetype at)
{
    GlyphConstruction construction;
    const quint16 assemblyOffset = reader.u16(at);
    const quint16 variantCount = reader.u16(at + 2);
    for (quint16 i = 0; i < variantCount && reader.ok(); ++i)
        construction.variants.push_back({reader.u16(at + 4 + 4 * i), qreal(reader.u16(at + 6 + 4 * i))});
    if (assemblyOffset != 0) {
        const qsizetype assembly = at + assemblyOffset;
        construction.assemblyItalic = reader.s16(assembly);
        const quint16 partCount = reader.u16(assembly + 4);
        for (quint16 i = 0; i < partCount && reader.ok(); ++i) {
            // Parts start after a four-byte italics record and a two-byte count, and take ten
            // bytes each: glyph, two connector lengths, full advance and flags. The lowest flag
            // bit marks a part that may be repeated.
            const qsizetype part = assembly + 6 + 10 * i;
            construction.parts.push_back({reader.u16(part), qreal(reader.u16(part + 2)),
                                          qreal(reader.u16(part + 4)), qreal(reader.u16(part + 6)),
                                          (reader.u16(part + 8) & 1) != 0});
        }
    }
    return construction;
}

// Packs two values into one cache key, the font in the upper half: glyph 65 of font 1 gives
// 4294967361. The lower half also serves for code points in glyphFor() and for scaled sizes in
// sizedFont(), each with a cache of its own.
quint64 metricsKey(quint32 glyph, int font) { return (quint64(font) << 32) | glyph; }

}   // namespace

// Fills the constants, the per-glyph corrections and the stretchy constructions. The constants are
// required, the other two parts may be missing. On false some fields may already be filled, so the
// result must not be used.
bool MathTable::parse(const QByteArray& bytes)
{
    TableReader reader(bytes);
    const quint16 constantsOffset = reader.u16(4);
    const quint16 glyphInfoOffset = reader.u16(6);
    const quint16 variantsOffset = reader.u16(8);
    if (!reader.ok() || constantsOffset == 0)
        return false;

    // The constants are not evenly spaced: four plain 16-bit values, then 51 records of four
    // bytes, then one plain value. Index 3 lies at offset 6, index 4 at 8, index 5 at 12, and the
    // last at 8 + 4 * 51 = 212. The order of MathConstant must match this layout.
    for (int i = 0; i < int(MathConstant::Count); ++i) {
        qsizetype at = constantsOffset;
        if (i < 4)
            at += 2 * i;
        else if (i < int(MathConstant::RadicalDegreeBottomRaisePercent))
            at += 8 + 4 * (i - 4);
        else
            at += 8 + 4 * 51;
        // Read as signed for every index, which turns a stored 40000 into -25536; the two unsigned
        // entries are therefore read again after the loop.
        constants[size_t(i)] = reader.s16(at);
    }
    // The two height minima are unsigned.
    constants[size_t(MathConstant::DelimitedSubFormulaMinHeight)] = reader.u16(constantsOffset + 4);
    constants[size_t(MathConstant::DisplayOperatorMinHeight)] = reader.u16(constantsOffset + 6);

    if (glyphInfoOffset != 0) {
        const qsizetype info = glyphInfoOffset;
        const quint16 italicsOffset = reader.u16(info);
        const quint16 accentOffset = reader.u16(info + 2);
        italics = readValuesByCoverage(reader, italicsOffset ? info + italicsOffset : 0);
        topAccents = readValuesByCoverage(reader, accentOffset ? info + accentOffset : 0);
    }

    if (variantsOffset != 0) {
        const qsizetype variants = variantsOffset;
        minConnectorOverlap = reader.u16(variants);
        const quint16 vertCoverage = reader.u16(variants + 2);
        const quint16 horizCoverage = reader.u16(variants + 4);
        const quint16 vertCount = reader.u16(variants + 6);
        const quint16 horizCount = reader.u16(variants + 8);
        const auto vertGlyphs = vertCoverage ? reader.coverage(variants + vertCoverage) : std::vector<quint32>{};
        const auto horizGlyphs = horizCoverage ? reader.coverage(variants + horizCoverage) : std::vector<quint32>{};
        for (quint16 i = 0; i < vertCount && i < vertGlyphs.size() && reader.ok(); ++i) {
            const quint16 offset = reader.u16(variants + 10 + 2 * i);
            if (offset)
                vertical.insert(vertGlyphs[i], readConstruction(reader, variants + offset));
        }
        for (quint16 i = 0; i < horizCount && i < horizGlyphs.size() && reader.ok(); ++i) {
            // The horizontal offsets follow the vertical ones in a single array, so vertCount
            // shifts them even if some vertical entries were skipped: with three vertical entries
            // the first horizontal offset is at 10 + 6 = 16.
            const quint16 offset = reader.u16(variants + 10 + 2 * vertCount + 2 * i);
            if (offset)
                horizontal.insert(horizGlyphs[i], readConstruction(reader, variants + offset));
        }
    }
    return reader.ok();
}

// Maps glyphs to their script-size forms, taken from the lookups that "ssty" features name. The
// feature list is searched as a whole, without regard to script or language. If lookups cover the
// same glyph, the later one replaces the earlier entry. Any read beyond the table discards
// everything, so callers get a complete map or an empty one.
QHash<quint32, std::vector<quint32>> readScriptAlternates(const QByteArray& gsub)
{
    QHash<quint32, std::vector<quint32>> alternates;
    TableReader reader(gsub);
    const qsizetype featureList = reader.u16(6);
    const qsizetype lookupList = reader.u16(8);
    if (!reader.ok() || featureList == 0 || lookupList == 0)
        return {};
    std::vector<quint16> lookups;
    const quint16 featureCount = reader.u16(featureList);
    for (quint16 i = 0; i < featureCount && reader.ok(); ++i) {
        const qsizetype record = featureList + 2 + 6 * i;
        if (gsub.mid(record, 4) != "ssty")
            continue;
        const qsizetype feature = featureList + reader.u16(record + 4);
        const quint16 count = reader.u16(feature + 2);
        for (quint16 j = 0; j < count && reader.ok(); ++j)
            lookups.push_back(reader.u16(feature + 4 + 2 * j));
    }
    const quint16 lookupCount = reader.u16(lookupList);
    for (const quint16 index : lookups) {
        if (index >= lookupCount)
            continue;
        const qsizetype lookup = lookupList + reader.u16(lookupList + 2 + 2 * index);
        quint16 type = reader.u16(lookup);
        const quint16 subtableCount = reader.u16(lookup + 4);
        for (quint16 k = 0; k < subtableCount && reader.ok(); ++k) {
            qsizetype subtable = lookup + reader.u16(lookup + 6 + 2 * k);
            if (type == 7) {   // extension: the real subtable lies further on
                type = reader.u16(subtable + 2);
                subtable += reader.u32(subtable + 4);
            }
            const quint16 format = reader.u16(subtable);
            const auto glyphs = reader.coverage(subtable + reader.u16(subtable + 2));
            if (type == 1 && format == 1) {
                const qint16 delta = reader.s16(subtable + 4);
                // The sum is cut to 16 bits, as glyph ids wrap: glyph 5 with a delta of -10 gives
                // 65531.
                for (const quint32 glyph : glyphs)
                    alternates[glyph] = {quint32(quint16(glyph + delta))};
            } else if (type == 1 && format == 2) {
                const quint16 count = reader.u16(subtable + 4);
                for (quint16 g = 0; g < count && g < glyphs.size(); ++g)
                    alternates[glyphs[g]] = {reader.u16(subtable + 6 + 2 * g)};
            } else if (type == 3 && format == 1) {
                const quint16 count = reader.u16(subtable + 4);
                for (quint16 g = 0; g < count && g < glyphs.size() && reader.ok(); ++g) {
                    const qsizetype set = subtable + reader.u16(subtable + 6 + 2 * g);
                    const quint16 size = reader.u16(set);
                    std::vector<quint32> choices;
                    for (quint16 a = 0; a < size && reader.ok(); ++a)
                        choices.push_back(reader.u16(set + 2 + 2 * a));
                    // An empty set adds no entry, so it cannot replace choices found earlier.
                    if (!choices.empty())
                        alternates[glyphs[g]] = std::move(choices);
                }
            }
        }
    }
    if (!reader.ok())
        return {};
    return alternates;
}

namespace {

// A font known to the font database by family, when no file was found where it is expected.
QRawFont rawFontByFamily(const QString& family)
{
    // A family name is needed, since an empty one would only bring some default font.
    if (family.isEmpty())
        return {};
    QFont font(family);
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    // The database answers with a fallback for a missing family.
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return {};
    // The same scale as in loadRawFont(), so metrics do not depend on how the font was found.
    raw.setPixelSize(raw.unitsPerEm());
    return raw;
}

QRawFont loadRawFont(const QString& path, const QString& family = {})
{
    // The family is used only when no path is given. A path that cannot be read or holds no font
    // gives an invalid font, not a search by name.
    if (path.isEmpty())
        return rawFontByFamily(family);
    QFile file(path);
    // Font files are a few hundred kilobytes; anything far larger is not one.
    constexpr qint64 maxFontBytes = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFontBytes)
        return {};
    const QByteArray data = file.readAll();
    // The size of 1000 is provisional: the units per em are known only once the font is loaded.
    QRawFont font(data, 1000, QFont::PreferNoHinting);
    if (!font.isValid())
        return {};
    // Metrics are read at one pixel per design unit.
    font.setPixelSize(font.unitsPerEm());
    return font;
}

}   // namespace

MathFont::MathFont(const QString& mathFontPath, const QString& textFontPath)
    : m_math(loadRawFont(mathFontPath, QStringLiteral("Latin Modern Math"))),
      m_text(loadRawFont(textFontPath, QStringLiteral("Latin Modern Roman")))
{
    // Kept apart from m_valid: without a text font, metrics() and sizedFont() answer from the math
    // font.
    m_textValid = m_text.isValid();
    if (!m_math.isValid())
        return;
    m_unitsPerEm = m_math.unitsPerEm();
    const QByteArray bytes = m_math.fontTable("MATH");
    // parse() runs last, after the checks that make its result usable. Script alternates are
    // optional and do not affect validity.
    m_valid = !bytes.isEmpty() && m_unitsPerEm > 0 && m_table.parse(bytes);
    if (m_valid)
        m_scriptAlternates = readScriptAlternates(m_math.fontTable("GSUB"));
}

quint32 MathFont::scriptVariant(quint32 glyph, int level) const
{
    auto it = m_scriptAlternates.constFind(glyph);
    if (it == m_scriptAlternates.cend() || it->empty())
        return glyph;
    // Level 1 takes the first alternate and level 2 the second, limited to the last one present: a
    // glyph with a single alternate uses it at both levels. Levels below 1 count as 1.
    return (*it)[std::min<size_t>(size_t(std::max(level, 1)) - 1, it->size() - 1)];
}

quint32 MathFont::glyphFor(char32_t codePoint, int font) const
{
    const quint64 key = metricsKey(quint32(codePoint), font);
    if (auto it = m_glyphs.constFind(key); it != m_glyphs.cend())
        return *it;
    const QRawFont& raw = rawFont(font);
    // Glyph 0 stands for a character the font does not have. It is cached as well, so the font is
    // not asked again.
    quint32 glyph = 0;
    if (raw.supportsCharacter(codePoint)) {
        const char32_t text[1] = {codePoint};
        const auto glyphs = raw.glyphIndexesForString(QString::fromUcs4(text, 1));
        if (!glyphs.isEmpty())
            glyph = glyphs.first();
    }
    m_glyphs.insert(key, glyph);
    return glyph;
}

GlyphMetrics MathFont::metrics(quint32 glyph, int font) const
{
    // Replaced before the key is made, so both font numbers share one cache entry when there is no
    // text font.
    if (font == 1 && !m_textValid)
        font = 0;
    const quint64 key = metricsKey(glyph, font);
    if (auto it = m_metrics.constFind(key); it != m_metrics.cend())
        return *it;
    const QRawFont& raw = rawFont(font);
    GlyphMetrics metrics;
    const auto advances = raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    metrics.advance = advances.isEmpty() ? 0 : advances.first().x();
    metrics.ink = raw.pathForGlyph(glyph).boundingRect();
    // The text font may have another design grid: its metrics are kept in the math font's units.
    if (font == 1 && raw.unitsPerEm() > 0 && raw.unitsPerEm() != m_unitsPerEm) {
        // A text font of 1000 units beside a math font of 2048 gives k = 2.048, and an advance of
        // 500 becomes 1024. Position and size of the ink box are scaled alike, which keeps it in
        // place relative to the glyph's origin.
        const qreal k = m_unitsPerEm / raw.unitsPerEm();
        metrics.advance *= k;
        metrics.ink = QRectF(metrics.ink.topLeft() * k, metrics.ink.size() * k);
    }
    // Only the math font has these corrections. Without an entry the italic correction is 0 and
    // the top accent keeps its default, so a caller can tell it from a value in the table.
    if (font == 0) {
        metrics.italic = m_table.italics.value(glyph, 0);
        if (auto it = m_table.topAccents.constFind(glyph); it != m_table.topAccents.cend())
            metrics.topAccent = *it;
    }
    m_metrics.insert(key, metrics);
    return metrics;
}

QRawFont MathFont::sizedFont(int font, qreal pixelSize) const
{
    if (font == 1 && !m_textValid)
        font = 0;
    // Sizes are told apart in steps of 1/64 pixel: 12.5 becomes 800. Sizes that round to the same
    // step share the font made for the first of them.
    const quint64 key = metricsKey(quint32(std::lround(pixelSize * 64)), font);
    if (auto it = m_sized.constFind(key); it != m_sized.cend())
        return *it;
    QRawFont sized = rawFont(font);
    sized.setPixelSize(pixelSize);
    // A window zoomed through many sizes would otherwise keep a font for each.
    if (m_sized.size() >= 64)
        m_sized.clear();
    m_sized.insert(key, sized);
    return sized;
}

// Null when the glyph has no vertical construction. The pointer leads into m_table, so it must not
// outlive this object.
const GlyphConstruction* MathFont::vertical(quint32 glyph) const
{
    auto it = m_table.vertical.constFind(glyph);
    return it == m_table.vertical.cend() ? nullptr : &*it;
}

const GlyphConstruction* MathFont::horizontal(quint32 glyph) const
{
    auto it = m_table.horizontal.constFind(glyph);
    return it == m_table.horizontal.cend() ? nullptr : &*it;
}

}   // namespace tavora::notes::math::detail
