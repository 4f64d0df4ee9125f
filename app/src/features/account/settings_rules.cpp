/*
 * Holds the settings dialog's fixed lists and the small checks behind its fields. The functions
 * keep no state apart from two constant lists, each built on first use and returned by reference.
 * Index results belong to those lists: modelChoiceForTier() counts into modelChoices() and
 * nativeLanguageIndex() into nativeLanguages(), so reordering a list changes what an index means.
 */
#include "settings_rules.h"

namespace tavora::account {

const QList<ModelChoice>& modelChoices()
{
    // The numbers returned by modelChoiceForTier() are positions in this list, so both must change
    // together.
    static const QList<ModelChoice> choices{
        {QStringLiteral("Nimba"), AiQuality::fast},
        {QStringLiteral("Corvo"), AiQuality::balanced},
        {QStringLiteral("Zeph"), AiQuality::best},
    };
    return choices;
}

int modelChoiceForTier(const QString& tier)
{
    // The comparison is exact and case-sensitive: "pro-latin" gives 1, while "PRO" falls through
    // to 0.
    if (tier == u"pro" || tier == u"pro-latin")
        return 1;
    if (tier == u"scholar")
        return 2;
    return 0;
}

const QList<NativeLanguage>& nativeLanguages()
{
    // Rows follow the codes and not the labels, so German ("DE") comes before Greek ("EL"). Within
    // a language the order is set by hand: "EN-US" before "EN-GB", "PT-PT" before "PT-BR".
    static const QList<NativeLanguage> languages{
        {QStringLiteral("🇸🇦 Arabic"), QStringLiteral("AR")},
        {QStringLiteral("🇧🇬 Bulgarian"), QStringLiteral("BG")},
        {QStringLiteral("🇨🇿 Czech"), QStringLiteral("CS")},
        {QStringLiteral("🇩🇰 Danish"), QStringLiteral("DA")},
        {QStringLiteral("🇩🇪 German"), QStringLiteral("DE")},
        {QStringLiteral("🇬🇷 Greek"), QStringLiteral("EL")},
        {QStringLiteral("🇺🇸 English (US)"), QStringLiteral("EN-US")},
        {QStringLiteral("🇬🇧 English (UK)"), QStringLiteral("EN-GB")},
        {QStringLiteral("🇪🇸 Spanish"), QStringLiteral("ES")},
        {QStringLiteral("🇪🇪 Estonian"), QStringLiteral("ET")},
        {QStringLiteral("🇫🇮 Finnish"), QStringLiteral("FI")},
        {QStringLiteral("🇫🇷 French"), QStringLiteral("FR")},
        {QStringLiteral("🇭🇺 Hungarian"), QStringLiteral("HU")},
        {QStringLiteral("🇮🇩 Indonesian"), QStringLiteral("ID")},
        {QStringLiteral("🇮🇹 Italian"), QStringLiteral("IT")},
        {QStringLiteral("🇯🇵 Japanese"), QStringLiteral("JA")},
        {QStringLiteral("🇰🇷 Korean"), QStringLiteral("KO")},
        {QStringLiteral("🇱🇹 Lithuanian"), QStringLiteral("LT")},
        {QStringLiteral("🇱🇻 Latvian"), QStringLiteral("LV")},
        {QStringLiteral("🇳🇴 Norwegian"), QStringLiteral("NB")},
        {QStringLiteral("🇳🇱 Dutch"), QStringLiteral("NL")},
        {QStringLiteral("🇵🇱 Polish"), QStringLiteral("PL")},
        {QStringLiteral("🇵🇹 Portuguese (EU)"), QStringLiteral("PT-PT")},
        {QStringLiteral("🇧🇷 Portuguese (BR)"), QStringLiteral("PT-BR")},
        {QStringLiteral("🇷🇴 Romanian"), QStringLiteral("RO")},
        {QStringLiteral("🇷🇺 Russian"), QStringLiteral("RU")},
        {QStringLiteral("🇸🇰 Slovak"), QStringLiteral("SK")},
        {QStringLiteral("🇸🇮 Slovenian"), QStringLiteral("SL")},
        {QStringLiteral("🇸🇪 Swedish"), QStringLiteral("SV")},
        {QStringLiteral("🇹🇷 Turkish"), QStringLiteral("TR")},
        {QStringLiteral("🇺🇦 Ukrainian"), QStringLiteral("UK")},
        {QStringLiteral("🇨🇳 Chinese"), QStringLiteral("ZH")},
    };
    return languages;
}

// Codes must match in full and in upper case: "EN-GB" gives 7, "en-gb" gives -1. Check for -1
// before using the result as an index.
int nativeLanguageIndex(const QString& code)
{
    const QList<NativeLanguage>& languages = nativeLanguages();
    for (int i = 0; i < languages.size(); ++i)
        if (languages[i].code == code)
            return i;
    return -1;
}

std::optional<QString> sharingEmailError(const QString& text)
{
    const QString address = text.trimmed();
    // This is only a rough screen, with the two characters looked for independently:
    // "a.da@example" passes, "ada@example" does not.
    if (address.isEmpty() || !address.contains(u'@') || !address.contains(u'.'))
        return QStringLiteral("Enter a valid email");
    return std::nullopt;
}

bool isProvenSharingEmail(const QString& address, const std::optional<QString>& loginEmail,
                          const std::optional<QString>& storedEmail)
{
    const QString wanted = address.trimmed().toLower();
    const auto same = [&](const std::optional<QString>& known) {
        // The has-value test must come first, as the later parts dereference the optional. A
        // stored but blank address counts as no address, so it can match nothing.
        return known && !known->trimmed().isEmpty() && known->trimmed().toLower() == wanted;
    };
    return !wanted.isEmpty() && (same(loginEmail) || same(storedEmail));
}

bool canSaveSchool(bool hasSelectedSchool, const QString& query)
{
    // A selected school is enough even with an empty field; without one, a query of spaces trims
    // to nothing and is refused.
    return hasSelectedSchool || !query.trimmed().isEmpty();
}

} // namespace tavora::account
