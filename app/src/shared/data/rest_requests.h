#pragma once

// Small request helpers shared by the services that talk to the backend's tables.

#include <QList>
#include <QString>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

class BackendClient;

namespace rest_requests {

// Adds `key=value` with the value percent-encoded, so that separators inside it stay part of
// the value.
void addParam(QUrlQuery& query, const QString& key, const QString& value);
QString eq(const QString& value);

// The message of the exception being handled, with secrets taken out; call inside a catch.
QString caughtErrorText();

// GET /rest/v1/<table>: the rows of the answer. Throws on a failure or an answer that is no
// list.
QCoro::Task<QList<Json>> selectRows(BackendClient& client, QString table, QUrlQuery query);

// POST /rest/v1/<table> as an upsert on `onConflict`. Throws on a failure.
QCoro::Task<> upsertRow(BackendClient& client, QString table, Json row, QString onConflict);

} // namespace rest_requests
} // namespace tavora
