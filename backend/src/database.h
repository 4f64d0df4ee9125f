#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

struct pg_conn;

namespace tavora::backend {

// A failed statement or connection; carries the SQLSTATE so callers can tell a unique
// violation from a broken connection.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& message, QByteArray sqlState);
    const QByteArray& sqlState() const { return m_sqlState; }
    bool isUniqueViolation() const { return m_sqlState == "23505"; }
    // Cancelled by the statement time-out (or by an operator).
    bool isCancelled() const { return m_sqlState == "57014"; }

private:
    QByteArray m_sqlState;
};

using SqlParam = std::optional<QString>;

struct SqlStatement {
    QString sql;
    QList<SqlParam> params;
};

// A result in text form: every value is the server's text output, or null. Values are kept as
// the server's UTF-8, so that an answer written on as it came (a JSON body) is never converted.
class SqlResult {
public:
    SqlResult() = default;
    SqlResult(QStringList columns, QList<QList<std::optional<QByteArray>>> rows);

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QStringList& columns() const { return m_columns; }
    std::optional<QString> value(int row, QStringView column) const;
    // The value's UTF-8 as the server sent it, or an empty text for null.
    QByteArray utf8(int row, QStringView column) const;
    // The value, or an empty text for null.
    QString text(int row, QStringView column) const;
    bool boolean(int row, QStringView column) const;
    qint64 integer(int row, QStringView column) const;

private:
    const std::optional<QByteArray>& cell(int row, QStringView column) const;

    QStringList m_columns;
    QList<QList<std::optional<QByteArray>>> m_rows;
};

// One libpq connection, used from one thread. Statements are always parameterised.
class Database {
public:
    // A statement running longer than `statementTimeoutMs` is cancelled by the server (SQLSTATE
    // 57014); 0 lets statements run as long as they take (migrations).
    static std::unique_ptr<Database> connect(const QString& connectionInfo,
                                             int statementTimeoutMs = 0);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    SqlResult exec(const QString& sql, const QList<SqlParam>& params = {});
    // The statements in one round trip, in order: their results, or the first failure (the
    // statements after it are skipped).
    QList<SqlResult> execAll(const QList<SqlStatement>& statements);
    // Several statements without parameters, e.g. a migration file.
    void execScript(const QString& sql);
    // Whether the server answers, reconnecting once when the connection was lost.
    bool ping();
    // How often the connection was opened again.
    int reconnects() const { return m_reconnects; }

private:
    Database(pg_conn* connection, QByteArray setup);
    void ensureConnected();

    pg_conn* m_connection;
    // Session settings, made again on every new connection.
    QByteArray m_setup;
    int m_reconnects = 0;
};

// Rolls back unless committed, so that an exception anywhere leaves nothing half-written.
class Transaction {
public:
    // Begins now, or with the first run() when `later`, saving a round trip.
    explicit Transaction(Database& database, bool later = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The statements in one round trip, after the begin when it is still due and before the
    // commit when `commit`: their results. Throws the first failure.
    QList<SqlResult> run(const QList<SqlStatement>& statements, bool commit);
    void commit();

private:
    Database& m_database;
    bool m_begun;
    bool m_open = true;
};

} // namespace tavora::backend
