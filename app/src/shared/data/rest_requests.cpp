#include "src/shared/data/rest_requests.h"

#include <QUrl>
#include <exception>
#include <stdexcept>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"

namespace tavora::rest_requests {

void addParam(QUrlQuery& query, const QString& key, const QString& value)
{
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

QString eq(const QString& value)
{
    return QStringLiteral("eq.") + value;
}

QString caughtErrorText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return redactSecrets(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<QList<Json>> selectRows(BackendClient& client, QString table, QUrlQuery query)
{
    auto pending = client.sendChecked("GET", QStringLiteral("/rest/v1/") + table, query);
    const HttpReply reply = co_await pending;
    const Json rows = parseJson(reply.body);
    if (!rows.is_array())
        throw std::runtime_error("the backend answered no list of rows");
    QList<Json> out;
    out.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        out.append(row);
    co_return out;
}

QCoro::Task<> upsertRow(BackendClient& client, QString table, Json row, QString onConflict)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("on_conflict"), onConflict);
    auto pending = client.sendChecked("POST", QStringLiteral("/rest/v1/") + table, query,
                                      QByteArray::fromStdString(dumpJson(row)),
                                      {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
    co_await pending;
}

} // namespace tavora::rest_requests
