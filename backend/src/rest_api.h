#pragma once

#include "http.h"
#include "rest_query.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavora::backend {

class AuthApi;
class Database;
class DatabasePool;
class Router;
class SqlResult;
class Transaction;

// An error as the table API spells it: {"code", "details", "hint", "message"}, the code a
// PostgreSQL SQLSTATE or a "PGRST..." code for the request's fault.
HttpResponse restErrorResponse(const HttpError& error);

// The table endpoints under /rest/v1: reads, inserts (with upserts), updates and deletes on the
// public tables, and calls of public functions under /rest/v1/rpc. Every statement runs as the
// caller, so row-level security decides what each one sees and changes.
class RestApi {
public:
    // Reads the tables and functions from the catalogue; later schema changes need a new one.
    // An insert or upsert of more than `maxRowsPerWrite` rows is refused with 413, and so is an
    // update or delete whose filter matches more; nothing is written then.
    RestApi(DatabasePool& pool, AuthApi& auth, int maxRowsPerWrite);

    void addRoutes(Router& router);

    // Sees the rows of every insert and update before they are written, for rules on what rows
    // name outside the database; it refuses a write by throwing an HttpError.
    using WriteCheck = std::function<void(const QString& table, const QJsonArray& rows,
                                          const std::optional<QString>& user)>;
    void setWriteCheck(WriteCheck check) { m_writeCheck = std::move(check); }

private:
    struct Function {
        QString name;
        QStringList argumentNames;
        QStringList argumentTypes;
        QString returnType;
        bool returnsSet = false;
    };
    // The signed-in caller's id; none for requests with only the project key.
    using User = std::optional<QString>;

    HttpResponse read(const HttpRequest& request, const User& user);
    HttpResponse insert(const HttpRequest& request, const User& user);
    HttpResponse update(const HttpRequest& request, const User& user);
    HttpResponse remove(const HttpRequest& request, const User& user);
    HttpResponse callFunction(const HttpRequest& request, const User& user, const QString& name);

    const RestTable& table(const HttpRequest& request) const;
    // Throws a 400 with `code` for the first name the table does not have.
    void checkColumns(const RestTable& table, const QStringList& names,
                      const QString& code = QStringLiteral("PGRST204")) const;
    void loadRelations();
    // Runs `rows` (after the common table expressions `with`) as the caller and answers with
    // the rows; nothing is kept when the caller asked for one object and there is not one.
    struct ReadRange {
        qint64 offset = 0;
        QString countSql; // the rows of every page, when the caller asked for a count
    };
    // How an update or delete is held to the row cap: the rows its filter matches are counted
    // first, as _n, and its statement runs only when they are within the cap, so a refused
    // write changes nothing. Without a filter that count would need a right to read the table
    // that the write does not, so only the rows written are counted (and rolled back).
    struct RowCap {
        QString matching; // the rows the filter matches; empty without a filter
        // The count of those rows in SQL.
        QString matched() const;
    };
    // Appends the where clause of an update or delete to `sql`.
    RowCap rowCap(const RestTable& table, const RestQuery& query, RestParams& params,
                  QString& sql) const;
    // Throws the 413 when a capped write's rows ("matched", "n") pass the cap.
    void refuseOverCap(const SqlResult& result) const;
    // With a `range`, a read's answer carries its Content-Range; with a `cap`, nothing is kept
    // over it.
    HttpResponse answerRows(const HttpRequest& request, const User& user, const QString& with,
                            const QString& rows, const RestParams& params, int status,
                            bool withBody, const ReadRange* range = nullptr,
                            const RowCap* cap = nullptr);
    // Runs the writes (each without its returning clause, its table aliased _t) and answers
    // with the rows written.
    HttpResponse write(const HttpRequest& request, const User& user, const RestQuery& query,
                       const QStringList& statements, const RestParams& params, int status,
                       const RowCap* cap = nullptr);
    // Runs `sql` as the caller in `transaction`, with the begin (when due), the caller's claims
    // and role, and the commit when `commit`, in one round trip. Throws the caller's errors as
    // answers.
    SqlResult runAs(Transaction& transaction, const User& user, const QString& sql,
                    const RestParams& params, bool commit);

    DatabasePool& m_pool;
    AuthApi& m_auth;
    int m_maxRowsPerWrite;
    WriteCheck m_writeCheck;
    RestSchema m_tables;
    QHash<QString, Function> m_functions;
};

} // namespace tavora::backend
