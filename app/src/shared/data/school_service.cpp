/*
 * Looks up schools in the backend and reads and writes the school fields of the signed-in user's
 * row in "profiles". School rows become School values through School::fromMap, which checks them.
 * The two lookups and the profile read turn failures into an empty result, while saving, clearing
 * and submitting let exceptions reach the caller. saveSchool and clearSchool both write through
 * writeProfile, which replaces the three school fields together.
 */
#include "src/shared/data/school_service.h"

#include <QUrlQuery>
#include <stdexcept>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

using rest_requests::addParam;
using rest_requests::caughtErrorText;
using rest_requests::eq;

namespace {

// Shared by both lookups and by the nested school in fetchMyProfile. It must keep id and name,
// since School::fromMap throws without them.
const QString kSchoolColumns = QStringLiteral("id,name,short_name,type,country,domain,is_verified");

QString requiredText(const Json& row, std::string_view key)
{
    const auto text = optString(row, key);
    // The key is a string_view, which need not end in a zero, so the message is built from its
    // pointer and length.
    if (!text)
        throw JsonTypeError(QStringLiteral("school row without \"%1\"")
                                .arg(QString::fromUtf8(key.data(), qsizetype(key.size())))
                                .toStdString());
    return *text;
}

Json optionalText(const std::optional<QString>& text)
{
    // A default Json is null, so a missing text is written as null and empties the column instead
    // of leaving the old value.
    return text ? toJson(*text) : Json();
}

} // namespace

School School::fromMap(const Json& row)
{
    // Throws on anything but an object, then on a missing id or name. Without a type the School
    // keeps its default one, and without is_verified it counts as unverified.
    if (!row.is_object())
        throw JsonTypeError("a school row must be an object");
    School school;
    school.id = requiredText(row, "id");
    school.name = requiredText(row, "name");
    // Read for their types only.
    (void)optString(row, "short_name");
    (void)optString(row, "domain");
    if (const auto type = optString(row, "type"))
        school.type = *type;
    school.country = optString(row, "country");
    school.isVerified = optBool(row, "is_verified").value_or(false);
    return school;
}

SchoolService::SchoolService(Clock& clock, BackendClient& client) : m_clock(clock), m_client(client)
{
}

QCoro::Task<QList<School>> SchoolService::search(QString query, QString schoolType)
{
    QList<School> schools;
    const QString trimmed = query.trimmed();
    // A blank query or a missing user ends with an empty list before a request is sent.
    if (trimmed.isEmpty() || !m_client.currentUserId())
        co_return schools;
    try {
        QUrlQuery request;
        // The pattern matches anywhere in the name and ignores case: the query " high " is sent as
        // "ilike.*high*".
        addParam(request, QStringLiteral("select"), kSchoolColumns);
        // "*" is the backend's spelling of the pattern's "%".
        addParam(request, QStringLiteral("name"),
                 QStringLiteral("ilike.*") + trimmed + QStringLiteral("*"));
        addParam(request, QStringLiteral("type"), eq(schoolType));
        // True sorts before false here, so when more than kSearchLimit schools match, those marked
        // false are cut before those marked true.
        addParam(request, QStringLiteral("order"), QStringLiteral("is_verified.desc"));
        addParam(request, QStringLiteral("limit"), QString::number(kSearchLimit));
        auto pending = rest_requests::selectRows(m_client, QStringLiteral("schools"), request);
        const QList<Json> rows = co_await pending;
        for (const Json& row : rows)
            schools.append(School::fromMap(row));
    } catch (...) {
        logPlain(QStringLiteral("SchoolService.search error: ") + caughtErrorText());
        // A bad row can throw after earlier ones were appended; clearing makes a failure give an
        // empty list, not a partial one.
        schools.clear();
    }
    co_return schools;
}

QCoro::Task<std::optional<School>> SchoolService::detectFromEmail(QString email)
{
    const QStringList parts = email.trimmed().split(u'@');
    // Exactly one "@" is required: "a@b@c" splits into three parts and text without "@" into one,
    // and both end here.
    if (parts.size() != 2 || !m_client.currentUserId())
        co_return std::nullopt;
    const QString domain = parts[1].toLower();
    // A failed request and a malformed row both end like a domain that no school has: with no
    // result and no log entry.
    try {
        QUrlQuery request;
        addParam(request, QStringLiteral("select"), kSchoolColumns);
        addParam(request, QStringLiteral("domain"), eq(domain));
        addParam(request, QStringLiteral("limit"), QStringLiteral("1"));
        auto pending = rest_requests::selectRows(m_client, QStringLiteral("schools"), request);
        const QList<Json> rows = co_await pending;
        if (!rows.isEmpty())
            co_return School::fromMap(rows.first());
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<UserSchoolProfile>> SchoolService::fetchMyProfile()
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return std::nullopt;
    try {
        QUrlQuery request;
        // The "schools(...)" part makes the backend nest the linked school's columns in the
        // profile row, which saves a second request.
        addParam(request, QStringLiteral("select"),
                 QStringLiteral("school_id,school_name_raw,school_type,schools(") + kSchoolColumns +
                     u')');
        addParam(request, QStringLiteral("id"), eq(*uid));
        addParam(request, QStringLiteral("limit"), QStringLiteral("1"));
        auto pending = rest_requests::selectRows(m_client, QStringLiteral("profiles"), request);
        const QList<Json> rows = co_await pending;
        // A user without a row gets an empty profile, whereas no profile at all means that nobody
        // is signed in or the read failed. Callers can tell the two apart.
        UserSchoolProfile profile;
        if (rows.isEmpty())
            co_return profile;
        const Json& row = rows.first();
        profile.schoolId = optString(row, "school_id");
        profile.schoolNameRaw = optString(row, "school_name_raw");
        profile.schoolType = optString(row, "school_type");
        // Without a linked school the profile keeps just its raw fields. A nested school that
        // fromMap rejects makes the whole read fail.
        if (const Json* school = optObject(row, "schools"))
            profile.school = School::fromMap(*school);
        co_return profile;
    } catch (...) {
        logPlain(QStringLiteral("SchoolService.fetchMyProfile error: ") + caughtErrorText());
    }
    co_return std::nullopt;
}

QCoro::Task<> SchoolService::writeProfile(QString uid, std::optional<QString> schoolId,
                                          std::optional<QString> schoolNameRaw,
                                          std::optional<QString> schoolType)
{
    // All three school fields are sent each time, so a field passed as none wipes its earlier
    // value. The upsert on id creates a missing row and leaves columns not named here as they are.
    Json row = Json::object();
    row["id"] = toJson(uid);
    row["school_id"] = optionalText(schoolId);
    row["school_name_raw"] = optionalText(schoolNameRaw);
    row["school_type"] = optionalText(schoolType);
    row["updated_at"] = toJson(LibraryRows::timeText(m_clock.now()));
    auto pending = rest_requests::upsertRow(m_client, QStringLiteral("profiles"), std::move(row),
                                            QStringLiteral("id"));
    co_await pending;
}

QCoro::Task<> SchoolService::saveSchool(std::optional<QString> schoolId,
                                        std::optional<QString> schoolNameRaw, QString schoolType)
{
    const auto uid = m_client.currentUserId();
    // Throws where clearSchool returns quietly: a choice that can't be saved must reach the
    // caller, while without a user there is nothing to clear.
    if (!uid)
        throw std::runtime_error("Not authenticated");
    auto writing =
        writeProfile(*uid, std::move(schoolId), std::move(schoolNameRaw), std::move(schoolType));
    co_await writing;
}

QCoro::Task<> SchoolService::clearSchool()
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return;
    // The three empty values become nulls in the row; the row itself stays.
    auto writing = writeProfile(*uid, std::nullopt, std::nullopt, std::nullopt);
    co_await writing;
}

QCoro::Task<School> SchoolService::submitUnlisted(QString name, QString schoolType)
{
    Json row = Json::object();
    row["name"] = toJson(name.trimmed());
    row["type"] = toJson(schoolType);
    // New schools are sent as unverified, which puts them behind the verified ones in search.
    row["is_verified"] = false;
    // With return=representation the backend sends the inserted row back. It is needed for the id,
    // which isn't set here and which School::fromMap requires.
    auto pending = m_client.sendChecked("POST", QStringLiteral("/rest/v1/schools"), {},
                                        QByteArray::fromStdString(dumpJson(row)),
                                        {{"Prefer", "return=representation"}});
    const HttpReply reply = co_await pending;
    const Json rows = parseJson(reply.body);
    // The inserted row is accepted as the first element of a list or as a bare object. An empty
    // list or any other answer throws, though the insert may already have happened by then.
    if (rows.is_array() && !rows.empty())
        co_return School::fromMap(rows[0]);
    if (rows.is_object())
        co_return School::fromMap(rows);
    throw std::runtime_error("the backend answered no school row");
}

} // namespace tavora
