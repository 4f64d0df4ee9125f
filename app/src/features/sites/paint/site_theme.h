#pragma once

// The colours, spacing and corner scales every study-site renderer draws with. Widget-free.

#include <QString>
#include <cstdint>
#include <optional>

#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::sites {

// The nine colours of one study-site theme (ARGB).
struct StudySiteThemeSpec {
    std::uint32_t background = 0;
    std::uint32_t surface = 0;
    std::uint32_t surfaceTint = 0;
    std::uint32_t text = 0;
    std::uint32_t mutedText = 0;
    std::uint32_t accent = 0;
    std::uint32_t outline = 0;
    std::uint32_t heroStart = 0;
    std::uint32_t heroEnd = 0;
    bool operator==(const StudySiteThemeSpec&) const = default;
};

// The theme's colours; a value outside the enumeration gets the default theme (aurora).
StudySiteThemeSpec studySiteTheme(studysite::StudySiteThemeId id);
// The theme stored under `name` ("paper", ...); any other text gets the default theme.
StudySiteThemeSpec studySiteThemeNamed(const QString& name);

// Below this width (logical pixels) the site uses its narrow layout.
inline constexpr double kStudySiteNarrowBelow = 760;

// Corner factor of a card style: soft 1.0, outlined 0.78, flat 0.45.
double cardStyleRadiusFactor(studysite::StudySiteCardStyle style);
// Maximum width of the page column: compact 860, standard 1120, wide 1320.
double contentMaxWidth(studysite::StudySiteContentWidth width);
// The family the site's text uses; none keeps the host's family.
std::optional<QString> studySiteFontFamily(studysite::StudySiteFontId font);

// The scaling rules of one design at one width.
class StudySiteScale {
public:
    StudySiteScale(const studysite::StudySiteConfig& config, double width);

    // A width that is not a number counts as narrow, the layout that fits anything.
    bool narrow() const { return m_narrow; }
    // The sidebar only where asked for and the layout is wide.
    bool sidebar() const { return m_sidebar; }
    double spacingFactor() const { return m_spacing; }
    double radiusFactor() const { return m_radius; }
    double space(double x) const { return x * m_spacing; }
    double radius(double x) const { return x * m_radius; }

private:
    bool m_narrow = true;
    bool m_sidebar = false;
    double m_spacing = 1.0;
    double m_radius = 1.0;
};

} // namespace tavora::sites
