/*
 * Holds the fixed tables behind SmartArt diagrams and the lookups that read them, plus the
 * constructors of the node and content values. Layouts go to and from their stored names through
 * one name table, while titles, descriptions and colours come from two lists that are built on
 * first use and then shared as const references. Lookups by layout or theme id scan linearly and
 * answer an unmatched key with a default entry, so callers get a usable result without an error
 * path. Some of those defaults depend on position, which ties the order of the rows to the
 * enumerations in the header.
 */
#include "src/features/notes/model/smartart/smartart_models.h"

#include <utility>

namespace tavora::notes::smartart {

namespace {

struct LayoutName {
    SmartArtLayout layout;
    const char* name;
};

// Both directions of the name conversion scan this table, so its order is free, but each layout
// needs a row here. Changing a name makes content stored under the old one read back as
// basicProcess.
constexpr LayoutName kLayoutNames[] = {
    {SmartArtLayout::verticalList, "verticalList"},
    {SmartArtLayout::bulletList, "bulletList"},
    {SmartArtLayout::basicProcess, "basicProcess"},
    {SmartArtLayout::chevronProcess, "chevronProcess"},
    {SmartArtLayout::verticalProcess, "verticalProcess"},
    {SmartArtLayout::basicCycle, "basicCycle"},
    {SmartArtLayout::orgChart, "orgChart"},
    {SmartArtLayout::convergingRelationship, "convergingRelationship"},
    {SmartArtLayout::basicMatrix, "basicMatrix"},
    {SmartArtLayout::basicPyramid, "basicPyramid"},
    {SmartArtLayout::invertedPyramid, "invertedPyramid"},
    {SmartArtLayout::pictureCaptionList, "pictureCaptionList"},
    {SmartArtLayout::basicTimeline, "basicTimeline"},
    {SmartArtLayout::snakeTimeline, "snakeTimeline"},
    {SmartArtLayout::teamGrid, "teamGrid"},
};

// Indexed by the numeric value of SmartArtFamily, so the order must follow that enumeration: cycle
// is 2 and picks "Cycle". A family inserted in the middle needs its label at the same position.
constexpr const char* kFamilyLabels[] = {
    "List",   "Process", "Cycle",   "Hierarchy", "Relationship",
    "Matrix", "Pyramid", "Picture", "Timeline",  "Team",
};

// Rows must stay in enumeration order, because smartArtInfo uses a layout's numeric value as an
// index for its fallback.
QList<SmartArtLayoutInfo> makeCatalogue()
{
    using L = SmartArtLayout;
    using F = SmartArtFamily;
    return {
        {L::verticalList, F::list, QStringLiteral("Vertical List"),
         QStringLiteral("Stacked rows of grouped points; children become sub-bullets.")},
        {L::bulletList, F::list, QStringLiteral("Bullet List"),
         QStringLiteral("Simple titled card with bulleted items.")},
        {L::basicProcess, F::process, QStringLiteral("Basic Process"),
         QStringLiteral("Left-to-right steps joined by arrows. Use for ordered steps.")},
        {L::chevronProcess, F::process, QStringLiteral("Chevron Process"),
         QStringLiteral("Interlocking arrows; emphasises forward flow / momentum.")},
        {L::verticalProcess, F::process, QStringLiteral("Vertical Process"),
         QStringLiteral("Top-to-bottom steps; good for many or long steps.")},
        {L::basicCycle, F::cycle, QStringLiteral("Basic Cycle"),
         QStringLiteral("Steps arranged in a ring; for repeating / continuous processes.")},
        {L::orgChart, F::hierarchy, QStringLiteral("Organization Chart"),
         QStringLiteral("Top-down tree from node children. Use for reporting lines / taxonomies.")},
        {L::convergingRelationship, F::relationship, QStringLiteral("Converging Relationship"),
         QStringLiteral("Several items pointing to one central idea.")},
        {L::basicMatrix, F::matrix, QStringLiteral("Basic Matrix"),
         QStringLiteral("Four quadrants. Provide exactly four top-level items.")},
        {L::basicPyramid, F::pyramid, QStringLiteral("Basic Pyramid"),
         QStringLiteral("Stacked bands, widest at the base; first item is the apex.")},
        {L::invertedPyramid, F::pyramid, QStringLiteral("Inverted Pyramid"),
         QStringLiteral("Funnel \u2014 widest at the top, narrowing down.")},
        {L::pictureCaptionList, F::picture, QStringLiteral("Picture Caption List"),
         QStringLiteral("Rows of image + title + caption. Uses node images.")},
        {L::basicTimeline, F::timeline, QStringLiteral("Basic Timeline"),
         QStringLiteral("Horizontal line with dated milestones. Put the date in the note.")},
        {L::snakeTimeline, F::timeline, QStringLiteral("Display in snake"),
         QStringLiteral("Wraps a long timeline into connected alternating rows.")},
        {L::teamGrid, F::team, QStringLiteral("Team Grid"),
         QStringLiteral("Avatar cards with name + role (note). Uses node images.")},
    };
}

// "blue" has to stay first, since smartArtTheme returns the front entry for an unknown id.
// Palettes may differ in length; accent() wraps by the actual size.
QList<SmartArtTheme> makeThemes()
{
    // Colours are ARGB with the alpha in the top byte, so the leading FF makes them opaque.
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    constexpr std::uint32_t kTextDark = 0xFF1E293B;
    constexpr std::uint32_t kConnector = 0xFF94A3B8;
    return {
        {QStringLiteral("blue"),
         QStringLiteral("Blue"),
         {0xFF2563EB, 0xFF3B82F6, 0xFF60A5FA, 0xFF1D4ED8, 0xFF93C5FD},
         kWhite,
         kTextDark,
         kConnector,
         0xFFEFF4FF},
        {QStringLiteral("colorful"),
         QStringLiteral("Colorful"),
         {0xFF2563EB, 0xFF059669, 0xFFD97706, 0xFFDC2626, 0xFF7C3AED, 0xFF0891B2},
         kWhite,
         kTextDark,
         kConnector,
         0xFFF1F5F9},
        {QStringLiteral("green"),
         QStringLiteral("Green"),
         {0xFF059669, 0xFF10B981, 0xFF34D399, 0xFF047857, 0xFF6EE7B7},
         kWhite,
         kTextDark,
         kConnector,
         0xFFECFDF5},
        {QStringLiteral("slate"),
         QStringLiteral("Slate"),
         {0xFF475569, 0xFF64748B, 0xFF94A3B8, 0xFF334155, 0xFFCBD5E1},
         kWhite,
         kTextDark,
         kConnector,
         0xFFF1F5F9},
    };
}

} // namespace

QString smartArtLayoutName(SmartArtLayout layout)
{
    for (const auto& entry : kLayoutNames) {
        if (entry.layout == layout)
            return QString::fromLatin1(entry.name);
    }
    // Reached only for a value without a row in the table; the name matches the fallback of
    // smartArtLayoutFromId, so both directions agree.
    return QStringLiteral("basicProcess");
}

SmartArtLayout smartArtLayoutFromId(const std::optional<QString>& id)
{
    if (!id)
        return SmartArtLayout::basicProcess;
    for (const auto& entry : kLayoutNames) {
        // The comparison is case-sensitive: "OrgChart" does not match "orgChart" and ends at the
        // fallback.
        if (*id == QLatin1String(entry.name))
            return entry.layout;
    }
    return SmartArtLayout::basicProcess;
}

QString smartArtFamilyLabel(SmartArtFamily family)
{
    // The unsigned cast turns a negative value into a very large index, so the single bound check
    // below rejects values on either side of the table and yields an empty string.
    const auto index = std::size_t(family);
    return index < std::size(kFamilyLabels) ? QString::fromLatin1(kFamilyLabels[index]) : QString();
}

const QList<SmartArtLayoutInfo>& smartArtCatalogue()
{
    // Built once, on the first call; initialisation of a local static is thread-safe. References
    // to its rows stay valid because the list is const and never rebuilt.
    static const QList<SmartArtLayoutInfo> catalogue = makeCatalogue();
    return catalogue;
}

const SmartArtLayoutInfo& smartArtInfo(SmartArtLayout layout)
{
    const auto& catalogue = smartArtCatalogue();
    for (const auto& row : catalogue) {
        if (row.layout == layout)
            return row;
    }
    // basicProcess has the value 2, which is the third catalogue row only while rows and
    // enumeration share one order.
    return catalogue[int(SmartArtLayout::basicProcess)];
}

std::uint32_t SmartArtTheme::accent(int i) const
{
    // Guards the modulo below against a zero divisor; the result 0 is a fully transparent colour.
    if (palette.isEmpty())
        return 0;
    const auto n = int(palette.size());
    // C++ keeps the sign of the dividend in %, so n is added before the second modulo. With n = 5,
    // i = 7 gives 2, and i = -1 gives -1, then 4, the last entry.
    return palette[((i % n) + n) % n];
}

const QList<SmartArtTheme>& smartArtThemes()
{
    static const QList<SmartArtTheme> themes = makeThemes();
    return themes;
}

const SmartArtTheme& smartArtTheme(QStringView id)
{
    const auto& themes = smartArtThemes();
    for (const auto& theme : themes) {
        // Matches the id, not the display name, and case counts: "Green" misses "green" and gets
        // the blue theme.
        if (theme.id == id)
            return theme;
    }
    return themes.front();
}

// Takes its strings and children by value and moves them into the members, so a caller passing
// temporaries avoids a deep copy of the subtree. Inside each initialiser's parentheses the name
// means the parameter, not the member.
SmartArtNode::SmartArtNode(QString text, std::vector<SmartArtNode> children,
                           std::optional<QString> note, std::optional<std::uint32_t> colorOverride,
                           std::optional<QString> imageRef)
    : text(std::move(text)), children(std::move(children)), note(std::move(note)),
      colorOverride(colorOverride), imageRef(std::move(imageRef))
{
}

// Only an absent `nodes` brings in the default steps; an engaged but empty vector is kept, so a
// diagram can be deliberately empty. The layout and themeId are stored without checks, and an
// unknown theme is resolved when theme() is called.
SmartArtContent::SmartArtContent(QString id, SmartArtLayout layout, QString themeId,
                                 std::optional<std::vector<SmartArtNode>> nodes,
                                 std::optional<double> heightOverride)
    : id(std::move(id)), layout(layout), themeId(std::move(themeId)),
      nodes(nodes ? std::move(*nodes) : defaultNodes()), heightOverride(heightOverride)
{
}

std::vector<SmartArtNode> SmartArtContent::defaultNodes()
{
    std::vector<SmartArtNode> nodes;
    // emplace_back constructs the node directly from the string, which the explicit constructor
    // would not allow through push_back.
    nodes.emplace_back(QStringLiteral("First step"));
    nodes.emplace_back(QStringLiteral("Second step"));
    nodes.emplace_back(QStringLiteral("Third step"));
    return nodes;
}

} // namespace tavora::notes::smartart
