/*
 * Runs the sync service against the fixture's repository and preferences while an in-memory
 * handler plays the system's reminders on the method channel. Tests schedule cards through the
 * repository, drive the service's coroutines with test::await, and then compare three things: the
 * result, the ids the service remembers and the reminders the handler holds. Toggling a set
 * returns nothing to wait on, so tests drain the event loop after it before they look at the
 * outcome.
 */
#include "calendar_sync_service.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "calendar_device.h"
#include "library_calendar_bar.h"
#include "src/core/method_channel.h"
#include "src/shared/data/flash_repository_fixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tavora::library {
namespace {

// Stands in for the runner's reminders store on the channel: it keeps reminders by id and
// can be told to refuse deletions, as a store that cannot write does.
struct ScriptedReminders {
    // The handler captures this, so the object must stay at one address for as long as the channel
    // may call it; the fixture therefore keeps it behind a unique_ptr.
    explicit ScriptedReminders(MethodChannels& channels)
    {
        channels.setHandler(
            QString::fromLatin1(kCalendarChannel),
            [this](const MethodCall& call, MethodReply reply) { reply(handle(call)); });
    }

    MethodResult handle(const MethodCall& call)
    {
        // Recorded before the dispatch, so refused and unknown calls count too, and an empty list
        // proves that the channel was never used.
        calls << call.method;
        const QVariantMap args = call.arguments.toMap();
        if (call.method == u"requestPermissions")
            return MethodResult::success(granted);
        if (call.method == u"retrieveCalendars")
            return MethodResult::success(lists);
        if (call.method == u"createOrUpdateEvent") {
            // Without an event id this is a new reminder and gets the next made-up one, r1, then
            // r2; with an id it overwrites that entry. Title and description are joined with a bar
            // so that one comparison covers both.
            QString id = args.value(u"eventId"_s).toString();
            if (id.isEmpty())
                id = u"r"_s + QString::number(++made);
            reminders[id] =
                args.value(u"title"_s).toString() + u'|' + args.value(u"description"_s).toString();
            return MethodResult::success(id);
        }
        if (call.method == u"deleteEvent") {
            // A refusal is a successful call that answers false, not a channel error. Deleting an
            // unknown id answers false as well, because remove() then returns 0.
            if (refuseDeletes)
                return MethodResult::success(false);
            return MethodResult::success(reminders.remove(args.value(u"eventId"_s).toString()) > 0);
        }
        if (call.method == u"openFile") {
            opened << args.value(u"path"_s).toString();
            return MethodResult::success(true);
        }
        return MethodResult::notImplemented();
    }

    bool granted = true;
    bool refuseDeletes = false;
    // Both lists are writable and the wanted one comes second, in capitals, so taking the first
    // writable list or comparing names case-sensitively would yield "home" or miss.
    QVariantList lists{
        QVariantMap{{u"id"_s, u"home"_s}, {u"name"_s, u"Home"_s}, {u"isReadOnly"_s, false}},
        QVariantMap{{u"id"_s, u"tav"_s}, {u"name"_s, u"TAVORA"_s}, {u"isReadOnly"_s, false}}};
    QMap<QString, QString> reminders;
    QStringList calls;
    QStringList opened;
    int made = 0;
};

class CalendarSyncServiceTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        // The handler is registered before the device and the service exist, and init() is awaited
        // so that the stored settings are loaded before a test body runs.
        reminders = std::make_unique<ScriptedReminders>(engine->context.channels());
        device = std::make_unique<CalendarDevice>(engine->context.channels(), clock(), dir.path());
        service = std::make_unique<CalendarSyncService>(repo(), engine->context.preferences(),
                                                        clock(), *device);
        test::await(service->init());
    }

    // A set with one card due on each of the given days from today.
    std::shared_ptr<FlashSet> setDueIn(const QString& name, QList<int> days)
    {
        // Each entry in days makes one card: a repeated day puts several cards on it, a negative
        // day makes an overdue card, and an empty list leaves the set without cards.
        const auto set = repo().createSet(name);
        for (int day : days) {
            const FlashCard card = repo().addCardToSet(set->id, u"q"_s, u"a"_s);
            repo().updateCardReview(set->id, card.id, clock().now().addDays(day), 1);
        }
        return set;
    }

    QString key(const std::shared_ptr<FlashSet>& set, int day)
    {
        // Overdue cards are filed under today, so their reminder is found with day 0, not with the
        // negative day they were given.
        return CalendarSyncService::eventKey(set->id, clock().now().addDays(day).date());
    }

    // Members are destroyed in reverse order, so the service goes before the device it refers to.
    std::unique_ptr<ScriptedReminders> reminders;
    std::unique_ptr<CalendarDevice> device;
    std::unique_ptr<CalendarSyncService> service;
};

TEST_F(CalendarSyncServiceTest, WithoutSettingsNothingIsSelected)
{
    // A fresh service is in manual mode with nothing opted in. That is reported as a success with
    // a message, and the run ends before even the permission is asked for.
    setDueIn(u"A"_s, {0});
    const CalendarSyncResult result = test::await(service->syncNow());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.message, u"No sets selected for calendar sync"_s);
    EXPECT_TRUE(reminders->calls.isEmpty());
    EXPECT_EQ(LibraryCalendarBar::resultText(result), u"No sets selected for calendar sync"_s);
}

TEST_F(CalendarSyncServiceTest, OneReminderPerSetAndDayAndTheBarCountsSets)
{
    // The card three days overdue joins the two due today, so A yields two reminders, today with 3
    // cards and day 2 with 1. B adds one, which makes 3 reminders from 2 sets.
    const auto a = setDueIn(u"A"_s, {-3, 0, 0, 2});
    const auto b = setDueIn(u"B"_s, {1});
    setDueIn(u"Unselected"_s, {0});
    // In manual mode a toggle opts a set in; the third set is never toggled and must stay out of
    // the counts.
    test::await(service->setAutoSync(false));
    service->toggleSetCalendar(a->id);
    service->toggleSetCalendar(b->id);
    test::drainEvents();
    // Drops anything the toggles wrote, so the map checked below holds only what syncNow() writes.
    reminders->reminders.clear();

    const CalendarSyncResult result = test::await(service->syncNow());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.count, 3); // today (one overdue and two due), in two days, tomorrow
    EXPECT_EQ(result.sets, 2);
    EXPECT_EQ(LibraryCalendarBar::resultText(result), u"Synced 2 sets to calendar"_s);
    EXPECT_EQ(service->calendarId(), u"tav"_s); // the list named Tavora, in any case
    EXPECT_EQ(reminders->reminders.value(service->eventIds().value(key(a, 0))),
              u"Study: A|3 cards due"_s);
    EXPECT_EQ(reminders->reminders.value(service->eventIds().value(key(b, 1))),
              u"Study: B|1 card due"_s);
    EXPECT_TRUE(service->lastSyncDate().has_value());

    // Four reminders from one set still read as "1 set": the bar counts sets, not reminders.
    CalendarSyncResult single{.ok = true, .count = 4, .sets = 1};
    EXPECT_EQ(LibraryCalendarBar::resultText(single), u"Synced 1 set to calendar"_s);
    EXPECT_EQ(LibraryCalendarBar::resultText({.ok = false}), u"Sync failed"_s);
}

TEST_F(CalendarSyncServiceTest, AReminderIsForgottenOnlyOnceItsDeletionSucceeded)
{
    const auto a = setDueIn(u"A"_s, {0});
    test::await(service->setAutoSync(true));
    ASSERT_TRUE(test::await(service->syncNow()).ok);
    const QString k = key(a, 0);
    const QString reminderId = service->eventIds().value(k);
    ASSERT_FALSE(reminderId.isEmpty());

    // Opting the set out removes its reminder; the store refuses, so the key stays.
    reminders->refuseDeletes = true;
    service->toggleSetCalendar(a->id);
    // The toggle starts the deletion in the background. Waiting for the call and then draining
    // lets the service handle the refusal before the key is checked.
    ASSERT_TRUE(test::runUntil([&] { return reminders->calls.count(u"deleteEvent"_s) == 1; }));
    test::drainEvents();
    EXPECT_EQ(service->eventIds().value(k), reminderId);
    EXPECT_TRUE(reminders->reminders.contains(reminderId));
    // It survives a restart of the service too.
    CalendarSyncService reloaded(repo(), engine->context.preferences(), clock(), *device);
    // The second service starts with no event ids of its own, so finding the key after init()
    // shows that it came from the preferences.
    test::await(reloaded.init());
    EXPECT_EQ(reloaded.eventIds().value(k), reminderId);

    // The next sync tries again; once the store deletes it, the key goes.
    reminders->refuseDeletes = false;
    // With A opted out, another active set is needed, or the selection would be empty and the sync
    // could stop before it retries the deletion.
    setDueIn(u"Other"_s, {0});
    ASSERT_TRUE(test::await(service->syncNow()).ok);
    EXPECT_FALSE(service->eventIds().contains(k));
    EXPECT_FALSE(reminders->reminders.contains(reminderId));
}

TEST_F(CalendarSyncServiceTest, RefusedPermissionAndMissingListsAreReported)
{
    setDueIn(u"A"_s, {0});
    test::await(service->setAutoSync(true));
    reminders->granted = false;
    CalendarSyncResult result = test::await(service->syncNow());
    EXPECT_EQ(LibraryCalendarBar::resultText(result), u"Calendar permission denied"_s);
    // The early exit must clear the syncing flag too; the second sync below relies on getting past
    // it.
    EXPECT_FALSE(service->isSyncing());
    reminders->granted = true;
    reminders->lists = {
        QVariantMap{{u"id"_s, u"ro"_s}, {u"name"_s, u"X"_s}, {u"isReadOnly"_s, true}}};
    result = test::await(service->syncNow());
    EXPECT_EQ(result.message, u"No writable calendar found on this device"_s);
}

TEST_F(CalendarSyncServiceTest, TheStudyPlanFileIsWrittenAndOpened)
{
    // Two cards today and one in 31 days make two events, since the count is of set and day pairs.
    // The set without cards adds none.
    const auto a = setDueIn(u"A"_s, {0, 0, 31});
    setDueIn(u"Unscheduled"_s, {});
    test::await(service->setAutoSync(true));
    const CalendarSyncResult result = test::await(service->exportIcs());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.count, 2);
    const QString path = dir.path() + u"/tavora_study_plan.ics"_s;
    EXPECT_EQ(reminders->opened, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The UID is built from the set id and the day alone, and lines end in CRLF as iCalendar
    // requires.
    EXPECT_TRUE(text.contains("UID:tv_" + a->id.toUtf8() + "_" +
                              clock().now().date().toString(u"yyyyMMdd"_s).toUtf8() +
                              "@tavora\r\n"));
    EXPECT_TRUE(text.contains("DESCRIPTION:2 cards due\r\n"));

    // Without any scheduled card there is no file and nothing is asked.
    QFile::remove(path);
    reminders->calls.clear();
    // The set without cards is still active in auto mode but has no due day, which gives the same
    // message as having no active set.
    service->toggleSetCalendar(a->id); // excluded now
    test::drainEvents();
    reminders->calls.clear();
    const CalendarSyncResult empty = test::await(service->exportIcs());
    EXPECT_EQ(empty.message, u"No sets selected for calendar sync"_s);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(reminders->calls.isEmpty());
}

TEST_F(CalendarSyncServiceTest, SettingsAreStoredInTheirOrderAndReadBack)
{
    const auto a = setDueIn(u"A"_s, {0});
    test::await(service->setAutoSync(true));
    service->toggleSetCalendar(a->id);
    test::drainEvents();
    // Only the start of the stored text is compared, which fixes the order of the keys while
    // leaving the calendar id and what follows open. In auto mode the toggle lands in the excluded
    // list, not the included one.
    const QString stored =
        engine->context.preferences().getString(u"tv_calendar_sync"_s).value_or(QString());
    EXPECT_TRUE(stored.startsWith(u"{\"autoSync\":true,\"excludedSetIds\":[\""_s + a->id +
                                  u"\"],\"includedSetIds\":[],\"calendarId\""_s))
        << stored.toStdString();
    EXPECT_FALSE(service->isSetActive(a->id));
    CalendarSyncService reloaded(repo(), engine->context.preferences(), clock(), *device);
    test::await(reloaded.init());
    EXPECT_TRUE(reloaded.autoSync());
    EXPECT_FALSE(reloaded.isSetActive(a->id));
    // No set has this id: in auto mode whatever is not excluded counts as active.
    EXPECT_TRUE(reloaded.isSetActive(u"other"_s));
}

} // namespace
} // namespace tavora::library
