/*
 * Drives the reminders handler through its method channel and checks both the answers and the .ics
 * files left in a temporary store. The fixture builds a plugin over that store, registers it on
 * its own channels and replaces the desktop's opener with one that records paths. Tests that save
 * through the channel then read the result back through store() or straight from disk. The
 * expected alarms hold only where local time is UTC+1 in winter and UTC+2 in summer, because 09:00
 * local is compared with a UTC time.
 */
#include "src/calendar_plugin.h"

#include "src/core/ids.h"
#include "tests/support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tavora::runner {
namespace {

using namespace Qt::StringLiterals;

// The execute bits stay set because these permissions go on folders: the lists inside can still be
// entered and read, while creating, replacing or removing a file fails. On Unix root ignores the
// missing write bit, so the read-only cases need an ordinary user.
constexpr auto kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;
constexpr auto kWritable = kReadOnly | QFile::WriteOwner;

// A QDateTime built without a zone is local time, so in UTC+2 the first of May at 00:00 gives the
// instant 30 April 22:00 UTC. That gap is what the due day tests rely on.
qint64 localMillis(const QDate& date, const QTime& time = QTime(0, 0))
{
    return QDateTime(date, time).toMSecsSinceEpoch();
}

// Expected alarms are written in UTC, so 09:00 local appears as hour 7 in summer and hour 8 in
// winter.
Timestamp utc(int year, int month, int day, int hour, int minute = 0)
{
    return Timestamp::fromParts(year, month, day, hour, minute, 0, 0, 0, true);
}

// Opening with WriteOnly empties an existing file first. True needs both a successful open and
// every byte accepted; the file closes when it goes out of scope.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class CalendarPluginTest : public ::testing::Test {
protected:
    // The root that doesn't exist comes first on purpose: openFile has to pass over it and still
    // accept files below the second one. The default list is dereferenced unchecked, so the store
    // must offer one as soon as the plugin is built.
    CalendarPluginTest()
    {
        QDir(m_tmp.path()).mkpath(u"allowed/sub"_s);
        QDir(m_tmp.path()).mkpath(u"outside"_s);
        m_plugin = std::make_shared<CalendarPlugin>(
            m_root,
            [this](const QString& path) {
                m_opened.append(path);
                return m_openerAnswer;
            },
            QStringList{m_tmp.path() + u"/missing-root"_s, m_allowed});
        registerCalendarChannel(m_channels, m_plugin);
        m_defaultId = store().defaultList()->id;
    }

    // Gives the list folders their write bit back before the members are destroyed. Without it
    // QTemporaryDir couldn't delete the .ics files in a folder that a test made read-only.
    ~CalendarPluginTest() override
    {
        for (const QString& name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(m_root + u'/' + name, kWritable);
    }

    ReminderStore& store() { return m_plugin->store(); }

    // Goes through the registered channel rather than calling handle() directly, so the
    // registration is tested too, and waits until the answer is there.
    MethodResult call(const QString& method, const QVariant& arguments = {})
    {
        return test::await(
            m_channels.invoke(QString::fromLatin1(kCalendarChannel), method, arguments));
    }

    // Returns the reminder's id, or an empty string after a failed expectation.
    QString save(const QVariantMap& arguments)
    {
        const MethodResult result = call(u"createOrUpdateEvent"_s, arguments);
        EXPECT_TRUE(result.isSuccess())
            << result.code.toStdString() << ": " << result.message.toStdString();
        EXPECT_EQ(result.value.typeId(), QMetaType::QString);
        return result.value.toString();
    }

    // Holds just the three required arguments; tests add description, eventId or others
    // themselves. The start is a QVariant so that its exact type, such as int, double or null,
    // reaches the handler unchanged.
    QVariantMap event(const QVariant& startMillis, const QString& title = u"Test"_s) const
    {
        return {
            {u"calendarId"_s, m_defaultId}, {u"title"_s, title}, {u"startMillis"_s, startMillis}};
    }

    // Finds the file by the list the store reports now, so it follows a reminder that moved. An
    // unknown id and an unreadable file both give an empty array.
    QByteArray fileOf(const QString& id)
    {
        const auto reminder = store().reminder(id);
        if (!reminder)
            return {};
        QFile file(m_root + u'/' + reminder->listId + u'/' + id + u".ics"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Counts across all list folders, so a duplicate in another list shows up as well. The
    // "default" file lies beside the folders and isn't counted.
    int fileCount() const
    {
        int count = 0;
        for (const QString& list : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            count += QDir(m_root + u'/' + list).entryList({u"*.ics"_s}, QDir::Files).size();
        return count;
    }

    // Must stay the first member: m_root and m_allowed are initialised from its path, and being
    // destroyed last it outlives the plugin that works in it.
    QTemporaryDir m_tmp;
    QString m_root = m_tmp.path() + u"/reminders"_s;
    QString m_allowed = m_tmp.path() + u"/allowed"_s;
    QStringList m_opened;
    bool m_openerAnswer = true;
    MethodChannels m_channels;
    std::shared_ptr<CalendarPlugin> m_plugin;
    QString m_defaultId;
};

TEST_F(CalendarPluginTest, AnswersPermissionsAndRefusesUnknownMethods)
{
    // The argument is a plain string instead of a map, which shows that this method answers true
    // whatever it is given.
    const MethodResult permissions = call(u"requestPermissions"_s, u"ignored"_s);
    ASSERT_TRUE(permissions.isSuccess());
    EXPECT_EQ(permissions.value, QVariant(true));

    EXPECT_EQ(call(u"createEvent"_s).kind, MethodResult::Kind::NotImplemented);
    EXPECT_EQ(call(u""_s).kind, MethodResult::Kind::NotImplemented);
}

TEST_F(CalendarPluginTest, RetrieveCalendarsListsEveryListSorted)
{
    const auto expectList = [](const QVariant& value, const QString& id, const QString& name,
                               bool readOnly) {
        const QVariantMap map = value.toMap();
        EXPECT_EQ(map.value(u"id"_s), QVariant(id));
        EXPECT_EQ(map.value(u"name"_s), QVariant(name));
        EXPECT_EQ(map.value(u"isReadOnly"_s), QVariant(readOnly));
        // The size check fails if the answer gains a key that the three lookups above wouldn't
        // notice.
        EXPECT_EQ(map.size(), 3);
    };

    MethodResult result = call(u"retrieveCalendars"_s);
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.value.toList().size(), 1);
    expectList(result.value.toList()[0], m_defaultId, u"Reminders"_s, false);

    // Created in reverse order, so the expected Alpha, Reminders, Zed can't come from the order of
    // creation.
    const auto zed = store().createList(u"Zed"_s);
    const auto alpha = store().createList(u"Alpha"_s);
    ASSERT_TRUE(zed && alpha);
    // The permission changes after the list was made and the plugin isn't rebuilt, so isReadOnly
    // has to reflect the folder as it is at the call.
    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + zed->id, kReadOnly));
    result = call(u"retrieveCalendars"_s);
    const QVariantList lists = result.value.toList();
    ASSERT_EQ(lists.size(), 3);
    expectList(lists[0], alpha->id, u"Alpha"_s, false);
    expectList(lists[1], m_defaultId, u"Reminders"_s, false);
    expectList(lists[2], zed->id, u"Zed"_s, true);
}

TEST_F(CalendarPluginTest, NewReminderIsDueOnTheLocalDayWithAnAlarmAtNine)
{
    struct Case {
        const char* what;
        QVariant startMillis;
        QDate due;
        Timestamp alarm;
        const char* trigger;
    };
    const qint64 may1 = localMillis(QDate(2024, 5, 1));
    // The clock change days rule out adding nine hours to midnight: on 31 March midnight is 23:00
    // UTC the day before, and nine hours later it is 08:00 UTC, or 10:00 local, instead of the
    // expected 07:00 UTC. The double lies a quarter of a millisecond before 2 May, so rounding it
    // up would give the wrong day. The plain int is 126,000,000 ms, small enough for 32 bits, and
    // checks that a start needn't arrive as a 64-bit number.
    const std::vector<Case> cases = {
        {"summer midnight", may1, QDate(2024, 5, 1), utc(2024, 5, 1, 7),
         "TRIGGER;VALUE=DATE-TIME:20240501T070000Z"},
        {"winter midnight", localMillis(QDate(2024, 1, 15)), QDate(2024, 1, 15),
         utc(2024, 1, 15, 8), "TRIGGER;VALUE=DATE-TIME:20240115T080000Z"},
        // Still the previous day in UTC.
        {"just after local midnight", localMillis(QDate(2024, 5, 2), QTime(0, 30)),
         QDate(2024, 5, 2), utc(2024, 5, 2, 7), "TRIGGER;VALUE=DATE-TIME:20240502T070000Z"},
        {"last fraction of a day, as a double", double(may1 + 86'400'000) - 0.25, QDate(2024, 5, 1),
         utc(2024, 5, 1, 7), "TRIGGER;VALUE=DATE-TIME:20240501T070000Z"},
        {"as a plain int", int(localMillis(QDate(1970, 1, 2), QTime(12, 0)) / 1000 * 1000),
         QDate(1970, 1, 2), utc(1970, 1, 2, 8), "TRIGGER;VALUE=DATE-TIME:19700102T080000Z"},
        {"clocks go forward", localMillis(QDate(2024, 3, 31), QTime(12, 0)), QDate(2024, 3, 31),
         utc(2024, 3, 31, 7), "TRIGGER;VALUE=DATE-TIME:20240331T070000Z"},
        {"clocks go back", localMillis(QDate(2024, 10, 27), QTime(1, 0)), QDate(2024, 10, 27),
         utc(2024, 10, 27, 8), "TRIGGER;VALUE=DATE-TIME:20241027T080000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap args = event(c.startMillis, u"Vokabeln"_s);
        args[u"description"_s] = u"Kapitel 3"_s;
        const QString id = save(args);
        ASSERT_TRUE(isUuidText(id));

        const auto reminder = store().reminder(id);
        ASSERT_TRUE(reminder);
        EXPECT_EQ(reminder->listId, m_defaultId);
        EXPECT_EQ(reminder->title, u"Vokabeln"_s);
        EXPECT_EQ(reminder->notes, u"Kapitel 3"_s);
        EXPECT_EQ(reminder->due, c.due);
        EXPECT_EQ(reminder->alarm, c.alarm);
        // The stored text is checked besides the parsed reminder: the due entry must be a date
        // without a time, the trigger an absolute UTC time, and there must be a single alarm.
        const QByteArray file = fileOf(id);
        EXPECT_TRUE(file.contains("DUE;VALUE=DATE:" + c.due.toString(u"yyyyMMdd"_s).toLatin1()));
        EXPECT_TRUE(file.contains(c.trigger));
        EXPECT_EQ(file.count("BEGIN:VALARM"), 1);
    }
}

TEST_F(CalendarPluginTest, UpdateOnTheSameDayKeepsTheReminderAndItsAlarm)
{
    const qint64 morning = localMillis(QDate(2024, 5, 1), QTime(8, 0));
    QVariantMap args = event(morning, u"First"_s);
    args[u"description"_s] = u"notes"_s;
    const QString id = save(args);

    // Somebody moved the alarm; a same-day update must neither reset nor duplicate it.
    auto reminder = store().reminder(id);
    ASSERT_TRUE(reminder);
    // 15:00 UTC is 17:00 local, clearly different from the 07:00 UTC that a reset would bring
    // back.
    reminder->alarm = utc(2024, 5, 1, 15);
    ASSERT_TRUE(store().save(*reminder));

    // Three hours after 08:00 is 11:00, still 1 May, so the due day is unchanged although the
    // start differs. Building the map anew also drops the description.
    args = event(morning + 3 * 3'600'000, u"Second"_s);
    args[u"eventId"_s] = id;
    args[u"durationMinutes"_s] = 30;
    EXPECT_EQ(save(args), id);

    EXPECT_EQ(fileCount(), 1);
    reminder = store().reminder(id);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->title, u"Second"_s);
    EXPECT_EQ(reminder->notes, QString()); // no description clears the notes
    EXPECT_EQ(reminder->alarm, utc(2024, 5, 1, 15));
    EXPECT_EQ(fileOf(id).count("BEGIN:VALARM"), 1);

    // A reminder that lost its alarm gets the morning one back.
    reminder->alarm.reset();
    // The same arguments are sent again with the due day still unchanged, so the missing alarm
    // alone must cause the new one.
    ASSERT_TRUE(store().save(*reminder));
    EXPECT_EQ(save(args), id);
    EXPECT_EQ(store().reminder(id)->alarm, utc(2024, 5, 1, 7));
}

// The move crosses the end of summer time. The alarm has to be worked out afresh for the new day:
// keeping the old 07:00 UTC would ring at 08:00 local in November, while 09:00 is 08:00 UTC.
TEST_F(CalendarPluginTest, MovingTheDueDayMovesTheAlarm)
{
    const QString id = save(event(localMillis(QDate(2024, 5, 1))));
    QVariantMap args = event(localMillis(QDate(2024, 11, 3), QTime(18, 0)));
    args[u"eventId"_s] = id;
    EXPECT_EQ(save(args), id);

    const auto reminder = store().reminder(id);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->due, QDate(2024, 11, 3));
    EXPECT_EQ(reminder->alarm, utc(2024, 11, 3, 8));
    const QByteArray file = fileOf(id);
    EXPECT_EQ(file.count("BEGIN:VALARM"), 1);
    EXPECT_TRUE(file.contains("TRIGGER;VALUE=DATE-TIME:20241103T080000Z"));
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(CalendarPluginTest, BadArgumentsAreRefusedAndNothingIsWritten)
{
    const qint64 start = localMillis(QDate(2024, 5, 1));
    // These two helpers start from valid arguments and spoil a single key, so a refusal can be
    // traced to that key alone.
    const auto without = [&](const QString& key) {
        QVariantMap args = event(start);
        args.remove(key);
        return args;
    };
    const auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap args = event(start);
        args[key] = value;
        return args;
    };
    struct Case {
        const char* what;
        QVariant arguments;
    };
    // QVariant would convert a numeric string or a bool to a number, so the handler has to look at
    // the type and not at whether a conversion works. NaN and infinity do have a number type but
    // name no instant, so they need a check of their own.
    const std::vector<Case> cases = {
        {"no arguments", QVariant()},
        {"a list", QVariantList{m_defaultId, u"Test"_s, start}},
        {"a string", u"{\"calendarId\":\"x\"}"_s},
        {"startMillis as a numeric string", with(u"startMillis"_s, QString::number(start))},
        {"startMillis missing", without(u"startMillis"_s)},
        {"startMillis a bool", with(u"startMillis"_s, true)},
        {"startMillis null", with(u"startMillis"_s, QVariant())},
        {"startMillis not a number", with(u"startMillis"_s, std::nan(""))},
        {"startMillis infinite", with(u"startMillis"_s, std::numeric_limits<double>::infinity())},
        {"calendarId missing", without(u"calendarId"_s)},
        {"calendarId a number", with(u"calendarId"_s, 7)},
        {"title missing", without(u"title"_s)},
        {"title not a string", with(u"title"_s, 42)},
        {"title null", with(u"title"_s, QVariant())},
    };
    for (const Case& c : cases) {
        const MethodResult result = call(u"createOrUpdateEvent"_s, c.arguments);
        EXPECT_EQ(result.kind, MethodResult::Kind::Error) << c.what;
        EXPECT_EQ(result.code, u"bad_args"_s) << c.what;
        EXPECT_EQ(result.message, u"Missing arguments"_s) << c.what;
        EXPECT_FALSE(result.details.isValid()) << c.what;
    }
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(CalendarPluginTest, OptionalArgumentsAreLenient)
{
    // The title is an empty string, which is accepted, unlike the null or missing title refused
    // above. A description or eventId of the wrong type counts as absent: the notes stay empty and
    // a new reminder is made.
    QVariantMap args = event(localMillis(QDate(2024, 5, 1)), QString());
    args[u"description"_s] = 12;
    args[u"eventId"_s] = 12;
    const QString first = save(args);
    const auto reminder = store().reminder(first);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->title, QString());
    EXPECT_EQ(reminder->notes, QString());

    // An id nobody knows, or one that is no id at all, makes a new reminder.
    for (const QString& unknown : {newUuidV4(), u"../escape"_s}) {
        // The unknown id must not be adopted for the new reminder; "../escape" would otherwise
        // become part of a file path.
        args[u"eventId"_s] = unknown;
        const QString id = save(args);
        EXPECT_NE(id, unknown);
        EXPECT_NE(id, first);
        EXPECT_TRUE(isUuidText(id));
    }
    // One reminder from the first save and one for each of the two unknown ids.
    EXPECT_EQ(fileCount(), 3);
}

TEST_F(CalendarPluginTest, ChoosesTheNamedListElseTheDefault)
{
    const auto school = store().createList(u"Schule"_s);
    ASSERT_TRUE(school);
    QVariantMap args = event(localMillis(QDate(2024, 5, 1)));

    args[u"calendarId"_s] = u"no-such-list"_s;
    const QString fallback = save(args);
    EXPECT_EQ(store().reminder(fallback)->listId, m_defaultId);

    args[u"calendarId"_s] = school->id;
    const QString named = save(args);
    EXPECT_EQ(store().reminder(named)->listId, school->id);

    // Updating with another list moves the reminder there.
    args[u"eventId"_s] = fallback;
    EXPECT_EQ(save(args), fallback);
    EXPECT_EQ(store().reminder(fallback)->listId, school->id);
    // The reminder is moved and not copied: the default list ends up empty and the total stays at
    // two.
    EXPECT_EQ(store().reminders(m_defaultId).size(), 0);
    EXPECT_EQ(fileCount(), 2);
}

TEST_F(CalendarPluginTest, WithoutAWritableListNothingIsSaved)
{
    QVariantMap args = event(localMillis(QDate(2024, 5, 1)), u"Original"_s);
    const QString existing = save(args);
    const QByteArray before = fileOf(existing);

    const auto expectNoCalendar = [&](const char* what) {
        SCOPED_TRACE(what);
        // Day and title both differ from the saved reminder, so even a partial update would change
        // the bytes compared below. The unknown list id forces the fallback to the default list,
        // which each caller has made unusable.
        QVariantMap unknownList = event(localMillis(QDate(2024, 6, 1)), u"Changed"_s);
        unknownList[u"calendarId"_s] = newUuidV4();
        // The create has to run before the update, because the eventId stays in the map once it is
        // set.
        for (const bool update : {false, true}) {
            if (update)
                unknownList[u"eventId"_s] = existing;
            const MethodResult result = call(u"createOrUpdateEvent"_s, unknownList);
            EXPECT_EQ(result.kind, MethodResult::Kind::Error);
            EXPECT_EQ(result.code, u"no_calendar"_s);
            EXPECT_EQ(result.message, u"No writable reminders list"_s);
        }
        EXPECT_EQ(fileCount(), 1);
        EXPECT_EQ(fileOf(existing), before);
    };

    // The list folder itself stays in place and writable. Only the file that marks it as default
    // is gone, and the handler must not pick a list by itself.
    ASSERT_TRUE(QFile::rename(m_root + u"/default"_s, m_tmp.path() + u"/default"_s));
    expectNoCalendar("no default file");

    // The marker goes back first, so that the folder's permission is the only reason for the
    // second refusal.
    ASSERT_TRUE(QFile::rename(m_tmp.path() + u"/default"_s, m_root + u"/default"_s));
    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + m_defaultId, kReadOnly));
    expectNoCalendar("default list read-only");
}

TEST_F(CalendarPluginTest, SavingIntoAReadOnlyListFails)
{
    const auto archive = store().createList(u"Archiv"_s);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + archive->id, kReadOnly));
    QVariantMap args = event(localMillis(QDate(2024, 5, 1)));
    // The list exists, so there is no fallback to the writable default list: the save is tried
    // where the caller asked and its failure is reported.
    args[u"calendarId"_s] = archive->id;

    const MethodResult result = call(u"createOrUpdateEvent"_s, args);
    EXPECT_EQ(result.kind, MethodResult::Kind::Error);
    EXPECT_EQ(result.code, u"save_failed"_s);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(CalendarPluginTest, DeleteEventRemovesKnownRemindersOnly)
{
    const QString id = save(event(localMillis(QDate(2024, 5, 1))));
    const QString path = m_root + u'/' + m_defaultId + u'/' + id + u".ics"_s;
    ASSERT_TRUE(QFile::exists(path));

    // Bad or unknown ids answer false as a success, where createOrUpdateEvent would report an
    // error. The last id, joined to a list folder, would lead back to the real file, so it shows
    // that ids aren't used as paths.
    const std::vector<QVariant> refused = {
        QVariant(),
        id,
        QVariantMap{},
        QVariantMap{{u"eventId"_s, 5}},
        QVariantMap{{u"eventId"_s, newUuidV4()}},
        QVariantMap{{u"eventId"_s, u"../"_s + m_defaultId + u'/' + id}},
    };
    for (const QVariant& arguments : refused) {
        const MethodResult result = call(u"deleteEvent"_s, arguments);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value, QVariant(false));
    }
    EXPECT_TRUE(QFile::exists(path));

    const QVariantMap known{{u"eventId"_s, id}};
    EXPECT_EQ(call(u"deleteEvent"_s, known).value, QVariant(true));
    EXPECT_FALSE(QFile::exists(path));
    // Deleting the same id again is harmless and merely answers false.
    EXPECT_EQ(call(u"deleteEvent"_s, known).value, QVariant(false));
}

TEST_F(CalendarPluginTest, OpenFileOpensOnlyFilesInsideTheAllowedFolders)
{
    const QString inside = m_allowed + u"/sub/notes.pdf"_s;
    const QString outside = m_tmp.path() + u"/outside/secret.txt"_s;
    ASSERT_TRUE(writeFile(inside, "pdf"));
    ASSERT_TRUE(writeFile(outside, "secret"));
    // The links look as if they were inside the allowed folder, but two of them lead out. The
    // check therefore has to resolve a path before comparing it; link-in.pdf shows that links as
    // such aren't refused.
    ASSERT_TRUE(QFile::link(outside, m_allowed + u"/link-out.txt"_s));
    ASSERT_TRUE(QFile::link(m_tmp.path() + u"/outside"_s, m_allowed + u"/dir-link"_s));
    ASSERT_TRUE(QFile::link(inside, m_allowed + u"/link-in.pdf"_s));
    // A sibling folder whose name starts like the allowed one.
    ASSERT_TRUE(QDir(m_tmp.path()).mkdir(u"allowed-not"_s));
    ASSERT_TRUE(writeFile(m_tmp.path() + u"/allowed-not/x.txt"_s, "x"));

    // The opener is expected to get the resolved path, which can differ from the given one when
    // the temporary folder itself is reached through a link.
    const QString canonicalInside = QFileInfo(inside).canonicalFilePath();
    struct Case {
        const char* what;
        QVariant arguments;
    };
    const auto path = [](const QString& value) { return QVariantMap{{u"path"_s, value}}; };
    // The sibling "allowed-not" would pass a plain comparison of leading characters, so the match
    // must end at a folder boundary. The relative path and the file URL name the permitted file in
    // forms that are refused all the same.
    const std::vector<Case> refused = {
        {"no arguments", QVariant()},
        {"a bare string", inside},
        {"path missing", QVariantMap{}},
        {"path not a string", QVariantMap{{u"path"_s, 1}}},
        {"empty path", path(QString())},
        {"outside the roots", path(outside)},
        {"climbing out with ..", path(m_allowed + u"/../outside/secret.txt"_s)},
        {"link leading out", path(m_allowed + u"/link-out.txt"_s)},
        {"through a linked folder", path(m_allowed + u"/dir-link/secret.txt"_s)},
        {"missing file", path(m_allowed + u"/sub/missing.pdf"_s)},
        {"a folder", path(m_allowed + u"/sub"_s)},
        {"relative path", path(u"allowed/sub/notes.pdf"_s)},
        {"prefix of the root's name", path(m_tmp.path() + u"/allowed-not/x.txt"_s)},
        {"a file URL", path(QUrl::fromLocalFile(inside).toString())},
    };
    for (const Case& c : refused) {
        const MethodResult result = call(u"openFile"_s, c.arguments);
        ASSERT_TRUE(result.isSuccess()) << c.what;
        EXPECT_EQ(result.value, QVariant(false)) << c.what;
    }
    EXPECT_TRUE(m_opened.isEmpty());

    // The caller gets the opener's own answer, so a file that passes the check can still yield
    // false.
    for (const bool answer : {true, false}) {
        m_openerAnswer = answer;
        EXPECT_EQ(call(u"openFile"_s, path(inside)).value, QVariant(answer));
    }
    m_openerAnswer = true;
    EXPECT_EQ(call(u"openFile"_s, path(m_allowed + u"/link-in.pdf"_s)).value, QVariant(true));
    // Three calls reached the opener, two with the file and one with the link, and all of them got
    // the same resolved path.
    EXPECT_EQ(m_opened, QStringList(3, canonicalInside));
}

} // namespace
} // namespace tavora::runner
