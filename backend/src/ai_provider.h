#pragma once

#include "backend_options.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tavora::backend {

// A client of a model server speaking the OpenAI-compatible HTTP API. Every call has the
// options' time limit; every failure (unreachable, refused, timed out, an answer that is not
// what was asked for) is thrown as AiFailure with a text fit for the App, and the key is sent
// to the provider only.
class AiProvider {
public:
    // Generous for a generated image; a provider that sends more is faulty.
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

    explicit AiProvider(AiOptions options, qint64 maxAnswerBytes = kMaxAnswerBytes);

    const AiOptions& options() const { return m_options; }

    // One chat completion asked for a JSON object reply; the object the model wrote.
    QCoro::Task<QJsonObject> chatJson(const QString& model, const QJsonArray& messages) const;
    // One chat completion that may call the given tools ("tools" in the OpenAI function format);
    // the assistant message as the model wrote it ("content" and/or "tool_calls").
    QCoro::Task<QJsonObject> chatWithTools(const QString& model, const QJsonArray& messages,
                                           const QJsonArray& tools) const;
    // The generated image's bytes ("b64_json") or address ("url").
    QCoro::Task<QJsonObject> generateImage(const QString& prompt) const;
    // The text of a recording.
    QCoro::Task<QString> transcribe(const QByteArray& audio, const QString& fileName,
                                    const QString& contentType) const;

private:
    AiOptions m_options;
    qint64 m_maxAnswerBytes;
    // Shared with the calls in flight, which may outlive the server that started them.
    std::shared_ptr<QNetworkAccessManager> m_network;
};

// The JSON object in a model's text, which some models wrap in a Markdown code fence.
std::optional<QJsonObject> jsonObjectIn(const QString& text);

} // namespace tavora::backend
