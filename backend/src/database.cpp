/*
 * Wraps a libpq connection: statements go in as UTF-8 text with parameters, and results come out
 * as rows of optional bytes or as a DatabaseError. Every statement first passes ensureConnected(),
 * which resets a broken connection and repeats its session settings. exec() sends one statement,
 * execAll() several in one round trip, and execScript() plain SQL without parameters. Transaction
 * builds on these and rolls back on destruction if it was begun and not committed.
 */
#include "database.h"

#include <algorithm>
#include <libpq-fe.h>
#include <vector>

namespace tavora::backend {

namespace {

// Replaces libpq's default, which prints notices to stderr.
void ignoreNotice(void*, const char*)
{
}

QString errorText(const PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// A statement's text and parameters as libpq takes them.
struct EncodedStatement {
    // A missing parameter becomes a null pointer, which libpq sends as SQL NULL, while an empty
    // string stays a pointer to an empty text. The pointers refer to the arrays in `encoded`, so
    // this object must live until the libpq call returns.
    explicit EncodedStatement(const SqlStatement& statement) : text(statement.sql.toUtf8())
    {
        encoded.reserve(statement.params.size());
        values.reserve(size_t(statement.params.size()));
        for (const SqlParam& param : statement.params) {
            encoded.append(param ? param->toUtf8() : QByteArray());
            values.push_back(param ? encoded.last().constData() : nullptr);
        }
    }

    QByteArray text;
    QList<QByteArray> encoded;
    std::vector<const char*> values;
};

// Takes ownership of `result` and throws when it is not a success.
SqlResult takeResult(PGresult* result, PGconn* connection)
{
    // libpq returns no result when it runs out of memory or cannot send, so the reason is on the
    // connection.
    if (result == nullptr) {
        throw DatabaseError(errorText(connection), {});
    }
    const ExecStatusType status = PQresultStatus(result);
    // Any other status throws, including the one for an empty statement.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Message and state are copied before PQclear() frees the result that holds them.
        const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        QByteArray sqlState = state ? QByteArray(state) : QByteArray();
        PQclear(result);
        throw DatabaseError(message, std::move(sqlState));
    }
    QStringList columns;
    const int columnCount = PQnfields(result);
    for (int c = 0; c < columnCount; ++c) {
        columns.append(QString::fromUtf8(PQfname(result, c)));
    }
    QList<QList<std::optional<QByteArray>>> rows;
    const int rowCount = PQntuples(result);
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QList<std::optional<QByteArray>> row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            // PQgetvalue() gives an empty string for NULL, so only this test tells the two apart.
            if (PQgetisnull(result, r, c)) {
                row.append(std::nullopt);
            } else {
                row.append(QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            }
        }
        rows.append(std::move(row));
    }
    PQclear(result);
    return SqlResult(std::move(columns), std::move(rows));
}

} // namespace

DatabaseError::DatabaseError(const QString& message, QByteArray sqlState)
    : std::runtime_error(message.toStdString()), m_sqlState(std::move(sqlState))
{
}

SqlResult::SqlResult(QStringList columns, QList<QList<std::optional<QByteArray>>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

// A null cell is an ordinary value here, but an unknown column or row throws. If two columns share
// a name, the first is found. The reference is valid only as long as this result.
const std::optional<QByteArray>& SqlResult::cell(int row, QStringView column) const
{
    const qsizetype index = m_columns.indexOf(column);
    if (index < 0 || row < 0 || row >= m_rows.size()) {
        throw std::out_of_range("no such row or column: " + column.toString().toStdString());
    }
    return m_rows[row][index];
}

std::optional<QString> SqlResult::value(int row, QStringView column) const
{
    const std::optional<QByteArray>& bytes = cell(row, column);
    if (!bytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

// NULL and an empty value both come back empty; cell() or value() tells them apart.
QByteArray SqlResult::utf8(int row, QStringView column) const
{
    return cell(row, column).value_or(QByteArray());
}

QString SqlResult::text(int row, QStringView column) const
{
    return value(row, column).value_or(QString());
}

// Results arrive in text format, where true is "t"; NULL counts as false.
bool SqlResult::boolean(int row, QStringView column) const
{
    return cell(row, column) == QByteArray("t");
}

// NULL gives 0, and so does text that is not a whole number.
qint64 SqlResult::integer(int row, QStringView column) const
{
    return cell(row, column).value_or(QByteArray("0")).toLongLong();
}

std::unique_ptr<Database> Database::connect(const QString& connectionInfo, int statementTimeoutMs)
{
    PGconn* connection = PQconnectdb(connectionInfo.toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString message = errorText(connection);
        // Even a failed connection attempt leaves an object to release, after its error text has
        // been copied.
        PQfinish(connection);
        throw DatabaseError(QStringLiteral("cannot connect to the database: ") + message, {});
    }
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    // Times leave the server as UTC so that the texts we hand out need no conversion.
    QByteArray setup = "set time zone 'UTC'";
    // The server takes 0 as no limit, and negative values are raised to it: -5 gives 0, 5000 gives
    // five seconds.
    setup += "; set statement_timeout = " + QByteArray::number(std::max(0, statementTimeoutMs));
    // Owned from here on, so the connection is closed if the setup script throws.
    auto database = std::unique_ptr<Database>(new Database(connection, setup));
    database->execScript(QString::fromLatin1(setup));
    return database;
}

Database::Database(pg_conn* connection, QByteArray setup)
    : m_connection(connection), m_setup(std::move(setup))
{
}

Database::~Database()
{
    PQfinish(m_connection);
}

// Acts only on a loss libpq has already noticed, so the statement that discovers it still fails
// and the next one reconnects. A reset starts a new session with default settings, hence the
// repeated setup. m_reconnects counts attempts, failed ones included.
void Database::ensureConnected()
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        PQreset(m_connection);
        ++m_reconnects;
        if (PQstatus(m_connection) != CONNECTION_OK) {
            throw DatabaseError(
                QStringLiteral("database connection lost: ") + errorText(m_connection), {});
        }
        takeResult(PQexec(m_connection, m_setup.constData()), m_connection);
    }
}

SqlResult Database::exec(const QString& sql, const QList<SqlParam>& params)
{
    ensureConnected();
    // Keeps its own copy of the text and parameters, so the temporary statement may go before the
    // call.
    const EncodedStatement statement({sql, params});
    return takeResult(PQexecParams(m_connection, statement.text.constData(),
                                   int(statement.values.size()), nullptr, statement.values.data(),
                                   nullptr, nullptr, 0),
                      m_connection);
}

// Uses libpq's pipeline mode. The results match the statements in order, but if any statement
// fails, the first error is thrown and no results are returned.
QList<SqlResult> Database::execAll(const QList<SqlStatement>& statements)
{
    ensureConnected();
    if (PQenterPipelineMode(m_connection) == 0) {
        throw DatabaseError(errorText(m_connection), {});
    }
    bool sent = true;
    for (const SqlStatement& statement : statements) {
        const EncodedStatement encoded(statement);
        // After one failed send the rest are skipped. libpq has copied the parameters when the
        // call returns, so each encoded statement can go at the end of its turn.
        sent = sent &&
               PQsendQueryParams(m_connection, encoded.text.constData(), int(encoded.values.size()),
                                 nullptr, encoded.values.data(), nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(m_connection) == 1;
    if (!sent) {
        const QString message = errorText(m_connection);
        // A connection that failed mid-send is reset before its next statement.
        PQexitPipelineMode(m_connection);
        throw DatabaseError(message, {});
    }
    QList<SqlResult> results;
    std::optional<DatabaseError> failure;
    // Each statement's result is followed by a null; the sync's result ends the round trip.
    for (;;) {
        PGresult* result = PQgetResult(m_connection);
        if (result == nullptr) {
            // A lost connection yields null without end and the sync never arrives, so without
            // this test the loop would not finish.
            if (PQstatus(m_connection) != CONNECTION_OK) {
                failure = failure.value_or(DatabaseError(errorText(m_connection), {}));
                break;
            }
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        // The server skips everything between a failed statement and the sync. If the second of
        // three fails, the loop sees a result, an error, an aborted one and then the sync.
        if (status == PGRES_PIPELINE_ABORTED) {
            PQclear(result);
            continue;
        }
        try {
            results.append(takeResult(result, m_connection));
        } catch (const DatabaseError& error) {
            // The error is kept rather than thrown at once, because the remaining results must be
            // read before pipeline mode can be left.
            failure = failure.value_or(error);
        }
    }
    PQexitPipelineMode(m_connection);
    if (failure) {
        throw *failure;
    }
    return results;
}

// PQexec() accepts several statements separated by semicolons, which the parameter form does not.
// The results are discarded, but an error still throws.
void Database::execScript(const QString& sql)
{
    ensureConnected();
    takeResult(PQexec(m_connection, sql.toUtf8().constData()), m_connection);
}

bool Database::ping()
{
    // A connection whose server went away still looks fine until a statement fails on it;
    // the second try reconnects.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            exec(QStringLiteral("select 1"));
            return true;
        } catch (const DatabaseError&) {
        }
    }
    return false;
}

// With `later`, nothing is sent yet; the first run() puts the begin in front of its own statements
// and saves a round trip.
Transaction::Transaction(Database& database, bool later) : m_database(database), m_begun(!later)
{
    if (m_begun) {
        m_database.exec(QStringLiteral("begin"));
    }
}

// Also runs while an exception unwinds, so a database error from the rollback must not escape.
Transaction::~Transaction()
{
    if (m_open && m_begun) {
        try {
            m_database.exec(QStringLiteral("rollback"));
        } catch (const DatabaseError&) {
            // The connection is gone; the server has dropped the transaction with it.
        }
    }
}

// Adds begin and commit where needed and removes their results, so the caller gets one per
// statement. For a later transaction with two statements and commit, four are sent and the first
// and last results dropped.
QList<SqlResult> Transaction::run(const QList<SqlStatement>& statements, bool commit)
{
    QList<SqlStatement> all;
    const bool begins = !m_begun;
    if (begins) {
        all.append({QStringLiteral("begin"), {}});
    }
    all += statements;
    if (commit) {
        all.append({QStringLiteral("commit"), {}});
    }
    // Begun even when it fails: a failed statement leaves the transaction to roll back.
    m_begun = true;
    QList<SqlResult> results = m_database.execAll(all);
    // Reached only when every statement succeeded, the commit included; after a throw the
    // transaction stays open for the destructor to roll back.
    if (commit) {
        m_open = false;
        results.removeLast();
    }
    if (begins) {
        results.removeFirst();
    }
    return results;
}

void Transaction::commit()
{
    // If this throws, m_open stays true and the destructor still tries a rollback.
    m_database.exec(QStringLiteral("commit"));
    m_open = false;
}

} // namespace tavora::backend
