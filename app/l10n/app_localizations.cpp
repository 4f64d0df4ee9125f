/*
 * Maps a locale to the class that holds its translated texts, using one table of language codes
 * and factory functions. Support checks, loading, the list of supported locales and the choice
 * from the user's preferences all read that table, so a language added there reaches all of them.
 * At start-up order, systemPreferredLocales turns system tags into locales, resolveAppLocale picks
 * a supported one, and lookupAppLocalizations creates its texts.
 */
#include "l10n/app_localizations.h"

#include <QStringView>
#include <array>
#include <stdexcept>

#include "l10n/app_localizations_ar.h"
#include "l10n/app_localizations_bn.h"
#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/app_localizations_fil.h"
#include "l10n/app_localizations_fr.h"
#include "l10n/app_localizations_id.h"
#include "l10n/app_localizations_it.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_ko.h"
#include "l10n/app_localizations_my.h"
#include "l10n/app_localizations_ne.h"
#include "l10n/app_localizations_pl.h"
#include "l10n/app_localizations_pt.h"
#include "l10n/app_localizations_scope.h"
#include "l10n/app_localizations_vi.h"
#include "src/core/engine_context.h"

namespace tavora {
namespace {

struct Language {
    QStringView code;
    std::unique_ptr<AppLocalizations> (*make)();
};

// Gives each language class a plain function of the same signature, so its address fits the
// constexpr table.
template <typename T>
std::unique_ptr<AppLocalizations> make()
{
    return std::make_unique<T>();
}

// The order is the supported-locale order, which also decides the fallback language.
constexpr std::array<Language, 16> kLanguages{{
    {u"ar", &make<AppLocalizationsAr>},
    {u"bn", &make<AppLocalizationsBn>},
    {u"de", &make<AppLocalizationsDe>},
    {u"en", &make<AppLocalizationsEn>},
    {u"es", &make<AppLocalizationsEs>},
    {u"fil", &make<AppLocalizationsFil>},
    {u"fr", &make<AppLocalizationsFr>},
    {u"id", &make<AppLocalizationsId>},
    {u"it", &make<AppLocalizationsIt>},
    {u"ja", &make<AppLocalizationsJa>},
    {u"ko", &make<AppLocalizationsKo>},
    {u"my", &make<AppLocalizationsMy>},
    {u"ne", &make<AppLocalizationsNe>},
    {u"pl", &make<AppLocalizationsPl>},
    {u"pt", &make<AppLocalizationsPt>},
    {u"vi", &make<AppLocalizationsVi>},
}};

// Only the language code counts, so "pt_BR" finds "pt". The pointer leads into the static table
// and is null for an unknown language.
const Language* findLanguage(const AppLocale& locale)
{
    for (const Language& language : kLanguages)
        if (locale.languageCode() == language.code)
            return &language;
    return nullptr;
}

} // namespace

const AppLocalizations::AppLocalizationsDelegate AppLocalizations::delegate{};

bool AppLocalizations::AppLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    return findLanguage(locale) != nullptr;
}

std::unique_ptr<AppLocalizations>
AppLocalizations::AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    return lookupAppLocalizations(locale);
}

// The delegate shown here carries no state, so replacing one by another gives no reason to load
// again.
bool AppLocalizations::AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const
{
    return false;
}

QList<AppLocale> AppLocalizations::supportedLocales()
{
    QList<AppLocale> locales;
    for (const Language& language : kLanguages)
        locales.append(AppLocale(language.code.toString()));
    return locales;
}

// Returns null when the object belongs to no engine or the engine has no localisation scope, so
// callers must check. The shared pointer keeps the texts alive for as long as the caller holds it.
std::shared_ptr<const AppLocalizations> AppLocalizations::of(const QObject* context)
{
    const EngineContext* engine = EngineContext::of(context);
    const auto* scope = engine ? engine->findService<AppLocalizationsScope>() : nullptr;
    return scope ? scope->localizations() : nullptr;
}

// Throws for an unsupported language. A locale from resolveAppLocale always has a table entry and
// so never gets that far.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale)
{
    if (const Language* language = findLanguage(locale))
        return language->make();
    throw std::invalid_argument(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "This points to a fault in how the localisations were generated; "
                       "please report it with a small sample that reproduces it and the "
                       "generator settings that were used.")
            .arg(locale.toString())
            .toStdString());
}

// The user's order wins over the table's, and script and country are dropped: {"sv", "pt_BR"}
// gives "pt". With no match, or an empty list, the first table entry, "ar", is used.
AppLocale resolveAppLocale(const QList<AppLocale>& preferred)
{
    for (const AppLocale& locale : preferred)
        if (const Language* language = findLanguage(locale))
            return AppLocale(language->code.toString());
    return AppLocale(kLanguages.front().code.toString());
}

QList<AppLocale> systemPreferredLocales(const QStringList& uiLanguages)
{
    QList<AppLocale> out;
    for (const QString& tag : uiLanguages) {
        // "C" and "POSIX" name no language. Read as a tag, "C.UTF-8" would match nothing and,
        // standing alone, end in the "ar" fallback; English is used instead.
        const bool unset = tag == u"C" || tag == u"POSIX" || tag.startsWith(u"C.") ||
                           tag.startsWith(u"C-") || tag.startsWith(u"POSIX.");
        out.append(unset ? AppLocale("en") : AppLocale::fromTag(tag));
    }
    return out;
}

} // namespace tavora
