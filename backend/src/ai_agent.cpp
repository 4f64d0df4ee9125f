/*
 * Turns a chat request from the App into the messages for a model that can call tools, and the
 * model's answer into a reply for the App. agentTurn takes the conversation either from
 * "raw_messages", which is checked and rebuilt, or from the plain history and the new message;
 * then it caps the length and puts the system prompt in front. agentReply filters the model's
 * calls and appends its message to the conversation of that same turn. The App runs the calls and
 * sends the conversation back with their results, so what agentReply writes has to pass the checks
 * in providerConversation. The two tool tables feed both the schemas and the name checks.
 */
#include "ai_agent.h"

#include "ai_common.h"
#include "ai_model_actions.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace tavora::backend {

namespace {

// Counts messages after tool results have been split into messages of their own, and without the
// system prompt.
constexpr qsizetype kMaxConversationMessages = 200;
// More calls in one reply than any plan needs; each one costs the App a round of work.
constexpr qsizetype kMaxCallsPerReply = 32;
// Tool arguments nested deeper than any tool reads are not passed on.
constexpr int kMaxArgumentDepth = 16;
// Applied before trimming, so leading blanks count towards it.
constexpr qsizetype kMaxContextNameChars = 200;
// A longer id is replaced by a generated one, not shortened: two long ids could share the same
// beginning.
constexpr qsizetype kMaxCallIdChars = 100;

// One row of the tool tables. functionOf reads the strings as Latin-1, so they have to stay within
// that character set.
struct AgentTool {
    const char* name;
    const char* arguments; // comma-separated; a trailing "?" marks an optional one
    const char* description;
};

// The App's tools; the first four are answered at once and their results sent back.
constexpr AgentTool kReadTools[] = {
    {"list_items", "", "List the learner's folders, sets, notes and mind maps by name."},
    {"read_note", "note_name", "Read the text of a note."},
    {"read_set", "set_name", "Read the cards of a set."},
    {"read_mindmap", "mindmap_name", "Read a mind map as a Markdown outline."},
};
// A name removed or changed here also stops being accepted in conversations that already hold a
// call to it; they are then refused with a 400. Argument names carry meaning as well:
// argumentSchema and argumentHint go by the name alone, so the same name gets the same type and
// hint in every tool.
constexpr AgentTool kActionTools[] = {
    {"ask_user", "question, related_action?",
     "Ask the learner a question instead of acting, when the request is unclear."},
    {"open_item", "query", "Open a folder, set, note or mind map by its name."},
    {"whats_due", "", "Show what is due to study."},
    {"start_test", "set_name", "Start a test on a set."},
    {"start_spaced_repetition", "set_name", "Start a spaced-repetition session on a set."},
    {"start_multiplayer", "set_name", "Start a multiplayer game with a set."},
    {"fact_check_set", "set_name", "Check the answers of a set's cards for factual errors."},
    {"find_duplicates_set", "set_name", "Find duplicate cards in a set."},
    {"create_set", "name", "Create a new, empty set of flashcards."},
    {"duplicate_set", "set_name", "Make a copy of a set."},
    {"rename_set", "set_name, new_name", "Rename a set."},
    {"move_set", "set_name, folder_name", "Move a set into a folder."},
    {"delete_set", "set_name", "Delete a set for good."},
    {"create_folder", "name", "Create a new folder."},
    {"rename_folder", "folder_name, new_name", "Rename a folder."},
    {"move_folder", "folder_name, parent_folder_name?",
     "Move a folder into another folder, or to the top level."},
    {"delete_folder", "folder_name", "Delete a folder; its sets move to Home."},
    {"create_card", "set_name, question, answer", "Add one card to a set."},
    {"edit_cards", "set_name, edits", "Change the questions or answers of cards in a set."},
    {"delete_card", "set_name, card_question", "Delete a card from a set."},
    {"flag_card", "set_name, card_question", "Flag a card of a set."},
    {"move_card", "set_name, target_set_name, card_question",
     "Move a card from one set to another."},
    {"copy_card", "set_name, target_set_name, card_question",
     "Copy a card from one set to another."},
    {"create_note_in_folder", "folder_name", "Create an empty note in a folder and open it."},
    {"create_note_with_content", "folder_name, title, markdown",
     "Write a new note with content in a folder."},
    {"rename_note", "note_name, new_name", "Rename a note."},
    {"delete_note", "note_name", "Delete a note for good."},
    {"create_mindmap_in_folder", "folder_name",
     "Create an empty mind map in a folder and open it."},
    {"create_mindmap_with_content", "folder_name, title, markdown_outline",
     "Build a mind map from an outline in a folder."},
    {"rename_mindmap", "mindmap_name, new_name", "Rename a mind map."},
    {"delete_mindmap", "mindmap_name", "Delete a mind map for good."},
    {"move_mindmap", "mindmap_name, folder_name", "Move a mind map into a folder."},
    {"duplicate_mindmap", "mindmap_name", "Make a copy of a mind map."},
    {"update_open_note", "markdown",
     "Replace the pages of the note the learner has open with new content."},
    {"update_open_study_site", "config", "Redesign the study site of the open note."},
    {"generate_cards_for_set", "set_name, topic, count?",
     "Generate cards about a topic with AI and add them to a set."},
    {"generate_images_for_set", "set_name", "Generate images for every card of a set."},
    {"generate_audio_for_set", "set_name", "Generate audio for every card of a set."},
};

// What the model needs to know of an argument beyond its name.
QString argumentHint(const QString& name)
{
    // Built once, on the first call, and shared afterwards. Keys must match the argument names in
    // the tables without the trailing "?".
    static const QHash<QString, QString> kHints{
        {QStringLiteral("related_action"),
         QStringLiteral("The tool the question is about, e.g. create_set.")},
        {QStringLiteral("query"), QStringLiteral("The name of what to open.")},
        {QStringLiteral("parent_folder_name"),
         QStringLiteral("The new parent folder; empty or \"home\" for the top level.")},
        {QStringLiteral("card_question"), QStringLiteral("The card's question as it reads now.")},
        {QStringLiteral("markdown"),
         QStringLiteral("Markdown: headings, lists, tables, callouts (> [!note] ...), $$ math "
                        "$$, and fenced blocks ```mindmap (an outline), ```smartart, ```chart "
                        "and ```graph.")},
        {QStringLiteral("markdown_outline"),
         QStringLiteral("The mind map as a Markdown outline: headings and nested bullets.")},
        {QStringLiteral("config"), QStringLiteral("The study site's configuration.")},
        {QStringLiteral("count"), QStringLiteral("How many cards, 1 to 50; 5 when left out.")},
        {QStringLiteral("edits"), QStringLiteral("One entry per card to change.")},
    };
    // A name without an entry gives an empty string, which the schema builders take as "no
    // description".
    return kHints.value(name);
}

// With no hint the "description" key is left out instead of being sent empty.
QJsonObject textSchema(const QString& hint = {})
{
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!hint.isEmpty()) {
        schema.insert(QStringLiteral("description"), hint);
    }
    return schema;
}

// The type follows from the argument's name: "count" becomes a number, "config" an object, "edits"
// an array of objects, and anything else text. A new argument that is not text needs a branch
// here, or the model is told to send a string.
QJsonObject argumentSchema(const QString& name)
{
    const QString hint = argumentHint(name);
    QJsonObject schema;
    if (name == QLatin1String("count")) {
        schema.insert(QStringLiteral("type"), QStringLiteral("number"));
    } else if (name == QLatin1String("config")) {
        schema.insert(QStringLiteral("type"), QStringLiteral("object"));
    } else if (name == QLatin1String("edits")) {
        // Just the card's present question is required, since it identifies the card; the model
        // may then send a new question, a new answer or both.
        const QJsonObject edit{
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{
                 {QStringLiteral("card_question"),
                  textSchema(argumentHint(QStringLiteral("card_question")))},
                 {QStringLiteral("new_question"), textSchema()},
                 {QStringLiteral("new_answer"), textSchema()},
             }},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("card_question")}},
        };
        schema.insert(QStringLiteral("type"), QStringLiteral("array"));
        schema.insert(QStringLiteral("items"), edit);
    } else {
        // Returns at once because textSchema has already added the hint.
        return textSchema(hint);
    }
    if (!hint.isEmpty()) {
        schema.insert(QStringLiteral("description"), hint);
    }
    return schema;
}

// Builds the function description the model receives from one table row. For example, "set_name,
// topic, count?" gives three properties, of which set_name and topic are listed as required.
QJsonObject functionOf(const AgentTool& tool)
{
    QJsonObject properties;
    QJsonArray required;
    for (QString argument : QString::fromLatin1(tool.arguments).split(QLatin1Char(','))) {
        argument = argument.trimmed();
        // Splitting the empty argument list of a tool such as list_items still yields one empty
        // piece; without this skip the tool would get a property with no name.
        if (argument.isEmpty()) {
            continue;
        }
        if (argument.endsWith(QLatin1Char('?'))) {
            // The mark has to go before the name is used below, both as the property's key and to
            // look up its schema.
            argument.chop(1);
        } else {
            required.append(argument);
        }
        properties.insert(argument, argumentSchema(argument));
    }
    return {{QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"),
             QJsonObject{{QStringLiteral("name"), QLatin1String(tool.name)},
                         {QStringLiteral("description"), QLatin1String(tool.description)},
                         {QStringLiteral("parameters"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                      {QStringLiteral("properties"), properties},
                                      {QStringLiteral("required"), required}}}}}};
}

// Exact, case-sensitive match against both tables. It guards both directions: calls the model
// makes and calls in a conversation the App sends back.
bool isKnownTool(const QString& name)
{
    for (const AgentTool& tool : kReadTools) {
        if (name == QLatin1String(tool.name)) {
            return true;
        }
    }
    for (const AgentTool& tool : kActionTools) {
        if (name == QLatin1String(tool.name)) {
            return true;
        }
    }
    return false;
}

// Content is a JSON value and not a string because an assistant message that consists of calls
// alone carries null.
QJsonObject agentMessage(const QString& role, const QJsonValue& content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// Builds the error and leaves the throwing to the caller. The reason is put after the field's
// name, so it has to start with a verb, as in "has malformed tool calls".
AiFailure badConversation(const QString& why)
{
    return AiFailure(QStringLiteral("\"raw_messages\" %1").arg(why), 400);
}

// A text the client sent where the provider reads one.
QString requiredString(const QJsonObject& object, const QString& key, const QString& where)
{
    // A missing key reads as undefined and fails the string test, so absent, mistyped and empty
    // values all end in the same error.
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
        throw badConversation(QStringLiteral("has %1 without a text \"%2\"").arg(where, key));
    }
    return value.toString();
}

// The assistant message handed out earlier, rebuilt from the fields the provider reads.
QJsonObject checkedAssistantMessage(const QJsonObject& message, QSet<QString>& pending)
{
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (!content.isString() && !content.isNull() && !content.isUndefined()) {
        throw badConversation(QStringLiteral("has an assistant message whose content is no text"));
    }
    // Absent content is written out as an explicit null, so the rebuilt message has a "content"
    // key in either case.
    QJsonObject checked =
        agentMessage(QStringLiteral("assistant"), content.isString() ? content : QJsonValue());
    const QJsonValue calls = message.value(QStringLiteral("tool_calls"));
    // The limit equals the one agentReply applies, so a reply handed out with the full 32 calls
    // passes here, while 33 are refused. For an absent or null value toArray gives an empty array
    // and the size test has no effect.
    if ((!calls.isArray() && !calls.isUndefined() && !calls.isNull()) ||
        calls.toArray().size() > kMaxCallsPerReply) {
        throw badConversation(QStringLiteral("has malformed tool calls"));
    }
    QJsonArray kept;
    for (const QJsonValue& value : calls.toArray()) {
        const QJsonObject call = value.toObject();
        const QJsonObject function = call.value(QStringLiteral("function")).toObject();
        const QString id =
            requiredString(call, QStringLiteral("id"), QStringLiteral("a tool call"));
        const QString name =
            requiredString(function, QStringLiteral("name"), QStringLiteral("a tool call"));
        const QJsonValue arguments = function.value(QStringLiteral("arguments"));
        // The arguments must be JSON text, as agentReply writes them; the text itself is not
        // parsed here. An id may not repeat among the open calls, but one already answered may
        // come back: generated ids such as call_1 can occur in several rounds.
        if (!value.isObject() || !arguments.isString() || !isKnownTool(name) ||
            pending.contains(id)) {
            throw badConversation(QStringLiteral("has malformed tool calls"));
        }
        // From here on the conversation owes a result for this id; providerConversation removes it
        // when the answer arrives.
        pending.insert(id);
        kept.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), name},
                                                     {QStringLiteral("arguments"), arguments}}}});
    }
    // Null content is acceptable only next to at least one call.
    if (kept.isEmpty() && !content.isString()) {
        throw badConversation(QStringLiteral("has an assistant message that says nothing"));
    }
    if (!kept.isEmpty()) {
        checked.insert(QStringLiteral("tool_calls"), kept);
    }
    return checked;
}

QJsonObject toolMessage(const QString& id, const QString& content)
{
    return {{QStringLiteral("role"), QStringLiteral("tool")},
            {QStringLiteral("tool_call_id"), id},
            {QStringLiteral("content"), content}};
}

// The conversation the App sent back, in the provider's format: the App's tool results
// ({"role": "user", "content": [{"type": "tool_result", ...}]}) become tool messages, and every
// tool call must be answered before the conversation goes on. Nothing else is let through: the
// client must not speak for the system or invent calls the model never made.
QJsonArray providerConversation(const QJsonArray& raw)
{
    QJsonArray conversation;
    // Ids of the calls made by the latest assistant message that have no result yet.
    QSet<QString> pending;
    // Has to run before a learner's text, before another assistant message and at the end, the
    // places where an open call would be left behind.
    const auto requireAnswered = [&pending] {
        if (!pending.isEmpty()) {
            throw badConversation(QStringLiteral("leaves a tool call unanswered"));
        }
    };
    const auto answer = [&](const QString& id, const QString& content) {
        // remove reports whether the id was open, so an unknown id and a second answer to the same
        // call are both refused. Results may come in any order.
        if (!pending.remove(id)) {
            throw badConversation(QStringLiteral("answers a tool call that was not made"));
        }
        conversation.append(toolMessage(id, content));
    };
    for (const QJsonValue& value : raw) {
        if (!value.isObject()) {
            throw badConversation(QStringLiteral("must hold objects"));
        }
        const QJsonObject message = value.toObject();
        // A role that is missing or not text becomes an empty string and ends in the last branch,
        // as "system" does.
        const QString role = message.value(QStringLiteral("role")).toString();
        const QJsonValue content = message.value(QStringLiteral("content"));
        if (role == QLatin1String("user") && content.isString()) {
            requireAnswered();
            conversation.append(agentMessage(role, content));
        } else if (role == QLatin1String("user") && content.isArray()) {
            // One user message may hold several results; three entries become three tool messages,
            // and the length cap counts them as three.
            for (const QJsonValue& entry : content.toArray()) {
                const QJsonObject result = entry.toObject();
                if (result.value(QStringLiteral("type")).toString() !=
                        QLatin1String("tool_result") ||
                    !result.value(QStringLiteral("content")).isString()) {
                    throw badConversation(QStringLiteral("has a user message that is neither "
                                                         "text nor tool results"));
                }
                answer(requiredString(result, QStringLiteral("tool_use_id"),
                                      QStringLiteral("a tool result")),
                       result.value(QStringLiteral("content")).toString());
            }
        } else if (role == QLatin1String("tool") && content.isString()) {
            // Results from earlier rounds come back in this form, because the conversation
            // agentReply hands out already holds them converted.
            answer(requiredString(message, QStringLiteral("tool_call_id"),
                                  QStringLiteral("a tool message")),
                   content.toString());
        } else if (role == QLatin1String("assistant")) {
            // Must come before the new calls are added to the open ids; afterwards old and new
            // ones could not be told apart.
            requireAnswered();
            conversation.append(checkedAssistantMessage(message, pending));
        } else {
            throw badConversation(QStringLiteral("has a message the model cannot be sent"));
        }
    }
    requireAnswered();
    return conversation;
}

// At most the last messages that fit, starting at a message of the learner so that no tool
// result is cut from the call it answers.
QJsonArray capped(const QJsonArray& conversation)
{
    // With 205 messages the start is 5. If messages 5 and 6 are tool results and 7 is the
    // learner's, the loop moves on to 7 and 198 messages are kept. This relies on tool results
    // having the role "tool" by now, so that "user" marks text from the learner.
    qsizetype start = std::max<qsizetype>(0, conversation.size() - kMaxConversationMessages);
    if (start == 0) {
        return conversation;
    }
    while (start < conversation.size() &&
           conversation.at(start).toObject().value(QStringLiteral("role")).toString() !=
               QLatin1String("user")) {
        ++start;
    }
    // A tail without any message of the learner offers no clean place to cut, so the request fails
    // instead of going out with results that lack their call.
    if (start == conversation.size()) {
        throw badConversation(QStringLiteral("is too long"));
    }
    QJsonArray kept;
    for (qsizetype i = start; i < conversation.size(); ++i) {
        kept.append(conversation.at(i));
    }
    return kept;
}

// The read tools are named in the text itself, so a change to their names in the table has to be
// repeated here.
QString systemPrompt(const QJsonObject& request)
{
    QString prompt = QStringLiteral(
        "You are Mirel, the study assistant of a flashcard app. You act on the learner's library "
        "(folders, sets of flashcards, notes, mind maps) through the app's tools. Plan first: "
        "call the read tools (list_items, read_note, read_set, read_mindmap) to look things up "
        "and use the exact names you read. Every other tool changes the library: the app asks "
        "the learner to confirm each call when you make it, and the learner may refuse. Its "
        "result says what really happened: done, skipped by the user, not found, failed or "
        "malformed. Say in a few words what was done, going by those results only; never claim "
        "what a result does not say. When no tool is needed, simply answer; Markdown is "
        "allowed.");
    // A missing or mistyped context falls through to an empty string, and the line about what the
    // learner is looking at is left out.
    const QString context = request.value(QStringLiteral("context"))
                                .toObject()
                                .value(QStringLiteral("name"))
                                .toString()
                                .left(kMaxContextNameChars);
    if (!context.trimmed().isEmpty()) {
        prompt += QStringLiteral("\nThe learner is looking at: %1").arg(context.trimmed());
    }
    return prompt;
}

// The text of an assistant message: a string, or the text parts some providers send.
QString contentText(const QJsonValue& content)
{
    if (content.isString()) {
        return content.toString();
    }
    // Parts are joined without a separator and parts of other types are skipped. Null or absent
    // content gives an empty string.
    QString text;
    for (const QJsonValue& part : content.toArray()) {
        const QJsonObject object = part.toObject();
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("text")) {
            text += object.value(QStringLiteral("text")).toString();
        }
    }
    return text;
}

// Counts nested containers: a plain value is 0 and an empty object 1. {"edits": [{"card_question":
// "x"}]} gives 3, one each for the outer object, the array and the inner object.
int jsonDepth(const QJsonValue& value)
{
    int deepest = 0;
    if (value.isObject()) {
        for (const QJsonValue& inner : value.toObject()) {
            deepest = std::max(deepest, jsonDepth(inner));
        }
        return deepest + 1;
    }
    if (value.isArray()) {
        for (const QJsonValue& inner : value.toArray()) {
            deepest = std::max(deepest, jsonDepth(inner));
        }
        return deepest + 1;
    }
    return 0;
}

// A call's arguments: the JSON text the provider wrote (some send the object itself); anything
// that is not an object of a sane depth counts as no arguments.
QJsonObject callArguments(const QJsonValue& arguments)
{
    QJsonObject parsed;
    if (arguments.isObject()) {
        parsed = arguments.toObject();
    } else if (arguments.isString()) {
        // Text that is not valid JSON, or whose top level is not an object, yields an empty object
        // here and raises no error.
        parsed = QJsonDocument::fromJson(arguments.toString().toUtf8()).object();
    }
    // A depth of 16 still passes; at 17 all arguments are dropped, but the call itself stays.
    return jsonDepth(parsed) > kMaxArgumentDepth ? QJsonObject() : parsed;
}

} // namespace

QJsonArray agentTools()
{
    QJsonArray tools;
    for (const AgentTool& tool : kReadTools) {
        tools.append(functionOf(tool));
    }
    for (const AgentTool& tool : kActionTools) {
        tools.append(functionOf(tool));
    }
    return tools;
}

AgentTurn agentTurn(const QJsonObject& request)
{
    AgentTurn result;
    const QJsonArray raw = arrayField(request, QStringLiteral("raw_messages"));
    // When "raw_messages" holds anything, the history, the message and the attachments are not
    // read; the context name still goes into the prompt.
    if (!raw.isEmpty()) {
        result.conversation = providerConversation(raw);
    } else {
        for (const QJsonValue& value : arrayField(request, QStringLiteral("history"))) {
            const QJsonObject message = value.toObject();
            const QString role = message.value(QStringLiteral("role")).toString();
            const QString content = message.value(QStringLiteral("content")).toString();
            // Providers refuse empty messages.
            if (content.trimmed().isEmpty()) {
                continue;
            }
            // Any role but "assistant" is turned into "user", so a history entry cannot pass
            // itself off as a system message. Tool calls in the history are not carried over.
            result.conversation.append(agentMessage(
                role == QLatin1String("assistant") ? role : QStringLiteral("user"), content));
        }
        QString message = textField(request, QStringLiteral("message"), false);
        message += attachmentsText(request);
        // Tested after the attachments are added, so a request with attachment text and no typed
        // message is accepted.
        if (message.trimmed().isEmpty()) {
            throw AiFailure(QStringLiteral("\"message\" is missing"), 400);
        }
        result.conversation.append(userMessage(message));
    }
    // Runs after the new message is appended, so that it counts towards the limit.
    result.conversation = capped(result.conversation);
    // The prompt goes into the messages for the model but not into the conversation: that one
    // returns to the App, and providerConversation would refuse a system message when it comes
    // back.
    result.messages.append(agentMessage(QStringLiteral("system"), systemPrompt(request)));
    for (const QJsonValue& message : result.conversation) {
        result.messages.append(message);
    }
    return result;
}

QJsonObject agentReply(const QJsonObject& assistantMessage, const AgentTurn& turnSent)
{
    const QString text = contentText(assistantMessage.value(QStringLiteral("content")));
    QJsonArray pending;  // for the App
    QJsonArray provided; // for the conversation, matching the App's calls one by one
    QSet<QString> ids;
    for (const QJsonValue& value : assistantMessage.value(QStringLiteral("tool_calls")).toArray()) {
        const QJsonObject call = value.toObject();
        const QJsonObject function = call.value(QStringLiteral("function")).toObject();
        const QString name = function.value(QStringLiteral("name")).toString();
        // Skipped calls appear in neither list, so no result is expected for them. Kept in the
        // conversation, an unknown name or a 33rd call would make the next request fail.
        if (!isKnownTool(name) || pending.size() == kMaxCallsPerReply) {
            continue;
        }
        QString id = call.value(QStringLiteral("id")).toString();
        if (id.size() > kMaxCallIdChars) {
            id.clear();
        }
        // The App answers by id: each must name one call.
        for (int n = int(pending.size()) + 1; id.isEmpty() || ids.contains(id); ++n) {
            id = QStringLiteral("call_%1").arg(n);
        }
        ids.insert(id);
        const QJsonObject input = callArguments(function.value(QStringLiteral("arguments")));
        pending.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("name"), name},
                                   {QStringLiteral("input"), input}});
        // The arguments are written anew from the parsed input, so the model later sees exactly
        // what the App was given; unreadable arguments show up as {}.
        provided.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), name},
                                                     {QStringLiteral("arguments"),
                                                      QString::fromUtf8(QJsonDocument(input).toJson(
                                                          QJsonDocument::Compact))}}}});
    }
    // Also reached when the model answered with nothing but calls that were skipped above.
    if (text.trimmed().isEmpty() && pending.isEmpty()) {
        throw unusableAnswer();
    }
    // Null stands for missing text. The check above ensures that such a message has at least one
    // call, which checkedAssistantMessage demands when it comes back.
    QJsonObject said =
        agentMessage(QStringLiteral("assistant"), text.isEmpty() ? QJsonValue() : QJsonValue(text));
    // This list stays empty in every reply; calls for the App travel under "needs_tool_results".
    QJsonObject reply{{QStringLiteral("tool_calls"), QJsonArray()}};
    if (!text.isEmpty()) {
        reply.insert(QStringLiteral("text"), text);
    }
    // Present, even empty, would make the App send another request.
    if (!pending.isEmpty()) {
        reply.insert(QStringLiteral("needs_tool_results"), pending);
        // Has to list the same ids as the calls for the App, since the results are matched against
        // this message in the next request.
        said.insert(QStringLiteral("tool_calls"), provided);
    }
    // Continues from the capped conversation that was actually sent, so messages cut there do not
    // return.
    QJsonArray conversation = turnSent.conversation;
    conversation.append(said);
    reply.insert(QStringLiteral("conversation"), conversation);
    return reply;
}

} // namespace tavora::backend
