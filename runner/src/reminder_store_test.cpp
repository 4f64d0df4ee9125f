/*
 * Runs ReminderStore against real folders in a temporary directory, with a clock the test sets by
 * hand. The fixture supplies the store, a ready-made reminder and the path where its file should
 * be; tests act through the store and then compare its answers with the files on disk. Some plant
 * files directly or take away folder permissions to reach the refusal paths. Most start with
 * defaultList or lists, because that first use creates the list they work in.
 */
#include "src/reminder_store.h"

#include "src/core/ids.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace tavora::runner {
namespace {

using namespace Qt::StringLiterals;

// Mode 0555: with no write bit at all, the store reports the folder as read-only even when the
// tests run as root.
constexpr auto kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr auto kWritableFolder = kReadOnlyFolder | QFile::WriteOwner;

// Writes past the store, so a test can plant stray, damaged or misplaced files.
bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened reads as empty, so comparing with expected text also fails when it
// is missing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Member order matters: m_root is built from m_tmp, and m_store takes m_root. The clock lambda
// reads m_now at each call, so assigning m_now changes the time of later saves. The root is a
// subfolder that does not exist yet, which makes the store create it and leaves room beside it for
// files that must stay out of reach.
class ReminderStoreTest : public ::testing::Test {
protected:
    ReminderStoreTest()
        : m_root(m_tmp.path() + u"/reminders"_s), m_store(m_root, [this] { return m_now; })
    {
    }

    // This body runs before the members are destroyed, so the write bits are back when m_tmp
    // deletes its tree.
    ~ReminderStoreTest() override
    {
        // Let QTemporaryDir clean up folders a test made read-only.
        for (const QString& name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(m_root + u'/' + name, kWritableFolder);
    }

    QString filePath(const QString& listId, const QString& id) const
    {
        return m_root + u'/' + listId + u'/' + id + u".ics"_s;
    }

    // Has no id, so save must give it one. The umlauts, comma and line break check that text
    // survives the trip through the file.
    Reminder newReminder(const QString& listId)
    {
        Reminder reminder;
        reminder.listId = listId;
        reminder.title = u"Vokabeln üben"_s;
        reminder.notes = u"Kapitel 3,\nSeite 12"_s;
        reminder.due = QDate(2024, 5, 1);
        reminder.alarm = Timestamp::fromParts(2024, 5, 1, 7, 0, 0, 0, 0, true);
        return reminder;
    }

    QTemporaryDir m_tmp;
    QString m_root;
    // The fraction after second 5 is there to show that saved times are cut to whole seconds.
    Timestamp m_now = Timestamp::fromParts(2024, 4, 30, 12, 0, 5, 250, 0, true);
    ReminderStore m_store;
};

// The first call on an untouched root does the setup, so lists already reports the new list and
// the default file names it.
TEST_F(ReminderStoreTest, FirstUseCreatesOneWritableDefaultList)
{
    const QList<ReminderList> lists = m_store.lists();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].title, u"Reminders"_s);
    EXPECT_FALSE(lists[0].readOnly);
    EXPECT_TRUE(isUuidText(lists[0].id));
    EXPECT_EQ(readFile(m_root + u'/' + lists[0].id + u"/displayname"_s), "Reminders");

    const auto defaultList = m_store.defaultList();
    ASSERT_TRUE(defaultList);
    EXPECT_EQ(defaultList->id, lists[0].id);

    // Another store on the same folder, and this one after losing its default, find a list
    // already there and invent nothing.
    ReminderStore again(m_root);
    EXPECT_EQ(again.lists().size(), 1);
    ASSERT_TRUE(QFile::remove(m_root + u"/default"_s));
    EXPECT_FALSE(m_store.defaultList());
    // A fresh object has not done its first use, yet it finds a list folder and stops there, so a
    // lost default file is not replaced.
    EXPECT_FALSE(ReminderStore(m_root).defaultList());
    EXPECT_EQ(m_store.lists().size(), 1);
}

// Saves a new reminder, reads it back field by field, then saves the changed copy under the same
// id.
TEST_F(ReminderStoreTest, SavesReadsAndUpdatesAReminder)
{
    const QString listId = m_store.defaultList()->id;
    Reminder reminder = newReminder(listId);
    QString error;
    ASSERT_TRUE(m_store.save(reminder, &error)) << error.toStdString();
    EXPECT_TRUE(isUuidText(reminder.id));
    EXPECT_TRUE(QFile::exists(filePath(listId, reminder.id)));
    // Stamped from the store's clock, in the whole seconds that the file keeps.
    const Timestamp firstSave = Timestamp::fromParts(2024, 4, 30, 12, 0, 5, 0, 0, true);
    EXPECT_EQ(reminder.created, firstSave);
    EXPECT_EQ(reminder.lastModified, firstSave);

    auto read = m_store.reminder(reminder.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, reminder.id);
    EXPECT_EQ(read->listId, listId);
    EXPECT_EQ(read->title, reminder.title);
    EXPECT_EQ(read->notes, reminder.notes);
    EXPECT_EQ(read->due, reminder.due);
    EXPECT_EQ(read->alarm, reminder.alarm);
    EXPECT_EQ(read->created, firstSave);
    EXPECT_FALSE(read->completed);

    // One hour in microseconds: the clock goes from 12:00:05.250 to 13:00:05.250, which is cut to
    // 13:00:05, exactly one hour after the first stamp.
    m_now = m_now.addMicroseconds(3'600'000'000);
    read->title = u"Neu"_s;
    read->completed = true;
    read->alarm.reset();
    ASSERT_TRUE(m_store.save(*read, &error)) << error.toStdString();
    const auto updated = m_store.reminder(reminder.id);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->title, u"Neu"_s);
    EXPECT_TRUE(updated->completed);
    EXPECT_FALSE(updated->alarm);
    // The copy read from disk carries its created time, and save stamps that field only when it is
    // empty.
    EXPECT_EQ(updated->created, firstSave);
    EXPECT_EQ(updated->lastModified, firstSave.addMicroseconds(3'600'000'000));
    // The same id gives the same file name, so the second save replaced the file instead of adding
    // one.
    EXPECT_EQ(m_store.reminders(listId).size(), 1);
}

// Changing listId and saving again is how a reminder moves; the old file must be gone and lookups
// must name the new list.
TEST_F(ReminderStoreTest, MovingToAnotherListLeavesOneFile)
{
    const QString from = m_store.defaultList()->id;
    const auto to = m_store.createList(u"Schule"_s);
    ASSERT_TRUE(to);
    Reminder reminder = newReminder(from);
    ASSERT_TRUE(m_store.save(reminder));

    reminder.listId = to->id;
    QString error;
    ASSERT_TRUE(m_store.save(reminder, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(filePath(from, reminder.id)));
    EXPECT_TRUE(QFile::exists(filePath(to->id, reminder.id)));
    EXPECT_EQ(m_store.reminder(reminder.id)->listId, to->id);
    EXPECT_TRUE(m_store.reminders(from).isEmpty());

    // Leaving a read-only list would delete from it: refused, nothing changes.
    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + to->id, kReadOnlyFolder));
    reminder.listId = from;
    // The target list is writable here, so the refusal can only come from the check on the list
    // the reminder would leave.
    EXPECT_FALSE(m_store.save(reminder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFile::exists(filePath(to->id, reminder.id)));
    EXPECT_FALSE(QFile::exists(filePath(from, reminder.id)));
}

// Each case breaks one precondition of save, which must return false, explain why and leave both
// the caller's reminder and the disk unchanged.
TEST_F(ReminderStoreTest, SaveFailsReadablyAndWritesNothing)
{
    const QString writable = m_store.defaultList()->id;
    const auto readOnly = m_store.createList(u"Archiv"_s);
    ASSERT_TRUE(readOnly);
    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + readOnly->id, kReadOnlyFolder));
    // Permissions are read again on each call, so the change made after createList shows at once.
    EXPECT_TRUE(m_store.list(readOnly->id)->readOnly);

    struct Case {
        const char* what;
        QString id;
        QString listId;
        QDate due;
    };
    // The second list id resolves to the real writable folder, so only the UUID check can refuse
    // it. The reminder id "../x" would land in the root as x.ics, which the last check looks for.
    const std::vector<Case> cases = {
        {"unknown list", {}, newUuidV4(), QDate(2024, 5, 1)},
        {"list id leaving the root", {}, u"../reminders/"_s + writable, QDate(2024, 5, 1)},
        {"no list", {}, {}, QDate(2024, 5, 1)},
        {"read-only list", {}, readOnly->id, QDate(2024, 5, 1)},
        {"reminder id leaving the list", u"../x"_s, writable, QDate(2024, 5, 1)},
        {"due date a file cannot hold", {}, writable, QDate(12024, 5, 1)},
    };
    for (const Case& c : cases) {
        Reminder reminder = newReminder(c.listId);
        reminder.id = c.id;
        reminder.due = c.due;
        // Declared inside the loop so that each refusal has to set its own message.
        QString error;
        EXPECT_FALSE(m_store.save(reminder, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // For the cases without an id this shows that a generated one does not leak out of a
        // failed save.
        EXPECT_EQ(reminder.id, c.id) << c.what;
    }
    EXPECT_TRUE(m_store.reminders(writable).isEmpty());
    EXPECT_TRUE(m_store.reminders(readOnly->id).isEmpty());
    EXPECT_FALSE(QFile::exists(m_root + u"/x.ics"_s));
}

TEST_F(ReminderStoreTest, IdsNeverReachOutsideTheRoot)
{
    const QString listId = m_store.defaultList()->id;
    // A well-formed reminder file outside the list folders, and one beside the root.
    Reminder reminder = newReminder(listId);
    ASSERT_TRUE(m_store.save(reminder));
    // Copies of a valid reminder are planted, so a failed lookup cannot be put down to bad
    // content.
    const QByteArray content = readFile(filePath(listId, reminder.id));
    ASSERT_TRUE(writeBytes(m_root + u"/loose.ics"_s, content));
    ASSERT_TRUE(writeBytes(m_tmp.path() + u"/outside.ics"_s, content));
    ASSERT_TRUE(QDir(m_tmp.path()).mkdir(u"outside"_s));

    // Several entries lead to something that exists: "../outside" as a list id is the folder
    // beside the root, "../../outside" as a reminder id is the planted file, and the doubled list
    // id leads back to the real list. The braced form checks that only plain UUID text is
    // accepted.
    const QStringList badIds = {
        u"../outside"_s,
        u"../../outside"_s,
        u"loose"_s,
        u".."_s,
        u""_s,
        u"/etc/passwd"_s,
        listId + u"/../"_s + listId,
        u"{"_s + reminder.id + u"}"_s,
        reminder.id + u"/"_s,
        reminder.id + u".ics"_s,
    };
    // Each text is tried both as a reminder id and as a list id.
    for (const QString& id : badIds) {
        EXPECT_FALSE(m_store.reminder(id)) << id.toStdString();
        EXPECT_FALSE(m_store.remove(id)) << id.toStdString();
        EXPECT_FALSE(m_store.list(id)) << id.toStdString();
        EXPECT_TRUE(m_store.reminders(id).isEmpty()) << id.toStdString();
    }
    EXPECT_TRUE(QFile::exists(m_tmp.path() + u"/outside.ics"_s));
    EXPECT_TRUE(QFile::exists(m_root + u"/loose.ics"_s));

    // Nor through the default file.
    ASSERT_TRUE(writeBytes(m_root + u"/default"_s, "../outside\n"));
    // The named folder exists, so the default is refused for its form and not because nothing is
    // there.
    EXPECT_FALSE(m_store.defaultList());
}

TEST(ReminderStoreEmptyRoot, HoldsNothingAndWritesNothing)
{
    ReminderStore store{QString()};
    EXPECT_TRUE(store.lists().isEmpty());
    EXPECT_FALSE(store.defaultList());
    EXPECT_FALSE(store.createList(u"Reminders"_s));
    Reminder reminder;
    // A well-formed id, so the save is refused because of the empty root and not the id's form.
    reminder.listId = newUuidV4();
    QString error;
    EXPECT_FALSE(store.save(reminder, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A second removal and an unknown id both return false, as does removal from a list that has
// become read-only.
TEST_F(ReminderStoreTest, RemovesOnlyFromWritableLists)
{
    const QString listId = m_store.defaultList()->id;
    Reminder kept = newReminder(listId);
    Reminder removed = newReminder(listId);
    ASSERT_TRUE(m_store.save(kept));
    ASSERT_TRUE(m_store.save(removed));

    EXPECT_TRUE(m_store.remove(removed.id));
    EXPECT_FALSE(QFile::exists(filePath(listId, removed.id)));
    EXPECT_FALSE(m_store.remove(removed.id));
    EXPECT_FALSE(m_store.remove(newUuidV4()));

    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + listId, kReadOnlyFolder));
    EXPECT_FALSE(m_store.remove(kept.id));
    EXPECT_TRUE(QFile::exists(filePath(listId, kept.id)));
    // A read-only list is never the default.
    EXPECT_FALSE(m_store.defaultList());
}

// Four lists are expected: the three made here and the one from first use. By code units "Alpha"
// comes before "Reminders" and "Zed".
TEST_F(ReminderStoreTest, ListsAreSortedAndDamagedFilesSkipped)
{
    const QString defaultId = m_store.defaultList()->id;
    const auto zed = m_store.createList(u"Zed"_s);
    const auto alpha = m_store.createList(u"Alpha"_s);
    const auto alphaToo = m_store.createList(u"Alpha"_s);
    ASSERT_TRUE(zed && alpha && alphaToo);
    ASSERT_TRUE(QFile::setPermissions(m_root + u'/' + zed->id, kReadOnlyFolder));
    // Folders that are not lists.
    ASSERT_TRUE(QDir(m_root).mkdir(u"not-a-list"_s));
    // Starts like a UUID but has a tail, so matching only the beginning of the name would wrongly
    // accept it.
    ASSERT_TRUE(QDir(m_root).mkdir(newUuidV4().toUpper() + u"-x"_s));

    const QList<ReminderList> lists = m_store.lists();
    ASSERT_EQ(lists.size(), 4);
    // Both lists share a title, so the smaller id must come first; the ids are random, hence the
    // order is worked out here.
    const auto [firstAlpha, secondAlpha] = std::minmax(alpha->id, alphaToo->id);
    EXPECT_EQ(lists[0].id, firstAlpha);
    EXPECT_EQ(lists[1].id, secondAlpha);
    EXPECT_EQ(lists[2].id, defaultId);
    EXPECT_EQ(lists[3].id, zed->id);
    EXPECT_TRUE(lists[3].readOnly);
    EXPECT_FALSE(lists[0].readOnly);

    Reminder good = newReminder(defaultId);
    ASSERT_TRUE(m_store.save(good));
    const QString brokenId = newUuidV4();
    // The name is a valid UUID but the calendar is cut off before its END lines, so the file is
    // found and then fails to parse.
    ASSERT_TRUE(writeBytes(filePath(defaultId, brokenId), "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\n"));
    EXPECT_FALSE(m_store.reminder(brokenId));
    const QList<Reminder> reminders = m_store.reminders(defaultId);
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_EQ(reminders[0].id, good.id);
}

} // namespace
} // namespace tavora::runner
