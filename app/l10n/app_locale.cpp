/*
 * Turns language tags and QLocale values into a language code with optional script and country,
 * and back into text. Both factories end in fromSubtags and so in the constructor, where withdrawn
 * language codes are replaced, which lets old and new spellings compare equal.
 */
#include "l10n/app_locale.h"

#include <QStringList>
#include <array>
#include <utility>

namespace tavora {
namespace {

struct LegacyCode {
    QStringView legacy;
    QStringView current;
};

// ISO 639 codes that were withdrawn but that systems still report.
constexpr std::array<LegacyCode, 5> kLegacyCodes{{
    {u"in", u"id"},
    {u"iw", u"he"},
    {u"ji", u"yi"},
    {u"jw", u"jv"},
    {u"mo", u"ro"},
}};

// The match is exact and in lower case; a code outside the table comes back unchanged.
QString currentLanguageCode(QString code)
{
    for (const LegacyCode& entry : kLegacyCodes)
        if (code == entry.legacy)
            return entry.current.toString();
    return code;
}

// ASCII letters only. An empty part would pass, so callers check the size as well.
bool isAlpha(QStringView part)
{
    for (QChar c : part)
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    return true;
}

bool isDigits(QStringView part)
{
    for (QChar c : part)
        if (!(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

} // namespace

AppLocale::AppLocale(QString languageCode, QString countryCode)
    : m_language(currentLanguageCode(std::move(languageCode))), m_country(std::move(countryCode))
{
}

AppLocale AppLocale::fromSubtags(QString languageCode, QString scriptCode, QString countryCode)
{
    AppLocale locale(std::move(languageCode), std::move(countryCode));
    locale.m_script = std::move(scriptCode);
    return locale;
}

AppLocale AppLocale::fromTag(QStringView tag)
{
    QString script;
    QString country;
    const QStringList parts = tag.toString().replace(u'_', u'-').split(u'-');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Without the stop, "de-u-co-phonebk" would take "co" for a country.
        if (part.size() == 1)
            break; // extensions and private use follow a one-letter marker
        // A script counts only before a country, and the first match of each kind wins.
        if (script.isEmpty() && country.isEmpty() && part.size() == 4 && isAlpha(part))
            script = part;
        else if (country.isEmpty() &&
                 ((part.size() == 2 && isAlpha(part)) || (part.size() == 3 && isDigits(part))))
            country = part;
    }
    // Splitting an empty tag still gives one empty part, so front() exists and the result is an
    // empty locale.
    return fromSubtags(parts.front(), script, country);
}

AppLocale AppLocale::fromQLocale(const QLocale& locale)
{
    const QString script =
        locale.script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(locale.script());
    const QString country = locale.territory() == QLocale::AnyTerritory
                                ? QString()
                                : QLocale::territoryToCode(locale.territory());
    return fromSubtags(QLocale::languageToCode(locale.language()), script, country);
}

QString AppLocale::toString() const
{
    QStringList parts{m_language};
    if (!m_script.isEmpty())
        parts << m_script;
    if (!m_country.isEmpty())
        parts << m_country;
    return parts.join(u'_');
}

} // namespace tavora
