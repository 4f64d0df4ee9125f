/*
 * Turns a parsed formula into positioned glyphs and filled rules, following TeX's rules for atoms
 * and styles with measurements from the font's MATH table. layoutFormula() starts the recursion:
 * list() settles the atom types and sets atoms side by side, atomBox() builds each nucleus and its
 * scripts, and the builders call list() again for their sub-formulas. Boxes are measured from
 * their baseline, height up and depth down, while item y grows downward. Distances become pixels
 * through the current style, so each measurement must be taken in the style it belongs to. A
 * missing glyph is noted while layout goes on, and the finished box is then refused.
 */
#include "src/features/notes/math/math_layout.h"

#include <algorithm>
#include <cmath>

namespace tavora::notes::math::detail {
namespace {

using Mc = MathConstant;

// TeX's four styles (0 display, 1 text, 2 script, 3 scriptscript) and cramping.
struct Style {
    // Indexes TeX's style ladder; a higher number means smaller type, except that 0 and 1 share
    // the full size and differ only in spacing, shifts and operator size.
    int level = 1;
    // Cramped material raises its superscripts less. The flag is handed down to nested styles, so
    // a superscript inside a denominator stays low too.
    bool cramped = false;
};

// Display and text both lead to script, and script and scriptscript both lead to scriptscript, so
// scripts of scripts stop shrinking at level 3.
Style scriptStyle(Style s, bool cramped) { return {s.level <= 1 ? 2 : 3, cramped}; }
// Goes down a single level, unlike scriptStyle(): a display fraction has text-style parts at full
// size, and a text fraction has script-style parts.
Style fractionStyle(Style s, bool cramped) { return {std::min(s.level + 1, 3), cramped}; }

// Inter-atom spacing between left and right atom types, as in TeX: 0 none, 1 thin,
// 2 thin, 3 medium, 4 thick; 2-4 only in display and text styles.
constexpr const char* spacingTable[8] = {
    "02340001",   // ord
    "22*40001",   // op
    "33**3**3",   // bin
    "44*04004",   // rel
    "00*00000",   // open
    "02340001",   // close
    "11*11111",   // punct
    "12341011",   // inner
};

// Appends copies of the box's items, moved right by dx and up by raise. Only items are merged: the
// caller has to update the width, height and depth of `into` itself, and can do so in whatever way
// its construction needs.
void placeBox(LayoutBox& into, const LayoutBox& box, qreal dx, qreal raise)
{
    into.items.reserve(into.items.size() + box.items.size());
    for (LayoutItem item : box.items) {
        item.x += dx;
        item.y -= raise;
        into.items.push_back(item);
    }
}

// Moves the ink against the baseline and keeps height + depth unchanged: height 8 and depth 2
// moved down by 1 become 7 and 3. A negative distance moves the box up.
void shiftDown(LayoutBox& box, qreal down)
{
    for (auto& item : box.items)
        item.y += down;
    box.height -= down;
    box.depth += down;
}

// Holds the state of one formula's layout: the font, the base pixel size, the first error and the
// height wanted for \middle delimiters.
class Layouter {
public:
    Layouter(const MathFont& font, qreal pixelSize) : m_f(font), m_px(pixelSize) {}

    // Keeps the first missing glyph only. Builders carry on with an empty or partial box after
    // setting it, so a result is usable only while this is empty.
    QString error;

    // Percentages apply to the base size and not to the enclosing style, so nesting does not
    // compound them. With a 20 px base and no percentages in the font, script is 14 px and
    // scriptscript 10 px.
    qreal size(Style s) const
    {
        if (s.level <= 1)
            return m_px;
        const qreal percent = m_f.constant(s.level == 2 ? Mc::ScriptPercentScaleDown : Mc::ScriptScriptPercentScaleDown);
        const qreal fallback = s.level == 2 ? 70 : 50;
        return m_px * (percent > 0 ? percent : fallback) / 100.0;
    }
    qreal scale(Style s) const { return size(s) / m_f.unitsPerEm(); }
    // Fits only constants given in design units. The percentage constants have to be read straight
    // from the font, as size() and radical() do.
    qreal c(Mc which, Style s) const { return m_f.constant(which) * scale(s); }
    // A math unit is 1/18 em of the current style, so spacing shrinks along with script sizes.
    qreal mu(Style s) const { return size(s) / 18.0; }

    // Works in two passes because the type of a binary operator depends on both neighbours: the
    // first pass settles the types, the second places boxes with the spacing those types call for.
    LayoutBox list(const AtomList& atoms, Style style)
    {
        // Runs parallel to atoms. The entries of Space and Style atoms keep the Ord filler, which
        // is not read, since both passes step over those atoms when they look for a neighbour.
        std::vector<AtomType> types(atoms.size(), AtomType::Ord);
        int previous = -1;
        for (size_t i = 0; i < atoms.size(); ++i) {
            const Atom& atom = atoms[i];
            if (atom.kind == AtomKind::Space || atom.kind == AtomKind::Style)
                continue;
            AtomType type = atom.type;
            // A binary operator with no left operand is really a sign. In "a = -b" the minus
            // follows a relation and becomes ordinary, so it sits tight against b instead of
            // getting medium space.
            if (type == AtomType::Bin
                && (previous < 0 || types[previous] == AtomType::Bin || types[previous] == AtomType::Op
                    || types[previous] == AtomType::Rel || types[previous] == AtomType::Open
                    || types[previous] == AtomType::Punct))
                type = AtomType::Ord;
            // The same holds with no right operand: in "(a+)" the plus was accepted as binary
            // after a, and the closing parenthesis turns it back into an ordinary symbol.
            if ((type == AtomType::Rel || type == AtomType::Close || type == AtomType::Punct) && previous >= 0
                && types[previous] == AtomType::Bin)
                types[previous] = AtomType::Ord;
            types[i] = type;
            previous = int(i);
        }
        // An operator at the very end has no atom after it to trigger the check above. Once this
        // is done, no pair of neighbours lands on a '*' entry of the spacing table.
        if (previous >= 0 && types[previous] == AtomType::Bin)
            types[previous] = AtomType::Ord;

        LayoutBox out;
        Style current = style;
        int last = -1;
        int count = 0;
        for (size_t i = 0; i < atoms.size(); ++i) {
            const Atom& atom = atoms[i];
            // A style switch lasts to the end of this list, because `current` is local; an
            // enclosing list carries on in its own style.
            if (atom.kind == AtomKind::Style) {
                current = forced(atom.style, current);
                continue;
            }
            // Explicit space, in math units, comes on top of the automatic spacing: `last` is left
            // alone, so the atoms on either side still count as neighbours.
            if (atom.kind == AtomKind::Space) {
                out.width += atom.space * mu(current);
                continue;
            }
            // The spacing below uses the style in force at the right-hand atom. out.width serves
            // as the pen position throughout.
            LayoutBox box = atomBox(atom, current);
            if (last >= 0)
                out.width += spacing(types[last], types[i], current);
            placeBox(out, box, out.width, 0);
            out.width += box.width;
            out.height = std::max(out.height, box.height);
            out.depth = std::max(out.depth, box.depth);
            out.italic = box.italic;
            out.topAccent = box.topAccent;
            last = int(i);
            ++count;
        }
        // A list of one atom passes on its italic correction and accent point, so a braced single
        // letter still takes scripts and accents like the bare letter. For several atoms the
        // values left over describe just the last one and are dropped.
        if (count != 1) {
            out.italic = 0;
            out.topAccent.reset();
        }
        return out;
    }

private:
    // An explicit style also clears cramping; None keeps both the level and the cramping of the
    // current style.
    static Style forced(ForcedStyle style, Style current)
    {
        switch (style) {
        case ForcedStyle::Display: return {0, false};
        case ForcedStyle::Text: return {1, false};
        case ForcedStyle::Script: return {2, false};
        case ForcedStyle::ScriptScript: return {3, false};
        case ForcedStyle::None: break;
        }
        return current;
    }

    qreal spacing(AtomType left, AtomType right, Style s) const
    {
        // The enum's numeric values index the table directly, so AtomType has to keep the table's
        // row order. A relation before an ordinary atom reads '4', which is 5 mu, or 5 px at an 18
        // px size, and nothing in script styles.
        const char code = spacingTable[int(left)][int(right)];
        const bool nonScript = s.level <= 1;
        switch (code) {
        // The one code that also applies in script styles, at the smaller math unit.
        case '1': return 3 * mu(s);
        case '2': return nonScript ? 3 * mu(s) : 0;
        case '3': return nonScript ? 4 * mu(s) : 0;
        case '4': return nonScript ? 5 * mu(s) : 0;
        default: return 0;
        }
    }

    // Text-font requests fall back to the math font before the character counts as missing.
    // Returns 0 when neither has it, and callers test for that before they build a box.
    quint32 glyphOf(char32_t cp, int font)
    {
        quint32 glyph = m_f.glyphFor(cp, font);
        if (glyph == 0 && font == 1)
            glyph = m_f.glyphFor(cp, 0);
        if (glyph == 0 && error.isEmpty())
            error = QStringLiteral("no glyph for \"%1\"").arg(QString::fromUcs4(&cp, 1));
        return glyph;
    }

    // Converts design units to pixels. Ink from -700 to 10 in a 1000-unit font at 20 px gives
    // height 14 and depth 0.2. Depth is negative for a glyph whose ink ends above the baseline,
    // and callers rely on that signed value.
    LayoutBox glyphBox(quint32 glyph, int font, Style s) const
    {
        // Script sizes draw the font's glyphs designed for them.
        if (font == 0 && s.level >= 2)
            glyph = m_f.scriptVariant(glyph, s.level - 1);
        // Read after the script alternate is chosen, so the box measures the glyph that will be
        // drawn.
        const GlyphMetrics m = m_f.metrics(glyph, font);
        const qreal k = scale(s);
        LayoutBox box;
        box.width = m.advance * k;
        box.height = -m.ink.top() * k;
        box.depth = m.ink.bottom() * k;
        box.italic = m.italic * k;
        // Without an attachment point of its own a glyph takes accents over its ink's middle.
        box.topAccent = (m.topAccent ? *m.topAccent : (m.ink.left() + m.ink.right()) / 2) * k;
        LayoutItem item;
        item.font = font;
        item.glyph = glyph;
        item.size = size(s);
        box.items.push_back(item);
        return box;
    }

    // Decides how scripts are attached: a single character takes its shifts from the font's
    // constants, while a composite box or an operator also has them follow its own top and bottom.
    static bool isCharNucleus(const Atom& atom)
    {
        return atom.kind == AtomKind::Glyph && atom.type != AtomType::Op;
    }

    // Builds the nucleus by kind, then attaches scripts beside it or limits above and below it.
    // Every kind shares that second half, so a fraction or a fenced group takes scripts with no
    // code of its own.
    LayoutBox atomBox(const Atom& atom, Style s)
    {
        LayoutBox nucleus;
        switch (atom.kind) {
        case AtomKind::Glyph:
            // Operators take a separate path because they grow in display style and are centred on
            // the axis.
            if (atom.type == AtomType::Op)
                nucleus = bigOperator(atom.codePoint, s);
            else if (quint32 glyph = glyphOf(atom.codePoint, atom.font))
                nucleus = glyphBox(glyph, atom.font, s);
            break;
        case AtomKind::List:
            nucleus = list(atom.body, s);
            break;
        case AtomKind::Fraction:
            nucleus = fraction(atom, s);
            break;
        case AtomKind::Radical:
            nucleus = radical(atom, s);
            break;
        case AtomKind::Accent:
            nucleus = accent(atom, s);
            break;
        case AtomKind::Overline:
        case AtomKind::Underline:
            nucleus = bar(atom, s);
            break;
        case AtomKind::LeftRight:
            nucleus = leftRight(atom, s);
            break;
        case AtomKind::Array:
            nucleus = array(*atom.array, s);
            break;
        case AtomKind::Text:
            nucleus = text(atom.text, s);
            break;
        case AtomKind::BigDelim:
            // \big and friends: the classic fixed steps of 1.2, 1.8, 2.4 and 3 em.
            nucleus = centredOnAxis(delimiter(atom.codePoint, atom.space * size(s), s), s);
            break;
        // Reads the height that leftRight() set before laying out the body. Elsewhere that height
        // is 0, so the delimiter keeps its natural size.
        case AtomKind::Middle:
            nucleus = centredOnAxis(delimiter(atom.codePoint, m_middleTarget, s), s);
            break;
        case AtomKind::Brace:
            nucleus = brace(atom, s);
            break;
        case AtomKind::Boxed:
            nucleus = boxed(atom, s);
            break;
        case AtomKind::Arrow:
            nucleus = arrow(atom, s);
            break;
        case AtomKind::Negated:
            nucleus = negated(atom, s);
            break;
        case AtomKind::Phantom:
            nucleus = phantom(atom, s);
            break;
        case AtomKind::Space:
        case AtomKind::Style:
            break;
        }
        // A lone slanted letter gets its italic correction as extra width, so its overhang clears
        // the next atom. With scripts the correction is left out here, because withScripts() uses
        // it to move the superscript.
        if (!atom.sub && !atom.sup) {
            if (isCharNucleus(atom))
                nucleus.width += nucleus.italic;
            return nucleus;
        }
        // Explicit limits work on any atom; Default works only on operators that ask for limits in
        // display style. The same sum therefore has limits at level 0 and side scripts at level 1.
        if (atom.type == AtomType::Op || atom.limits == Limits::Limits) {
            const bool limits = atom.limits == Limits::Limits
                                || (atom.limits == Limits::Default && atom.limitsInDisplay && s.level == 0);
            if (limits)
                return withLimits(std::move(nucleus), atom, s);
        }
        return withScripts(std::move(nucleus), atom, s, isCharNucleus(atom), atom.type == AtomType::Op);
    }

    // Expects at least one script: the branch for both dereferences both. u is the rise of the
    // superscript's baseline and v the drop of the subscript's.
    LayoutBox withScripts(LayoutBox nucleus, const Atom& atom, Style s, bool charNucleus, bool isOperator)
    {
        // A superscript inherits cramping, and a subscript is cramped in any case.
        const Style supS = scriptStyle(s, s.cramped);
        const Style subS = scriptStyle(s, true);
        std::optional<LayoutBox> sup;
        std::optional<LayoutBox> sub;
        if (atom.sup)
            sup = list(*atom.sup, supS);
        if (atom.sub)
            sub = list(*atom.sub, subS);
        qreal u = 0;
        qreal v = 0;
        // Scripts on a composite nucleus follow its edges: with height 20 and a maximum drop of 5,
        // the superscript's baseline starts at 15. For a single character both stay 0 and the
        // constants below decide.
        if (!charNucleus) {
            u = nucleus.height - c(Mc::SuperscriptBaselineDropMax, supS);
            v = nucleus.depth + c(Mc::SubscriptBaselineDropMin, subS);
        }
        const qreal shiftUp = s.cramped ? c(Mc::SuperscriptShiftUpCramped, s) : c(Mc::SuperscriptShiftUp, s);
        if (sup && !sub) {
            // The last term keeps the superscript's bottom, u - depth, at or above its minimum
            // height over the baseline.
            u = std::max({u, shiftUp, sup->depth + c(Mc::SuperscriptBottomMin, s)});
        } else if (sub && !sup) {
            // The last term keeps the subscript's top, height - v, from rising above
            // SubscriptTopMax.
            v = std::max({v, c(Mc::SubscriptShiftDown, s), sub->height - c(Mc::SubscriptTopMax, s)});
        } else {
            u = std::max({u, shiftUp, sup->depth + c(Mc::SuperscriptBottomMin, s)});
            v = std::max(v, c(Mc::SubscriptShiftDown, s));
            // Distance from the superscript's bottom to the subscript's top. With u 8, superscript
            // depth 1, subscript height 6 and v 2 it is 7 - 4 = 3; for a minimum of 4 the
            // subscript alone moves down, to v 3.
            const qreal gap = (u - sup->depth) - (sub->height - v);
            const qreal gapMin = c(Mc::SubSuperscriptGapMin, s);
            if (gap < gapMin)
                v += gapMin - gap;
            // If the superscript's bottom is still lower than the font wants it above a subscript,
            // both scripts rise together, which keeps the gap just made. In the example, a wanted
            // 8 against 7 gives u 9 and v 2, and the gap stays 4.
            const qreal psi = c(Mc::SuperscriptBottomMaxWithSubscript, s) - (u - sup->depth);
            if (psi > 0) {
                u += psi;
                v -= psi;
            }
        }
        // Slanted nuclei: the superscript goes out by the italic correction, and an
        // operator's subscript comes in by it.
        qreal supX = nucleus.width;
        qreal subX = nucleus.width;
        if (isOperator)
            subX -= nucleus.italic;
        else
            supX += nucleus.italic;

        LayoutBox out;
        placeBox(out, nucleus, 0, 0);
        out.height = nucleus.height;
        out.depth = nucleus.depth;
        qreal right = nucleus.width;
        if (sup) {
            placeBox(out, *sup, supX, u);
            out.height = std::max(out.height, u + sup->height);
            right = std::max(right, supX + sup->width);
        }
        if (sub) {
            // placeBox() counts upward, so a drop is passed as a negative raise.
            placeBox(out, *sub, subX, -v);
            out.depth = std::max(out.depth, v + sub->depth);
            right = std::max(right, subX + sub->width);
        }
        out.width = right + c(Mc::SpaceAfterScript, s);
        return out;
    }

    // Stacks the limits over and under the operator, each centred in the widest of the three. The
    // baseline stays the operator's.
    LayoutBox withLimits(LayoutBox op, const Atom& atom, Style s)
    {
        std::optional<LayoutBox> sup;
        std::optional<LayoutBox> sub;
        if (atom.sup)
            sup = list(*atom.sup, scriptStyle(s, s.cramped));
        if (atom.sub)
            sub = list(*atom.sub, scriptStyle(s, true));
        qreal width = op.width;
        if (sup)
            width = std::max(width, sup->width);
        if (sub)
            width = std::max(width, sub->width);
        // A slanted operator leans right at the top, so the upper limit moves right by half the
        // correction and the lower one left by half. In a width of 20, limits 10 wide with a
        // correction of 2 start at 6 and 4.
        const qreal delta = op.italic;
        LayoutBox out;
        out.width = width;
        placeBox(out, op, (width - op.width) / 2, 0);
        out.height = op.height;
        out.depth = op.depth;
        if (sup) {
            // Measured from the operator's top to the limit's baseline. The larger term wins: a
            // limit with a deep descender is pushed up until its ink clears the gap.
            const qreal rise = op.height
                               + std::max(c(Mc::UpperLimitBaselineRiseMin, s), c(Mc::UpperLimitGapMin, s) + sup->depth);
            placeBox(out, *sup, (width - sup->width) / 2 + delta / 2, rise);
            out.height = rise + sup->height;
        }
        if (sub) {
            // Mirrors the upper limit, with the limit's height in place of its depth because here
            // its top faces the operator.
            const qreal drop = op.depth
                               + std::max(c(Mc::LowerLimitBaselineDropMin, s), c(Mc::LowerLimitGapMin, s) + sub->height);
            placeBox(out, *sub, (width - sub->width) / 2 - delta / 2, -drop);
            out.depth = drop + sub->depth;
        }
        return out;
    }

    // Puts the box's vertical middle on the math axis. Height 10, depth 2 and axis 3 give a shift
    // of 1 down, leaving 9 and 3, whose middle is (9 - 3) / 2 = 3.
    LayoutBox centredOnAxis(LayoutBox box, Style s) const
    {
        shiftDown(box, (box.height - box.depth) / 2 - c(Mc::AxisHeight, s));
        return box;
    }

    LayoutBox bigOperator(char32_t cp, Style s)
    {
        quint32 glyph = glyphOf(cp, 0);
        if (!glyph)
            return {};
        if (s.level == 0) {
            if (const GlyphConstruction* construction = m_f.vertical(glyph)) {
                // Left in design units because the variants' advances are in the same units.
                const qreal minHeight = m_f.constant(Mc::DisplayOperatorMinHeight);
                for (const GlyphVariant& variant : construction->variants) {
                    // Set before the test, so the largest variant stays chosen when none is tall
                    // enough. For a minimum of 1300, variants of 1000, 1400 and 2000 give the 1400
                    // one.
                    glyph = variant.glyph;
                    if (variant.advance >= minHeight)
                        break;
                }
            }
        }
        return centredOnAxis(glyphBox(glyph, 0, s), s);
    }

    // A glyph for a delimiter at least `target` tall: the glyph, a larger variant, or an assembly.
    LayoutBox delimiter(char32_t cp, qreal target, Style s)
    {
        // Code point 0 is the empty delimiter: it draws nothing but still takes 0.12 em, which is
        // 2.4 px at 20 px.
        if (cp == 0) {
            LayoutBox empty;
            empty.width = 0.12 * size(s);
            return empty;
        }
        const quint32 glyph = glyphOf(cp, 0);
        if (!glyph)
            return {};
        LayoutBox box = glyphBox(glyph, 0, s);
        if (box.height + box.depth >= target)
            return box;
        const GlyphConstruction* construction = m_f.vertical(glyph);
        if (!construction)
            return box;
        const qreal k = scale(s);
        // Variants run from small to large, so the first that fits is the smallest that does.
        for (const GlyphVariant& variant : construction->variants) {
            if (variant.advance * k >= target)
                return glyphBox(variant.glyph, 0, s);
        }
        if (!construction->parts.empty())
            return assembly(*construction, target, s);
        // With no parts to assemble, the largest variant has to do, even though it falls short of
        // the target.
        if (!construction->variants.empty())
            return glyphBox(construction->variants.back().glyph, 0, s);
        return box;
    }

    // Stacks the parts from the bottom up, overlapping them at their connectors. The box stands
    // with its bottom on the baseline, so callers still have to move it into place.
    LayoutBox assembly(const GlyphConstruction& construction, qreal target, Style s)
    {
        const qreal k = scale(s);
        const qreal minOverlap = m_f.table().minConnectorOverlap * k;
        const std::vector<const GlyphPart*> sequence = partSequence(construction, target, k, minOverlap);
        if (sequence.empty())
            return {};
        const int connections = int(sequence.size()) - 1;
        // Whole rounds of extenders usually overshoot, and the surplus is spread over the joints
        // as extra overlap. A stack of 130 for a target of 120 with two joints overlaps 5 more at
        // each.
        const qreal excess = std::max<qreal>(0, sequenceLength(sequence, k, minOverlap) - target);
        const qreal extra = connections > 0 ? excess / connections : 0;

        LayoutBox box;
        qreal position = 0;   // bottom of the next part, above the assembly's bottom
        std::vector<std::pair<quint32, qreal>> placed;
        for (size_t i = 0; i < sequence.size(); ++i) {
            const GlyphPart& part = *sequence[i];
            if (i > 0) {
                const GlyphPart& before = *sequence[i - 1];
                // An overlap may not go past the shorter of the two connectors, so the result can
                // stay longer than the target. The outer max keeps the upper bound at or above the
                // lower one, which std::clamp requires.
                const qreal most = std::max(minOverlap, std::min(before.endConnector, part.startConnector) * k);
                position -= std::clamp(minOverlap + extra, minOverlap, most);
            }
            placed.emplace_back(part.glyph, position);
            position += part.fullAdvance * k;
        }
        for (const auto& [glyph, bottom] : placed) {
            LayoutBox piece = glyphBox(glyph, 0, s);
            box.width = std::max(box.width, piece.width);
            // The part's ink bottom sits at its place.
            placeBox(box, piece, 0, bottom + piece.depth);
        }
        box.height = position;
        box.depth = 0;
        box.italic = construction.assemblyItalic * k;
        return box;
    }

    // A wide accent over `width`: hats and tildes take the largest size that is not much wider
    // than the base; arrows reach across it, assembled from parts when no size is long enough.
    LayoutBox stretchedAccent(quint32 glyph, qreal width, Style s)
    {
        const GlyphConstruction* construction = m_f.horizontal(glyph);
        if (!construction)
            return glyphBox(glyph, 0, s);
        const qreal k = scale(s);
        if (construction->parts.empty()) {
            // Keeps the last variant within 5% over the width: for a base of 10, widths of 6, 10.4
            // and 14 give the 10.4 one. If even the first is too wide, the plain glyph stays.
            for (const GlyphVariant& variant : construction->variants) {
                if (variant.advance * k > width * 1.05)
                    break;
                glyph = variant.glyph;
            }
            return glyphBox(glyph, 0, s);
        }
        return stretched(glyph, width, s);
    }

    // A horizontal glyph at least `width` wide: a size of the font, or an assembly.
    LayoutBox stretched(quint32 glyph, qreal width, Style s)
    {
        const GlyphConstruction* construction = m_f.horizontal(glyph);
        if (!construction)
            return glyphBox(glyph, 0, s);
        const qreal k = scale(s);
        for (const GlyphVariant& variant : construction->variants)
            if (variant.advance * k >= width)
                return glyphBox(variant.glyph, 0, s);
        // Without parts, the widest size is used and may be narrower than asked; callers allow for
        // that by centring the result.
        if (construction->parts.empty())
            return construction->variants.empty() ? glyphBox(glyph, 0, s)
                                                  : glyphBox(construction->variants.back().glyph, 0, s);
        return horizontalAssembly(*construction, width, s);
    }

    // Joins parts from left to right with the same overlap rules as assembly(). The pieces keep
    // their own baselines, so height and depth are the largest among them.
    LayoutBox horizontalAssembly(const GlyphConstruction& construction, qreal target, Style s)
    {
        const qreal k = scale(s);
        const qreal minOverlap = m_f.table().minConnectorOverlap * k;
        std::vector<const GlyphPart*> sequence = partSequence(construction, target, k, minOverlap);
        if (sequence.empty())
            return {};
        const int connections = int(sequence.size()) - 1;
        const qreal excess = std::max<qreal>(0, sequenceLength(sequence, k, minOverlap) - target);
        const qreal extra = connections > 0 ? excess / connections : 0;
        LayoutBox box;
        qreal position = 0;
        for (size_t i = 0; i < sequence.size(); ++i) {
            const GlyphPart& part = *sequence[i];
            if (i > 0) {
                const GlyphPart& before = *sequence[i - 1];
                const qreal most = std::max(minOverlap, std::min(before.endConnector, part.startConnector) * k);
                position -= std::clamp(minOverlap + extra, minOverlap, most);
            }
            LayoutBox piece = glyphBox(part.glyph, 0, s);
            // The part's ink starts at its place.
            const qreal inkLeft = m_f.metrics(part.glyph, 0).ink.left() * k;
            placeBox(box, piece, position - inkLeft, 0);
            box.height = std::max(box.height, piece.height);
            box.depth = std::max(box.depth, piece.depth);
            position += part.fullAdvance * k;
        }
        box.width = position;
        // Marks the middle as the attachment point, so accent() centres the assembled mark over
        // its base.
        box.topAccent = position / 2;
        return box;
    }

    // Picks how often the extenders repeat so that the chain reaches the target at minimum
    // overlap. The pointers refer to construction.parts, so the construction has to outlive the
    // result. The result is empty when every part is an extender and none is needed.
    static std::vector<const GlyphPart*> partSequence(const GlyphConstruction& construction, qreal target,
                                                      qreal k, qreal minOverlap)
    {
        // Fixed parts appear once and each extender `repeats` times in its own place, which keeps
        // the order of the parts.
        const auto build = [&construction](int repeats) {
            std::vector<const GlyphPart*> sequence;
            for (const GlyphPart& part : construction.parts)
                for (int i = 0, times = part.extender ? repeats : 1; i < times; ++i)
                    sequence.push_back(&part);
            return sequence;
        };
        // Each round of extenders adds their length less one overlap per part.
        qreal perRound = 0;
        for (const GlyphPart& part : construction.parts)
            if (part.extender)
                perRound += part.fullAdvance * k - minOverlap;
        int repeats = 0;
        // Starts from the chain without extenders. If that is 40 long, the target is 100 and a
        // round adds 25, then ceil(60 / 25) = 3 rounds give 115, and the assembly takes up the
        // extra 15 in its overlaps.
        const qreal shortBy = target - sequenceLength(build(0), k, minOverlap);
        // Formulas are capped in length, so their size is too; the cap on rounds is a backstop.
        if (shortBy > 0 && perRound > 0)
            repeats = int(std::min<qreal>(std::ceil(shortBy / perRound), 500));
        return build(repeats);
    }

    static qreal sequenceLength(const std::vector<const GlyphPart*>& sequence, qreal k, qreal minOverlap)
    {
        qreal length = 0;
        for (const GlyphPart* part : sequence)
            length += part->fullAdvance * k;
        // n parts meet at n - 1 joints; the max keeps an empty chain from counting -1 joints and
        // gaining length.
        return length - std::max<qreal>(0, qreal(sequence.size()) - 1) * minOverlap;
    }

    LayoutBox fraction(const Atom& atom, Style s)
    {
        // Must come before anything is measured: the style chosen here sets the parts' sizes, the
        // shifts and the fences.
        if (atom.style != ForcedStyle::None)
            s = forced(atom.style, s);
        const bool display = s.level == 0;
        // The numerator keeps the cramping of its surroundings, while the denominator is cramped
        // in any case.
        LayoutBox numerator = list(atom.body, fractionStyle(s, s.cramped));
        LayoutBox denominator = list(atom.body2, fractionStyle(s, true));
        const qreal axis = c(Mc::AxisHeight, s);
        qreal u = 0;
        qreal v = 0;
        qreal thickness = 0;
        if (atom.fractionRule) {
            thickness = c(Mc::FractionRuleThickness, s);
            u = c(display ? Mc::FractionNumeratorDisplayStyleShiftUp : Mc::FractionNumeratorShiftUp, s);
            v = c(display ? Mc::FractionDenominatorDisplayStyleShiftDown : Mc::FractionDenominatorShiftDown, s);
            const qreal gapAbove = c(display ? Mc::FractionNumDisplayStyleGapMin : Mc::FractionNumeratorGapMin, s);
            const qreal gapBelow = c(display ? Mc::FractionDenomDisplayStyleGapMin : Mc::FractionDenominatorGapMin, s);
            // Keeps the numerator's bottom a full gap above the rule's top edge. With axis 5,
            // thickness 1, gap 2 and depth 3, u is at least 10.5.
            u = std::max(u, axis + thickness / 2 + gapAbove + numerator.depth);
            // Keeps the denominator's top a full gap below the rule's bottom edge: with the same
            // numbers and a height of 8, v is at least 8 + 2 - 4.5 = 5.5.
            v = std::max(v, denominator.height + gapBelow - (axis - thickness / 2));
        } else {
            u = c(display ? Mc::StackTopDisplayStyleShiftUp : Mc::StackTopShiftUp, s);
            v = c(display ? Mc::StackBottomDisplayStyleShiftDown : Mc::StackBottomShiftDown, s);
            const qreal gapMin = c(display ? Mc::StackDisplayStyleGapMin : Mc::StackGapMin, s);
            // With no rule between them, the parts need clearance only from each other, and any
            // shortfall is shared equally. A gap of 3 where 5 is wanted moves each part by 1.
            const qreal gap = (u - numerator.depth) - (denominator.height - v);
            if (gap < gapMin) {
                u += (gapMin - gap) / 2;
                v += (gapMin - gap) / 2;
            }
        }
        const bool fenced = atom.leftDelim != 0 || atom.rightDelim != 0;
        // Fenced fractions need no side padding: the delimiters separate them from their
        // neighbours, and an empty delimiter brings 0.12 em of its own.
        const qreal pad = fenced ? 0 : 0.12 * size(s);
        const qreal inner = std::max(numerator.width, denominator.width);
        LayoutBox out;
        out.width = inner + 2 * pad;
        placeBox(out, numerator, pad + (inner - numerator.width) / 2, u);
        placeBox(out, denominator, pad + (inner - denominator.width) / 2, -v);
        out.height = u + numerator.height;
        out.depth = v + denominator.depth;
        if (atom.fractionRule) {
            LayoutItem rule;
            rule.rule = true;
            rule.x = pad;
            // A rule's y is its top edge, so half the thickness is added to centre it on the axis.
            rule.y = -(axis + thickness / 2);
            rule.w = inner;
            rule.h = thickness;
            out.items.push_back(rule);
        }
        if (fenced)
            return fence(std::move(out), atom.leftDelim, atom.rightDelim, s);
        return out;
    }

    // TeX's rule: cover at least 90.1% of the body around the axis, and fall short by 5pt at most.
    qreal fenceSize(const LayoutBox& body, Style s) const
    {
        // Delimiters are centred on the axis, so the side reaching farther from it counts,
        // doubled. Height 30, depth 10, axis 5 and size 20 give delta 25 and max(45.05, 40) =
        // 45.05. At delta 100 the fixed shortfall wins, 190 against 180.2.
        const qreal axis = c(Mc::AxisHeight, s);
        const qreal delta = std::max(body.height - axis, body.depth + axis);
        return std::max(delta * 2 * 0.901, 2 * delta - 0.5 * size(s));
    }

    // Both sides get the same target height and are centred on the axis, while the body keeps its
    // own baseline between them.
    LayoutBox fence(LayoutBox body, char32_t left, char32_t right, Style s)
    {
        const qreal target = fenceSize(body, s);
        LayoutBox leftBox = centredOnAxis(delimiter(left, target, s), s);
        LayoutBox rightBox = centredOnAxis(delimiter(right, target, s), s);
        LayoutBox out;
        placeBox(out, leftBox, 0, 0);
        placeBox(out, body, leftBox.width, 0);
        placeBox(out, rightBox, leftBox.width + body.width, 0);
        out.width = leftBox.width + body.width + rightBox.width;
        out.height = std::max({leftBox.height, body.height, rightBox.height});
        out.depth = std::max({leftBox.depth, body.depth, rightBox.depth});
        return out;
    }

    LayoutBox leftRight(const Atom& atom, Style s)
    {
        // Looks only at direct children; a \middle inside a nested fence belongs to that fence.
        const bool hasMiddle = std::any_of(atom.body.begin(), atom.body.end(),
                                           [](const Atom& a) { return a.kind == AtomKind::Middle; });
        if (!hasMiddle)
            return fence(list(atom.body, s), atom.leftDelim, atom.rightDelim, s);
        // \middle grows like the outer pair: size it from the body without it.
        AtomList without;
        for (const Atom& a : atom.body)
            if (a.kind != AtomKind::Middle)
                without.push_back(a);
        // Saved and restored because fences nest: an inner pair sets its own height, and a later
        // \middle of the outer pair must still find the outer one.
        const qreal saved = m_middleTarget;
        // Measuring the body with its \middle delimiters would make their size depend on itself.
        // The body is therefore laid out twice, first without them for the height and then for
        // real.
        m_middleTarget = fenceSize(list(without, s), s);
        LayoutBox body = list(atom.body, s);
        m_middleTarget = saved;
        return fence(std::move(body), atom.leftDelim, atom.rightDelim, s);
    }

    LayoutBox brace(const Atom& atom, Style s)
    {
        // U+23DE is the top curly bracket; any other code point goes below the base.
        const bool over = atom.codePoint == 0x23DE;
        LayoutBox base = list(atom.body, Style{s.level, true});
        const quint32 glyph = glyphOf(atom.codePoint, 0);
        if (!glyph)
            return base;
        LayoutBox mark = stretched(glyph, base.width, s);
        const qreal gap = 0.3 * size(s);
        LayoutBox out;
        out.width = std::max(base.width, mark.width);
        placeBox(out, base, (out.width - base.width) / 2, 0);
        if (over) {
            // The brace's ink bottom a gap above the base, and a gap above the brace.
            const qreal raise = base.height + gap + mark.depth;
            placeBox(out, mark, (out.width - mark.width) / 2, raise);
            out.height = raise + mark.height + gap;
            out.depth = base.depth;
        } else {
            // Puts the mark's top a gap below the base. With base depth 2, gap 6 and mark height 5
            // the raise is -13, so the top is 8 below the baseline.
            const qreal raise = -(base.depth + gap) - mark.height;
            placeBox(out, mark, (out.width - mark.width) / 2, raise);
            out.height = base.height;
            out.depth = -(raise - mark.depth) + gap;
        }
        return out;
    }

    // An arrow long enough for its labels, with the labels stacked over and under it.
    LayoutBox arrow(const Atom& atom, Style s)
    {
        LayoutBox above = list(atom.body, scriptStyle(s, s.cramped));
        LayoutBox below = list(atom.body2, scriptStyle(s, true));
        const qreal pad = 0.25 * size(s);
        const quint32 glyph = glyphOf(atom.codePoint, 0);
        if (!glyph)
            return {};
        // The 0.6 em floor keeps a visible shaft when labels are short or absent: with the padding
        // it is at least 1.1 em, or 22 px at 20 px.
        const qreal width = std::max({above.width, below.width, 0.6 * size(s)}) + 2 * pad;
        LayoutBox shaft = stretched(glyph, width, s);
        LayoutBox out;
        out.width = std::max(width, shaft.width);
        placeBox(out, shaft, (out.width - shaft.width) / 2, 0);
        out.height = shaft.height;
        // An arrow's ink may end above the baseline, giving a negative depth. The box's own depth
        // stops at 0, but the lower label below uses the signed value so it can sit close to the
        // shaft.
        out.depth = std::max<qreal>(0, shaft.depth);
        // An empty label is skipped, since its minimum shift would otherwise still add height.
        if (!atom.body.empty()) {
            const qreal u = std::max(c(Mc::StretchStackTopShiftUp, s),
                                     shaft.height + c(Mc::StretchStackGapAboveMin, s) + above.depth);
            placeBox(out, above, (out.width - above.width) / 2, u);
            out.height = u + above.height;
        }
        if (!atom.body2.empty()) {
            const qreal v = std::max(c(Mc::StretchStackBottomShiftDown, s),
                                     shaft.depth + c(Mc::StretchStackGapBelowMin, s) + below.height);
            placeBox(out, below, (out.width - below.width) / 2, -v);
            out.depth = v + below.depth;
        }
        return out;
    }

    LayoutBox negated(const Atom& atom, Style s)
    {
        const quint32 glyph = glyphOf(atom.codePoint, 0);
        if (!glyph)
            return {};
        LayoutBox base = glyphBox(glyph, 0, s);
        // U+0338 is the combining long solidus. It is looked up directly so that its absence is no
        // error; only when the plain slash is missing as well does glyphOf() record one.
        quint32 slashGlyph = m_f.glyphFor(0x0338);
        if (!slashGlyph)
            slashGlyph = glyphOf('/', 0);
        if (!slashGlyph)
            return base;
        const LayoutBox slash = centredOnAxis(glyphBox(slashGlyph, 0, s), s);
        const GlyphMetrics baseInk = m_f.metrics(glyph, 0);
        const GlyphMetrics slashInk = m_f.metrics(slashGlyph, 0);
        const qreal k = scale(s);
        // Lines up the middles of the ink, not of the advances, because a combining mark may have
        // its ink left of its origin. Ink centres at 400 and -250 design units need a shift of
        // 650.
        const qreal x = (baseInk.ink.center().x() - slashInk.ink.center().x()) * k;
        // Starting from a copy keeps the base symbol's width and italic correction, so striking it
        // through does not change the horizontal spacing.
        LayoutBox out = base;
        placeBox(out, slash, x, 0);
        out.height = std::max(base.height, slash.height);
        out.depth = std::max(base.depth, slash.depth);
        return out;
    }

    LayoutBox boxed(const Atom& atom, Style s)
    {
        LayoutBox body = list(atom.body, s);
        const qreal pad = 0.3 * size(s);
        const qreal rule = 0.04 * size(s);
        LayoutBox out;
        out.width = body.width + 2 * (pad + rule);
        out.height = body.height + pad + rule;
        out.depth = body.depth + pad + rule;
        placeBox(out, body, pad + rule, 0);
        // The frame lies inside the box's extents, with its top at -height. The four rules overlap
        // at the corners, which closes them.
        const QRectF frame(0, -out.height, out.width, out.height + out.depth);
        for (const QRectF& r : {QRectF(frame.left(), frame.top(), frame.width(), rule),
                                QRectF(frame.left(), frame.bottom() - rule, frame.width(), rule),
                                QRectF(frame.left(), frame.top(), rule, frame.height()),
                                QRectF(frame.right() - rule, frame.top(), rule, frame.height())}) {
            LayoutItem item;
            item.rule = true;
            item.x = r.x();
            item.y = r.y();
            item.w = r.width();
            item.h = r.height();
            out.items.push_back(item);
        }
        return out;
    }

    LayoutBox phantom(const Atom& atom, Style s)
    {
        LayoutBox body = list(atom.body, s);
        // The body is laid out in full for its size and then loses its ink. A character the fonts
        // lack still counts as an error here.
        body.items.clear();
        // Mode 1 keeps only the width and mode 2 only the height and depth; other values keep all
        // three.
        if (atom.space == 1)
            body.height = body.depth = 0;
        else if (atom.space == 2)
            body.width = 0;
        body.italic = 0;
        body.topAccent.reset();
        return body;
    }

    LayoutBox radical(const Atom& atom, Style s)
    {
        const bool display = s.level == 0;
        LayoutBox body = list(atom.body, Style{s.level, true});
        const qreal thickness = c(Mc::RadicalRuleThickness, s);
        qreal gap = c(display ? Mc::RadicalDisplayStyleVerticalGap : Mc::RadicalVerticalGap, s);
        const qreal target = body.height + body.depth + gap + thickness;
        LayoutBox sign = delimiter(0x221A, target, s);
        const qreal signTotal = sign.height + sign.depth;
        // Half of the sign's surplus goes above the body and the rest hangs below it. Height 15,
        // depth 5, gap 2 and rule 1 need 23; a sign of 27 raises the gap to 4 and the top to 20,
        // leaving 7 below the baseline.
        if (signTotal > target)
            gap += (signTotal - target) / 2;
        // The sign's top meets the top of the rule.
        const qreal top = body.height + gap + thickness;
        shiftDown(sign, sign.height - top);

        LayoutBox out;
        qreal x = 0;
        if (!atom.body2.empty()) {
            // The degree is set in scriptscript whatever the style around the radical.
            LayoutBox degree = list(atom.body2, Style{3, false});
            // Height of the degree's bottom: the given percentage of the sign, counted from the
            // sign's bottom. With depth 7, total 27 and 60 percent it is -7 + 16.2 = 9.2 above the
            // baseline.
            const qreal raise = -sign.depth + m_f.constant(Mc::RadicalDegreeBottomRaisePercent) / 100.0 * signTotal;
            x = std::max<qreal>(0, c(Mc::RadicalKernBeforeDegree, s));
            placeBox(out, degree, x, raise + degree.depth);
            x += degree.width + c(Mc::RadicalKernAfterDegree, s);
            out.height = std::max(out.height, raise + degree.depth + degree.height);
            // The kern after the degree is usually negative, to tuck the degree into the sign.
            // With a narrow degree it could pull the sign left of the box's origin, hence the
            // floor at 0.
            x = std::max<qreal>(x, 0);
        }
        placeBox(out, sign, x, 0);
        x += sign.width;
        placeBox(out, body, x, 0);
        LayoutItem rule;
        rule.rule = true;
        // x is now the sign's right edge, so the rule begins where the sign ends and spans just
        // the body.
        rule.x = x;
        rule.y = -top;
        rule.w = body.width;
        rule.h = thickness;
        out.items.push_back(rule);
        out.width = x + body.width;
        out.height = std::max({out.height, top + c(Mc::RadicalExtraAscender, s), body.height});
        out.depth = std::max(sign.depth, body.depth);
        return out;
    }

    LayoutBox accent(const Atom& atom, Style s)
    {
        LayoutBox base = list(atom.body, Style{s.level, true});
        quint32 glyph = glyphOf(atom.codePoint, 0);
        if (!glyph)
            return base;
        LayoutBox mark = glyphBox(glyph, 0, s);
        if (atom.stretchAccent)
            mark = stretchedAccent(glyph, base.width, s);
        // Mark and base are aligned at their attachment points, not their middles, so an accent
        // follows the slant of a letter. list() hands the base's point through only for a single
        // atom.
        const qreal markAttach = mark.topAccent.value_or(mark.width / 2);
        const qreal baseAttach = base.topAccent ? *base.topAccent : base.width / 2;
        // Accent glyphs already sit high enough for a base of AccentBaseHeight, so only the excess
        // is added: a base of 14 against 9 raises the mark by 5, and a lower base leaves it where
        // it is.
        const qreal raise = base.height - std::min(base.height, c(Mc::AccentBaseHeight, s));
        LayoutBox out;
        placeBox(out, base, 0, 0);
        placeBox(out, mark, baseAttach - markAttach, raise);
        // The accent may hang over either side without widening the box, so accented letters keep
        // the spacing of plain ones.
        out.width = base.width;
        out.height = std::max(base.height, raise + mark.height);
        out.depth = base.depth;
        out.italic = base.italic;
        return out;
    }

    LayoutBox bar(const Atom& atom, Style s)
    {
        // An overline cramps its body, to keep superscripts down from the rule; an underline
        // leaves the cramping as it was.
        LayoutBox base = list(atom.body, Style{s.level, atom.kind == AtomKind::Overline || s.cramped});
        LayoutBox out;
        placeBox(out, base, 0, 0);
        out.width = base.width;
        out.height = base.height;
        out.depth = base.depth;
        LayoutItem rule;
        rule.rule = true;
        rule.x = 0;
        rule.w = base.width;
        if (atom.kind == AtomKind::Overline) {
            const qreal gap = c(Mc::OverbarVerticalGap, s);
            const qreal thickness = c(Mc::OverbarRuleThickness, s);
            rule.y = -(base.height + gap + thickness);
            rule.h = thickness;
            // The extra ascender is blank space above the rule, for whatever is stacked on top.
            out.height = base.height + gap + thickness + c(Mc::OverbarExtraAscender, s);
        } else {
            const qreal gap = c(Mc::UnderbarVerticalGap, s);
            const qreal thickness = c(Mc::UnderbarRuleThickness, s);
            rule.y = base.depth + gap;
            rule.h = thickness;
            out.depth = base.depth + gap + thickness + c(Mc::UnderbarExtraDescender, s);
        }
        out.items.push_back(rule);
        return out;
    }

    // Lays out all cells first to learn the column widths and row heights, then places columns,
    // rows and rules, and centres the whole on the axis.
    LayoutBox array(const ArrayData& data, Style s)
    {
        // Display cells apply only at full size. Otherwise cells are at least text style, or
        // script when small cells are asked for, and no larger than their surroundings: a plain
        // array in a display formula gets text-style cells.
        const Style cellStyle{data.displayCells && s.level <= 1 ? 0 : std::max(data.smallCells ? 2 : 1, s.level),
                              false};
        const qreal em = size(cellStyle);
        const qreal ruleWidth = 0.04 * em;
        // Struts give each row at least 1.2 em, so rows of short letters stay as far apart as rows
        // with tall ones.
        const qreal strutHeight = data.struts ? 0.84 * em : 0;
        const qreal strutDepth = data.struts ? 0.36 * em : 0;
        // The alignments set the number of columns. Cells beyond them still count towards the
        // row's height but get no width and are not placed.
        const size_t columns = size_t(data.alignments.size());
        std::vector<std::vector<LayoutBox>> cells;
        std::vector<qreal> columnWidth(columns, 0);
        std::vector<qreal> rowHeight;
        std::vector<qreal> rowDepth;
        for (const auto& row : data.rows) {
            std::vector<LayoutBox> boxes;
            qreal height = strutHeight;
            qreal depth = strutDepth;
            for (size_t col = 0; col < row.size(); ++col) {
                LayoutBox box = list(row[col], cellStyle);
                height = std::max(height, box.height);
                depth = std::max(depth, box.depth);
                if (col < columns)
                    columnWidth[col] = std::max(columnWidth[col], box.width);
                boxes.push_back(std::move(box));
            }
            cells.push_back(std::move(boxes));
            rowHeight.push_back(height);
            rowDepth.push_back(depth);
        }
        // Rules are listed by boundary number, and a number given twice means a double rule at
        // that boundary.
        const auto countAt = [](const std::vector<int>& rules, int at) {
            return int(std::count(rules.begin(), rules.end(), at));
        };

        // Columns from the left, rules and padding included.
        std::vector<qreal> columnX(columns, 0);
        std::vector<qreal> verticalRuleX;
        // The gap before a column boundary, split around any rules there.
        const auto gapAt = [&](size_t boundary) -> qreal {
            if (boundary == 0 || boundary == columns)
                return data.outerPadding ? data.columnGapEm * em : 0;
            // Columns work in pairs here: the odd boundary inside a pair has no gap, so its two
            // halves meet, and the even boundary between pairs gets one em.
            if (data.alignedPairs)
                return boundary % 2 == 1 ? 0 : em;
            return data.columnGapEm * em;
        };
        qreal x = 0;
        // Runs one step past the last column to handle the right edge. At each inner boundary half
        // the gap comes before the rules and half after; the outer edges get one half, with any
        // rule on the outside of it.
        for (size_t col = 0; col <= columns; ++col) {
            if (col > 0)
                x += gapAt(col) / 2;
            for (int i = 0; i < countAt(data.verticalRules, int(col)); ++i) {
                verticalRuleX.push_back(x);
                x += ruleWidth + (i + 1 < countAt(data.verticalRules, int(col)) ? 0.2 * em : 0);
            }
            if (col == columns)
                break;
            x += gapAt(col) / 2;
            columnX[col] = x;
            x += columnWidth[col];
        }
        const qreal totalWidth = x;

        // Rows from the top.
        std::vector<qreal> baselineY(data.rows.size(), 0);
        std::vector<qreal> horizontalRuleY;
        qreal y = 0;
        // Also runs one step further, for rules under the last row. The row gap is added before
        // the next boundary's rules, so an inner rule lies directly on top of the row that
        // follows.
        for (size_t row = 0; row <= data.rows.size(); ++row) {
            for (int i = 0; i < countAt(data.horizontalRules, int(row)); ++i) {
                horizontalRuleY.push_back(y);
                y += ruleWidth;
            }
            if (row == data.rows.size())
                break;
            baselineY[row] = y + rowHeight[row];
            y = baselineY[row] + rowDepth[row];
            if (row + 1 < data.rows.size())
                y += data.rowGapEm * em;
        }
        const qreal totalHeight = y;
        const qreal axis = c(Mc::AxisHeight, s);
        LayoutBox out;
        out.width = totalWidth;
        // The axis is that of the surrounding style, not of the cells, so the array lines up with
        // the formula around it. A total of 50 with axis 5 gives height 30 and depth 20.
        out.height = totalHeight / 2 + axis;
        out.depth = totalHeight / 2 - axis;
        const qreal top = -out.height;   // y of the array's top edge relative to the baseline
        for (size_t row = 0; row < cells.size(); ++row) {
            for (size_t col = 0; col < cells[row].size() && col < columns; ++col) {
                const LayoutBox& cell = cells[row][col];
                // Letters other than c and r leave the cell at the column's left edge.
                const QChar align = data.alignments[qsizetype(col)];
                qreal cx = columnX[col];
                if (align == u'c')
                    cx += (columnWidth[col] - cell.width) / 2;
                else if (align == u'r')
                    cx += columnWidth[col] - cell.width;
                // baselineY counts down from the array's top, and placeBox() wants a distance up
                // from the baseline: with height 30 and a row baseline at 17, the raise is 13.
                placeBox(out, cell, cx, -(top + baselineY[row]));
            }
        }
        for (const qreal rx : verticalRuleX) {
            LayoutItem rule;
            rule.rule = true;
            rule.x = rx;
            rule.y = top;
            rule.w = ruleWidth;
            rule.h = totalHeight;
            out.items.push_back(rule);
        }
        for (const qreal ry : horizontalRuleY) {
            LayoutItem rule;
            rule.rule = true;
            rule.x = 0;
            rule.y = top + ry;
            rule.w = totalWidth;
            rule.h = ruleWidth;
            out.items.push_back(rule);
        }
        return out;
    }

    // Sets characters one after another by their advances, without the atom spacing of list().
    LayoutBox text(const QString& text, Style s)
    {
        LayoutBox out;
        const QList<uint> codePoints = text.toUcs4();
        for (const uint cp : codePoints) {
            // Spaces move the pen without an item. U+2009, the thin space, takes half a normal
            // one, and a third of an em stands in when the font has no space glyph.
            if (cp == ' ' || cp == 0x2009) {
                const quint32 space = m_f.glyphFor(' ', 1);
                const qreal width = space ? m_f.metrics(space, 1).advance * scale(s) : size(s) / 3;
                out.width += cp == ' ' ? width : width / 2;
                continue;
            }
            const quint32 glyph = glyphOf(char32_t(cp), 1);
            if (!glyph)
                continue;
            // glyphOf() may have taken the glyph from the math font. A glyph index means something
            // only in its own font, so the font is worked out again before the box is built.
            const int font = m_f.glyphFor(char32_t(cp), 1) ? 1 : 0;
            LayoutBox box = glyphBox(glyph, font, s);
            placeBox(out, box, out.width, 0);
            out.width += box.width;
            out.height = std::max(out.height, box.height);
            out.depth = std::max(out.depth, box.depth);
        }
        return out;
    }

    // Held by reference: the font has to outlive the layouter, and the part pointers used in
    // assemblies point into its table.
    const MathFont& m_f;
    qreal m_px;
    // Height in pixels for \middle delimiters, valid while leftRight() lays out a body; 0
    // elsewhere.
    qreal m_middleTarget = 0;
};

}   // namespace

// One missing glyph refuses the whole formula: the result is then empty, and the message goes to
// `error` unless that is null. On success `error` is left untouched.
std::optional<LayoutBox> layoutFormula(const MathFont& font, const AtomList& atoms, qreal pixelSize,
                                       bool displayStyle, QString* error)
{
    // A new layouter for each call keeps an earlier formula's error from spoiling this one.
    Layouter layouter(font, pixelSize);
    LayoutBox box = layouter.list(atoms, Style{displayStyle ? 0 : 1, false});
    if (!layouter.error.isEmpty()) {
        if (error)
            *error = layouter.error;
        return std::nullopt;
    }
    return box;
}

}   // namespace tavora::notes::math::detail
