/*
 * Asks the database in one statement whether an event still fits its rate limit, with the numbers
 * passed as text and cast back to bigint there.
 */
#include "rate_limits.h"

#include "database.h"

namespace tavora::backend {

bool admitRateEvent(Database& database, const QString& kind, const QString& key, qint64 nowMs,
                    qint64 windowMs, qint64 limit)
{
    return database
        .exec(QStringLiteral("select auth.admit_rate_event($1, $2, $3::bigint, $4::bigint, "
                             "$5::bigint) as admitted"),
              {kind, key, QString::number(nowMs), QString::number(windowMs),
               QString::number(limit)})
        .boolean(0, u"admitted");
}

} // namespace tavora::backend
