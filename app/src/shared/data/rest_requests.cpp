/*
 * Turns table reads, writes and procedure calls into REST requests sent through
 * BackendClient::sendChecked, and turns the answers into JSON. Reads are layered: selectText
 * fetches one body, selectTextsIn repeats it chunk after chunk, and selectRows and selectRowsIn
 * parse what those two return. Upserts run from upsertRow through upsertRows down to upsertText,
 * which builds the request. Nothing is kept between calls; the client is held by reference and has
 * to outlive the running task.
 */
#include "src/shared/data/rest_requests.h"

#include <QUrl>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"

namespace tavora::rest_requests {

void addParam(QUrlQuery& query, const QString& key, const QString& value)
{
    // The encoded form is plain ASCII, so fromLatin1 loses nothing: "a&b" becomes "a%26b". The key
    // is added as it stands and must hold no separators itself.
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

QString eq(const QString& value)
{
    return QStringLiteral("eq.") + value;
}

QString inList(const QStringList& values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (QString value : values) {
        // Backslashes are doubled before quotes are escaped; in the other order this step would
        // double the backslashes that escaping the quotes adds. The value a"b ends up as "a\"b",
        // and an empty list gives "in.()".
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'"', QStringLiteral("\\\""));
        quoted.append(u'"' + value + u'"');
    }
    return QStringLiteral("in.(") + quoted.join(u',') + u')';
}

QList<QStringList> chunked(const QStringList& values, qsizetype size)
{
    QList<QStringList> chunks;
    // 250 values at size 100 give chunks starting at 0, 100 and 200, the last holding 50. No
    // values give no chunks. The size must be positive, or the loop would not advance.
    for (qsizetype at = 0; at < values.size(); at += size)
        chunks.append(values.mid(at, size));
    return chunks;
}

std::optional<QString> splitPoint(const QStringList& ids)
{
    if (ids.size() < kSplitReadAt)
        return std::nullopt;
    // Sorts a copy, so the caller's order stays. With 400 distinct ids the result is sorted[200],
    // which leaves 200 ids below it and 200 from it upwards.
    QStringList sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

QString caughtErrorText()
{
    try {
        // Rethrows the exception in flight to learn its type. With none being handled, this would
        // terminate the program.
        throw;
    } catch (const std::exception& e) {
        return redactSecrets(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace {

// The query of one chunk of an "in" read.
QUrlQuery inQuery(const QString& select, const QList<QPair<QString, QString>>& filters,
                  const QString& column, const QStringList& chunk)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("select"), select);
    for (const auto& [key, value] : filters)
        addParam(query, key, value);
    addParam(query, column, inList(chunk));
    return query;
}

void appendRowsOfText(QList<Json>& rows, const QByteArray& text)
{
    Json parsed = parseJson(text);
    // An answer that is a single object counts as a failure here, so it can't pass for an empty
    // result.
    if (!parsed.is_array())
        throw std::runtime_error("the backend answered no list of rows");
    // Just the first text reserves its exact size; for later chunks the list grows by itself as
    // rows are appended.
    if (rows.isEmpty())
        rows.reserve(qsizetype(parsed.size()));
    for (Json& row : parsed.get_ref<Json::array_t&>())
        rows.append(std::move(row));
}

} // namespace

QCoro::Task<QByteArray> selectText(BackendClient& client, QString table, QUrlQuery query)
{
    auto pending = client.sendChecked("GET", QStringLiteral("/rest/v1/") + table, query);
    const HttpReply reply = co_await pending;
    co_return reply.body;
}

QCoro::Task<QList<QByteArray>> selectTextsIn(BackendClient& client, QString table, QString select,
                                             QString column, QStringList values,
                                             QList<QPair<QString, QString>> filters)
{
    QList<QByteArray> texts;
    const QList<QStringList> chunks = chunked(values);
    // The requests run one after another, so the texts follow the order of the values' chunks. A
    // failure in a later chunk throws and drops the texts already read. A value repeated in two
    // chunks brings its rows twice.
    for (const QStringList& chunk : chunks) {
        auto pending = selectText(client, table, inQuery(select, filters, column, chunk));
        texts.append(co_await pending);
    }
    co_return texts;
}

QCoro::Task<QList<Json>> selectRows(BackendClient& client, QString table, QUrlQuery query)
{
    auto pending = selectText(client, std::move(table), std::move(query));
    const QByteArray text = co_await pending;
    QList<Json> rows;
    appendRowsOfText(rows, text);
    co_return rows;
}

QCoro::Task<QList<Json>> selectRowsIn(BackendClient& client, QString table, QString select,
                                      QString column, QStringList values,
                                      QList<QPair<QString, QString>> filters)
{
    auto pending = selectTextsIn(client, std::move(table), std::move(select), std::move(column),
                                 std::move(values), std::move(filters));
    const QList<QByteArray> texts = co_await pending;
    QList<Json> rows;
    // Parsing starts once the texts of all chunks are there. An empty list of values ends here
    // with no rows and without a request.
    for (const QByteArray& text : texts)
        appendRowsOfText(rows, text);
    co_return rows;
}

QStringList columnTexts(const QList<Json>& rows, std::string_view column)
{
    // The result can be shorter than the rows, so an index into it does not point at the matching
    // row.
    QStringList texts;
    for (const Json& row : rows)
        if (auto text = looseString(row, column))
            texts.append(std::move(*text));
    return texts;
}

QCoro::Task<> upsertRow(BackendClient& client, QString table, Json row, QString onConflict)
{
    return upsertRows(client, std::move(table), std::move(row), std::move(onConflict), false);
}

QCoro::Task<> upsertRows(BackendClient& client, QString table, Json rows, QString onConflict,
                         bool ignoreDuplicates)
{
    // The JSON text is written in this call, before upsertText starts. Neither this function nor
    // upsertRow is a coroutine; they hand on the task of the next one.
    return upsertText(client, std::move(table), QByteArray::fromStdString(dumpJson(rows)),
                      std::move(onConflict), ignoreDuplicates);
}

QCoro::Task<> upsertText(BackendClient& client, QString table, QByteArray rows, QString onConflict,
                         bool ignoreDuplicates)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("on_conflict"), onConflict);
    // Merging overwrites the sent columns of a row that conflicts on the given column, while
    // ignoring leaves that row alone. With return=minimal the backend sends no rows back, so the
    // reply is not read.
    const QByteArray prefer = ignoreDuplicates ? "resolution=ignore-duplicates,return=minimal"
                                               : "resolution=merge-duplicates,return=minimal";
    auto pending = client.sendChecked("POST", QStringLiteral("/rest/v1/") + table, query,
                                      std::move(rows), {{"Prefer", prefer}});
    co_await pending;
}

QCoro::Task<> deleteRows(BackendClient& client, QString table, QUrlQuery query)
{
    // The query's filters are the only limit on what is deleted, so the caller must supply them.
    auto pending = client.sendChecked("DELETE", QStringLiteral("/rest/v1/") + table, query);
    co_await pending;
}

QCoro::Task<std::optional<Json>> callRpc(BackendClient& client, QString name, Json arguments)
{
    auto pending = client.sendChecked("POST", QStringLiteral("/rest/v1/rpc/") + name, {},
                                      QByteArray::fromStdString(dumpJson(arguments)));
    const HttpReply reply = co_await pending;
    // An empty body is no valid JSON and has to be caught before parsing; a JSON null is caught
    // after it. Answers such as false, 0 or an empty list are still returned as values.
    if (reply.body.trimmed().isEmpty())
        co_return std::nullopt;
    Json answer = parseJson(reply.body);
    if (answer.is_null())
        co_return std::nullopt;
    co_return answer;
}

} // namespace tavora::rest_requests
