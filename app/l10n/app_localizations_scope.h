#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

namespace tavora {

// A window's interface language: the active locale and the language object loaded for it.
// The window's engine holds one; AppLocalizations::of() finds it from any widget inside.
class AppLocalizationsScope : public QObject {
    Q_OBJECT
public:
    explicit AppLocalizationsScope(QObject* parent = nullptr);

    // Makes `locale` the active one and loads its texts; an unsupported locale leaves the
    // scope without texts. The same locale again loads nothing.
    void setLocale(const AppLocale& locale);

    const std::optional<AppLocale>& locale() const { return m_locale; }
    // Null until a supported locale is set.
    std::shared_ptr<const AppLocalizations> localizations() const { return m_localizations; }

signals:
    void changed();

private:
    std::optional<AppLocale> m_locale;
    std::shared_ptr<const AppLocalizations> m_localizations;
};

} // namespace tavora
