#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Bengali ("bn").
class AppLocalizationsBn final : public TableLocalizations {
public:
    AppLocalizationsBn();
};

} // namespace tavora
