/*
 * Reads the notes of an SQLite collection under limits on size and work. The constructor opens the
 * file, restricts the connection and checks for the notes table, in that order, so an object that
 * exists has passed all three. forEachNote then streams the fields row by row to a callback.
 * Failures that are detected leave as AnkiCollectionError through fail().
 */
#include "anki_collection.h"

#include <QFile>
#include <sqlite3.h>

namespace tavora::import {

namespace {

const char kDamaged[] = "The Anki database inside the package is damaged or not a collection.";

// Frees a statement on every way out.
struct Statement {
    // Stays null when preparing fails; finalizing null does nothing.
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

} // namespace

AnkiCollection::AnkiCollection(const QString& path, AnkiCollectionLimits limits) : m_limits(limits)
{
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use this
    // object at once.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (opened != SQLITE_OK)
            fail(QString::fromLatin1(kDamaged));
        guard();
        requireNotesTable();
    } catch (...) {
        // The destructor does not run when a constructor throws, and SQLite can hand back a
        // connection even when opening fails, so it is closed here.
        sqlite3_close_v2(m_db);
        throw;
    }
}

void AnkiCollection::guard()
{
    // Views, triggers and functions named by the stranger's schema must not run.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Caps a single string, blob or row at 64 MiB; reading a larger one ends in an error step.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, 64 * 1024 * 1024);
}

void AnkiCollection::requireNotesTable()
{
    Statement kind;
    if (sqlite3_prepare_v2(m_db, "SELECT type FROM sqlite_master WHERE name = 'notes'", -1,
                           &kind.handle, nullptr) != SQLITE_OK)
        fail(QString::fromLatin1(kDamaged));
    const int step = sqlite3_step(kind.handle);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        fail(QString::fromLatin1(kDamaged));
    // DONE means nothing is called "notes"; a view of that name gives a row with type "view" and
    // is refused too.
    if (step == SQLITE_DONE ||
        qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(kind.handle, 0)), "table") != 0)
        fail(QStringLiteral("The Anki database inside the package has no notes table."));
}

AnkiCollection::~AnkiCollection()
{
    sqlite3_close_v2(m_db);
}

void AnkiCollection::fail(const QString& what) const
{
    throw AnkiCollectionError(what.toStdString());
}

// SQLite calls this after about every 1,000 steps, and a nonzero result interrupts the query. The
// default limit of 2,000,000 blocks therefore allows about two billion steps.
int AnkiCollection::onProgress(void* self)
{
    auto* collection = static_cast<AnkiCollection*>(self);
    return ++collection->m_stepBlocks > collection->m_limits.maxStepBlocks ? 1 : 0;
}

void AnkiCollection::forEachNote(const std::function<void(const QString& fields)>& note)
{
    Statement notes;
    if (sqlite3_prepare_v2(m_db, "SELECT flds FROM notes", -1, &notes.handle, nullptr) != SQLITE_OK)
        fail(QStringLiteral("The Anki database inside the package has no notes table."));
    // Each call starts with a full budget, not what an earlier one left.
    m_stepBlocks = 0;
    sqlite3_progress_handler(m_db, 1000, &AnkiCollection::onProgress, this);
    qint64 count = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(notes.handle)) == SQLITE_ROW) {
        // The callback has already received maxNotes notes by the time this throws, so a caller
        // must be ready to drop them.
        if (++count > m_limits.maxNotes)
            fail(QStringLiteral("The deck holds more than %1 notes and was not imported.")
                     .arg(m_limits.maxNotes));
        // The text belongs to SQLite only until the next step, so it is copied into a QString. A
        // NULL field is still passed on, as an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(notes.handle, 0));
        note(text == nullptr ? QString()
                             : QString::fromUtf8(text, sqlite3_column_bytes(notes.handle, 0)));
    }
    if (step == SQLITE_INTERRUPT)
        fail(QStringLiteral("The Anki database inside the package took too long to read."));
    if (step != SQLITE_DONE)
        fail(QString::fromLatin1(kDamaged));
}

} // namespace tavora::import
