#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace tavora {

// Texts kept in memory for the life of one engine (each window its own). It carries a share
// invitation's token across the sign-in, so a token seen once is still applied afterwards.
class PlatformStorage {
public:
    PlatformStorage() = default;

    void storeInviteToken(const QString& token);
    std::optional<QString> getStoredToken() const;
    void clearStoredToken();

private:
    QMap<QString, QString> m_values;
};

} // namespace tavora
