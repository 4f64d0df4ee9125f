/*
 * Maps the sync state, a count of sets and the reminder mode to the wording of the account panel,
 * keeping no state.
 */
#include "account_texts.h"

namespace tavora::account {

QString syncStatusText(SyncStatus status)
{
    switch (status) {
    case SyncStatus::syncing:
        return QStringLiteral("Syncing with cloud…");
    case SyncStatus::synced:
        return QStringLiteral("Cloud sync is up to date");
    case SyncStatus::offline:
        return QStringLiteral("Offline — changes will sync later");
    // Leaves the switch to share the last return with values outside the enum.
    case SyncStatus::idle:
        break;
    }
    return QStringLiteral("Cloud sync is ready");
}

QString calendarExportedText(int sets)
{
    // Only exactly 1 drops the plural ending, so 0 reads "0 sets".
    return QStringLiteral("Calendar file exported (%1 set%2)")
        .arg(sets)
        .arg(sets == 1 ? QString() : QStringLiteral("s"));
}

QString remindersSubtitle(bool autoSync)
{
    return autoSync ? QStringLiteral("Due cards auto-added to your Reminders")
                    : QStringLiteral("Tap to add study sets to your Reminders");
}

} // namespace tavora::account
