#include "src/shared/l10n_ext.h"

#include "src/shared/widgets/modal_overlay.h"

namespace tavora {

std::shared_ptr<const AppLocalizations> l10n(const QWidget* context)
{
    // Dialogs and sheets lie on the top-level window, above the App view whose engine holds
    // the texts: they speak the language of the view they were opened from.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (const auto* overlay = qobject_cast<const ModalOverlay*>(w))
            if (overlay->anchor())
                return l10n(overlay->anchor());
    if (auto localizations = AppLocalizations::of(context))
        return localizations;
    return lookupAppLocalizations(AppLocale(QStringLiteral("en")));
}

} // namespace tavora
