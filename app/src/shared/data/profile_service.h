#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {

class BackendClient;

// The user's public e-mail: the address he shows others for sharing, kept as
// "public_email" in the signed-in user's metadata, lower-cased and trimmed. One per engine.
//
// The whole metadata object is written back with every change, so the other keys survive.
class ProfileService {
public:
    static constexpr auto kPublicEmailKey = "public_email";

    explicit ProfileService(BackendClient& client);

    // After a sign-in: stores the account's own address as the public one unless a public
    // address is already there. Never fails and logs nothing.
    QCoro::Task<> ensurePublicEmail();
    // Fail with "Not authenticated" signed out and with the backend's failure; every failure
    // is logged and passed on.
    QCoro::Task<> setUserEmail(QString email);
    QCoro::Task<> clearUserEmail();
    // Mails a link to `email`; once it is opened the backend takes the address as the public
    // one. Only the login address and proved ones are accepted by setUserEmail. Fails with
    // "Not authenticated" signed out and with the backend's failure.
    QCoro::Task<> requestSharingEmail(QString email);
    // From the session's user, no request; none signed out or when the key is missing.
    std::optional<QString> getUserEmail() const;

private:
    BackendClient& m_client;
};

} // namespace tavora
