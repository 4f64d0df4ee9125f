#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// English ("en").
class AppLocalizationsEn final : public TableLocalizations {
public:
    AppLocalizationsEn();
};

} // namespace tavora
