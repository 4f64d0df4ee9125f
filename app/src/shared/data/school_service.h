#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

class BackendClient;
class Clock;

// One `schools` row.
struct School {
    QString id;
    QString name;
    QString type = QStringLiteral("university");
    std::optional<QString> country;
    bool isVerified = false;

    // id and name must be texts, short_name, type, country and domain texts or null;
    // otherwise it throws. short_name and domain are not kept.
    static School fromMap(const Json& row);

    bool operator==(const School&) const = default;
};

// The school part of the user's `profiles` row.
struct UserSchoolProfile {
    std::optional<QString> schoolId;
    std::optional<QString> schoolNameRaw;
    std::optional<QString> schoolType;
    std::optional<School> school;

    bool hasSchool() const { return schoolId || (schoolNameRaw && !schoolNameRaw->isEmpty()); }
};

// The user's school: picking one (or adding one not listed), finding one from an e-mail
// domain, and reading the choice back. One per engine.
class SchoolService {
public:
    static constexpr int kSearchLimit = 12;

    SchoolService(Clock& clock, BackendClient& client);

    // Schools of that type whose name contains the trimmed query in any letter case,
    // verified first, at most kSearchLimit. Never fails (empty list); an empty query and a
    // signed-out user send nothing.
    QCoro::Task<QList<School>> search(QString query, QString schoolType);
    // The school whose domain is exactly the address's domain (a sub-domain does not match).
    // Never fails (none).
    QCoro::Task<std::optional<School>> detectFromEmail(QString email);
    // None signed out or on a failure; a user without a profile row gets an empty profile.
    QCoro::Task<std::optional<UserSchoolProfile>> fetchMyProfile();

    // The writes pass the backend's failure on; saveSchool fails with "Not authenticated"
    // signed out, clearSchool then does nothing.
    QCoro::Task<> saveSchool(std::optional<QString> schoolId, std::optional<QString> schoolNameRaw,
                             QString schoolType);
    // Adds an unverified school with the trimmed name and answers the row the backend made.
    QCoro::Task<School> submitUnlisted(QString name, QString schoolType);
    QCoro::Task<> clearSchool();

private:
    QCoro::Task<> writeProfile(QString uid, std::optional<QString> schoolId,
                               std::optional<QString> schoolNameRaw,
                               std::optional<QString> schoolType);

    Clock& m_clock;
    BackendClient& m_client;
};

} // namespace tavora
