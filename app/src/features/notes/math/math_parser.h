#pragma once

// The LaTeX math parser: source text to a list of atoms, as TeX's math lists.

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace tavora::notes::math::detail {

enum class AtomType { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

enum class AtomKind {
    Glyph,       // one character of the math font (codePoint)
    List,        // a group: body
    Fraction,    // body over body2; rule, style and delimiters below
    Radical,     // body under the root, body2 the degree (may be empty)
    Accent,      // codePoint over body
    Overline,    // a rule over body
    Underline,   // a rule under body
    LeftRight,   // body between growing delimiters leftDelim / rightDelim (0: none)
    Array,       // rows of cells
    Text,        // text in the text font
    Space,       // a kern of `space` mu
    Style,       // switches the style of the rest of the list to `style`
    BigDelim,    // codePoint at a fixed size of `space` em
    Middle,      // codePoint sized like the delimiters of the enclosing \left ... \right
    Brace,       // a horizontal brace (codePoint) over or under body, as wide as it
    Boxed,       // body in a ruled frame
    Phantom,     // body's room without its ink: `space` 0 both ways, 1 width only, 2 height only
    Arrow,       // an arrow (codePoint) stretched under body and over body2
    Negated,     // codePoint with a slash through it
};

enum class Limits { Default, Limits, NoLimits };
enum class ForcedStyle { None, Display, Text, Script, ScriptScript };

struct Atom;
using AtomList = std::vector<Atom>;

struct ArrayData {
    std::vector<std::vector<AtomList>> rows;
    QString alignments;                 // one of l, c, r per column
    std::vector<int> verticalRules;     // column boundaries with a rule (0 = before the first)
    std::vector<int> horizontalRules;   // row boundaries with a rule (0 = above the first)
    bool outerPadding = true;           // array pads its outer columns; matrices do not
    qreal columnGapEm = 1.0;            // space between two columns
    bool smallCells = false;            // smallmatrix: cells in script style
    bool displayCells = false;          // aligned, gathered: cells in display style
    bool alignedPairs = false;          // aligned: right/left column pairs, no gap inside a pair
    qreal rowGapEm = 0;                 // extra space between rows
    bool struts = true;                 // rows at least a line high; \substack packs them
};

struct Atom {
    AtomType type = AtomType::Ord;
    AtomKind kind = AtomKind::Glyph;
    char32_t codePoint = 0;
    int font = 0;                 // 0: math font, 1: text font
    AtomList body;
    AtomList body2;
    std::shared_ptr<AtomList> sub;
    std::shared_ptr<AtomList> sup;
    Limits limits = Limits::Default;
    bool limitsInDisplay = false;  // \sum, \lim: limits above and below in display style
    bool fractionRule = true;
    ForcedStyle style = ForcedStyle::None;
    char32_t leftDelim = 0;
    char32_t rightDelim = 0;
    bool stretchAccent = false;
    bool primed = false;           // a group of a nucleus and its primes
    QString text;
    qreal space = 0;
    std::shared_ptr<ArrayData> array;
};

struct ParseLimits {
    qsizetype maxLength = 4000;
    int maxDepth = 32;
    int maxCells = 2500;
};

// nullopt with *error set when the source is rejected.
std::optional<AtomList> parseLatex(QStringView source, QString* error, const ParseLimits& limits = {});

}   // namespace tavora::notes::math::detail
