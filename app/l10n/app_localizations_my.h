#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Burmese ("my").
class AppLocalizationsMy final : public TableLocalizations {
public:
    AppLocalizationsMy();
};

} // namespace tavora
