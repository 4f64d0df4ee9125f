/*
 * Maps each design enumeration to its stored names and back. One table per enumeration serves both
 * directions: nameOf indexes it with the value, and valueOf searches it and turns the position
 * found into a value. The toName overloads and fromName specialisations only pair a type with its
 * table.
 */
#include "src/shared/models/study_site/study_site_enums.h"

#include <iterator>

namespace tavora::studysite {

namespace {

// Names in declaration order, so that a value's index is its position.
constexpr const char* kThemeNames[] = {"aurora", "paper", "ocean", "midnight"};
// As with the table above, the order must match the enumeration in the header. Swapping two names
// still compiles but gives stored designs another meaning, and a value without a name is written
// as an empty text.
constexpr const char* kNavStyleNames[] = {"top", "sidebar"};
constexpr const char* kPageLayoutNames[] = {"flow", "twoColumn", "threeColumn", "grid"};
constexpr const char* kFontNames[] = {"system", "serif", "mono"};
constexpr const char* kCardStyleNames[] = {"soft", "outlined", "flat"};
constexpr const char* kContentWidthNames[] = {"compact", "standard", "wide"};
constexpr const char* kWidgetTypeNames[] = {"deck", "reveal",    "accordion",
                                            "quiz", "checklist", "button"};

// N is deduced from the table, so the bound follows its length.
template <typename E, std::size_t N>
QString nameOf(E value, const char* const (&names)[N])
{
    // A negative value turns into a huge index, so this one comparison catches values on both
    // sides of the table.
    const auto index = std::size_t(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

// For "grid" in the page layout table the match is at position 3, which is
// StudySitePageLayout::grid.
template <typename E, std::size_t N>
std::optional<E> valueOf(const QString& name, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

} // namespace

// The argument's type picks the overload, and with it the table.
QString toName(StudySiteThemeId value)
{
    return nameOf(value, kThemeNames);
}
QString toName(StudySiteNavStyle value)
{
    return nameOf(value, kNavStyleNames);
}
QString toName(StudySitePageLayout value)
{
    return nameOf(value, kPageLayoutNames);
}
QString toName(StudySiteFontId value)
{
    return nameOf(value, kFontNames);
}
QString toName(StudySiteCardStyle value)
{
    return nameOf(value, kCardStyleNames);
}
QString toName(StudySiteContentWidth value)
{
    return nameOf(value, kContentWidthNames);
}
QString toName(StudySiteWidgetType value)
{
    return nameOf(value, kWidgetTypeNames);
}

// The enumeration appears only in the return type, so callers must name it, as in
// fromName<StudySiteThemeId>(text). A new enumeration needs its own table, overload and
// specialisation, declared in the header as well.
template <>
std::optional<StudySiteThemeId> fromName(const QString& name)
{
    return valueOf<StudySiteThemeId>(name, kThemeNames);
}
template <>
std::optional<StudySiteNavStyle> fromName(const QString& name)
{
    return valueOf<StudySiteNavStyle>(name, kNavStyleNames);
}
template <>
std::optional<StudySitePageLayout> fromName(const QString& name)
{
    return valueOf<StudySitePageLayout>(name, kPageLayoutNames);
}
template <>
std::optional<StudySiteFontId> fromName(const QString& name)
{
    return valueOf<StudySiteFontId>(name, kFontNames);
}
template <>
std::optional<StudySiteCardStyle> fromName(const QString& name)
{
    return valueOf<StudySiteCardStyle>(name, kCardStyleNames);
}
template <>
std::optional<StudySiteContentWidth> fromName(const QString& name)
{
    return valueOf<StudySiteContentWidth>(name, kContentWidthNames);
}
template <>
std::optional<StudySiteWidgetType> fromName(const QString& name)
{
    return valueOf<StudySiteWidgetType>(name, kWidgetTypeNames);
}

} // namespace tavora::studysite
