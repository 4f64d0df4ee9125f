#include "src/shared/data/profile_service.h"

#include <QJsonObject>
#include <QJsonValue>
#include <stdexcept>

#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

namespace {

const QString kPublicEmail = QString::fromLatin1(ProfileService::kPublicEmailKey);

} // namespace

ProfileService::ProfileService(EngineContext& engine) : m_client(engine.service<BackendClient>())
{
}

QCoro::Task<> ProfileService::ensurePublicEmail()
{
    try {
        const auto user = m_client.currentUser();
        if (!user)
            co_return;
        if (!user->metadata.value(kPublicEmail).toString().isEmpty())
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
        if (!user)
            throw std::runtime_error("Not authenticated");
        QJsonObject metadata = user->metadata;
        metadata.insert(kPublicEmail, email.trimmed().toLower());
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
        QJsonObject metadata = user->metadata;
        metadata.insert(kPublicEmail, QJsonValue::Null);
        auto updating = m_client.updateUser(std::nullopt, metadata);
        co_await updating;
    } catch (...) {
        logPlain(QStringLiteral("Error clearing user email: ") + rest_requests::caughtErrorText());
        throw;
    }
}

std::optional<QString> ProfileService::getUserEmail() const
{
    const auto user = m_client.currentUser();
    if (!user)
        return std::nullopt;
    const QJsonValue value = user->metadata.value(kPublicEmail);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        logPlain(QStringLiteral("Error getting user email: public_email is no text"));
        return std::nullopt;
    }
    return value.toString();
}

} // namespace tavora
