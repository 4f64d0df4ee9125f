#pragma once

#include "ai_provider.h"
#include "backend_options.h"
#include "http.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

class AuthApi;
class StorageApi;
struct ModelAction;

// The server function "ai-service": {"action", ...} from a signed-in user, answered with the
// reply the App reads for that action, or {"error": text} (never a 5xx). Actions that need a
// language, vision, image or speech model go to the configured provider; the others are
// answered here.
class AiService {
public:
    AiService(AuthApi& auth, StorageApi& storage, const BackendOptions& options);
    ~AiService();
    AiService(const AiService&) = delete;
    AiService& operator=(const AiService&) = delete;

    // Base of the addresses of stored speech and images; known once the server listens.
    void setPublicUrl(const QString& url) { m_publicUrl = url; }
    QCoro::Task<HttpResponse> handle(HttpRequest request);
    // Refusals before an action runs (no session, a body that is not JSON) in the same shape.
    static HttpResponse errorResponse(const HttpError& error);

private:
    // Counts the request against the user's share of the minute; false when it is used up.
    bool admit(const QString& userId);
    QCoro::Task<QJsonObject> answer(QString action, QJsonObject request, QString userId);
    QCoro::Task<QJsonObject> askModel(const ModelAction* action, QJsonObject request);
    QCoro::Task<QJsonObject> actAsAgent(QJsonObject request);
    QCoro::Task<QJsonObject> pronounce(QJsonObject request, QString userId);
    QCoro::Task<QJsonObject> readImageText(QJsonObject request);
    QCoro::Task<QJsonObject> makeImage(QJsonObject request, QString userId);
    QCoro::Task<QJsonObject> transcribe(QJsonObject request, QString userId);
    // Stores bytes the server made under the user's own folder; their public address.
    QString store(const QString& bucket, const QString& userId, const QString& folder,
                  const QString& contentType, const QByteArray& bytes);
    void requireProvider() const;

    AuthApi& m_auth;
    StorageApi& m_storage;
    const BackendOptions& m_options;
    AiProvider m_provider;
    QHash<QString, QList<qint64>> m_recentRequests;
    QString m_publicUrl;
    // Gone with the service: work finishing after the server stopped leaves it alone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tavora::backend
