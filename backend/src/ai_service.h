#pragma once

#include "ai_provider.h"
#include "backend_options.h"
#include "http.h"
#include "off_thread.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

class AuthApi;
class Database;
class DatabasePool;
class StorageApi;
struct ModelAction;

// The server function "ai-service": {"action", ...} from a signed-in user, answered with the
// reply the App reads for that action, or {"error": text} (never a 5xx). Actions that need a
// language, vision, image or speech model go to the configured provider; the others are
// answered here.
class AiService {
public:
    AiService(DatabasePool& pool, AuthApi& auth, StorageApi& storage,
              const BackendOptions& options);
    ~AiService();
    AiService(const AiService&) = delete;
    AiService& operator=(const AiService&) = delete;

    // Base of the addresses of stored speech and images; known once the server listens.
    void setPublicUrl(const QString& url) { m_publicUrl = url; }
    QCoro::Task<HttpResponse> handle(HttpRequest request);
    // Refusals before an action runs (no session, a body that is not JSON) in the same shape.
    static HttpResponse errorResponse(const HttpError& error);

private:
    // Counts the request against the user's share of the minute (for every server over the
    // database); false when it is used up.
    bool admit(Database& database, const QString& userId);
    QCoro::Task<QJsonObject> answer(QString action, QJsonObject request, QString userId);
    // Rule-based actions and document reading, on worker threads of their own.
    QCoro::Task<QJsonObject> answerOffThread(std::function<QJsonObject()> work);
    QCoro::Task<QString> readDocument(QByteArray file, QString kind);
    QCoro::Task<QJsonObject> askModel(const ModelAction* action, QJsonObject request);
    QCoro::Task<QJsonObject> actAsAgent(QJsonObject request);
    QCoro::Task<QJsonObject> pronounce(QJsonObject request, QString userId);
    QCoro::Task<QJsonObject> readImageText(QJsonObject request);
    QCoro::Task<QJsonObject> makeImage(QJsonObject request, QString userId);
    QCoro::Task<QJsonObject> transcribe(QJsonObject request, QString userId);
    // Stores bytes the server made under the user's own folder; their public address.
    QCoro::Task<QString> store(QString bucket, QString userId, QString folder, QString contentType,
                               QByteArray bytes);
    void requireProvider() const;

    DatabasePool& m_pool;
    AuthApi& m_auth;
    StorageApi& m_storage;
    const BackendOptions& m_options;
    AiProvider m_provider;
    QString m_publicUrl;
    // Gone with the service: work finishing after the server stopped leaves it alone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // At most a few document readings and OCR runs at once in all, fewer OCR runs.
    AsyncGate m_extractions{3};
    AsyncGate m_recognitions{2};
    // Receives the work finished on the threads below.
    QObject m_context;
    // Declared last: destroyed first, waiting for running work while m_context still exists.
    QThreadPool m_ruleThreads;
    QThreadPool m_documentThreads;
};

} // namespace tavora::backend
