#pragma once

#include "l10n/table_localizations.h"

namespace tavora {

// Vietnamese ("vi").
class AppLocalizationsVi final : public TableLocalizations {
public:
    AppLocalizationsVi();
};

} // namespace tavora
