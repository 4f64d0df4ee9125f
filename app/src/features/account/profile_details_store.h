#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {
class BackendClient;
class Clock;
} // namespace tavora

namespace tavora::account {

// The name and school the account panel shows, from the user's `profiles` row.
struct ProfileDetails {
    QString fullName; // empty when the row has none
    std::optional<QString> schoolName;

    bool operator==(const ProfileDetails&) const = default;
};

// Reads and writes the display name in the signed-in user's `profiles` row.
class ProfileDetailsStore {
public:
    ProfileDetailsStore(BackendClient& client, Clock& clock);

    // None signed out; an empty profile without a row. Throws on a failed read.
    QCoro::Task<std::optional<ProfileDetails>> load();
    // Upserts id, full_name and updated_at. False signed out; throws on a failed write.
    QCoro::Task<bool> saveName(QString fullName);

private:
    BackendClient& m_client;
    Clock& m_clock;
};

} // namespace tavora::account
