#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Polish ("pl").
class AppLocalizationsPl final : public TableLocalizations {
public:
    AppLocalizationsPl();
};

} // namespace tavora
