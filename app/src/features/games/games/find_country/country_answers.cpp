/*
 * Decides whether a typed answer names a country or its capital. Both checks reduce the typed text
 * and the expected name with normalizeAnswer() and compare the results for equality, so spelling
 * must match but case, accents and punctuation need not.
 */
#include "country_answers.h"

#include "geo_data.h"

namespace tavora::games {
namespace {

// The asset name is compared exactly, while the accepted spellings are compared with normalised
// input. An entry with a space or capital letter could never match.
struct Aliases {
    const char16_t* asset;
    std::initializer_list<const char*> accepted; // already normalised
};

const Aliases kCapitalAliases[] = {
    {u"United States of America", {"washington", "washingtondc"}},
    {u"Bolivia", {"lapaz", "sucre"}},
    {u"Ivory Coast", {"abidjan", "yamoussoukro"}},
    {u"Kazakhstan", {"astana", "nursultan"}},
    {u"Burundi", {"gitega", "bujumbura"}},
    {u"South Africa", {"pretoria", "capetown", "bloemfontein"}},
    {u"Sri Lanka", {"colombo", "srijayawardenepurakotte"}},
    {u"Myanmar", {"naypyidaw", "naypyitaw"}},
    {u"Swaziland", {"mbabane", "lobamba"}},
};

// Letters that Unicode does not decompose into a base letter and a mark.
QString foldLetter(QChar c)
{
    switch (c.unicode()) {
    case u'ı': return QStringLiteral("i");
    case u'ł': return QStringLiteral("l");
    case u'ø': return QStringLiteral("o");
    case u'æ': return QStringLiteral("ae");
    case u'œ': return QStringLiteral("oe");
    case u'ß': return QStringLiteral("ss");
    case u'đ': return QStringLiteral("d");
    case u'ð': return QStringLiteral("d");
    case u'þ': return QStringLiteral("th");
    case u'ħ': return QStringLiteral("h");
    case u'ŧ': return QStringLiteral("t");
    case u'ŀ': return QStringLiteral("l");
    default: return QString(c);
    }
}

} // namespace

QString normalizeAnswer(const QString& text)
{
    // Lower-casing comes first because foldLetter() knows only small letters; decomposition then
    // splits ź into z and a mark, which the loop drops.
    const QString decomposed =
        text.trimmed().toLower().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing ||
            c.category() == QChar::Mark_SpacingCombining)
            continue;
        // One letter may fold into two, hence the inner loop: "Ærø" becomes "aero".
        for (QChar f : foldLetter(c))
            if ((f >= u'a' && f <= u'z') || (f >= u'0' && f <= u'9'))
                out.append(f);
    }
    return out;
}

bool matchesCountry(const QString& text, const QString& assetName)
{
    const QString typed = normalizeAnswer(text);
    // Input such as "?!" normalises to nothing and is refused before it could equal a name that
    // also normalises to nothing.
    if (typed.isEmpty())
        return false;
    return typed == normalizeAnswer(GeoData::displayName(assetName)) ||
           typed == normalizeAnswer(assetName);
}

bool matchesCapital(const QString& text, const QString& assetName)
{
    const QString typed = normalizeAnswer(text);
    if (typed.isEmpty())
        return false;
    if (const auto capital = GeoData::capitalOf(assetName); capital && normalizeAnswer(*capital) == typed)
        return true;
    // Alternatives are tried even if the country has no capital in the data.
    for (const Aliases& entry : kCapitalAliases)
        if (assetName == QStringView(entry.asset))
            for (const char* alias : entry.accepted)
                if (typed == QLatin1String(alias))
                    return true;
    return false;
}

} // namespace tavora::games
