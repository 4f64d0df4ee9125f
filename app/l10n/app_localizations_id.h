#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Indonesian ("id").
class AppLocalizationsId final : public TableLocalizations {
public:
    AppLocalizationsId();
};

} // namespace tavora
