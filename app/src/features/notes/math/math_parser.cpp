/*
 * Turns LaTeX math source into a tree of atoms by recursive descent, with commands looked up in
 * constant tables. parseLatex checks the length and runs a Parser; parseList gathers items,
 * parseOne reads one of them, and parseCommand handles what follows a backslash, calling back for
 * nested content. A terminator such as "}", "&" or \right travels up as a Stop value, and the
 * caller that opened the construct judges whether it fits. Position, nesting counters, letter font
 * and first error are shared by the methods, so a counter or font changed for nested content must
 * be put back afterwards.
 */
#include "src/features/notes/math/math_parser.h"

#include <QHash>

namespace tavora::notes::math::detail {
namespace {

// The alphabet that letters, digits and Greek are mapped into while parsing. Normal and Italic
// give the same Latin letters and differ for capital Greek, which mapGreek leaves upright under
// Normal and slants under Italic.
enum class LetterFont { Normal, Roman, Bold, Italic, Blackboard, Calligraphic, Sans, Mono };

// What a symbol command or a directly typed symbol turns into. The two flags matter for large
// operators: \sum has limitsInDisplay set, \int has integral set instead, and entries of the other
// classes have neither.
struct SymbolEntry {
    char32_t codePoint;
    AtomType type;
    bool limitsInDisplay = false;
    bool integral = false;
};

// Maps a command name, without its backslash, to its symbol. parseCommand consults it before the
// named operators, accents and structural commands, so a name added here hides the same name
// further down.
const QHash<QString, SymbolEntry>& symbolTable()
{
    // Built once on first use and never changed after: read-only data, not state.
    static const QHash<QString, SymbolEntry> table = [] {
        // The groups below share one hash, and insert replaces an earlier entry of the same name,
        // so a name repeated in a later group would silently take over that group's class.
        QHash<QString, SymbolEntry> t;
        const auto add = [&t](const char* name, char32_t cp, AtomType type) {
            t.insert(QString::fromLatin1(name), SymbolEntry{cp, type});
        };
        using T = AtomType;
        // Greek
        const struct { const char* name; char32_t cp; } greek[] = {
            {"alpha", 0x3B1}, {"beta", 0x3B2}, {"gamma", 0x3B3}, {"delta", 0x3B4},
            {"epsilon", 0x3F5}, {"varepsilon", 0x3B5}, {"zeta", 0x3B6}, {"eta", 0x3B7},
            {"theta", 0x3B8}, {"vartheta", 0x3D1}, {"iota", 0x3B9}, {"kappa", 0x3BA},
            {"varkappa", 0x3F0}, {"lambda", 0x3BB}, {"mu", 0x3BC}, {"nu", 0x3BD}, {"xi", 0x3BE},
            {"omicron", 0x3BF}, {"pi", 0x3C0}, {"varpi", 0x3D6}, {"rho", 0x3C1}, {"varrho", 0x3F1},
            {"sigma", 0x3C3}, {"varsigma", 0x3C2}, {"tau", 0x3C4}, {"upsilon", 0x3C5},
            {"phi", 0x3D5}, {"varphi", 0x3C6}, {"chi", 0x3C7}, {"psi", 0x3C8}, {"omega", 0x3C9},
            {"Gamma", 0x393}, {"Delta", 0x394}, {"Theta", 0x398}, {"Lambda", 0x39B},
            {"Xi", 0x39E}, {"Pi", 0x3A0}, {"Sigma", 0x3A3}, {"Upsilon", 0x3A5}, {"Phi", 0x3A6},
            {"Psi", 0x3A8}, {"Omega", 0x3A9},
        };
        // These are the plain Greek code points. The slanted or bold form is chosen later by
        // mapGreek, once the font in force at the command is known.
        for (const auto& g : greek)
            add(g.name, g.cp, T::Ord);
        // Binary operators
        const struct { const char* name; char32_t cp; } bins[] = {
            {"times", 0xD7}, {"div", 0xF7}, {"pm", 0xB1}, {"mp", 0x2213}, {"cdot", 0x22C5},
            {"ast", 0x2217}, {"star", 0x22C6}, {"circ", 0x2218}, {"bullet", 0x2219},
            {"cup", 0x222A}, {"cap", 0x2229}, {"setminus", 0x2216}, {"wedge", 0x2227},
            {"land", 0x2227}, {"vee", 0x2228}, {"lor", 0x2228}, {"oplus", 0x2295},
            {"ominus", 0x2296}, {"otimes", 0x2297}, {"odot", 0x2299}, {"uplus", 0x228E},
            {"sqcup", 0x2294}, {"sqcap", 0x2293}, {"diamond", 0x22C4}, {"oslash", 0x2298},
        };
        for (const auto& b : bins)
            add(b.name, b.cp, T::Bin);
        const struct { const char* name; char32_t cp; } rels[] = {
            {"neq", 0x2260}, {"ne", 0x2260}, {"approx", 0x2248}, {"equiv", 0x2261},
            {"leq", 0x2264}, {"le", 0x2264}, {"geq", 0x2265}, {"ge", 0x2265},
            {"leqslant", 0x2A7D}, {"geqslant", 0x2A7E}, {"ll", 0x226A}, {"gg", 0x226B},
            {"propto", 0x221D}, {"to", 0x2192}, {"rightarrow", 0x2192}, {"leftarrow", 0x2190},
            {"gets", 0x2190}, {"leftrightarrow", 0x2194}, {"Rightarrow", 0x21D2},
            {"Leftarrow", 0x21D0}, {"Leftrightarrow", 0x21D4}, {"longrightarrow", 0x27F6},
            {"longleftarrow", 0x27F5}, {"Longrightarrow", 0x27F9}, {"Longleftarrow", 0x27F8},
            {"implies", 0x27F9}, {"iff", 0x27FA}, {"mapsto", 0x21A6}, {"uparrow", 0x2191},
            {"downarrow", 0x2193}, {"in", 0x2208}, {"notin", 0x2209}, {"ni", 0x220B},
            {"subset", 0x2282}, {"supset", 0x2283}, {"subseteq", 0x2286}, {"supseteq", 0x2287},
            {"sim", 0x223C}, {"simeq", 0x2243}, {"cong", 0x2245}, {"parallel", 0x2225},
            {"perp", 0x27C2}, {"mid", 0x2223}, {"models", 0x22A7}, {"vdash", 0x22A2},
            {"prec", 0x227A}, {"succ", 0x227B}, {"doteq", 0x2250}, {"asymp", 0x224D},
            {"nleq", 0x2270}, {"ngeq", 0x2271}, {"coloneqq", 0x2254},
        };
        for (const auto& r : rels)
            add(r.name, r.cp, T::Rel);
        // Symbols that take no operator or relation spacing. The single-character names come from
        // escapes: \% reaches the lookup as the name "%". \partial is stored as its slanted form
        // already, which mapGreek passes through unchanged.
        const struct { const char* name; char32_t cp; } ords[] = {
            {"infty", 0x221E}, {"partial", 0x1D715}, {"nabla", 0x2207}, {"hbar", 0x210F},
            {"forall", 0x2200}, {"exists", 0x2203}, {"nexists", 0x2204}, {"emptyset", 0x2205},
            {"varnothing", 0x2205}, {"ell", 0x2113}, {"Re", 0x211C}, {"Im", 0x2111},
            {"aleph", 0x2135}, {"angle", 0x2220}, {"triangle", 0x25B3}, {"prime", 0x2032},
            {"neg", 0xAC}, {"lnot", 0xAC}, {"top", 0x22A4}, {"bot", 0x22A5}, {"cdots", 0x22EF},
            {"ldots", 0x2026}, {"dots", 0x2026}, {"vdots", 0x22EE}, {"ddots", 0x22F1},
            {"surd", 0x221A}, {"therefore", 0x2234}, {"because", 0x2235}, {"wp", 0x2118},
            {"imath", 0x1D6A4}, {"jmath", 0x1D6A5}, {"vert", 0x7C}, {"Vert", 0x2016},
            {"|", 0x2016}, {"%", '%'}, {"#", '#'}, {"&", '&'}, {"$", '$'}, {"_", '_'},
            {"backslash", '\\'}, {"degree", 0xB0},
        };
        for (const auto& o : ords)
            add(o.name, o.cp, T::Ord);
        // The same bar is listed under several classes: \lvert opens, \rvert closes and \vert
        // above is ordinary, all with code point 0x7C. The command name is what tells them apart.
        const struct { const char* name; char32_t cp; AtomType type; } fences[] = {
            {"langle", 0x27E8, T::Open}, {"rangle", 0x27E9, T::Close}, {"{", '{', T::Open},
            {"}", '}', T::Close}, {"lbrace", '{', T::Open}, {"rbrace", '}', T::Close},
            {"lfloor", 0x230A, T::Open}, {"rfloor", 0x230B, T::Close}, {"lceil", 0x2308, T::Open},
            {"rceil", 0x2309, T::Close}, {"lvert", 0x7C, T::Open}, {"rvert", 0x7C, T::Close},
            {"lVert", 0x2016, T::Open}, {"rVert", 0x2016, T::Close}, {"colon", ':', T::Punct},
        };
        for (const auto& f : fences)
            add(f.name, f.cp, f.type);
        const struct { const char* name; char32_t cp; bool integral; } ops[] = {
            {"sum", 0x2211, false}, {"prod", 0x220F, false}, {"coprod", 0x2210, false},
            {"bigcup", 0x22C3, false}, {"bigcap", 0x22C2, false}, {"bigoplus", 0x2A01, false},
            {"bigotimes", 0x2A02, false}, {"bigodot", 0x2A00, false}, {"bigvee", 0x22C1, false},
            {"bigwedge", 0x22C0, false}, {"biguplus", 0x2A04, false}, {"bigsqcup", 0x2A06, false},
            {"int", 0x222B, true}, {"iint", 0x222C, true}, {"iiint", 0x222D, true},
            {"oint", 0x222E, true}, {"oiint", 0x222F, true},
        };
        // Inserted directly because add leaves both flags false. An operator that is not an
        // integral gets limitsInDisplay, an integral gets the opposite pair: sum becomes {true,
        // false} and int becomes {false, true}.
        for (const auto& o : ops)
            t.insert(QString::fromLatin1(o.name), SymbolEntry{o.cp, T::Op, !o.integral, o.integral});
        return t;
    }();
    return table;
}

// The reverse of symbolTable, for symbols typed as characters rather than commands, so that a
// pasted U+2264 gets the same relation class as \leq.
const QHash<char32_t, SymbolEntry>& symbolsByCodePoint()
{
    static const QHash<char32_t, SymbolEntry> table = [] {
        QHash<char32_t, SymbolEntry> t;
        // Several names can share a code point, and the hash's iteration order is unspecified, so
        // which entry survives is arbitrary. That does no harm where the entries agree, as for \le
        // and \leq. They disagree for 0x7C and 0x2016, which characterAtom settles before it looks
        // here; a new symbol with two classes would need the same treatment.
        for (const SymbolEntry& entry : symbolTable())
            t.insert(entry.codePoint, entry);
        return t;
    }();
    return table;
}

// An operator written as a word. text points at a string literal, so the table owns nothing, and
// it is decoded as UTF-8 when the atom is built.
struct NamedOperator {
    const char* text;
    bool limitsInDisplay;
};

const QHash<QString, NamedOperator>& namedOperators()
{
    static const QHash<QString, NamedOperator> table = [] {
        QHash<QString, NamedOperator> t;
        const char* plain[] = {"sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos",
                               "arctan", "sinh", "cosh", "tanh", "coth", "log", "ln", "lg",
                               "exp", "dim", "ker", "deg", "arg", "hom"};
        for (const char* name : plain)
            t.insert(QString::fromLatin1(name), {name, false});
        const char* withLimits[] = {"det", "gcd", "Pr", "max", "min", "sup", "inf", "lim"};
        for (const char* name : withLimits)
            t.insert(QString::fromLatin1(name), {name, true});
        // The U+2009 between the two words is not drawn as a character: operatorName turns it into
        // a 3 mu space atom.
        t.insert(QStringLiteral("liminf"), {"lim\u2009inf", true});
        t.insert(QStringLiteral("limsup"), {"lim\u2009sup", true});
        return t;
    }();
    return table;
}

// An accent's combining character and whether it may grow with its base. \hat and \widehat share
// 0x302 and differ just in stretch.
struct AccentEntry {
    char32_t codePoint;
    bool stretch;
};

const QHash<QString, AccentEntry>& accentTable()
{
    static const QHash<QString, AccentEntry> table = {
        {QStringLiteral("hat"), {0x302, false}},      {QStringLiteral("check"), {0x30C, false}},
        {QStringLiteral("tilde"), {0x303, false}},    {QStringLiteral("acute"), {0x301, false}},
        {QStringLiteral("grave"), {0x300, false}},    {QStringLiteral("dot"), {0x307, false}},
        {QStringLiteral("ddot"), {0x308, false}},     {QStringLiteral("breve"), {0x306, false}},
        {QStringLiteral("bar"), {0x304, false}},      {QStringLiteral("vec"), {0x20D7, false}},
        {QStringLiteral("mathring"), {0x30A, false}}, {QStringLiteral("widehat"), {0x302, true}},
        {QStringLiteral("widetilde"), {0x303, true}}, {QStringLiteral("overrightarrow"), {0x20D7, true}},
        {QStringLiteral("overleftarrow"), {0x20D6, true}},
    };
    return table;
}

// Returns the width of a spacing command in mu, 18 to the em, so \quad is 18 and \, is 3. Widths
// can be negative, as for \!, so callers must test *found and not the value. found must not be
// null.
qreal spaceCommand(const QString& name, bool* found)
{
    static const QHash<QString, qreal> table = {
        {QStringLiteral(","), 3},          {QStringLiteral(":"), 4},        {QStringLiteral(">"), 4},
        {QStringLiteral(";"), 5},          {QStringLiteral("!"), -3},       {QStringLiteral(" "), 6},
        {QStringLiteral("quad"), 18},      {QStringLiteral("qquad"), 36},   {QStringLiteral("enspace"), 9},
        {QStringLiteral("thinspace"), 3},  {QStringLiteral("medspace"), 4}, {QStringLiteral("thickspace"), 5},
        {QStringLiteral("negthinspace"), -3},
    };
    auto it = table.constFind(name);
    *found = it != table.cend();
    return *found ? *it : 0;
}

// Moves an ASCII letter into the Unicode math alphabet for the font by adding its index to the
// alphabet's first code point: "b" under Normal is 0x1D44E + 1 = 0x1D44F. The caller must pass A
// to Z or a to z, since the index is computed without a check.
char32_t mapLetter(char32_t c, LetterFont font)
{
    const bool upper = c >= 'A' && c <= 'Z';
    const char32_t index = upper ? c - 'A' : c - 'a';
    switch (font) {
    case LetterFont::Roman:
        return c;
    case LetterFont::Normal:
    case LetterFont::Italic:
        // Unicode leaves the slot for italic small h unassigned, because the Planck constant at
        // 0x210E already served as that letter. Plain offset arithmetic would yield 0x1D455, which
        // is no character.
        if (c == 'h')
            return 0x210E;
        return (upper ? 0x1D434 : 0x1D44E) + index;
    case LetterFont::Bold:
        return (upper ? 0x1D400 : 0x1D41A) + index;
    case LetterFont::Sans:
        return (upper ? 0x1D5A0 : 0x1D5BA) + index;
    case LetterFont::Mono:
        return (upper ? 0x1D670 : 0x1D68A) + index;
    case LetterFont::Blackboard:
        if (upper) {
            // These double-struck capitals were encoded in the Letterlike Symbols block earlier,
            // so their places in the alphabet at 0x1D538 are holes. "A" takes the offset path to
            // 0x1D538, while "R" must go to 0x211D.
            switch (c) {
            case 'C': return 0x2102;
            case 'H': return 0x210D;
            case 'N': return 0x2115;
            case 'P': return 0x2119;
            case 'Q': return 0x211A;
            case 'R': return 0x211D;
            case 'Z': return 0x2124;
            default: return 0x1D538 + index;
            }
        }
        return 0x1D552 + index;
    case LetterFont::Calligraphic:
        if (upper) {
            // The script alphabet has holes of the same kind, for eight capitals here and for e, g
            // and o among the small letters below.
            switch (c) {
            case 'B': return 0x212C;
            case 'E': return 0x2130;
            case 'F': return 0x2131;
            case 'H': return 0x210B;
            case 'I': return 0x2110;
            case 'L': return 0x2112;
            case 'M': return 0x2133;
            case 'R': return 0x211B;
            default: return 0x1D49C + index;
            }
        }
        switch (c) {
        case 'e': return 0x212F;
        case 'g': return 0x210A;
        case 'o': return 0x2134;
        default: return 0x1D4B6 + index;
        }
    }
    return c;
}

// Takes "0" to "9" and offsets into the matching digit alphabet: "7" in bold is 0x1D7CE + 7 =
// 0x1D7D5. Normal, Roman, Italic and Calligraphic keep the ASCII digit, so numbers stay upright in
// a formula.
char32_t mapDigit(char32_t c, LetterFont font)
{
    if (font == LetterFont::Bold)
        return 0x1D7CE + (c - '0');
    if (font == LetterFont::Blackboard)
        return 0x1D7D8 + (c - '0');
    if (font == LetterFont::Sans)
        return 0x1D7E2 + (c - '0');
    if (font == LetterFont::Mono)
        return 0x1D7F6 + (c - '0');
    return c;
}

// Picks the slanted, upright or bold form of a Greek letter. parseCommand passes all ordinary
// symbols through here, so anything that is not Greek has to come back untouched.
char32_t mapGreek(char32_t c, LetterFont font)
{
    // The variant shapes, such as 0x3D5 for \phi and 0x3D1 for \vartheta, lie outside the run from
    // alpha to omega and have to be listed one by one.
    const bool lower = (c >= 0x3B1 && c <= 0x3C9) || c == 0x3F5 || c == 0x3D1 || c == 0x3F0
                       || c == 0x3D5 || c == 0x3F1 || c == 0x3D6;
    const bool upper = c >= 0x391 && c <= 0x3A9;
    if (!lower && !upper)
        return c;
    // Follows TeX's habit: capitals stay upright unless italic or bold is asked for, while small
    // letters are slanted except under Roman. \Gamma in the Normal font remains 0x393, \gamma
    // becomes 0x1D6FE.
    if (font == LetterFont::Roman || (upper && font != LetterFont::Italic && font != LetterFont::Bold))
        return c;
    // The bold offset covers capitals and the alpha to omega run. A variant shape such as 0x3F5 is
    // returned as it came, since it has no place in that run.
    if (font == LetterFont::Bold)
        return upper ? 0x1D6A8 + (c - 0x391) : (c >= 0x3B1 && c <= 0x3C9 ? 0x1D6C2 + (c - 0x3B1) : c);
    if (upper)
        return 0x1D6E2 + (c - 0x391);
    // Alpha maps to 0x1D6FC and omega, 0x18 further on, to 0x1D714. The next slot, 0x1D715, is the
    // slanted partial sign, so the variant shapes below begin at 0x1D716.
    if (c >= 0x3B1 && c <= 0x3C9)
        return 0x1D6FC + (c - 0x3B1);
    switch (c) {
    case 0x3F5: return 0x1D716;
    case 0x3D1: return 0x1D717;
    case 0x3F0: return 0x1D718;
    case 0x3D5: return 0x1D719;
    case 0x3F1: return 0x1D71A;
    case 0x3D6: return 0x1D71B;
    default: return c;
    }
}

Atom glyphAtom(char32_t cp, AtomType type, int font = 0)
{
    Atom atom;
    atom.kind = AtomKind::Glyph;
    atom.type = type;
    atom.codePoint = cp;
    atom.font = font;
    return atom;
}

// Why reading stopped. End has two meanings: parseOne uses it for an item read without meeting a
// terminator, and parseList returns it when the source ran out. The other values name a terminator
// that has already been consumed.
enum class Stop { End, Brace, Right, EndEnv, Ampersand, NewRow, Bracket };

// Holds the state of one parse. A failed method leaves its reason in m_error and returns nullopt
// or false, and its callers return at once, so the atoms built so far are simply dropped.
class Parser {
public:
    // Keeps a view and not a copy, so the source text must outlive the parser.
    Parser(QStringView source, const ParseLimits& limits) : m_s(source), m_limits(limits) {}

    // Parses the whole source as one list. No construct is open at this level, so a terminator
    // here has nothing to close and becomes an error that names the stray piece.
    std::optional<AtomList> parseAll()
    {
        Stop stop;
        auto list = parseList(&stop, false);
        if (!list)
            return std::nullopt;
        switch (stop) {
        case Stop::End:
            return list;
        case Stop::Brace:
            return fail(QStringLiteral("unbalanced braces: an extra \"}\""));
        case Stop::Right:
            return fail(QStringLiteral("\\right without \\left"));
        case Stop::EndEnv:
            return fail(QStringLiteral("\\end without \\begin"));
        case Stop::Ampersand:
            return fail(QStringLiteral("\"&\" outside an environment"));
        case Stop::NewRow:
            return fail(QStringLiteral("\"\\\\\" outside an environment"));
        case Stop::Bracket:
            break;
        }
        return fail(QStringLiteral("unexpected \"]\""));
    }

    QString error() const { return m_error; }

private:
    // Records a reason and returns nullopt, which converts to whichever optional the caller
    // returns; bool methods write "return fail(...), false" instead. The first reason is kept, so
    // the innermost and most precise one survives when callers on the way out report a failure of
    // their own.
    std::nullopt_t fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return std::nullopt;
    }

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Gives a null QChar at the end of the source, so a test such as peek() == u'{' needs no atEnd
    // check of its own.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_pos]; }
    void skipSpaces()
    {
        while (!atEnd() && m_s[m_pos].isSpace())
            ++m_pos;
    }

    // After a backslash: a run of letters, or one other character.
    QString readCommandName()
    {
        // Only ASCII letters form a long name, so \alpha1 yields "alpha" and leaves the position
        // on the 1. Any other character is a name by itself, which is how "\\" and "\," work.
        // Spaces after the name are not consumed. An empty result means the source ended right
        // after the backslash.
        const qsizetype start = m_pos;
        if (atEnd())
            return {};
        if (m_s[m_pos].isLetter() && m_s[m_pos].unicode() < 128) {
            while (!atEnd() && m_s[m_pos].isLetter() && m_s[m_pos].unicode() < 128)
                ++m_pos;
        } else {
            ++m_pos;
        }
        return m_s.mid(start, m_pos - start).toString();
    }

    // The next code point, surrogate pairs joined.
    char32_t readCodePoint()
    {
        // The caller must have checked atEnd. A surrogate without its partner is returned as its
        // own value, so reading still moves forward.
        const QChar c = m_s[m_pos++];
        if (c.isHighSurrogate() && !atEnd() && m_s[m_pos].isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_s[m_pos++]);
        return c.unicode();
    }

    // Counts one nesting level for as long as it lives. Releasing the level in the destructor
    // covers the many early returns of the methods that use it.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
        ~DepthGuard() { --m_depth; }
        int& m_depth;
    };

    // Checks that another level is allowed but does not take it; the caller creates a DepthGuard
    // right after success. With maxDepth 2, entry succeeds at depth 0 and 1 and fails at 2.
    bool enter()
    {
        if (m_depth >= m_limits.maxDepth) {
            fail(QStringLiteral("too deeply nested"));
            return false;
        }
        return true;
    }

    // Returns the atom that a script or prime attaches to. Where nothing can carry it, as in "^2"
    // at the start or after a space or style switch, an empty group is added as the carrier. The
    // reference points into the list and is lost when the list grows.
    Atom& scriptBase(AtomList& list)
    {
        if (list.empty() || list.back().kind == AtomKind::Space || list.back().kind == AtomKind::Style) {
            Atom empty;
            empty.kind = AtomKind::List;
            list.push_back(std::move(empty));
        }
        return list.back();
    }

    // One argument: a braced group, a command or one character.
    std::optional<AtomList> parseArgument(const char* forWhat)
    {
        skipSpaces();
        // These characters cannot begin an argument, so \frac{a}} and x^_2 are refused here with
        // the command's name in the message. An empty group {} is accepted and gives an empty
        // list.
        if (atEnd() || peek() == u'}' || peek() == u'&' || peek() == u'^' || peek() == u'_')
            return fail(QStringLiteral("missing argument for %1").arg(QLatin1String(forWhat)));
        // The level is taken here as well as in parseList because an unbraced argument never
        // passes through parseList: \hat\hat\hat x recurses through this method alone. A braced
        // argument therefore costs two levels.
        if (!enter())
            return std::nullopt;
        DepthGuard guard(m_depth);
        if (peek() == u'{') {
            ++m_pos;
            Stop stop;
            auto list = parseList(&stop, false);
            if (!list)
                return std::nullopt;
            if (stop != Stop::Brace)
                return fail(QStringLiteral("unbalanced braces: a \"{\" is not closed"));
            return list;
        }
        AtomList list;
        Stop stop;
        // Without braces just one item is read, so \frac12 gets 1 as numerator and 2 as
        // denominator, and x^23 raises the 2 alone.
        if (!parseOne(list, &stop, false))
            return std::nullopt;
        if (stop != Stop::End)   // a terminator where an argument was expected
            return fail(QStringLiteral("missing argument for %1").arg(QLatin1String(forWhat)));
        return list;
    }

    // Reads "{name}" (environment names, array column specs).
    std::optional<QString> readRawGroup(const char* forWhat)
    {
        skipSpaces();
        if (peek() != u'{')
            return fail(QStringLiteral("missing argument for %1").arg(QLatin1String(forWhat)));
        ++m_pos;
        const qsizetype start = m_pos;
        while (!atEnd() && peek() != u'}') {
            if (peek() == u'{')
                return fail(QStringLiteral("unexpected \"{\" in %1").arg(QLatin1String(forWhat)));
            ++m_pos;
        }
        if (atEnd())
            return fail(QStringLiteral("unbalanced braces: a \"{\" is not closed"));
        const QString text = m_s.mid(start, m_pos - start).toString();
        ++m_pos;
        return text;
    }

    // Reads the argument of \text as characters instead of atoms. Inner braces are counted so that
    // the right one closes the argument, but are themselves left out: {a{b}c} gives "abc".
    std::optional<QString> parseTextArgument()
    {
        skipSpaces();
        if (peek() != u'{')
            return fail(QStringLiteral("missing argument for \\text"));
        ++m_pos;
        QString text;
        int depth = 1;
        while (!atEnd()) {
            const QChar c = m_s[m_pos];
            // Escapes are handled before the brace tests below, so \{ and \} add a literal brace
            // and leave the count alone.
            if (c == u'\\') {
                ++m_pos;
                const QString name = readCommandName();
                if (name.isEmpty())
                    return fail(QStringLiteral("unbalanced braces: a \"{\" is not closed"));
                if (name.size() == 1 && QStringLiteral("{}$&%#_ ").contains(name))
                    text += name;
                else if (name == u',' || name == u';' || name == u':' || name == QStringLiteral("quad"))
                    text += QChar(0x2009);
                else
                    return fail(QStringLiteral("unknown command \\%1 in \\text").arg(name));
                continue;
            }
            ++m_pos;
            // This count belongs to the text argument and is separate from m_depth, but is held to
            // the same limit.
            if (c == u'{') {
                if (++depth > m_limits.maxDepth)
                    return fail(QStringLiteral("too deeply nested"));
                continue;
            }
            if (c == u'}') {
                if (--depth == 0)
                    return text;
                continue;
            }
            if (c == u'$')
                return fail(QStringLiteral("\"$\" inside \\text"));
            // Runs of white space, line breaks included, collapse into one space. An escaped space
            // is added in the command branch above and does not go through this test.
            if (c.isSpace()) {
                if (!text.endsWith(u' '))
                    text += u' ';
                continue;
            }
            text += c;
        }
        return fail(QStringLiteral("unbalanced braces: a \"{\" is not closed"));
    }

    // Reads the delimiter after \left, \right, \middle or a \big command. The value 0 stands for
    // the invisible delimiter ".", so callers must test the optional itself and not the character
    // inside it.
    std::optional<char32_t> parseDelimiter(const char* forWhat)
    {
        skipSpaces();
        if (atEnd())
            return fail(QStringLiteral("missing delimiter after %1").arg(QLatin1String(forWhat)));
        const QChar c = m_s[m_pos];
        if (c == u'\\') {
            ++m_pos;
            const QString name = readCommandName();
            static const QHash<QString, char32_t> named = {
                {QStringLiteral("{"), '{'},           {QStringLiteral("}"), '}'},
                {QStringLiteral("lbrace"), '{'},      {QStringLiteral("rbrace"), '}'},
                {QStringLiteral("langle"), 0x27E8},   {QStringLiteral("rangle"), 0x27E9},
                {QStringLiteral("|"), 0x2016},        {QStringLiteral("Vert"), 0x2016},
                {QStringLiteral("vert"), '|'},        {QStringLiteral("lvert"), '|'},
                {QStringLiteral("rvert"), '|'},       {QStringLiteral("lVert"), 0x2016},
                {QStringLiteral("rVert"), 0x2016},    {QStringLiteral("lfloor"), 0x230A},
                {QStringLiteral("rfloor"), 0x230B},   {QStringLiteral("lceil"), 0x2308},
                {QStringLiteral("rceil"), 0x2309},    {QStringLiteral("uparrow"), 0x2191},
                {QStringLiteral("downarrow"), 0x2193}, {QStringLiteral("backslash"), '\\'},
            };
            auto it = named.constFind(name);
            if (it == named.cend())
                return fail(QStringLiteral("\\%1 is not a delimiter").arg(name));
            return *it;
        }
        ++m_pos;
        switch (c.unicode()) {
        case '(': case ')': case '[': case ']': case '|': case '/':
            return char32_t(c.unicode());
        // After a delimiter command "<" and ">" mean angle brackets, whereas characterAtom treats
        // them as relations elsewhere.
        case '<':
            return 0x27E8;
        case '>':
            return 0x27E9;
        case '.':
            return 0;
        default:
            return fail(QStringLiteral("\"%1\" is not a delimiter").arg(c));
        }
    }

    // Reads items until a terminator or the end of the source. For "a}" the first parseOne adds
    // the a and reports End, the second consumes the brace and reports Brace, and the list returns
    // holding one atom. The caller must compare *stop with the terminator it expects, because a
    // wrong one is not an error at this level.
    std::optional<AtomList> parseList(Stop* stop, bool inArray)
    {
        if (!enter())
            return std::nullopt;
        DepthGuard guard(m_depth);
        AtomList list;
        while (true) {
            if (!parseOne(list, stop, inArray))
                return std::nullopt;
            // End alone does not finish the list, since it also follows each ordinary item; only
            // together with atEnd does it mean that the source is used up.
            if (*stop != Stop::End || atEnd()) {
                return list;
            }
        }
    }

    // Parses one item into the list. *stop is End unless a terminator was read.
    bool parseOne(AtomList& list, Stop* stop, bool inArray)
    {
        *stop = Stop::End;
        // White space separates items and leaves no atom, so "a b" and "ab" parse alike. The test
        // for the end must come afterwards, because the source may end in spaces.
        skipSpaces();
        if (atEnd())
            return true;
        const QChar c = m_s[m_pos];
        switch (c.unicode()) {
        case '{': {
            ++m_pos;
            Stop inner;
            auto body = parseList(&inner, false);
            if (!body)
                return false;
            if (inner != Stop::Brace)
                return fail(QStringLiteral("unbalanced braces: a \"{\" is not closed")), false;
            // A group stays one atom instead of being spliced into the list, so in {ab}^2 the
            // script belongs to the whole group. {} gives an empty atom that can still carry
            // scripts.
            Atom group;
            group.kind = AtomKind::List;
            group.body = std::move(*body);
            list.push_back(std::move(group));
            return true;
        }
        case '}':
            ++m_pos;
            *stop = Stop::Brace;
            return true;
        case '&':
            ++m_pos;
            *stop = Stop::Ampersand;
            return true;
        case ']':
            // "]" closes something only while an optional argument, as in \sqrt[3]{x}, is being
            // read. Otherwise it is a plain closing bracket, so intervals such as [0,1] need no
            // escaping.
            if (m_bracketDepth > 0) {
                ++m_pos;
                *stop = Stop::Bracket;
                return true;
            }
            ++m_pos;
            list.push_back(glyphAtom(']', AtomType::Close));
            return true;
        case '^':
        case '_': {
            ++m_pos;
            // Called for its effect of making sure that a base exists. The argument is parsed into
            // a list of its own, so the base is still list.back() afterwards.
            scriptBase(list);
            auto script = parseArgument(c == u'^' ? "\"^\"" : "\"_\"");
            if (!script)
                return false;
            Atom& target = list.back();
            auto& slot = c == u'^' ? target.sup : target.sub;
            // Each atom has one slot per side: x_1^2 fills both in either order, while x^1^2 is
            // refused because it does not say which superscript belongs to what.
            if (slot) {
                return fail(c == u'^' ? QStringLiteral("double superscript")
                                      : QStringLiteral("double subscript")),
                       false;
            }
            slot = std::make_shared<AtomList>(std::move(*script));
            return true;
        }
        case '\'': {
            // The font's prime is drawn raised already: it follows the nucleus at full size,
            // and a later superscript goes after it.
            ++m_pos;
            // For f'' the first prime wraps the f into a primed group [f, prime], and the second
            // is appended to it, giving [f, prime, prime]. A group that already has a subscript is
            // wrapped again, so that the new prime comes after the subscript.
            Atom& base = scriptBase(list);
            if (base.sup)
                return fail(QStringLiteral("double superscript")), false;
            if (base.kind == AtomKind::List && base.type == AtomType::Ord && base.primed && !base.sub) {
                base.body.push_back(glyphAtom(0x2032, AtomType::Ord));
                return true;
            }
            Atom primed;
            primed.kind = AtomKind::List;
            primed.primed = true;
            // The base is moved into the new group first and its old place is overwritten last;
            // base refers to that very place, so the order matters.
            primed.body.push_back(std::move(base));
            primed.body.push_back(glyphAtom(0x2032, AtomType::Ord));
            list.back() = std::move(primed);
            return true;
        }
        case '~':
            ++m_pos;
            // The same width as an escaped space, 6 mu.
            list.push_back(spaceAtom(6));
            return true;
        case '\\':
            ++m_pos;
            return parseCommand(list, stop, inArray);
        default:
            break;
        }
        const char32_t cp = readCodePoint();
        list.push_back(characterAtom(cp));
        return true;
    }

    // Turns one typed character into an atom, using the font in force at this moment. The tests
    // run from specific to general: letters, digits, ASCII punctuation with its class, Greek,
    // other ASCII, then the symbol table.
    Atom characterAtom(char32_t cp) const
    {
        if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))
            return glyphAtom(mapLetter(cp, m_font), AtomType::Ord);
        if (cp >= '0' && cp <= '9')
            return glyphAtom(mapDigit(cp, m_font), AtomType::Ord);
        switch (cp) {
        case '+': return glyphAtom('+', AtomType::Bin);
        // The keyboard hyphen and asterisk are replaced by the real minus sign and the centred
        // asterisk operator.
        case '-': return glyphAtom(0x2212, AtomType::Bin);
        case '*': return glyphAtom(0x2217, AtomType::Bin);
        // A typed colon is a relation, as in a ratio, while the \colon command gives the same
        // character as punctuation.
        case '=': case '<': case '>': case ':': return glyphAtom(cp, AtomType::Rel);
        case ',': case ';': return glyphAtom(cp, AtomType::Punct);
        case '(': case '[': return glyphAtom(cp, AtomType::Open);
        case ')': case '!': case '?': return glyphAtom(cp, AtomType::Close);
        default: break;
        }
        // Characters typed as themselves: Greek letters as their commands, symbols by class.
        if ((cp >= 0x391 && cp <= 0x3C9) || cp == 0x3F5 || cp == 0x3D1 || cp == 0x3D5)
            return glyphAtom(mapGreek(cp, m_font), AtomType::Ord);
        // Bars are ordinary unless \left, \lvert and the like say otherwise.
        if (cp < 0x80 || cp == 0x2016)
            return glyphAtom(cp, AtomType::Ord);
        const auto& byCodePoint = symbolsByCodePoint();
        if (auto it = byCodePoint.constFind(cp); it != byCodePoint.cend()) {
            Atom atom = glyphAtom(cp, it->type);
            atom.limitsInDisplay = it->limitsInDisplay;
            // Integrals carry their scripts at the side even in display style unless \limits says
            // otherwise. parseCommand applies the same rule to \int.
            if (it->integral)
                atom.limits = Limits::NoLimits;
            return atom;
        }
        // Unknown characters are accepted here as ordinary ones; a character that the fonts cannot
        // draw is reported later, by the layout.
        return glyphAtom(cp, AtomType::Ord);
    }

    static Atom spaceAtom(qreal mu)
    {
        Atom atom;
        atom.kind = AtomKind::Space;
        atom.space = mu;
        return atom;
    }

    // Parses one argument with another letter font. The previous font is saved and restored, so in
    // \mathbf{a\mathrm{b}c} the c is bold again. The font matters only while atoms are being
    // created, so nothing about it needs to be stored in the group.
    bool withFont(LetterFont font, AtomList& list, const char* name)
    {
        const LetterFont saved = m_font;
        m_font = font;
        auto body = parseArgument(name);
        m_font = saved;
        if (!body)
            return false;
        Atom group;
        group.kind = AtomKind::List;
        group.body = std::move(*body);
        list.push_back(std::move(group));
        return true;
    }

    // Handles a command whose backslash has been consumed: it adds atoms to the list, changes the
    // last one, or reports a terminator through *stop. The tables are tried before the structural
    // commands, and a name that matches nothing ends in an error.
    bool parseCommand(AtomList& list, Stop* stop, bool inArray)
    {
        const QString name = readCommandName();
        if (name.isEmpty())
            return fail(QStringLiteral("a lone \"\\\" at the end")), false;

        // A row break is only reported here. Environments and \substack accept it, other callers
        // turn it into an error.
        if (name == u'\\') {
            *stop = Stop::NewRow;
            return true;
        }
        // Only the word is consumed. The delimiter after \right is left for parseLeftRight, just
        // as the name after \end is left for parseEnvironment.
        if (name == QStringLiteral("right")) {
            *stop = Stop::Right;
            return true;
        }
        if (name == QStringLiteral("end")) {
            *stop = Stop::EndEnv;
            return true;
        }
        bool isSpace = false;
        if (const qreal mu = spaceCommand(name, &isSpace); isSpace) {
            list.push_back(spaceAtom(mu));
            return true;
        }
        const auto& symbols = symbolTable();
        if (auto it = symbols.constFind(name); it != symbols.cend()) {
            // Only ordinary symbols follow the letter font, so \alpha turns bold inside \mathbf
            // while operators and relations keep their one shape.
            const char32_t cp = it->type == AtomType::Ord ? mapGreek(it->codePoint, m_font) : it->codePoint;
            Atom atom = glyphAtom(cp, it->type);
            atom.limitsInDisplay = it->limitsInDisplay;
            if (it->integral)
                atom.limits = Limits::NoLimits;
            list.push_back(std::move(atom));
            return true;
        }
        const auto& operators = namedOperators();
        if (auto it = operators.constFind(name); it != operators.cend()) {
            list.push_back(operatorName(QString::fromUtf8(it->text), it->limitsInDisplay));
            return true;
        }
        const auto& accents = accentTable();
        if (auto it = accents.constFind(name); it != accents.cend()) {
            // The temporary byte array lives until the end of this statement, so the name pointer
            // stays valid for the whole nested parse. Storing the pointer in a variable first
            // would leave it dangling.
            auto body = parseArgument(name.toLatin1().constData());
            if (!body)
                return false;
            Atom atom;
            atom.kind = AtomKind::Accent;
            atom.codePoint = it->codePoint;
            atom.stretchAccent = it->stretch;
            atom.body = std::move(*body);
            list.push_back(std::move(atom));
            return true;
        }
        // One atom kind serves the whole family. The first letter of the name forces display or
        // text style, and the "binom" ending removes the rule and adds parentheses: \dbinom is a
        // display-size fraction without a rule, between "(" and ")".
        if (name == QStringLiteral("frac") || name == QStringLiteral("dfrac") || name == QStringLiteral("tfrac")
            || name == QStringLiteral("cfrac") || name == QStringLiteral("binom")
            || name == QStringLiteral("dbinom") || name == QStringLiteral("tbinom")) {
            auto numerator = parseArgument("\\frac");
            if (!numerator)
                return false;
            auto denominator = parseArgument("\\frac");
            if (!denominator)
                return false;
            Atom atom;
            atom.kind = AtomKind::Fraction;
            atom.body = std::move(*numerator);
            atom.body2 = std::move(*denominator);
            if (name.startsWith(u'd') || name == QStringLiteral("cfrac"))
                atom.style = ForcedStyle::Display;
            else if (name.startsWith(u't'))
                atom.style = ForcedStyle::Text;
            if (name.endsWith(QStringLiteral("binom"))) {
                atom.fractionRule = false;
                atom.leftDelim = '(';
                atom.rightDelim = ')';
            }
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("sqrt")) {
            Atom atom;
            atom.kind = AtomKind::Radical;
            skipSpaces();
            if (peek() == u'[') {
                // The counter makes parseList stop at "]". It is a counter and not a flag so that
                // a root inside the degree, as in \sqrt[\sqrt[3]{2}]{x}, leaves the outer bracket
                // still expected. It is lowered before the result is checked, so both outcomes
                // restore it.
                ++m_pos;
                ++m_bracketDepth;
                Stop inner;
                auto degree = parseList(&inner, false);
                --m_bracketDepth;
                if (!degree)
                    return false;
                if (inner != Stop::Bracket)
                    return fail(QStringLiteral("\\sqrt[ is not closed by \"]\"")), false;
                atom.body2 = std::move(*degree);
            }
            auto body = parseArgument("\\sqrt");
            if (!body)
                return false;
            atom.body = std::move(*body);
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("overline") || name == QStringLiteral("underline")) {
            auto body = parseArgument(name.toLatin1().constData());
            if (!body)
                return false;
            Atom atom;
            atom.kind = name == QStringLiteral("overline") ? AtomKind::Overline : AtomKind::Underline;
            atom.body = std::move(*body);
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("text") || name == QStringLiteral("textrm") || name == QStringLiteral("mbox")
            || name == QStringLiteral("textit") || name == QStringLiteral("textbf")
            || name == QStringLiteral("textnormal")) {
            // The text stays one string in one atom, so letter fonts and math spacing classes do
            // not touch it.
            auto text = parseTextArgument();
            if (!text)
                return false;
            Atom atom;
            atom.kind = AtomKind::Text;
            atom.text = *text;
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("mathrm") || name == QStringLiteral("rm") || name == QStringLiteral("mathup"))
            return withFont(LetterFont::Roman, list, "\\mathrm");
        if (name == QStringLiteral("mathbf") || name == QStringLiteral("boldsymbol") || name == QStringLiteral("bm"))
            return withFont(LetterFont::Bold, list, "\\mathbf");
        if (name == QStringLiteral("mathit"))
            return withFont(LetterFont::Italic, list, "\\mathit");
        if (name == QStringLiteral("mathbb"))
            return withFont(LetterFont::Blackboard, list, "\\mathbb");
        if (name == QStringLiteral("mathcal"))
            return withFont(LetterFont::Calligraphic, list, "\\mathcal");
        if (name == QStringLiteral("mathsf"))
            return withFont(LetterFont::Sans, list, "\\mathsf");
        if (name == QStringLiteral("mathtt"))
            return withFont(LetterFont::Mono, list, "\\mathtt");
        // Commands that give a group the spacing class of another kind of atom. \mathop makes the
        // group an operator, which is also what lets \limits follow it.
        static const QHash<QString, AtomType> classes = {
            {QStringLiteral("mathord"), AtomType::Ord},     {QStringLiteral("mathop"), AtomType::Op},
            {QStringLiteral("mathbin"), AtomType::Bin},     {QStringLiteral("mathrel"), AtomType::Rel},
            {QStringLiteral("mathopen"), AtomType::Open},   {QStringLiteral("mathclose"), AtomType::Close},
            {QStringLiteral("mathpunct"), AtomType::Punct}, {QStringLiteral("mathinner"), AtomType::Inner},
        };
        if (auto it = classes.constFind(name); it != classes.cend()) {
            auto body = parseArgument(name.toLatin1().constData());
            if (!body)
                return false;
            Atom atom;
            atom.kind = AtomKind::List;
            atom.type = *it;
            atom.body = std::move(*body);
            list.push_back(std::move(atom));
            return true;
        }
        // The mark comes first in the source and the base second. The result is a group whose mark
        // sits in the script slot with limits forced, so stacking uses the same fields as the
        // limits of an operator.
        if (name == QStringLiteral("overset") || name == QStringLiteral("underset")
            || name == QStringLiteral("stackrel")) {
            auto mark = parseArgument(name.toLatin1().constData());
            if (!mark)
                return false;
            auto base = parseArgument(name.toLatin1().constData());
            if (!base)
                return false;
            Atom atom;
            atom.kind = AtomKind::List;
            atom.limits = Limits::Limits;
            // A lone glyph passes on its class, so \overset{d}{=} is still spaced as a relation.
            // Longer bases count as ordinary and \stackrel is a relation whatever its base. This
            // has to be worked out before the base is moved into the atom.
            atom.type = name == QStringLiteral("stackrel") ? AtomType::Rel
                        : base->size() == 1 && base->front().kind == AtomKind::Glyph ? base->front().type
                                                                                     : AtomType::Ord;
            if (atom.type == AtomType::Op)
                atom.type = AtomType::Ord;
            atom.body = std::move(*base);
            (name == QStringLiteral("underset") ? atom.sub : atom.sup) = std::make_shared<AtomList>(std::move(*mark));
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("overbrace") || name == QStringLiteral("underbrace")) {
            auto body = parseArgument(name.toLatin1().constData());
            if (!body)
                return false;
            Atom atom;
            atom.kind = AtomKind::Brace;
            atom.type = AtomType::Op;
            atom.limits = Limits::Limits;
            atom.codePoint = name == QStringLiteral("overbrace") ? 0x23DE : 0x23DF;
            atom.body = std::move(*body);
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("boxed") || name == QStringLiteral("phantom") || name == QStringLiteral("hphantom")
            || name == QStringLiteral("vphantom")) {
            auto body = parseArgument(name.toLatin1().constData());
            if (!body)
                return false;
            Atom atom;
            atom.kind = name == QStringLiteral("boxed") ? AtomKind::Boxed : AtomKind::Phantom;
            // For a phantom the space field holds a mode, not a width: 0 for \phantom, 1 for
            // \hphantom, 2 for \vphantom. Code that reads the field must look at the kind first.
            atom.space = name == QStringLiteral("hphantom") ? 1 : name == QStringLiteral("vphantom") ? 2 : 0;
            atom.body = std::move(*body);
            list.push_back(std::move(atom));
            return true;
        }
        // Arrows with labels: the required argument is the label above and goes into body, the
        // optional bracketed one is the label below and goes into body2.
        static const QHash<QString, char32_t> arrows = {
            {QStringLiteral("xrightarrow"), 0x2192},     {QStringLiteral("xleftarrow"), 0x2190},
            {QStringLiteral("xRightarrow"), 0x21D2},     {QStringLiteral("xLeftarrow"), 0x21D0},
            {QStringLiteral("xleftrightarrow"), 0x2194}, {QStringLiteral("xLeftrightarrow"), 0x21D4},
            {QStringLiteral("xmapsto"), 0x21A6},
        };
        if (auto it = arrows.constFind(name); it != arrows.cend()) {
            Atom atom;
            atom.kind = AtomKind::Arrow;
            atom.type = AtomType::Rel;
            atom.codePoint = *it;
            skipSpaces();
            if (peek() == u'[') {
                ++m_pos;
                ++m_bracketDepth;
                Stop inner;
                auto below = parseList(&inner, false);
                --m_bracketDepth;
                if (!below)
                    return false;
                if (inner != Stop::Bracket)
                    return fail(QStringLiteral("\\%1[ is not closed by \"]\"").arg(name)), false;
                atom.body2 = std::move(*below);
            }
            auto above = parseArgument(name.toLatin1().constData());
            if (!above)
                return false;
            atom.body = std::move(*above);
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("middle")) {
            // The counter is above zero only while parseLeftRight reads its body, so \middle is
            // refused where there is no pair of fences to belong to.
            if (m_fenceDepth == 0)
                return fail(QStringLiteral("\\middle outside \\left ... \\right")), false;
            auto delim = parseDelimiter("\\middle");
            if (!delim)
                return false;
            Atom atom;
            atom.kind = AtomKind::Middle;
            atom.codePoint = *delim;
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("operatorname")) {
            skipSpaces();
            // The star in \operatorname* asks for limits in display style, as \lim has them.
            const bool limits = peek() == u'*';
            if (limits)
                ++m_pos;
            auto text = readRawGroup("\\operatorname");
            if (!text)
                return false;
            list.push_back(operatorName(text->trimmed(), limits));
            return true;
        }
        if (name == QStringLiteral("bmod")) {
            Atom atom = operatorName(QStringLiteral("mod"), false);
            atom.type = AtomType::Bin;
            list.push_back(std::move(atom));
            return true;
        }
        // \pmod{n} is spelled out as separate atoms: 18 mu, "(", the word, 6 mu, the argument,
        // ")". \mod starts with 12 mu and has no parentheses.
        if (name == QStringLiteral("pmod") || name == QStringLiteral("mod")) {
            auto argument = parseArgument(name.toLatin1().constData());
            if (!argument)
                return false;
            const bool parens = name == QStringLiteral("pmod");
            list.push_back(spaceAtom(parens ? 18 : 12));
            if (parens)
                list.push_back(glyphAtom('(', AtomType::Open));
            Atom word = operatorName(QStringLiteral("mod"), false);
            // Made ordinary so that the explicit 6 mu below sets the gap, not the spacing of an
            // operator.
            word.type = AtomType::Ord;
            list.push_back(std::move(word));
            list.push_back(spaceAtom(6));
            Atom group;
            group.kind = AtomKind::List;
            group.body = std::move(*argument);
            list.push_back(std::move(group));
            if (parens)
                list.push_back(glyphAtom(')', AtomType::Close));
            return true;
        }
        if (name == QStringLiteral("substack"))
            return parseSubstack(list);
        if (name == QStringLiteral("left"))
            return parseLeftRight(list);
        if (name == QStringLiteral("begin"))
            return parseEnvironment(list);
        if (name == QStringLiteral("limits") || name == QStringLiteral("nolimits")) {
            // Acts on the atom before it. Scripts are stored on that same atom, so \sum\limits_a
            // and \sum_a\limits have the same effect. It also overrides the NoLimits that
            // integrals start with.
            if (list.empty() || list.back().type != AtomType::Op)
                return fail(QStringLiteral("\\%1 is allowed only after an operator").arg(name)), false;
            list.back().limits = name == QStringLiteral("limits") ? Limits::Limits : Limits::NoLimits;
            return true;
        }
        if (name == QStringLiteral("displaystyle") || name == QStringLiteral("textstyle")
            || name == QStringLiteral("scriptstyle") || name == QStringLiteral("scriptscriptstyle")) {
            Atom atom;
            atom.kind = AtomKind::Style;
            atom.style = name == QStringLiteral("displaystyle") ? ForcedStyle::Display
                         : name == QStringLiteral("textstyle") ? ForcedStyle::Text
                         : name == QStringLiteral("scriptstyle") ? ForcedStyle::Script
                                                                 : ForcedStyle::ScriptScript;
            list.push_back(std::move(atom));
            return true;
        }
        if (name == QStringLiteral("not")) {
            skipSpaces();
            const qsizetype save = m_pos;
            AtomList next;
            Stop inner;
            // Reads exactly one item, so in \not=_a the subscript is still unread and later
            // attaches to the negated sign. An item that yields several atoms, or a terminator, is
            // refused.
            if (!parseOne(next, &inner, inArray) || inner != Stop::End || next.size() != 1)
                return fail(QStringLiteral("\\not needs a relation after it")), false;
            // Relations with a ready-made negated character: \not= becomes 0x2260 and \not\in
            // becomes 0x2209, the same glyph that \notin gives.
            static const QHash<char32_t, char32_t> negated = {
                {'=', 0x2260}, {'<', 0x226E}, {'>', 0x226F}, {0x2208, 0x2209}, {0x2261, 0x2262},
                {0x2282, 0x2284}, {0x2283, 0x2285}, {0x2264, 0x2270}, {0x2265, 0x2271},
                {0x223C, 0x2241}, {0x2248, 0x2249}, {0x2286, 0x2288}, {0x2287, 0x2289},
            };
            if (next.front().kind != AtomKind::Glyph || next.front().sub || next.front().sup) {
                m_pos = save;
                return fail(QStringLiteral("\\not needs a relation after it")), false;
            }
            if (auto it = negated.constFind(next.front().codePoint); it != negated.cend()) {
                list.push_back(glyphAtom(*it, AtomType::Rel));
                return true;
            }
            // Anything else gets a slash drawn through it.
            Atom atom = std::move(next.front());
            // Only the kind changes, so the atom keeps its character and its spacing class.
            atom.kind = AtomKind::Negated;
            list.push_back(std::move(atom));
            return true;
        }
        // The size factor and the spacing class of each command. The factor travels in the atom's
        // space field, so for a BigDelim that field is not a width in mu.
        static const QHash<QString, std::pair<qreal, AtomType>> bigs = {
            {QStringLiteral("big"), {1.2, AtomType::Ord}},   {QStringLiteral("Big"), {1.8, AtomType::Ord}},
            {QStringLiteral("bigg"), {2.4, AtomType::Ord}},  {QStringLiteral("Bigg"), {3.0, AtomType::Ord}},
            {QStringLiteral("bigl"), {1.2, AtomType::Open}}, {QStringLiteral("Bigl"), {1.8, AtomType::Open}},
            {QStringLiteral("biggl"), {2.4, AtomType::Open}}, {QStringLiteral("Biggl"), {3.0, AtomType::Open}},
            {QStringLiteral("bigr"), {1.2, AtomType::Close}}, {QStringLiteral("Bigr"), {1.8, AtomType::Close}},
            {QStringLiteral("biggr"), {2.4, AtomType::Close}}, {QStringLiteral("Biggr"), {3.0, AtomType::Close}},
            {QStringLiteral("bigm"), {1.2, AtomType::Rel}},  {QStringLiteral("Bigm"), {1.8, AtomType::Rel}},
        };
        if (auto it = bigs.constFind(name); it != bigs.cend()) {
            auto delim = parseDelimiter(name.toLatin1().constData());
            if (!delim)
                return false;
            Atom atom;
            atom.kind = AtomKind::BigDelim;
            atom.codePoint = *delim;
            atom.space = it->first;
            atom.type = it->second;
            list.push_back(std::move(atom));
            return true;
        }
        // parseEnvironment consumes \hline itself at the start of a row, so one that gets this far
        // stands somewhere else.
        if (name == QStringLiteral("hline"))
            return fail(QStringLiteral("\\hline outside the start of a table row")), false;
        return fail(QStringLiteral("unknown command \\%1").arg(name)), false;
    }

    // Builds a word operator from upright characters: they bypass mapLetter, so the current letter
    // font has no effect on them. "lim", U+2009, "inf" becomes seven body atoms, the fourth a 3 mu
    // space.
    Atom operatorName(const QString& text, bool limitsInDisplay) const
    {
        Atom atom;
        atom.kind = AtomKind::List;
        atom.type = AtomType::Op;
        atom.limitsInDisplay = limitsInDisplay;
        for (const QChar c : text) {
            if (c.unicode() == 0x2009)
                atom.body.push_back(spaceAtom(3));
            else
                atom.body.push_back(glyphAtom(c.unicode(), AtomType::Ord));
        }
        return atom;
    }

    // \substack{a \\ b}: rows of one centred cell, packed tight, for stacked limits.
    bool parseSubstack(AtomList& list)
    {
        skipSpaces();
        if (peek() != u'{')
            return fail(QStringLiteral("missing argument for \\substack")), false;
        // The brace is opened by hand because the content is a series of lists separated by row
        // breaks, which parseArgument would reject.
        ++m_pos;
        auto data = std::make_shared<ArrayData>();
        data->alignments = QStringLiteral("c");
        data->smallCells = true;
        data->struts = false;
        data->rowGapEm = 0.15;
        data->outerPadding = false;
        int cells = 0;
        while (true) {
            // Counted before the cell is parsed, so a table of exactly maxCells is accepted and
            // the next cell fails.
            if (++cells > m_limits.maxCells)
                return fail(QStringLiteral("too many table cells")), false;
            Stop stop;
            auto cell = parseList(&stop, true);
            if (!cell)
                return false;
            data->rows.push_back({std::move(*cell)});
            if (stop == Stop::Brace)
                break;
            if (stop != Stop::NewRow)
                return fail(stop == Stop::Ampersand ? QStringLiteral("\"&\" inside \\substack")
                                                    : QStringLiteral("unbalanced braces: a \"{\" is not closed")),
                       false;
        }
        Atom atom;
        atom.kind = AtomKind::Array;
        atom.array = std::move(data);
        list.push_back(std::move(atom));
        return true;
    }

    bool parseLeftRight(AtomList& list)
    {
        auto left = parseDelimiter("\\left");
        if (!left)
            return false;
        Stop stop;
        // Raised for the body alone. The counter is lowered before any return, and nested pairs
        // add up, so \middle stays valid after an inner pair has closed.
        ++m_fenceDepth;
        auto body = parseList(&stop, false);
        --m_fenceDepth;
        if (!body)
            return false;
        if (stop != Stop::Right)
            return fail(QStringLiteral("\\left without \\right")), false;
        // The list stopped just behind the word \right, so its delimiter is read here. "\left( x
        // \right." gives "(" and 0, the invisible delimiter.
        auto right = parseDelimiter("\\right");
        if (!right)
            return false;
        Atom atom;
        atom.kind = AtomKind::LeftRight;
        atom.type = AtomType::Inner;
        atom.leftDelim = *left;
        atom.rightDelim = *right;
        atom.body = std::move(*body);
        list.push_back(std::move(atom));
        return true;
    }

    // Reads the name, sets the table's options from it, collects the rows until \end, then fills
    // in the column alignments and adds fences where the name calls for them. The position is just
    // after \begin on entry.
    bool parseEnvironment(AtomList& list)
    {
        auto name = readRawGroup("\\begin");
        if (!name)
            return false;
        auto data = std::make_shared<ArrayData>();
        char32_t left = 0;
        char32_t right = 0;
        const QString env = name->trimmed();
        // The empty branch is needed: it accepts the plain matrix with default options and no
        // fences, where falling through would report an unknown environment.
        if (env == QStringLiteral("matrix")) {
        } else if (env == QStringLiteral("smallmatrix")) {
            data->smallCells = true;
            data->columnGapEm = 0.333;
        } else if (env == QStringLiteral("pmatrix")) {
            left = '(', right = ')';
        } else if (env == QStringLiteral("bmatrix")) {
            left = '[', right = ']';
        } else if (env == QStringLiteral("Bmatrix")) {
            left = '{', right = '}';
        } else if (env == QStringLiteral("vmatrix")) {
            left = '|', right = '|';
        } else if (env == QStringLiteral("Vmatrix")) {
            left = 0x2016, right = 0x2016;
        } else if (env == QStringLiteral("aligned") || env == QStringLiteral("align")
                   || env == QStringLiteral("align*") || env == QStringLiteral("split")) {
            // The alignments depend on the number of columns, which is known only after the rows
            // are read, so only the flag is set here.
            data->alignedPairs = true;
            data->displayCells = true;
            data->rowGapEm = 0.3;
        } else if (env == QStringLiteral("gathered") || env == QStringLiteral("gather")
                   || env == QStringLiteral("gather*")) {
            data->alignments = QStringLiteral("c");
            data->displayCells = true;
            data->rowGapEm = 0.3;
        } else if (env == QStringLiteral("cases")) {
            // Only the left fence is set. The right one stays 0, the invisible delimiter.
            left = '{';
            data->alignments = QStringLiteral("ll");
        } else if (env == QStringLiteral("array")) {
            auto spec = readRawGroup("array");
            if (!spec)
                return false;
            int columns = 0;
            for (const QChar c : *spec) {
                if (c == u'l' || c == u'c' || c == u'r') {
                    data->alignments += c;
                    ++columns;
                } else if (c == u'|') {
                    // A rule is stored as the number of columns to its left: "l|cr" gives
                    // alignments "lcr" and a rule at 1, and "|c|" gives rules at 0 and 1.
                    data->verticalRules.push_back(columns);
                } else if (!c.isSpace()) {
                    return fail(QStringLiteral("unknown column type \"%1\"").arg(c)), false;
                }
            }
            if (columns == 0)
                return fail(QStringLiteral("an array needs at least one column")), false;
            data->outerPadding = true;
        } else {
            return fail(QStringLiteral("unknown environment \"%1\"").arg(env)), false;
        }
        // Only array keeps padding at its outer edges.
        if (env != QStringLiteral("array"))
            data->outerPadding = false;

        int cells = 0;
        while (true) {
            std::vector<AtomList> row;
            // Rules before the row.
            while (true) {
                skipSpaces();
                // Looked for in the raw text before the row's first cell is parsed, because
                // parseCommand rejects \hline. The 6 is the length of the command, and the
                // character after it must not be a letter, or a longer name would be cut short.
                if (m_s.mid(m_pos).startsWith(QStringLiteral("\\hline"))
                    && !(m_pos + 6 < m_s.size() && m_s[m_pos + 6].isLetter())) {
                    m_pos += 6;
                    // Stored as the number of rows above the rule, so 0 is the top edge and a
                    // value equal to the final row count is the bottom edge.
                    data->horizontalRules.push_back(int(data->rows.size()));
                    continue;
                }
                break;
            }
            Stop stop = Stop::End;
            while (true) {
                // The count runs over the whole table and not per row, so it limits the total
                // size.
                if (++cells > m_limits.maxCells)
                    return fail(QStringLiteral("too many table cells")), false;
                auto cell = parseList(&stop, true);
                if (!cell)
                    return false;
                row.push_back(std::move(*cell));
                if (stop != Stop::Ampersand)
                    break;
            }
            // A "}", a \right or the end of the source also stops a cell, and each of them means
            // that the environment was never closed.
            if (stop != Stop::NewRow && stop != Stop::EndEnv)
                return fail(QStringLiteral("\\begin{%1} without \\end").arg(env)), false;
            data->rows.push_back(std::move(row));
            if (stop == Stop::EndEnv)
                break;
        }
        auto endName = readRawGroup("\\end");
        if (!endName)
            return false;
        // Both names are trimmed and must then match exactly, so align cannot be closed by align*.
        if (endName->trimmed() != env)
            return fail(QStringLiteral("\\begin{%1} ended by \\end{%2}").arg(env, endName->trimmed())), false;
        // A row break before \end makes no empty last row; a rule after it stays.
        auto& rows = data->rows;
        // With a single row nothing is removed, so an empty environment still has one row with one
        // empty cell.
        if (rows.size() > 1 && rows.back().size() == 1 && rows.back().front().empty()) {
            rows.pop_back();
        }
        // The widest row or the column specification decides, whichever is larger. Shorter rows
        // are not filled up, so rows may differ in length.
        size_t columns = data->alignments.size();
        for (const auto& row : rows)
            columns = std::max(columns, row.size());
        if (data->alignedPairs) {
            // Columns alternate right and left, so each pair meets at its "&": three columns give
            // "rlr".
            data->alignments.clear();
            for (size_t col = 0; col < columns; ++col)
                data->alignments += col % 2 == 0 ? u'r' : u'l';
            // The right half starts after an empty atom, so "&= b" spaces its relation as in "a = b".
            for (auto& row : rows)
                for (size_t col = 1; col < row.size(); col += 2) {
                    Atom empty;
                    empty.kind = AtomKind::List;
                    row[col].insert(row[col].begin(), std::move(empty));
                }
        }
        // Columns beyond the specification are centred: an array declared as "l" with a row of
        // three cells ends up as "lcc".
        while (size_t(data->alignments.size()) < columns)
            data->alignments += u'c';
        if (env == QStringLiteral("array"))
            data->columnGapEm = 1.0;

        Atom array;
        array.kind = AtomKind::Array;
        array.array = std::move(data);
        // A table with fences is wrapped in the same kind of atom that \left and \right produce,
        // so both forms share one representation.
        if (left == 0 && right == 0) {
            list.push_back(std::move(array));
            return true;
        }
        Atom fenced;
        fenced.kind = AtomKind::LeftRight;
        fenced.type = AtomType::Inner;
        fenced.leftDelim = left;
        fenced.rightDelim = right;
        fenced.body.push_back(std::move(array));
        list.push_back(std::move(fenced));
        return true;
    }

    QStringView m_s;
    ParseLimits m_limits;
    // Index of the next unread UTF-16 unit in m_s.
    qsizetype m_pos = 0;
    int m_depth = 0;
    // Number of optional "[" arguments being read; above zero, "]" is a terminator.
    int m_bracketDepth = 0;
    int m_fenceDepth = 0;
    // Consulted when letters, digits and Greek become atoms; withFont changes it for one argument
    // at a time.
    LetterFont m_font = LetterFont::Normal;
    QString m_error;
};

}   // namespace

// Entry point. Returns the atoms, or nullopt with a reason in *error. error may be null and is
// left untouched on success.
std::optional<AtomList> parseLatex(QStringView source, QString* error, const ParseLimits& limits)
{
    // Length is counted in UTF-16 units and checked before any parsing, so an oversized source
    // costs nothing further.
    if (source.size() > limits.maxLength) {
        if (error)
            *error = QStringLiteral("too long (more than %1 characters)").arg(limits.maxLength);
        return std::nullopt;
    }
    Parser parser(source, limits);
    auto list = parser.parseAll();
    if (!list && error)
        *error = parser.error();
    return list;
}

}   // namespace tavora::notes::math::detail
