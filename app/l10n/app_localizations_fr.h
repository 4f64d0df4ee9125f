#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// French ("fr").
class AppLocalizationsFr final : public TableLocalizations {
public:
    AppLocalizationsFr();
};

} // namespace tavora
