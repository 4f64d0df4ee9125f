#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Portuguese ("pt").
class AppLocalizationsPt final : public TableLocalizations {
public:
    AppLocalizationsPt();
};

} // namespace tavora
