#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tavora {

// Where the App's backend lives. Fixed when the App is built (see the TAVORA_BACKEND_*
// cache variables); tests make their own.
struct BackendSettings {
    QUrl projectUrl;     // origin of the service endpoints
    QByteArray anonKey;  // the project's key for anonymous clients
    QString callbackUrl; // where OAuth sign-in and the reset mail return to the App
    QUrl siteUrl;        // base of share links
    // The largest answer taken from the backend: far beyond a pull of a large set's rows, well
    // inside memory. A larger one is refused while it arrives ("too_large").
    static constexpr qint64 kMaxAnswerBytes = 256LL * 1024 * 1024;
    qint64 maxAnswerBytes = kMaxAnswerBytes;

    // The first label of the project's host name.
    QString projectRef() const;
    // The preference under which the client keeps its session.
    QString sessionKey() const
    {
        return QStringLiteral("sb-") + projectRef() + QStringLiteral("-auth-token");
    }
    QString codeVerifierKey() const { return sessionKey() + QStringLiteral("-code-verifier"); }
    // `path` below the project URL, e.g. "/rest/v1/cards".
    QUrl endpoint(const QString& path) const;
    // The realtime socket's address: the project URL with ws(s) instead of http(s).
    QUrl realtimeUrl() const;

    // The build's settings. An empty built-in key means the local backend of this machine:
    // its key is read from the key file that the backend writes into its data folder.
    static BackendSettings fromBuild();
};

} // namespace tavora
