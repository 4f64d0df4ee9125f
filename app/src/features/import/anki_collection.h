#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

struct sqlite3;

namespace tavora::import {

// What reading an untrusted collection may cost.
struct AnkiCollectionLimits {
    qint64 maxNotes = 500'000;
    // SQLite virtual-machine steps, counted in blocks of 1,000.
    qint64 maxStepBlocks = 2'000'000;
};

class AnkiCollectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The collection database of an Anki package, opened read-only. The file comes from a
// stranger: the schema's own code is not trusted, "notes" must be a plain table, and the
// reading stops after a bounded amount of work.
class AnkiCollection {
public:
    // Throws AnkiCollectionError when the file is not a readable collection.
    AnkiCollection(const QString& path, AnkiCollectionLimits limits = {});
    ~AnkiCollection();
    AnkiCollection(const AnkiCollection&) = delete;
    AnkiCollection& operator=(const AnkiCollection&) = delete;

    // Calls `note` with each note's "flds" in the database's order; throws AnkiCollectionError
    // when the database is damaged or a limit is reached.
    void forEachNote(const std::function<void(const QString& fields)>& note);

private:
    void guard();
    void requireNotesTable();
    [[noreturn]] void fail(const QString& what) const;
    static int onProgress(void* self);

    AnkiCollectionLimits m_limits;
    qint64 m_stepBlocks = 0;
    ::sqlite3* m_db = nullptr;
};

} // namespace tavora::import
