#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Nepali ("ne").
class AppLocalizationsNe final : public TableLocalizations {
public:
    AppLocalizationsNe();
};

} // namespace tavora
