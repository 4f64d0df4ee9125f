/*
 * Answers the App's AI requests, which differ by the action named in their body. A request is tied
 * to a user, checked for size and rate, and then routed to a local rule, a text or image reader,
 * speech output or the model provider; files that result are put in storage and returned by
 * address. A step that cannot go on throws AiFailure, which ends up in handle() and becomes the
 * error reply. The work is done in coroutines, and the service can be destroyed while one waits,
 * so several of them take a weak pointer to m_alive before a wait and check it before using
 * members again.
 */
#include "ai_service.h"

#include "ai_agent.h"
#include "ai_common.h"
#include "ai_documents.h"
#include "ai_local_actions.h"
#include "ai_model_actions.h"
#include "ai_tools.h"
#include "auth_api.h"
#include "database_pool.h"
#include "storage_api.h"

#include <QDebug>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tavora::backend {

namespace {

// One minute, matching both the option requestsPerMinute and the text of the 429 reply.
constexpr qint64 kRateWindowMs = 60 * 1000;
const QString kAudioBucket = QStringLiteral("flashcard-audio");
const QString kImageBucket = QStringLiteral("flashcard-images");
// The one bucket for which transcribe() compares the folder with the caller's id.
const QString kRecordingBucket = QStringLiteral("lecture-transcriptions");
// Used in both directions: store() builds addresses with it and storedObjectOf() finds the object
// in an address by it. It has to match the path under which storage is served.
const QString kObjectPath = QStringLiteral("/storage/v1/object/");

HttpResponse errorReply(int status, const QString& message)
{
    return HttpResponse::json(status, {{QStringLiteral("error"), message}});
}

// fromBase64() skips characters that are not base64 instead of failing, so damaged text may still
// give some bytes. Only a result without any bytes is refused, as a mistake of the request with
// status 400.
QByteArray base64Field(const QJsonObject& request, const QString& key)
{
    const QByteArray bytes = QByteArray::fromBase64(textField(request, key).toLatin1());
    if (bytes.isEmpty()) {
        throw AiFailure(QStringLiteral("\"%1\" holds no data").arg(key), 400);
    }
    return bytes;
}

// The type of an image by its first bytes, as providers answer PNG, JPEG or WebP.
QString imageType(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        return QStringLiteral("image/jpeg");
    }
    // RIFF also starts WAV and AVI files, so the format name at bytes 8 to 11 decides. A shorter
    // array yields fewer bytes there and simply does not match.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return QStringLiteral("image/webp");
    }
    // Also the answer for bytes that match none of the known beginnings.
    return QStringLiteral("image/png");
}

// Bucket and key of an object of this server named by an address in any of its forms
// (public, authenticated or plain), whatever host the App reached the server by.
std::optional<std::pair<QString, QString>> storedObjectOf(const QString& address)
{
    // Taking only the path drops the host and any query. For example
    // "/storage/v1/object/public/flashcard-audio/u1/a.wav" is cut to "flashcard-audio/u1/a.wav"
    // and gives the bucket "flashcard-audio" and the key "u1/a.wav".
    QString path = QUrl(address).path();
    const qsizetype start = path.indexOf(kObjectPath);
    if (start < 0) {
        return std::nullopt;
    }
    path = path.mid(start + kObjectPath.size());
    for (const QString& prefix : {QStringLiteral("public/"), QStringLiteral("authenticated/")}) {
        if (path.startsWith(prefix)) {
            path = path.mid(prefix.size());
        }
    }
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // Covers both no slash at all (-1) and an empty bucket name (0). The key is not checked and
    // may be empty, as in "bucket/".
    if (slash <= 0) {
        return std::nullopt;
    }
    return std::make_pair(path.left(slash), path.mid(slash + 1));
}

// After a wait: the server may have stopped meanwhile, and its parts with it.
void requireRunning(const std::weak_ptr<int>& alive)
{
    // The pointer expires with the service that owns m_alive. The exception then travels up to
    // handle(), whose error path uses only local values and so is fine to run after the service is
    // gone.
    if (alive.expired()) {
        throw AiFailure(QStringLiteral("The server is stopping"));
    }
}

} // namespace

AiService::AiService(DatabasePool& pool, AuthApi& auth, StorageApi& storage,
                     const BackendOptions& options)
    : m_pool(pool), m_auth(auth), m_storage(storage), m_options(options), m_provider(options.ai)
{
    // Two separate pools, so that long document extractions cannot take the threads the quick rule
    // actions need.
    m_ruleThreads.setMaxThreadCount(2);
    m_documentThreads.setMaxThreadCount(2);
}

AiService::~AiService() = default;

// Unlike errorReply(), repeats the status in the body as "code".
HttpResponse AiService::errorResponse(const HttpError& error)
{
    return HttpResponse::json(error.status(), {{QStringLiteral("error"), error.message()},
                                               {QStringLiteral("code"), error.status()}});
}

// A sliding window per user. With a limit of 2 and requests at 0 s and 30 s, one at 59 s is
// refused, while at 60 s the first has left the window and the request is admitted. Refused
// requests are not recorded, so trying again does not lengthen the wait.
bool AiService::admit(const QString& userId)
{
    const qint64 now = m_options.clock().toMSecsSinceEpoch();
    QList<qint64>& times = m_recentRequests[userId];
    times.removeIf([now](qint64 at) { return at <= now - kRateWindowMs; });
    if (times.size() >= m_options.ai.requestsPerMinute) {
        return false;
    }
    times.append(now);
    return true;
}

// The request is taken by value because the coroutine goes on after its caller's arguments are
// gone. Identification comes first, as the rate is counted per user, and the size check comes
// before admit() so that an oversized request uses up no place. Only AiFailure is turned into a
// reply here; an exception from requireUser() passes on to the caller.
QCoro::Task<HttpResponse> AiService::handle(HttpRequest request)
{
    QCoro::Task<AuthApi::Caller> identifying = m_pool.call<AuthApi::Caller>(
        m_auth.laneOf(request), [this, request] { return m_auth.requireUser(request); });
    const AuthApi::Caller caller = co_await identifying;
    if (request.body.size() > m_options.ai.maxBodyBytes) {
        co_return errorReply(413, QStringLiteral("The request is too large for the AI service"));
    }
    if (!admit(caller.userId)) {
        co_return errorReply(429, QStringLiteral("Rate limit reached: too many AI requests, "
                                                 "try again in a minute"));
    }
    const QJsonObject body = request.jsonBody();
    const QString action = body.value(QStringLiteral("action")).toString();
    // Keeps a copy of the failure so that the log line and the reply are made outside the handler.
    std::optional<AiFailure> failure;
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> answering = answer(action, body, caller.userId);
        reply = co_await answering;
    } catch (const AiFailure& error) {
        failure = error;
    }
    if (failure) {
        qInfo().noquote() << "ai-service" << action << "answered" << failure->status() << ":"
                          << failure->message();
        co_return errorReply(failure->status(), failure->message());
    }
    co_return HttpResponse::json(200, reply);
}

// The order of the branches matters. Rules, text extraction, pronunciation and "ocr" are dealt
// with without requireProvider(), so a server without a provider can still offer them. What
// matches none of the special cases is looked up as a model action at the end.
QCoro::Task<QJsonObject> AiService::answer(QString action, QJsonObject request, QString userId)
{
    if (action == QLatin1String("extract_text")) {
        QCoro::Task<QString> reading =
            readDocument(base64Field(request, QStringLiteral("file_base64")),
                         textField(request, QStringLiteral("kind")));
        const QString text = co_await reading;
        co_return QJsonObject{{QStringLiteral("text"), text}};
    }
    using RuleAction = QJsonObject (*)(const QJsonObject&);
    const QHash<QString, RuleAction> ruleActions{
        {QStringLiteral("find_duplicates"), &findDuplicates},
        {QStringLiteral("session_insights"), &sessionInsights},
        {QStringLiteral("generate_distractors"), &generateDistractors},
        {QStringLiteral("smart_hint"), &smartHint},
        {QStringLiteral("grade_answer"), &gradeAnswer},
    };
    // An unknown name gives a null pointer, which skips this branch. The request is copied into
    // the lambda because the rule runs on another thread.
    if (const RuleAction rule = ruleActions.value(action)) {
        QCoro::Task<QJsonObject> answering =
            answerOffThread([rule, request] { return rule(request); });
        co_return co_await answering;
    }
    // Named tasks: GCC 12 mishandles temporaries inside co_await expressions.
    if (action == QLatin1String("generate_pronunciation")) {
        QCoro::Task<QJsonObject> speaking = pronounce(request, userId);
        co_return co_await speaking;
    }
    // Any other purpose falls through to the model action of the same name.
    if (action == QLatin1String("understand_image") &&
        request.value(QStringLiteral("purpose")).toString() == QLatin1String("ocr")) {
        QCoro::Task<QJsonObject> reading = readImageText(request);
        co_return co_await reading;
    }
    if (action == QLatin1String("generate_image")) {
        QCoro::Task<QJsonObject> drawing = makeImage(request, userId);
        co_return co_await drawing;
    }
    if (action == QLatin1String("start_transcription")) {
        QCoro::Task<QJsonObject> transcribing = transcribe(request, userId);
        co_return co_await transcribing;
    }
    if (action == QLatin1String("agent_act")) {
        QCoro::Task<QJsonObject> acting = actAsAgent(request);
        co_return co_await acting;
    }
    if (action == QLatin1String("generate_cards")) {
        // Checked before the document is read, so no extraction is spent on a request that could
        // not be answered. askModel() checks again for the actions that arrive there directly.
        requireProvider();
        QString documentText;
        // The document is optional; without one the text stays empty and the cards come from the
        // request's other fields.
        if (!textField(request, QStringLiteral("docx_base64"), false).isEmpty()) {
            QCoro::Task<QString> reading = readDocument(
                base64Field(request, QStringLiteral("docx_base64")), cardDocumentKind(request));
            const std::weak_ptr<int> alive = m_alive;
            documentText = co_await reading;
            requireRunning(alive);
        }
        // Done with or without a document, and before modelAction(), so that the lookup, the
        // prompt and the later check all see the same completed request.
        request = withCardSource(request, documentText);
    }
    const ModelAction* model = modelAction(action, request);
    // Reached before the provider is checked, so a misspelt action gets 400 even on a server
    // without AI.
    if (model == nullptr) {
        throw AiFailure(action.isEmpty() ? QStringLiteral("\"action\" is missing")
                                         : QStringLiteral("Unknown action: %1").arg(action),
                        400);
    }
    QCoro::Task<QJsonObject> asking = askModel(model, request);
    co_return co_await asking;
}

void AiService::requireProvider() const
{
    if (!m_options.ai.configured()) {
        throw AiFailure(QStringLiteral("AI is not configured on this server"));
    }
}

// The action supplies both ends of the exchange: prompt() writes the messages and check() turns
// the model's object into the App's reply. check() gets the request as well, which lets fact_check
// drop results for cards that were not sent.
QCoro::Task<QJsonObject> AiService::askModel(const ModelAction* action, QJsonObject request)
{
    requireProvider();
    const QJsonArray messages = action->prompt(request);
    const AiOptions& ai = m_options.ai;
    // Without a vision model configured, image actions go to the chat model.
    const QString model =
        action->vision && !ai.visionModel.isEmpty() ? ai.visionModel : ai.chatModel;
    QCoro::Task<QJsonObject> asking = m_provider.chatJson(model, messages);
    const QJsonObject reply = co_await asking;
    co_return action->check(reply, request);
}

// The turn is kept across the wait because the reply is built from it together with what the model
// said.
QCoro::Task<QJsonObject> AiService::actAsAgent(QJsonObject request)
{
    requireProvider();
    const AgentTurn turn = agentTurn(request);
    QCoro::Task<QJsonObject> asking =
        m_provider.chatWithTools(m_options.ai.chatModel, turn.messages, agentTools());
    const QJsonObject said = co_await asking;
    co_return agentReply(said, turn);
}

QCoro::Task<QJsonObject> AiService::pronounce(QJsonObject request, QString userId)
{
    const std::weak_ptr<int> alive = m_alive;
    QCoro::Task<QByteArray> speaking =
        speak(textField(request, QStringLiteral("text")), m_options.ai);
    const QByteArray wav = co_await speaking;
    // Needed before store(), which uses the database pool and other members.
    requireRunning(alive);
    QCoro::Task<QString> storing = store(kAudioBucket, userId, QStringLiteral("pronunciation"),
                                         QStringLiteral("audio/wav"), wav);
    const QString address = co_await storing;
    co_return QJsonObject{{QStringLiteral("audio_url"), address}};
}

QCoro::Task<QJsonObject> AiService::readImageText(QJsonObject request)
{
    // Decoded before queueing, so an empty image is refused at once instead of waiting for a
    // place.
    const QByteArray image = base64Field(request, QStringLiteral("image_base64"));
    const std::weak_ptr<int> alive = m_alive;
    AsyncGate::Waiting extraction = m_extractions.acquire();
    co_await extraction;
    requireRunning(alive);
    // The place is taken only after the check, as the gate is a member and gone with the service.
    // Code that needs both gates should take them in this order, extraction and then recognition;
    // the reverse order elsewhere could leave two calls waiting for each other.
    GatePlace extracting(m_extractions);
    AsyncGate::Waiting recognition = m_recognitions.acquire();
    co_await recognition;
    requireRunning(alive);
    GatePlace recognizing(m_recognitions);
    QCoro::Task<QString> reading = recognizeText(image, m_options.ai);
    const QString text = co_await reading;
    co_return QJsonObject{{QStringLiteral("content"), text}};
}

QCoro::Task<QJsonObject> AiService::answerOffThread(std::function<QJsonObject()> work)
{
    QCoro::Task<QJsonObject> answering = runOffThread<QJsonObject>(m_ruleThreads, m_context, work);
    QJsonObject reply = co_await answering;
    co_return reply;
}

// Shares the extraction gate with readImageText(), so documents and images queue for the same
// places. The file and its kind are copied into the lambda for the worker thread.
QCoro::Task<QString> AiService::readDocument(QByteArray file, QString kind)
{
    const std::weak_ptr<int> alive = m_alive;
    AsyncGate::Waiting extraction = m_extractions.acquire();
    co_await extraction;
    requireRunning(alive);
    GatePlace extracting(m_extractions);
    QCoro::Task<QString> reading = runOffThread<QString>(
        m_documentThreads, m_context, [file, kind] { return extractDocumentText(file, kind); });
    QString text = co_await reading;
    co_return text;
}

QCoro::Task<QJsonObject> AiService::makeImage(QJsonObject request, QString userId)
{
    requireProvider();
    // The image model is a setting of its own, so a server may have a provider for chat and still
    // offer no images.
    if (m_options.ai.imageModel.isEmpty()) {
        throw AiFailure(QStringLiteral("Image generation is not configured on this server"));
    }
    const std::weak_ptr<int> alive = m_alive;
    QCoro::Task<QJsonObject> drawing =
        m_provider.generateImage(textField(request, QStringLiteral("prompt")));
    const QJsonObject image = co_await drawing;
    requireRunning(alive);
    const QByteArray bytes =
        QByteArray::fromBase64(image.value(QStringLiteral("b64_json")).toString().toLatin1());
    // A missing "b64_json" reads as an empty string and also ends here. The address is passed on
    // as it came and nothing is stored.
    if (bytes.isEmpty()) {
        // Hosted providers may answer with an address of their own instead.
        co_return QJsonObject{{QStringLiteral("image_url"), image.value(QStringLiteral("url"))}};
    }
    QCoro::Task<QString> storing =
        store(kImageBucket, userId, QStringLiteral("generated"), imageType(bytes), bytes);
    const QString address = co_await storing;
    co_return QJsonObject{{QStringLiteral("image_url"), address}};
}

QCoro::Task<QJsonObject> AiService::transcribe(QJsonObject request, QString userId)
{
    requireProvider();
    if (m_options.ai.transcriptionModel.isEmpty()) {
        throw AiFailure(QStringLiteral("Transcription is not configured on this server"));
    }
    // The address is only taken apart, never fetched. For recordings the key must begin with the
    // user's id and a slash; without the slash a user "12" would also match the folder "123/".
    const auto object = storedObjectOf(textField(request, QStringLiteral("audio_url")));
    // Only recordings kept here, and of another user's private folder none.
    if (!object || (object->first == kRecordingBucket &&
                    !object->second.startsWith(userId + QLatin1Char('/')))) {
        throw AiFailure(QStringLiteral("The recording is not one stored on this server"), 400);
    }
    QCoro::Task<std::optional<StorageApi::StoredObject>> fetching =
        m_pool.call<std::optional<StorageApi::StoredObject>>(
            WorkLane::ofUser(userId),
            [this, object] { return m_storage.readObject(object->first, object->second); });
    const std::optional<StorageApi::StoredObject> recording = co_await fetching;
    if (!recording) {
        throw AiFailure(QStringLiteral("The recording was not found"), 404);
    }
    // The file name is the last part of the key, so "u1/lecture.m4a" is sent as "lecture.m4a".
    QCoro::Task<QString> transcribing = m_provider.transcribe(
        recording->bytes, object->second.section(QLatin1Char('/'), -1), recording->contentType);
    const QString transcript = co_await transcribing;
    co_return QJsonObject{{QStringLiteral("transcript"), transcript}};
}

// Writes the bytes under a new name in the user's folder and returns the public address.
QCoro::Task<QString> AiService::store(QString bucket, QString userId, QString folder,
                                      QString contentType, QByteArray bytes)
{
    // The part after the slash, so "audio/wav" gives "wav". "jpeg" is shortened to "jpg" below.
    const QString extension = contentType.section(QLatin1Char('/'), 1);
    // The random id keeps a new file from replacing an earlier one. All four values go into one
    // arg() call, so a percent sign in one of them is not taken for a placeholder.
    const QString key =
        QStringLiteral("%1/%2/%3.%4")
            .arg(userId, folder, QUuid::createUuid().toString(QUuid::WithoutBraces),
                 extension == QLatin1String("jpeg") ? QStringLiteral("jpg") : extension);
    // The value true only gives the pool call a result to return. Waiting for it means the address
    // is handed out after the object has been written.
    QCoro::Task<bool> storing = m_pool.call<bool>(
        WorkLane::ofUser(userId), [this, bucket, key, userId, contentType, bytes] {
            m_storage.storeObject(bucket, key, userId, contentType, bytes);
            return true;
        });
    co_await storing;
    co_return m_publicUrl + kObjectPath + QStringLiteral("public/") + bucket + QLatin1Char('/') +
        key;
}

} // namespace tavora::backend
