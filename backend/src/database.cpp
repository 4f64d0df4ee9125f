#include "database.h"

#include <libpq-fe.h>

namespace tavora::backend {

namespace {

void ignoreNotice(void*, const char*)
{
}

QString errorText(const PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// Takes ownership of `result` and throws when it is not a success.
SqlResult takeResult(PGresult* result, PGconn* connection)
{
    if (result == nullptr) {
        throw DatabaseError(errorText(connection), {});
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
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
    QList<QList<std::optional<QString>>> rows;
    const int rowCount = PQntuples(result);
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QList<std::optional<QString>> row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            if (PQgetisnull(result, r, c)) {
                row.append(std::nullopt);
            } else {
                row.append(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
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

SqlResult::SqlResult(QStringList columns, QList<QList<std::optional<QString>>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

std::optional<QString> SqlResult::value(int row, QStringView column) const
{
    const qsizetype index = m_columns.indexOf(column);
    if (index < 0 || row < 0 || row >= m_rows.size()) {
        throw std::out_of_range("no such row or column: " + column.toString().toStdString());
    }
    return m_rows[row][index];
}

QString SqlResult::text(int row, QStringView column) const
{
    return value(row, column).value_or(QString());
}

bool SqlResult::boolean(int row, QStringView column) const
{
    return value(row, column) == QStringLiteral("t");
}

qint64 SqlResult::integer(int row, QStringView column) const
{
    return value(row, column).value_or(QStringLiteral("0")).toLongLong();
}

std::unique_ptr<Database> Database::connect(const QString& connectionInfo)
{
    PGconn* connection = PQconnectdb(connectionInfo.toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString message = errorText(connection);
        PQfinish(connection);
        throw DatabaseError(QStringLiteral("cannot connect to the database: ") + message, {});
    }
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    auto database = std::unique_ptr<Database>(new Database(connection));
    // Times leave the server as UTC so that the texts we hand out need no conversion.
    database->exec(QStringLiteral("set time zone 'UTC'"));
    return database;
}

Database::Database(pg_conn* connection) : m_connection(connection)
{
}

Database::~Database()
{
    PQfinish(m_connection);
}

void Database::ensureConnected()
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        PQreset(m_connection);
        if (PQstatus(m_connection) != CONNECTION_OK) {
            throw DatabaseError(
                QStringLiteral("database connection lost: ") + errorText(m_connection), {});
        }
        takeResult(PQexec(m_connection, "set time zone 'UTC'"), m_connection);
    }
}

SqlResult Database::exec(const QString& sql, const QList<SqlParam>& params)
{
    ensureConnected();
    QList<QByteArray> encoded;
    encoded.reserve(params.size());
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const SqlParam& param : params) {
        encoded.append(param ? param->toUtf8() : QByteArray());
    }
    for (qsizetype i = 0; i < params.size(); ++i) {
        values.push_back(params[i] ? encoded[i].constData() : nullptr);
    }
    const QByteArray text = sql.toUtf8();
    return takeResult(PQexecParams(m_connection, text.constData(), int(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0),
                      m_connection);
}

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

Transaction::Transaction(Database& database) : m_database(database)
{
    m_database.exec(QStringLiteral("begin"));
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_database.exec(QStringLiteral("rollback"));
        } catch (const DatabaseError&) {
            // The connection is gone; the server has dropped the transaction with it.
        }
    }
}

void Transaction::commit()
{
    m_database.exec(QStringLiteral("commit"));
    m_open = false;
}

} // namespace tavora::backend
