/*
 * Checks the account texts word for word, so rewording one of them means changing it here too.
 */
#include "account_texts.h"

#include <gtest/gtest.h>

namespace tavora::account {
namespace {

// idle matters most here, since its text comes from the return after the switch.
TEST(AccountTextsTest, CloudRowNamesEachSyncState)
{
    EXPECT_EQ(syncStatusText(SyncStatus::idle), "Cloud sync is ready");
    EXPECT_EQ(syncStatusText(SyncStatus::syncing), "Syncing with cloud…");
    EXPECT_EQ(syncStatusText(SyncStatus::synced), "Cloud sync is up to date");
    EXPECT_EQ(syncStatusText(SyncStatus::offline), "Offline — changes will sync later");
}

// The confirmation counts sets, not the reminders written for them.
TEST(AccountTextsTest, ExportConfirmationCountsSets)
{
    EXPECT_EQ(calendarExportedText(1), "Calendar file exported (1 set)");
    EXPECT_EQ(calendarExportedText(3), "Calendar file exported (3 sets)");
    // Zero guards the comparison with 1: a test for "more than one" would give "0 set".
    EXPECT_EQ(calendarExportedText(0), "Calendar file exported (0 sets)");
}

TEST(AccountTextsTest, RemindersSubtitleFollowsTheMode)
{
    EXPECT_EQ(remindersSubtitle(true), "Due cards auto-added to your Reminders");
    EXPECT_EQ(remindersSubtitle(false), "Tap to add study sets to your Reminders");
}

} // namespace
} // namespace tavora::account
