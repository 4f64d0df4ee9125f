/*
 * Turns the stored design choices of a study site into the numbers and font names the renderers
 * use. In each switch the default choice only breaks, so it shares the final return with values
 * outside the enumeration.
 */
#include "site_theme.h"

namespace tavora::sites {

using namespace tavora::studysite;

StudySiteThemeSpec studySiteThemeNamed(const QString& name)
{
    return studySiteTheme(fromName<StudySiteThemeId>(name).value_or(StudySiteThemeId::aurora));
}

double cardStyleRadiusFactor(StudySiteCardStyle style)
{
    switch (style) {
    case StudySiteCardStyle::outlined:
        return 0.78;
    case StudySiteCardStyle::flat:
        return 0.45;
    case StudySiteCardStyle::soft:
        break;
    }
    return 1.0;
}

double contentMaxWidth(StudySiteContentWidth width)
{
    switch (width) {
    case StudySiteContentWidth::compact:
        return 860;
    case StudySiteContentWidth::wide:
        return 1320;
    case StudySiteContentWidth::standard:
        break;
    }
    return 1120;
}

std::optional<QString> studySiteFontFamily(StudySiteFontId font)
{
    switch (font) {
    case StudySiteFontId::serif:
        return QStringLiteral("serif");
    case StudySiteFontId::mono:
        return QStringLiteral("monospace");
    case StudySiteFontId::system:
        break;
    }
    return std::nullopt;
}

// Written as a negated >= because comparisons with NaN are false: width < 760 would make NaN wide.
// m_sidebar reads m_narrow, so m_narrow must stay declared before it.
StudySiteScale::StudySiteScale(const StudySiteConfig& config, double width)
    : m_narrow(!(width >= kStudySiteNarrowBelow)),
      m_sidebar(config.navStyle == StudySiteNavStyle::sidebar && !m_narrow),
      m_spacing(config.safeSpacingScale()), m_radius(cardStyleRadiusFactor(config.cardStyle))
{
}

} // namespace tavora::sites
