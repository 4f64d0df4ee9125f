#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Filipino ("fil").
class AppLocalizationsFil final : public TableLocalizations {
public:
    AppLocalizationsFil();
};

} // namespace tavora
