/*
 * Sends chat, image and transcription requests to an AI provider over HTTP and reduces each answer
 * to the part a caller needs. The class methods hand their settings and a shared network manager
 * to free coroutines, which build a body and pass it to post; there the time limit, the size limit
 * and the status checks apply, and failures become AiFailure. The coroutines take their parameters
 * by value because they go on after the caller's statement has ended, when references could be
 * dangling. Sharing the manager keeps it alive for a running request even if the AiProvider is
 * gone.
 */
#include "ai_provider.h"

#include "ai_common.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <chrono>
#include <optional>
#include <qcoro/qcoronetworkreply.h>

namespace tavora::backend {

namespace {

// One POST to the provider; its JSON object answer, read only up to `maxAnswerBytes`.
QCoro::Task<QJsonObject> post(std::shared_ptr<QNetworkAccessManager> network, AiOptions options,
                              qint64 maxAnswerBytes, QString path, QByteArray body,
                              QByteArray contentType)
{
    // The two strings are joined as they stand. The paths passed in begin with a slash, so the
    // base URL is expected without one at its end.
    QNetworkRequest request(QUrl(options.baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // With no key set the header is left out altogether, rather than sent with an empty token.
    if (!options.apiKey.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + options.apiKey);
    }
    QNetworkReply* reply = network->post(request, body);
    // Releases the reply on each way out, including the throws below. deleteLater() waits for the
    // event loop, because the coroutine may be resumed from within one of the reply's own signals.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* done) { done->deleteLater(); });
    // A runaway answer is cut off while it arrives, not after it filled the memory.
    const auto tooLarge = std::make_shared<bool>(false);
    // The flag is shared, not a local variable, since the reply and this handler can outlive the
    // coroutine until the event loop deletes them. It is set before abort(), which emits further
    // signals at once, and it later tells this abort apart from a network error.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, maxAnswerBytes](qint64 received, qint64) {
                         if (received > maxAnswerBytes && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    // Suspends without blocking the thread; false means that the time ran out before the reply
    // finished.
    const bool finished =
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(options.timeoutMs));
    if (!finished) {
        // Stops the transfer, which would otherwise keep running after the caller has been told of
        // the failure.
        reply->abort();
        qWarning().noquote() << "AI provider: no answer to" << path << "in time";
        throw AiFailure(QStringLiteral("The AI provider did not answer in time"));
    }
    // Has to come before the status check: an answer cut off midway may already carry status 200,
    // and its partial body would then be reported as unusable JSON.
    if (*tooLarge) {
        qWarning().noquote() << "AI provider: the answer to" << path << "is over" << maxAnswerBytes
                             << "bytes";
        throw AiFailure(QStringLiteral("The AI provider's answer is too large"));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    // No status means that no HTTP answer arrived, as with a refused connection or an unknown
    // host.
    if (status == 0) {
        qWarning().noquote() << "AI provider unreachable:" << reply->errorString();
        throw AiFailure(QStringLiteral("The AI provider could not be reached"));
    }
    if (status == 429) {
        throw AiFailure(QStringLiteral("The AI provider is busy (rate limit, 429)"));
    }
    if (status < 200 || status > 299) {
        // Some providers quote the key they were given.
        QByteArray excerpt = answer;
        // The key is replaced before the text is cut to 300 bytes. The other way round, a key
        // lying across the cut would leave its first part in the log.
        if (!options.apiKey.isEmpty()) {
            excerpt.replace(options.apiKey, "[key]");
        }
        excerpt.truncate(300);
        qWarning().noquote() << "AI provider answered" << status << "to" << path << ":"
                             << QString::fromUtf8(excerpt);
        // The caller gets the status alone; the provider's own words go to the log.
        throw AiFailure(QStringLiteral("The AI provider refused the request (%1)").arg(status));
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject()) {
        throw unusableAnswer();
    }
    co_return document.object();
}

QCoro::Task<QJsonObject> chat(std::shared_ptr<QNetworkAccessManager> network, AiOptions options,
                              qint64 maxAnswerBytes, QString model, QJsonArray messages)
{
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("response_format"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}},
        {QStringLiteral("temperature"), 0.3},
    };
    QCoro::Task<QJsonObject> posting =
        post(std::move(network), options, maxAnswerBytes, QStringLiteral("/chat/completions"),
             QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
    const QJsonObject answer = co_await posting;
    // A missing step yields an undefined value or an empty object instead of an error, even at(0)
    // on an empty list. An answer of another form thus ends as an empty text, which jsonObjectIn
    // turns down.
    const QJsonValue content = answer.value(QStringLiteral("choices"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("message"))
                                   .toObject()
                                   .value(QStringLiteral("content"));
    const std::optional<QJsonObject> object = jsonObjectIn(content.toString());
    if (!object) {
        throw unusableAnswer();
    }
    co_return *object;
}

// Returns the whole message, not its text, because tool calls stand beside the content. No JSON
// response format is requested here, so the caller must be ready for plain text as well as tool
// calls.
QCoro::Task<QJsonObject> chatTools(std::shared_ptr<QNetworkAccessManager> network,
                                   AiOptions options, qint64 maxAnswerBytes, QString model,
                                   QJsonArray messages, QJsonArray tools)
{
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("tools"), tools},
        {QStringLiteral("tool_choice"), QStringLiteral("auto")},
        {QStringLiteral("temperature"), 0.3},
    };
    QCoro::Task<QJsonObject> posting =
        post(std::move(network), options, maxAnswerBytes, QStringLiteral("/chat/completions"),
             QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
    const QJsonObject answer = co_await posting;
    const QJsonValue message = answer.value(QStringLiteral("choices"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("message"));
    if (!message.isObject()) {
        throw unusableAnswer();
    }
    co_return message.toObject();
}

// Returns the first entry as the provider sent it. The size limit applies to the Base64 text,
// which is a third larger than the picture: 3 MB of image need about 4 MB.
QCoro::Task<QJsonObject> image(std::shared_ptr<QNetworkAccessManager> network, AiOptions options,
                               qint64 maxAnswerBytes, QString prompt)
{
    const QJsonObject body{
        {QStringLiteral("model"), options.imageModel},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("n"), 1},
        {QStringLiteral("size"), QStringLiteral("1024x1024")},
        {QStringLiteral("response_format"), QStringLiteral("b64_json")},
    };
    QCoro::Task<QJsonObject> posting =
        post(std::move(network), options, maxAnswerBytes, QStringLiteral("/images/generations"),
             QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
    const QJsonObject answer = co_await posting;
    const QJsonObject first = answer.value(QStringLiteral("data")).toArray().at(0).toObject();
    // Image data is requested, but an entry with just a link is accepted too, so the caller has to
    // handle either key.
    if (first.value(QStringLiteral("b64_json")).toString().isEmpty() &&
        first.value(QStringLiteral("url")).toString().isEmpty()) {
        throw unusableAnswer();
    }
    co_return first;
}

QCoro::Task<QString> transcription(std::shared_ptr<QNetworkAccessManager> network,
                                   AiOptions options, qint64 maxAnswerBytes, QByteArray audio,
                                   QString fileName, QString contentType)
{
    // The boundary must not occur in the audio, or the body would be split there; a random id
    // makes that practically impossible.
    const QByteArray boundary = "tavora-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    const auto field = [&](const QByteArray& name, const QByteArray& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"\r\n\r\n" + value + "\r\n";
    };
    field("model", options.transcriptionModel.toUtf8());
    field("response_format", "json");
    // A quote or a line break in the name would end the header early and garble the part, so each
    // becomes an underscore: a"b.mp3 is sent as a_b.mp3.
    QByteArray safeName = fileName.toUtf8();
    safeName.replace('"', '_').replace('\r', '_').replace('\n', '_');
    // The two dashes after the last boundary mark the end of the form; nothing may be appended
    // after this.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            safeName + "\"\r\nContent-Type: " + contentType.toLatin1() + "\r\n\r\n" + audio +
            "\r\n--" + boundary + "--\r\n";
    QCoro::Task<QJsonObject> posting =
        post(std::move(network), options, maxAnswerBytes, QStringLiteral("/audio/transcriptions"),
             body, "multipart/form-data; boundary=" + boundary);
    const QJsonObject answer = co_await posting;
    const QJsonValue text = answer.value(QStringLiteral("text"));
    // An empty text is accepted, as a recording without speech may give one; a missing or non-text
    // value is not.
    if (!text.isString()) {
        throw unusableAnswer();
    }
    co_return text.toString().trimmed();
}

} // namespace

// One manager serves all requests of this object. Being a QObject, it belongs to the thread that
// creates it, so the methods have to be called on that same thread.
AiProvider::AiProvider(AiOptions options, qint64 maxAnswerBytes)
    : m_options(std::move(options)), m_maxAnswerBytes(maxAnswerBytes),
      m_network(std::make_shared<QNetworkAccessManager>())
{
}

QCoro::Task<QJsonObject> AiProvider::chatJson(const QString& model,
                                              const QJsonArray& messages) const
{
    // Not a coroutine itself: the arguments are copied into the coroutine's parameters during this
    // call, so the caller's references need not outlive it.
    return chat(m_network, m_options, m_maxAnswerBytes, model, messages);
}

QCoro::Task<QJsonObject> AiProvider::chatWithTools(const QString& model, const QJsonArray& messages,
                                                   const QJsonArray& tools) const
{
    return chatTools(m_network, m_options, m_maxAnswerBytes, model, messages, tools);
}

QCoro::Task<QJsonObject> AiProvider::generateImage(const QString& prompt) const
{
    return image(m_network, m_options, m_maxAnswerBytes, prompt);
}

QCoro::Task<QString> AiProvider::transcribe(const QByteArray& audio, const QString& fileName,
                                            const QString& contentType) const
{
    return transcription(m_network, m_options, m_maxAnswerBytes, audio, fileName, contentType);
}

// Accepts a bare object or one inside a Markdown code fence. Words around the object, or a list in
// its place, give nullopt.
std::optional<QJsonObject> jsonObjectIn(const QString& text)
{
    QString json = text.trimmed();
    if (json.startsWith(QLatin1String("```"))) {
        // Drops the opening line with its language tag, then cuts at the last fence: a first line
        // "```json", then {"a": 1}, then "```" leaves just the object. If the closing fence is
        // missing, left() gets -1 and keeps the whole text.
        json = json.mid(json.indexOf(QLatin1Char('\n')) + 1);
        json = json.left(json.lastIndexOf(QLatin1String("```")));
    }
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

} // namespace tavora::backend
