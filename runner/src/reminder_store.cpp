/*
 * Keeps reminder lists as folders and reminders as iCalendar files, looking at the disk again on
 * each call instead of caching. Public methods first run ensureFirstList, which prepares an unused
 * root once per object, and then go through listIds, readList and findReminderList, which let only
 * UUID names become list or reminder paths. Writes go through writeFileAtomically, so a reader
 * meets the old or the new content, not half of it. Besides the root and the clock, the first-use
 * flag is the only state.
 */
#include "src/reminder_store.h"

#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/ical.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace tavora::runner {

using namespace Qt::StringLiterals;

namespace {

constexpr auto kDefaultFile = "default";
constexpr auto kDisplayNameFile = "displayname";
constexpr auto kReminderSuffix = ".ics";
constexpr auto kFirstListTitle = "Reminders";
// Far above any real reminder; keeps a stray huge file from being read whole.
constexpr qint64 kMaxReminderBytes = 1 << 20;
// Cap for the default and displayname files; a larger one counts as unreadable.
constexpr qint64 kMaxSmallFileBytes = 64 * 1024;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Root ignores permission bits, so a folder nobody may write to counts as read-only even
// when this process could write there.
bool isWritableFolder(const QFileInfo& info)
{
    // Mode 0555 has none of these bits and is read-only for everyone; 0755 has the owner bit, but
    // isWritable still makes it read-only for other ordinary users.
    constexpr auto kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && info.permissions().testAnyFlags(kAnyWrite);
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte beyond the limit tells a file of exactly 65536 bytes, which passes, from
    // a longer one, which yields 65537 and is refused without reading the rest.
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

// QSaveFile collects the data in a temporary file and commit renames it over the target, so a
// failure at any of the three steps leaves an existing file as it was.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Whole seconds, as the file keeps them.
Timestamp wholeSecondsUtc(const Timestamp& stamp)
{
    const std::int64_t micros = stamp.microsecondsSinceEpoch();
    // The % operator keeps the sign of its left side, so the remainder is shifted into 0..999999
    // to round down before 1970 too: 5,250,000 gives 5,000,000, and -1 gives -1,000,000 instead of
    // 0.
    const std::int64_t floored =
        micros - ((micros % kMicrosPerSecond) + kMicrosPerSecond) % kMicrosPerSecond;
    return Timestamp::fromMicrosecondsSinceEpoch(floored, true);
}

// iCalendar dates have exactly four year digits, so a year such as 12024 cannot be written.
bool yearFitsFile(int year)
{
    return year >= 1 && year <= 9999;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// An empty root must stay empty: listIds, readList and createList test for it, and without that
// test a joined path would start at "/".
ReminderStore::ReminderStore(QString rootDir, Now now)
    : m_root(rootDir.isEmpty() ? QString() : QDir::cleanPath(rootDir)), m_now(std::move(now))
{
}

QList<ReminderList> ReminderStore::lists()
{
    ensureFirstList();
    QList<ReminderList> result;
    for (const QString& id : listIds()) {
        if (auto list = readList(id))
            result.append(*list);
    }
    // Titles may repeat; the id as second key keeps equal titles in the same order on every call.
    std::sort(result.begin(), result.end(), [](const ReminderList& a, const ReminderList& b) {
        if (const int order = compareCodeUnits(a.title, b.title))
            return order < 0;
        return lessCodeUnits(a.id, b.id);
    });
    return result;
}

std::optional<ReminderList> ReminderStore::list(const QString& listId)
{
    ensureFirstList();
    return readList(listId);
}

std::optional<ReminderList> ReminderStore::defaultList()
{
    ensureFirstList();
    const auto data =
        readSmallFile(m_root + u'/' + QLatin1StringView(kDefaultFile), kMaxSmallFileBytes);
    if (!data)
        return std::nullopt;
    const auto text = decodeUtf8Strict(*data);
    if (!text)
        return std::nullopt;
    // The trim removes the newline that setDefaultList appends. readList then vets the text like
    // any other id, so a path or the id of a deleted list gives no default.
    auto list = readList(text->trimmed());
    if (!list || list->readOnly)
        return std::nullopt;
    return list;
}

std::optional<ReminderList> ReminderStore::createList(const QString& title, QString* error)
{
    ensureFirstList();
    if (m_root.isEmpty()) {
        setError(error, u"No reminders folder"_s);
        return std::nullopt;
    }
    const ReminderList list{newUuidV4(), title, false};
    const QString path = listPath(list.id);
    // mkpath creates missing parents as well, so the root itself need not exist on first use.
    if (!QDir().mkpath(path)) {
        setError(error, u"Could not create the reminders list folder"_s);
        return std::nullopt;
    }
    QString writeError;
    if (!writeFileAtomically(path + u'/' + QLatin1StringView(kDisplayNameFile), title.toUtf8(),
                             &writeError)) {
        // A folder left without its title file would still be listed, with its id as the title, so
        // it is removed whole.
        QDir(path).removeRecursively();
        setError(error, u"Could not write the list title: "_s + writeError);
        return std::nullopt;
    }
    return list;
}

bool ReminderStore::setDefaultList(const QString& listId, QString* error)
{
    ensureFirstList();
    if (!readList(listId)) {
        setError(error, u"Reminders list not found"_s);
        return false;
    }
    QString writeError;
    if (!writeFileAtomically(m_root + u'/' + QLatin1StringView(kDefaultFile),
                             listId.toUtf8() + '\n', &writeError)) {
        setError(error, u"Could not write the default list: "_s + writeError);
        return false;
    }
    return true;
}

std::optional<Reminder> ReminderStore::reminder(const QString& id)
{
    ensureFirstList();
    const auto listId = findReminderList(id);
    if (!listId)
        return std::nullopt;
    return readReminder(*listId, id);
}

QList<Reminder> ReminderStore::reminders(const QString& listId)
{
    ensureFirstList();
    QList<Reminder> result;
    // This vets the id before it becomes part of a path; an unknown list gives the same empty
    // result as a list without reminders.
    if (!readList(listId))
        return result;
    const QString suffix = QLatin1StringView(kReminderSuffix);
    const QStringList names =
        QDir(listPath(listId)).entryList({u"*"_s + suffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString id = name.chopped(suffix.size());
        if (!isUuidText(id))
            continue;
        if (auto reminder = readReminder(listId, id))
            result.append(*reminder);
    }
    return result;
}

bool ReminderStore::save(Reminder& reminder, QString* error)
{
    ensureFirstList();
    // All changes go into a copy, so the caller's reminder gets its new id and times only on
    // success and is untouched when false is returned.
    Reminder saved = reminder;
    if (saved.id.isEmpty()) {
        saved.id = newUuidV4();
    } else if (!isUuidText(saved.id)) {
        setError(error, u"Invalid reminder id"_s);
        return false;
    }
    const auto target = readList(saved.listId);
    if (!target) {
        setError(error, u"Reminders list not found"_s);
        return false;
    }
    if (target->readOnly) {
        setError(error, u"Reminders list is read-only"_s);
        return false;
    }
    // The alarm is judged by its UTC year, which can differ from the local one around New Year. An
    // invalid due date means none and passes.
    if ((saved.due.isValid() && !yearFitsFile(saved.due.year())) ||
        (saved.alarm && !yearFitsFile(saved.alarm->toUtc().year()))) {
        setError(error, u"Date out of range"_s);
        return false;
    }
    // The old list is looked up on disk, not taken from the caller. Moving deletes a file there,
    // so that list must be writable too, checked before anything is written.
    const auto previousListId = findReminderList(saved.id);
    const bool moving = previousListId && *previousListId != target->id;
    if (moving) {
        const auto previous = readList(*previousListId);
        if (!previous || previous->readOnly) {
            setError(error, u"The reminder's current list is read-only"_s);
            return false;
        }
    }

    const QString suffix = QLatin1StringView(kReminderSuffix);
    const QString path = listPath(target->id) + u'/' + saved.id + suffix;
    // QSaveFile writes through a symbolic link; a reminder file is never one.
    if (QFileInfo(path).isSymLink()) {
        setError(error, u"Reminder file is a symbolic link"_s);
        return false;
    }

    // Fractions are dropped here so that the times handed back to the caller equal those read from
    // the file later.
    const Timestamp now = wholeSecondsUtc(m_now ? m_now() : Timestamp::systemNow(true));
    if (!saved.created)
        saved.created = now;
    saved.lastModified = now;
    // The values are positional: created and lastModified have the same type, so swapping them
    // would still compile.
    const ical::Todo todo{saved.id,    saved.title,   saved.notes,        saved.due,
                          saved.alarm, saved.created, saved.lastModified, saved.completed};
    QString writeError;
    if (!writeFileAtomically(path, ical::writeTodo(todo), &writeError)) {
        setError(error, u"Could not write reminder: "_s + writeError);
        return false;
    }
    if (moving && !QFile::remove(listPath(*previousListId) + u'/' + saved.id + suffix)) {
        // Two copies would make the reminder's list ambiguous; undo the move instead.
        QFile::remove(path);
        setError(error, u"Could not remove the reminder from its previous list"_s);
        return false;
    }
    reminder = saved;
    return true;
}

bool ReminderStore::remove(const QString& id)
{
    ensureFirstList();
    const auto listId = findReminderList(id);
    if (!listId)
        return false;
    // The list is checked even though the file was found, because root could delete from a folder
    // without write bits.
    const auto list = readList(*listId);
    if (!list || list->readOnly)
        return false;
    return QFile::remove(listPath(*listId) + u'/' + id + QLatin1StringView(kReminderSuffix));
}

void ReminderStore::ensureFirstList()
{
    if (m_firstUseDone)
        return;
    // Set before any work because createList and setDefaultList call this method again; set later,
    // they would recurse without end. It also means a failed attempt is not repeated by this
    // object.
    m_firstUseDone = true;
    if (!listIds().isEmpty())
        return;
    QString error;
    const auto list = createList(QString::fromLatin1(kFirstListTitle), &error);
    if (!list || !setDefaultList(list->id, &error))
        logLine(LogKind::Failure, u"Could not create the first reminders list: "_s + error);
}

QStringList ReminderStore::listIds() const
{
    if (m_root.isEmpty())
        return {};
    QStringList ids =
        QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    ids.removeIf([](const QString& name) { return !isUuidText(name); });
    return ids;
}

QString ReminderStore::listPath(const QString& listId) const
{
    return m_root + u'/' + listId;
}

std::optional<ReminderList> ReminderStore::readList(const QString& listId) const
{
    if (m_root.isEmpty() || !isUuidText(listId))
        return std::nullopt;
    const QFileInfo info(listPath(listId));
    // isDir follows symbolic links, so a link to a folder needs its own test; listIds leaves links
    // out as well.
    if (!info.isDir() || info.isSymLink())
        return std::nullopt;
    // The id serves as title until a displayname that is readable, valid UTF-8 and not blank
    // replaces it.
    ReminderList list{listId, listId, !isWritableFolder(info)};
    const auto data = readSmallFile(info.filePath() + u'/' + QLatin1StringView(kDisplayNameFile),
                                    kMaxSmallFileBytes);
    if (data) {
        if (const auto title = decodeUtf8Strict(*data); title && !title->trimmed().isEmpty())
            list.title = title->trimmed();
    }
    return list;
}

std::optional<QString> ReminderStore::findReminderList(const QString& id)
{
    if (!isUuidText(id))
        return std::nullopt;
    // The first match in folder-name order wins, so the lookup relies on an id having its file in
    // one list only.
    for (const QString& listId : listIds()) {
        const QFileInfo info(listPath(listId) + u'/' + id + QLatin1StringView(kReminderSuffix));
        if (info.isFile() && !info.isSymLink())
            return listId;
    }
    return std::nullopt;
}

// Builds the path unchecked: callers must pass a list id from listIds or accepted by readList, and
// an id that passed isUuidText.
std::optional<Reminder> ReminderStore::readReminder(const QString& listId, const QString& id) const
{
    const QString path = listPath(listId) + u'/' + id + QLatin1StringView(kReminderSuffix);
    const auto data = readSmallFile(path, kMaxReminderBytes);
    QString error;
    const auto todo = data ? ical::readTodo(*data, &error) : std::nullopt;
    if (!todo) {
        logLine(LogKind::Failure, u"Could not read reminder %1: %2"_s.arg(
                                      id, data ? error : u"unreadable or too large"_s));
        return std::nullopt;
    }
    // The file name is the id; a differing UID inside does not move the reminder.
    return Reminder{id,          listId,        todo->summary,      todo->description, todo->due,
                    todo->alarm, todo->created, todo->lastModified, todo->completed};
}

} // namespace tavora::runner
