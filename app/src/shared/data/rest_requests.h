#pragma once

// Small request helpers shared by the services that talk to the backend's tables.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string_view>

#include "src/core/json.h"

namespace tavora {

class BackendClient;

namespace rest_requests {

// Ids per "in" filter: long lists would make request lines too long for servers and proxies,
// so they go out in several requests.
inline constexpr qsizetype kInListChunk = 100;

// Reads of at least this many rows go out as two requests, which the backend serves at once.
inline constexpr qsizetype kSplitReadAt = 400;
// The id at which the rows of `ids` divide into two halves ("lt." and "gte." it), or none for
// fewer than kSplitReadAt ids. Any id divides the rows whole; the middle one divides them evenly.
std::optional<QString> splitPoint(const QStringList& ids);

// Adds `key=value` with the value percent-encoded, so that separators inside it stay part of
// the value.
void addParam(QUrlQuery& query, const QString& key, const QString& value);
QString eq(const QString& value);
// "in.(...)" with every value quoted, so separators inside a value cannot split it.
QString inList(const QStringList& values);
// The values in consecutive lists of at most `size`.
QList<QStringList> chunked(const QStringList& values, qsizetype size = kInListChunk);

// The message of the exception being handled, with secrets taken out; call inside a catch.
QString caughtErrorText();

// GET /rest/v1/<table>: the rows of the answer. Throws on a failure or an answer that is no
// list.
QCoro::Task<QList<Json>> selectRows(BackendClient& client, QString table, QUrlQuery query);
// All rows of `table` whose `column` is among `values` (plus the fixed filters), read in
// chunks of kInListChunk. Throws on a failure.
QCoro::Task<QList<Json>> selectRowsIn(BackendClient& client, QString table, QString select,
                                      QString column, QStringList values,
                                      QList<QPair<QString, QString>> filters);

// The same two as the answers' JSON texts, for readers that take rows straight from the text.
QCoro::Task<QByteArray> selectText(BackendClient& client, QString table, QUrlQuery query);
QCoro::Task<QList<QByteArray>> selectTextsIn(BackendClient& client, QString table, QString select,
                                             QString column, QStringList values,
                                             QList<QPair<QString, QString>> filters);

// The texts in one column of the rows, in their order; rows without a text there are left
// out.
QStringList columnTexts(const QList<Json>& rows, std::string_view column);

// POST /rest/v1/<table> as an upsert on `onConflict`. Throws on a failure.
QCoro::Task<> upsertRow(BackendClient& client, QString table, Json row, QString onConflict);
// The same for one row or an array of them; with `ignoreDuplicates` rows that exist stay as
// they are.
QCoro::Task<> upsertRows(BackendClient& client, QString table, Json rows, QString onConflict,
                         bool ignoreDuplicates);
// The same with the rows already written as JSON text.
QCoro::Task<> upsertText(BackendClient& client, QString table, QByteArray rows, QString onConflict,
                         bool ignoreDuplicates);
// DELETE /rest/v1/<table> of the rows the query matches. Throws on a failure.
QCoro::Task<> deleteRows(BackendClient& client, QString table, QUrlQuery query);

// POST /rest/v1/rpc/<name>: the answer, none when it is empty or null. Throws on a failure.
QCoro::Task<std::optional<Json>> callRpc(BackendClient& client, QString name, Json arguments);

} // namespace rest_requests
} // namespace tavora
