#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tavora::backend {

// An action answered by a chat model: the prompt asks for the reply the App reads, and the
// check turns the model's JSON into that reply or throws AiFailure when it cannot be used.
struct ModelAction {
    QJsonArray (*prompt)(const QJsonObject& request);
    QJsonObject (*check)(const QJsonObject& reply, const QJsonObject& request);
    bool vision = false;
};

// The model action of that name, or nothing ("agent_act" is served on its own).
const ModelAction* modelAction(const QString& action, const QJsonObject& request);

// For "generate_cards": the kind of the document sent in "docx_base64" ("is_pdf", "is_pptx" or
// else DOCX), and the request with the source text in "text" (its own and the document's), cut
// to what one prompt holds, with "truncated" set.
QString cardDocumentKind(const QJsonObject& request);
QJsonObject withCardSource(QJsonObject request, const QString& documentText);

// The system message that every model prompt starts with: who answers, the task and the
// exact JSON shape of the reply.
QJsonObject systemMessage(const QString& task, const QString& shape);
QJsonObject userMessage(const QString& text);
// The request's "attachments" ({"name", "content"}) as text to add to a prompt, each cut to
// what a prompt holds.
QString attachmentsText(const QJsonObject& request);

} // namespace tavora::backend
