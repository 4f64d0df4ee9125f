/*
 * Loads and saves a user's profile fields through REST requests on the `profiles` table. Both
 * operations first ask the client for the current user id and return early without one, so no
 * request is made signed out. Request errors are not caught here and reach whoever awaits the
 * task.
 */
#include "profile_details_store.h"

#include "src/core/clock.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"

namespace tavora::account {

namespace {

// A missing key, a JSON null and a value of another type all give nullopt, so get() is only
// reached for a string.
std::optional<QString> textAt(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

ProfileDetailsStore::ProfileDetailsStore(BackendClient& client, Clock& clock)
    : m_client(client), m_clock(clock)
{
}

QCoro::Task<std::optional<ProfileDetails>> ProfileDetailsStore::load()
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return std::nullopt;
    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("select"),
                            QStringLiteral("full_name,school_name_raw"));
    rest_requests::addParam(query, QStringLiteral("id"), rest_requests::eq(*uid));
    rest_requests::addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
    auto reading = rest_requests::selectRows(m_client, QStringLiteral("profiles"), query);
    const QList<Json> rows = co_await reading;
    ProfileDetails details;
    // Without a row the details keep their defaults, which differs from the nullopt of a
    // signed-out user.
    if (!rows.isEmpty()) {
        details.fullName = textAt(rows.first(), "full_name").value_or(QString());
        details.schoolName = textAt(rows.first(), "school_name_raw");
    }
    co_return details;
}

QCoro::Task<bool> ProfileDetailsStore::saveName(QString fullName)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return false;
    // Only these three columns are sent, so a stored school is left as it is. The name is written
    // as given, without trimming.
    Json row = Json::object();
    row["id"] = uid->toStdString();
    row["full_name"] = fullName.toStdString();
    row["updated_at"] = LibraryRows::timeText(m_clock.now()).toStdString();
    auto writing = rest_requests::upsertRow(m_client, QStringLiteral("profiles"), std::move(row),
                                            QStringLiteral("id"));
    co_await writing;
    co_return true;
}

} // namespace tavora::account
