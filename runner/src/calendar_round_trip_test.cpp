/*
 * Runs the App's calendar sync service against the real CalendarPlugin, joined only by the method
 * channel, and checks what ends up in the ReminderStore. Cards in the repository lead the service
 * to call through CalendarDevice into the plugin, which writes below the fixture's folder. The
 * single test follows one set through a full sync, a review and its removal.
 */
#include "src/calendar_plugin.h"
#include "src/features/library/calendar_device.h"
#include "src/features/library/calendar_sync_service.h"
#include "src/shared/data/flash_repository_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tavora::runner {
namespace {

// The App's calendar sync talking to the runner's real reminders handler, as in the program.
class CalendarRoundTripTest : public test::FlashRepositoryTest {
protected:
    // The handler is registered before the service initialises and turns on auto sync, so a
    // calendar call made by either step already finds it. The file opener is a stub that answers
    // true.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        plugin = std::make_shared<CalendarPlugin>(
            dir.path() + u"/reminders"_s, [](const QString&) { return true; },
            QStringList{dir.path()});
        registerCalendarChannel(engine->context.channels(), plugin);
        device = std::make_unique<library::CalendarDevice>(engine->context.channels(), clock(),
                                                           dir.path());
        service = std::make_unique<library::CalendarSyncService>(
            repo(), engine->context.preferences(), clock(), *device);
        test::await(service->init());
        test::await(service->setAutoSync(true));
    }

    // Days count from the fixture's clock and not the system's, so 0 means due today by that
    // clock.
    void dueIn(const QString& setId, const QString& cardId, int days)
    {
        repo().updateCardReview(setId, cardId, clock().now().addDays(days), 1);
    }

    // "title|notes" by due day, across every list of the store.
    QMap<QDate, QString> stored()
    {
        // A map keeps one text per day, which fits the single reminder expected for each set and
        // day here.
        QMap<QDate, QString> out;
        for (const ReminderList& list : plugin->store().lists())
            for (const Reminder& r : plugin->store().reminders(list.id))
                out.insert(r.due, r.title + u'|' + r.notes);
        return out;
    }

    // The service is given a reference to the device, so it is declared after it and destroyed
    // first.
    std::shared_ptr<CalendarPlugin> plugin;
    std::unique_ptr<library::CalendarDevice> device;
    std::unique_ptr<library::CalendarSyncService> service;
};

TEST_F(CalendarRoundTripTest, RemindersReachTheStoreFollowReviewsAndLeaveWithTheSet)
{
    const auto set = repo().createSet(u"Verbs"_s);
    const FlashCard first = repo().addCardToSet(set->id, u"gehen"_s, u"to go"_s);
    const FlashCard second = repo().addCardToSet(set->id, u"sehen"_s, u"to see"_s);
    // Different due days must give two reminders with one card each.
    dueIn(set->id, first.id, 0);
    dueIn(set->id, second.id, 2);
    const QDate today = clock().now().date();

    const library::CalendarSyncResult result = test::await(service->syncNow());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(stored(), (QMap<QDate, QString>{{today, u"Study: Verbs|1 card due"_s},
                                              {today.addDays(2), u"Study: Verbs|1 card due"_s}}));
    for (const ReminderList& list : plugin->store().lists())
        for (const Reminder& r : plugin->store().reminders(list.id))
            EXPECT_TRUE(r.alarm.has_value()) << r.title.toStdString();

    // A review moves today's card next to the other one: today's reminder goes, the other
    // one is rewritten in place.
    dueIn(set->id, first.id, 2);
    test::await(service->syncSetAfterReview(set->id));
    EXPECT_EQ(stored(), (QMap<QDate, QString>{{today.addDays(2), u"Study: Verbs|2 cards due"_s}}));

    // Removal has to clear both sides: the reminders in the store and the ids the service
    // remembers for them.
    test::await(service->removeSetReminders(set->id));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(service->eventIds().isEmpty());
}

} // namespace
} // namespace tavora::runner
