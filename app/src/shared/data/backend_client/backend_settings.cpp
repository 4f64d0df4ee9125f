/*
 * Turns compile-time values into BackendSettings and derives the service addresses from the
 * project URL, reading the key from a file on disk when the built-in one is empty.
 */
#include "backend_settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tavora {

QString BackendSettings::projectRef() const
{
    return projectUrl.host().section(QLatin1Char('.'), 0, 0);
}

QUrl BackendSettings::endpoint(const QString& path) const
{
    QUrl url = projectUrl;
    QString base = url.path();
    // A base path of "/" would otherwise give "//rest/v1/cards", while "/api/" becomes
    // "/api/rest/v1/cards". The given path must bring its own leading slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

QUrl BackendSettings::realtimeUrl() const
{
    QUrl url = endpoint(QStringLiteral("/realtime/v1/websocket"));
    url.setScheme(projectUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                                : QStringLiteral("ws"));
    return url;
}

namespace {

// The key file of the local backend that scripts/run starts.
QByteArray localBackendKey()
{
    QString path = qEnvironmentVariable("TAVORA_BACKEND_KEY_FILE");
    if (path.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        path = QDir(data).filePath(QStringLiteral("tavora-backend/anon-key"));
    }
    QFile file(path);
    // A missing or unreadable file raises no error here; the key then stays empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Without the trim, a line end after the key would become part of it.
    return file.readAll().trimmed();
}

} // namespace

BackendSettings BackendSettings::fromBuild()
{
    BackendSettings settings;
    settings.projectUrl = QUrl(QStringLiteral(TAVORA_BACKEND_URL));
    settings.anonKey = QByteArrayLiteral(TAVORA_BACKEND_ANON_KEY);
    if (settings.anonKey.isEmpty())
        settings.anonKey = localBackendKey();
    settings.callbackUrl = QStringLiteral(TAVORA_OAUTH_CALLBACK_URL);
    settings.siteUrl = QUrl(QStringLiteral(TAVORA_SITE_URL));
    return settings;
}

} // namespace tavora
