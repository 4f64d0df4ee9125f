#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Spanish ("es").
class AppLocalizationsEs final : public TableLocalizations {
public:
    AppLocalizationsEs();
};

} // namespace tavora
