#include "src/shared/l10n_ext.h"

namespace tavora {

std::shared_ptr<const AppLocalizations> l10n(const QWidget* context)
{
    if (auto localizations = AppLocalizations::of(context))
        return localizations;
    return lookupAppLocalizations(AppLocale(QStringLiteral("en")));
}

} // namespace tavora
