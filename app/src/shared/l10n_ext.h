#pragma once

#include <memory>

#include "l10n/app_localizations.h"

class QWidget;

namespace tavora {

// The interface texts for a widget: its window's language, or English where no window
// scope holds one, so a screen always has texts. A widget inside a dialog or sheet speaks the
// language of the widget that opened it. Screens read keys only through this.
std::shared_ptr<const AppLocalizations> l10n(const QWidget* context);

} // namespace tavora
