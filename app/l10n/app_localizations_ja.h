#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Japanese ("ja").
class AppLocalizationsJa final : public TableLocalizations {
public:
    AppLocalizationsJa();
};

} // namespace tavora
