/*
 * Swaps a window's language: locale and texts are both replaced before changed() goes out, so
 * listeners read a matching pair.
 */
#include "l10n/app_localizations_scope.h"

namespace tavora {

AppLocalizationsScope::AppLocalizationsScope(QObject* parent) : QObject(parent)
{
}

void AppLocalizationsScope::setLocale(const AppLocale& locale)
{
    if (m_locale == locale)
        return;
    m_locale = locale;
    const auto& delegate = AppLocalizations::delegate;
    m_localizations = delegate.isSupported(locale) ? delegate.load(locale) : nullptr;
    emit changed();
}

} // namespace tavora
