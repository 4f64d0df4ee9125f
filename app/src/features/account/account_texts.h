#pragma once

#include <QString>

#include "src/shared/models/models.h"

namespace tavora::account {

// The cloud row of the account card.
QString syncStatusText(SyncStatus status);
// "Calendar file exported (n set(s))".
QString calendarExportedText(int sets);
QString remindersSubtitle(bool autoSync);

} // namespace tavora::account
