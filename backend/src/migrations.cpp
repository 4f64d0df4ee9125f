/*
 * Brings a database up to date from the SQL scripts compiled into the program, and refills its
 * table of blocked phrases. A migration's script and the row that records it share one
 * transaction, so they are committed or lost together. Both writers take the same advisory lock,
 * so they also wait for each other.
 */
#include "migrations.h"

#include "database.h"
#include "tavora/blocked_phrases.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace tavora::backend {

namespace {

// Any constant shared by all our servers; it names the lock that serialises migration runs.
constexpr auto kMigrationLockKey = "7346271";

} // namespace

QList<Migration> bundledMigrations()
{
    QList<Migration> migrations;
    const QDir dir(QStringLiteral(":/sql"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read migration " + name.toStdString());
        }
        migrations.append({name, QString::fromUtf8(file.readAll())});
    }
    return migrations;
}

QStringList applyMigrations(Database& database, const QList<Migration>& migrations)
{
    database.exec(QStringLiteral("create table if not exists public.schema_migrations ("
                                 "name text primary key, "
                                 "applied_at timestamptz not null default now())"));
    QList<Migration> ordered = migrations;
    // Names compare character by character, so numbers need leading zeros: "10_x.sql" would sort
    // before "9_x.sql".
    std::sort(ordered.begin(), ordered.end(),
              [](const Migration& a, const Migration& b) { return a.name < b.name; });
    QStringList applied;
    for (const Migration& migration : ordered) {
        Transaction transaction(database);
        // The lock has to come before the lookup. A second server waits here until the first one's
        // transaction ends, and its query then finds the recorded name.
        database.exec(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kMigrationLockKey));
        const SqlResult done =
            database.exec(QStringLiteral("select 1 from public.schema_migrations where name = $1"),
                          {migration.name});
        if (!done.isEmpty()) {
            continue;
        }
        try {
            database.execScript(migration.sql);
        } catch (const DatabaseError& error) {
            // Keeps the SQLSTATE and adds the migration's name. The throw also ends the loop:
            // earlier migrations stay committed and later ones are not tried.
            throw DatabaseError(
                QStringLiteral("migration %1 failed: %2").arg(migration.name, error.what()),
                error.sqlState());
        }
        database.exec(QStringLiteral("insert into public.schema_migrations (name) values ($1)"),
                      {migration.name});
        transaction.commit();
        applied.append(migration.name);
    }
    return applied;
}

void storeBlockedPhrases(Database& database)
{
    Transaction transaction(database);
    database.exec(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kMigrationLockKey));
    // Deleting and refilling in one transaction means that other sessions see the old list or the
    // new one, but no empty table.
    database.exec(QStringLiteral("delete from publishing.blocked_phrases"));
    for (const std::u16string_view phrase : kBlockedPhrases) {
        database.exec(QStringLiteral("insert into publishing.blocked_phrases (phrase) values ($1)"),
                      {QString::fromUtf16(phrase.data(), qsizetype(phrase.size()))});
    }
    transaction.commit();
}

} // namespace tavora::backend
