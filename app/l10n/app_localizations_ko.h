#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Korean ("ko").
class AppLocalizationsKo final : public TableLocalizations {
public:
    AppLocalizationsKo();
};

} // namespace tavora
