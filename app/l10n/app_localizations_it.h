#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Italian ("it").
class AppLocalizationsIt final : public TableLocalizations {
public:
    AppLocalizationsIt();
};

} // namespace tavora
