/*
 * Keeps one invite token in an in-memory map under a fixed key, so a second store replaces the
 * first.
 */
#include "src/routing/platform_storage_native.h"

namespace tavora {

namespace {
const QString kInviteTokenKey = QStringLiteral("invite_token");
} // namespace

void PlatformStorage::storeInviteToken(const QString& token)
{
    m_values.insert(kInviteTokenKey, token);
}

std::optional<QString> PlatformStorage::getStoredToken() const
{
    // The lookup tells a missing token from a stored empty one.
    const auto it = m_values.constFind(kInviteTokenKey);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void PlatformStorage::clearStoredToken()
{
    m_values.remove(kInviteTokenKey);
}

} // namespace tavora
