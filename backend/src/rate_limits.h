#pragma once

#include <QString>

namespace tavora::backend {

class Database;

// Adds an event of `kind` for `key` at `nowMs` unless the key had `limit` events in the last
// `windowMs` already. Kept in the database (auth.rate_events), so that every server over it
// counts the same events.
bool admitRateEvent(Database& database, const QString& kind, const QString& key, qint64 nowMs,
                    qint64 windowMs, qint64 limit);

} // namespace tavora::backend
