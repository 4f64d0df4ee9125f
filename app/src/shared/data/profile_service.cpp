/*
 * Keeps one key of the signed-in user's metadata, the public address, through BackendClient.
 * setUserEmail and clearUserEmail copy the metadata of the session's user, change that key and
 * send the whole object with updateUser; getUserEmail reads the same key back from the session's
 * user. ensurePublicEmail goes through setUserEmail, while requestSharingEmail writes no metadata
 * and just posts the address to the backend.
 */
#include "src/shared/data/profile_service.h"

#include <stdexcept>

#include "src/core/json.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

ProfileService::ProfileService(BackendClient& client) : m_client(client)
{
}

QCoro::Task<> ProfileService::ensurePublicEmail()
{
    try {
        const auto user = m_client.currentUser();
        if (!user)
            co_return;
        const auto stored = user->metadata.find(kPublicEmailKey);
        // is_string has to come first, since get_ref throws on a value of another type. The null
        // that clearUserEmail writes is no string, so a cleared address counts as missing here.
        if (stored != user->metadata.end() && stored->is_string() &&
            !stored->get_ref<const std::string&>().empty())
            co_return;
        if (user->email.isEmpty())
            co_return;
        auto setting = setUserEmail(user->email);
        co_await setting;
    } catch (...) {
        // Never disturbs the sign-in that asked for it; setUserEmail has logged already.
    }
}

QCoro::Task<> ProfileService::setUserEmail(QString email)
{
    try {
        const auto user = m_client.currentUser();
        // Thrown inside the try, so being signed out is logged like a failed request.
        if (!user)
            throw std::runtime_error("Not authenticated");
        Json metadata = user->metadata;
        metadata[kPublicEmailKey] = toJson(email.trimmed().toLower());
        auto updating = m_client.updateUser(std::nullopt, metadata);
        co_await updating;
    } catch (...) {
        logPlain(QStringLiteral("Error setting user email: ") + rest_requests::caughtErrorText());
        throw;
    }
}

QCoro::Task<> ProfileService::clearUserEmail()
{
    try {
        const auto user = m_client.currentUser();
        if (!user)
            throw std::runtime_error("Not authenticated");
        // The backend merges the keys it is sent into the stored metadata, so a key left out
        // would stay; null takes the address away.
        Json metadata = user->metadata;
        metadata[kPublicEmailKey] = nullptr;
        auto updating = m_client.updateUser(std::nullopt, metadata);
        co_await updating;
    } catch (...) {
        logPlain(QStringLiteral("Error clearing user email: ") + rest_requests::caughtErrorText());
        throw;
    }
}

QCoro::Task<> ProfileService::requestSharingEmail(QString email)
{
    if (!m_client.currentUser())
        throw std::runtime_error("Not authenticated");
    // Trimmed but not lower-cased, unlike in setUserEmail.
    const Json body{{"email", toJson(email.trimmed())}};
    auto sending = m_client.sendChecked("POST", QStringLiteral("/auth/v1/sharing-email"), {},
                                        QByteArray::fromStdString(dumpJson(body)),
                                        {{"Content-Type", "application/json"}});
    co_await sending;
}

std::optional<QString> ProfileService::getUserEmail() const
{
    const auto user = m_client.currentUser();
    if (!user)
        return std::nullopt;
    const auto found = user->metadata.find(kPublicEmailKey);
    // Null is what clearUserEmail writes, so it reads as no address, without a log line. An empty
    // string would come back as an empty QString, not as none.
    if (found == user->metadata.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string()) {
        logPlain(QStringLiteral("Error getting user email: public_email is no text"));
        return std::nullopt;
    }
    return toQString(*found);
}

} // namespace tavora
