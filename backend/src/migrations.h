#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavora::backend {

class Database;

struct Migration {
    QString name; // the file name, e.g. "001_auth.sql"; the order is the name's order
    QString sql;
};

// The migrations built into the program, in the order they apply.
QList<Migration> bundledMigrations();

// Applies every migration not yet recorded in schema_migrations, each in its own transaction,
// and returns the names applied. Servers starting at once on one database take turns.
QStringList applyMigrations(Database& database, const QList<Migration>& migrations);

// Writes the blocked phrases this program was built with into the table that the moderation
// triggers read, replacing whatever an older build wrote there.
void storeBlockedPhrases(Database& database);

} // namespace tavora::backend
