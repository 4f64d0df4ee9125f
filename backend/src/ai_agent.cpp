#include "ai_agent.h"

#include "ai_common.h"
#include "ai_model_actions.h"

#include <QJsonDocument>
#include <QStringList>

namespace tavora::backend {

namespace {

constexpr qsizetype kMaxConversationMessages = 200;

struct Tool {
    const char* name;
    const char* arguments;
};

// The App's tools; the first four are answered at once and their results sent back.
constexpr Tool kReadTools[] = {
    {"list_items", ""},
    {"read_note", "note_name"},
    {"read_set", "set_name"},
    {"read_mindmap", "mindmap_name"},
};
constexpr Tool kActionTools[] = {
    {"ask_user", "question, related_action"},
    {"open_item", "query"},
    {"whats_due", ""},
    {"start_test", "set_name"},
    {"start_spaced_repetition", "set_name"},
    {"start_multiplayer", "set_name"},
    {"fact_check_set", "set_name"},
    {"find_duplicates_set", "set_name"},
    {"create_set", "name"},
    {"duplicate_set", "set_name"},
    {"rename_set", "set_name, new_name"},
    {"move_set", "set_name, folder_name"},
    {"delete_set", "set_name"},
    {"create_folder", "name"},
    {"rename_folder", "folder_name, new_name"},
    {"move_folder", "folder_name, parent_folder_name"},
    {"delete_folder", "folder_name"},
    {"create_card", "set_name, question, answer"},
    {"edit_cards", "set_name, edits: [{card_question, new_question, new_answer}]"},
    {"delete_card", "set_name, card_question"},
    {"flag_card", "set_name, card_question"},
    {"create_note_in_folder", "folder_name"},
    {"create_note_with_content", "folder_name, title, markdown"},
    {"rename_note", "note_name, new_name"},
    {"delete_note", "note_name"},
    {"create_mindmap_in_folder", "folder_name"},
    {"create_mindmap_with_content", "folder_name, title, markdown_outline"},
    {"rename_mindmap", "mindmap_name, new_name"},
    {"delete_mindmap", "mindmap_name"},
    {"move_mindmap", "mindmap_name, folder_name"},
    {"duplicate_mindmap", "mindmap_name"},
    {"update_open_note", "markdown"},
    {"update_open_study_site", "config"},
    {"generate_cards_for_set", "set_name, topic, count"},
    {"generate_images_for_set", "set_name"},
    {"generate_audio_for_set", "set_name"},
};

QString toolList(const Tool* begin, const Tool* end)
{
    QString list;
    for (const Tool* tool = begin; tool != end; ++tool) {
        list += QStringLiteral("\n- %1(%2)")
                    .arg(QLatin1String(tool->name), QLatin1String(tool->arguments));
    }
    return list;
}

bool isKnownTool(const QString& name)
{
    for (const Tool& tool : kReadTools) {
        if (name == QLatin1String(tool.name)) {
            return true;
        }
    }
    for (const Tool& tool : kActionTools) {
        if (name == QLatin1String(tool.name)) {
            return true;
        }
    }
    return false;
}

QJsonObject turn(const QString& role, const QJsonValue& content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// A conversation message as the model reads it: tool results become text.
QJsonObject forModel(const QJsonObject& message)
{
    const QString role =
        message.value(QStringLiteral("role")).toString() == QLatin1String("assistant")
            ? QStringLiteral("assistant")
            : QStringLiteral("user");
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (!content.isArray()) {
        return turn(role, content.toString());
    }
    QString text = QStringLiteral("Results of the tools you asked for:");
    for (const QJsonValue& value : content.toArray()) {
        const QJsonObject result = value.toObject();
        text += QStringLiteral("\n[%1]\n%2")
                    .arg(result.value(QStringLiteral("tool_use_id")).toString(),
                         result.value(QStringLiteral("content")).toString());
    }
    return turn(role, text);
}

QJsonArray calls(const QJsonValue& value, bool pending)
{
    QJsonArray checked;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject call = entry.toObject();
        const QString name = call.value(QStringLiteral("name")).toString();
        if (!isKnownTool(name)) {
            continue;
        }
        QJsonObject kept{{QStringLiteral("name"), name},
                         {QStringLiteral("input"), call.value(QStringLiteral("input")).toObject()}};
        if (pending) {
            QString id = call.value(QStringLiteral("id")).toString();
            if (id.isEmpty()) {
                id = QStringLiteral("call_%1").arg(checked.size() + 1);
            }
            kept.insert(QStringLiteral("id"), id);
        }
        checked.append(kept);
    }
    return checked;
}

} // namespace

AgentTurn agentTurn(const QJsonObject& request)
{
    AgentTurn result;
    const QJsonArray raw = arrayField(request, QStringLiteral("raw_messages"));
    if (!raw.isEmpty()) {
        for (const QJsonValue& value : raw) {
            if (!value.isObject()) {
                throw AiFailure(QStringLiteral("\"raw_messages\" must hold objects"), 400);
            }
            result.conversation.append(value);
        }
    } else {
        for (const QJsonValue& value : arrayField(request, QStringLiteral("history"))) {
            const QJsonObject message = value.toObject();
            result.conversation.append(turn(message.value(QStringLiteral("role")).toString(),
                                            message.value(QStringLiteral("content")).toString()));
        }
        QString message = textField(request, QStringLiteral("message"), false);
        message += attachmentsText(request);
        if (message.trimmed().isEmpty()) {
            throw AiFailure(QStringLiteral("\"message\" is missing"), 400);
        }
        result.conversation.append(turn(QStringLiteral("user"), message));
    }
    while (result.conversation.size() > kMaxConversationMessages) {
        result.conversation.removeFirst();
    }
    QString task = QStringLiteral(
        "You act on the learner's library (folders, sets of flashcards, notes, mind maps) "
        "through the app's tools. To look something up first, ask for read tools in "
        "\"needs_tool_results\" and you will get their results; any other tool goes in "
        "\"tool_calls\" and runs after the learner confirms it. Use exact names from what "
        "you read. Leave \"needs_tool_results\" out once you have what you need.\nRead "
        "tools:");
    task += toolList(std::begin(kReadTools), std::end(kReadTools));
    task += QStringLiteral("\nOther tools:");
    task += toolList(std::begin(kActionTools), std::end(kActionTools));
    const QString context = request.value(QStringLiteral("context"))
                                .toObject()
                                .value(QStringLiteral("name"))
                                .toString();
    if (!context.isEmpty()) {
        task += QStringLiteral("\nThe learner is looking at: %1").arg(context);
    }
    result.messages.append(
        systemMessage(task, QStringLiteral(R"({"text": "what you say to the learner", )"
                                           R"("tool_calls": [{"name": "...", "input": {...}}], )"
                                           R"("needs_tool_results": [{"id": "...", "name": "...", )"
                                           R"("input": {...}}]})")));
    for (const QJsonValue& message : result.conversation) {
        result.messages.append(forModel(message.toObject()));
    }
    return result;
}

QJsonObject agentReply(const QJsonObject& modelReply, const AgentTurn& turnSent)
{
    const QString text = modelReply.value(QStringLiteral("text")).toString();
    const QJsonArray toolCalls = calls(modelReply.value(QStringLiteral("tool_calls")), false);
    const QJsonArray pending = calls(modelReply.value(QStringLiteral("needs_tool_results")), true);
    if (text.trimmed().isEmpty() && toolCalls.isEmpty() && pending.isEmpty()) {
        throw AiFailure(QStringLiteral("The AI model's answer could not be used"));
    }
    QJsonObject reply{{QStringLiteral("text"), text}, {QStringLiteral("tool_calls"), toolCalls}};
    // Present, even empty, would make the App send another request.
    if (!pending.isEmpty()) {
        reply.insert(QStringLiteral("needs_tool_results"), pending);
    }
    QJsonArray conversation = turnSent.conversation;
    conversation.append(
        turn(QStringLiteral("assistant"),
             QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))));
    reply.insert(QStringLiteral("conversation"), conversation);
    return reply;
}

} // namespace tavora::backend
