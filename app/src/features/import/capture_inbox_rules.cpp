/*
 * Turns language codes, dates and capture kinds into the names and icons used for filing captures.
 * The functions keep no state and share one constant language table, searched by code for names
 * and flags, and by name to get from a folder back to its flag. The names also serve as keys: the
 * inbox service finds existing language folders and month sets by comparing them, so a changed
 * wording makes later captures start new ones.
 */
#include "capture_inbox_rules.h"

#include <array>

namespace tavora::import {

namespace {

struct Language {
    const char* code;
    const char* name;
    const char* flag;
};

// Codes are in upper case because the lookup upper-cases what it is given; a lower-case entry
// would never match.
constexpr std::array<Language, 30> kLanguages{{
    {"AR", "Arabic", "🇸🇦"},     {"BG", "Bulgarian", "🇧🇬"},  {"CS", "Czech", "🇨🇿"},
    {"DA", "Danish", "🇩🇰"},     {"DE", "German", "🇩🇪"},     {"EL", "Greek", "🇬🇷"},
    {"EN", "English", "🇬🇧"},    {"ES", "Spanish", "🇪🇸"},    {"ET", "Estonian", "🇪🇪"},
    {"FI", "Finnish", "🇫🇮"},    {"FR", "French", "🇫🇷"},     {"HU", "Hungarian", "🇭🇺"},
    {"ID", "Indonesian", "🇮🇩"}, {"IT", "Italian", "🇮🇹"},    {"JA", "Japanese", "🇯🇵"},
    {"KO", "Korean", "🇰🇷"},     {"LT", "Lithuanian", "🇱🇹"}, {"LV", "Latvian", "🇱🇻"},
    {"NB", "Norwegian", "🇳🇴"},  {"NL", "Dutch", "🇳🇱"},      {"PL", "Polish", "🇵🇱"},
    {"PT", "Portuguese", "🇵🇹"}, {"RO", "Romanian", "🇷🇴"},   {"RU", "Russian", "🇷🇺"},
    {"SK", "Slovak", "🇸🇰"},     {"SL", "Slovenian", "🇸🇮"},  {"SV", "Swedish", "🇸🇪"},
    {"TR", "Turkish", "🇹🇷"},    {"UK", "Ukrainian", "🇺🇦"},  {"ZH", "Chinese", "🇨🇳"},
}};

QString normalizedCode(const QString& code)
{
    // "pt-BR" gives "PT", and a code without "-" is kept whole. Spaces stay, which is why
    // folderName trims before it asks for a name.
    return code.section(u'-', 0, 0).toUpper();
}

const Language* byCode(const QString& code)
{
    const QString wanted = normalizedCode(code);
    for (const Language& language : kLanguages)
        if (wanted == QLatin1String(language.code))
            return &language;
    return nullptr;
}

} // namespace

QString CaptureInboxRules::languageName(const QString& code)
{
    const Language* language = byCode(code);
    return language ? QString::fromUtf8(language->name) : normalizedCode(code);
}

QString CaptureInboxRules::languageEmoji(const QString& code)
{
    const Language* language = byCode(code);
    return language ? QString::fromUtf8(language->flag) : QStringLiteral("🌐");
}

QString CaptureInboxRules::langCodeFromName(const QString& name)
{
    for (const Language& language : kLanguages)
        if (name == QLatin1String(language.name))
            return QString::fromLatin1(language.code);
    return QStringLiteral("EN");
}

QString CaptureInboxRules::folderName(const QString& languageCode)
{
    // A blank code such as "  " trims to "", matches no entry and comes back as an empty name,
    // which selects the general folder.
    const QString name = languageName(languageCode.trimmed());
    return name.isEmpty() ? generalFolder() : name;
}

QString CaptureInboxRules::folderIcon(const QString& folderName)
{
    // Tested first, because "General" is not in the table and would otherwise count as English and
    // get its flag.
    if (folderName == generalFolder())
        return QStringLiteral("📝");
    return languageEmoji(langCodeFromName(folderName));
}

QString CaptureInboxRules::monthLabel(const Timestamp& localNow)
{
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1, so March (3) reads index 2; the month must lie in 1 to 12. The year is
    // padded to four digits.
    return QString::fromLatin1(kMonths[size_t(localNow.month() - 1)]) + u' ' +
           QStringLiteral("%1").arg(localNow.year(), 4, 10, QChar(u'0'));
}

QString CaptureInboxRules::monthSetName(CaptureSourceType type, const Timestamp& localNow)
{
    const QString kind = type == CaptureSourceType::vocabulary ? QStringLiteral("Vocabulary")
                                                               : QStringLiteral("Quick Notes");
    return kind + QStringLiteral(" – ") + monthLabel(localNow);
}

QString CaptureInboxRules::monthSetEmoji(CaptureSourceType type)
{
    return type == CaptureSourceType::vocabulary ? QStringLiteral("📖") : QStringLiteral("📝");
}

QString CaptureInboxRules::answerWithSource(const QString& answer, const QString& sourceLabel)
{
    return sourceLabel.isEmpty() ? answer : answer + QStringLiteral("\n\n") + sourceLabel;
}

} // namespace tavora::import
