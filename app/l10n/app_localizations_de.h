#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// German ("de").
class AppLocalizationsDe final : public TableLocalizations {
public:
    AppLocalizationsDe();
};

} // namespace tavora
