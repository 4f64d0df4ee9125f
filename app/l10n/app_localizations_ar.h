#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Arabic ("ar").
class AppLocalizationsAr final : public TableLocalizations {
public:
    AppLocalizationsAr();
};

} // namespace tavora
