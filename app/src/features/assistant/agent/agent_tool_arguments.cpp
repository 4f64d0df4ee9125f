/*
 * Checks a tool call from the model before it is acted on: whether the tool exists and whether the
 * arguments it needs are there. One table maps each tool name to its required arguments, and both
 * public functions read it. agentRequiredArguments hands out a tool's row, while
 * agentMalformedArguments tests a call against that row and describes in words what is wrong. Only
 * presence is judged here; whether a named set or folder exists is not looked at.
 */
#include "agent_tool_arguments.h"

#include <QHash>
#include <QStringList>

#include "agent_tool_resolver.h"

namespace tavora::assistant {

namespace {

// The arguments each tool cannot do without, as the resolution reads them. Texts must be
// given and not blank; "edits" is a list of changes and "config" a design (object or text).
const QHash<QString, QStringList>& requiredArguments()
{
    // Built once, on first use, and never changed. A tool needs a row even when it requires
    // nothing: an empty list means known and free of required arguments, no row means unknown. An
    // argument the tool can do without must stay out, or calls that omit it would be refused;
    // move_folder, for example, lists just the folder to be moved.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("ask_user"), {QStringLiteral("question")}},
        {QStringLiteral("list_items"), {}},
        {QStringLiteral("read_note"), {QStringLiteral("note_name")}},
        {QStringLiteral("read_set"), {QStringLiteral("set_name")}},
        {QStringLiteral("read_mindmap"), {QStringLiteral("mindmap_name")}},
        {QStringLiteral("open_item"), {QStringLiteral("query")}},
        {QStringLiteral("whats_due"), {}},
        {QStringLiteral("start_test"), {QStringLiteral("set_name")}},
        {QStringLiteral("start_spaced_repetition"), {QStringLiteral("set_name")}},
        {QStringLiteral("start_multiplayer"), {QStringLiteral("set_name")}},
        {QStringLiteral("fact_check_set"), {QStringLiteral("set_name")}},
        {QStringLiteral("find_duplicates_set"), {QStringLiteral("set_name")}},
        {QStringLiteral("create_set"), {QStringLiteral("name")}},
        {QStringLiteral("duplicate_set"), {QStringLiteral("set_name")}},
        {QStringLiteral("rename_set"), {QStringLiteral("set_name"), QStringLiteral("new_name")}},
        {QStringLiteral("move_set"), {QStringLiteral("set_name"), QStringLiteral("folder_name")}},
        {QStringLiteral("delete_set"), {QStringLiteral("set_name")}},
        {QStringLiteral("create_folder"), {QStringLiteral("name")}},
        {QStringLiteral("rename_folder"),
         {QStringLiteral("folder_name"), QStringLiteral("new_name")}},
        {QStringLiteral("move_folder"), {QStringLiteral("folder_name")}},
        {QStringLiteral("delete_folder"), {QStringLiteral("folder_name")}},
        {QStringLiteral("create_card"),
         {QStringLiteral("set_name"), QStringLiteral("question"), QStringLiteral("answer")}},
        {QStringLiteral("edit_cards"), {QStringLiteral("set_name"), QStringLiteral("edits")}},
        {QStringLiteral("delete_card"),
         {QStringLiteral("set_name"), QStringLiteral("card_question")}},
        {QStringLiteral("flag_card"),
         {QStringLiteral("set_name"), QStringLiteral("card_question")}},
        {QStringLiteral("move_card"),
         {QStringLiteral("set_name"), QStringLiteral("target_set_name"),
          QStringLiteral("card_question")}},
        {QStringLiteral("copy_card"),
         {QStringLiteral("set_name"), QStringLiteral("target_set_name"),
          QStringLiteral("card_question")}},
        {QStringLiteral("create_note_in_folder"), {QStringLiteral("folder_name")}},
        {QStringLiteral("create_note_with_content"),
         {QStringLiteral("folder_name"), QStringLiteral("title"), QStringLiteral("markdown")}},
        {QStringLiteral("rename_note"), {QStringLiteral("note_name"), QStringLiteral("new_name")}},
        {QStringLiteral("delete_note"), {QStringLiteral("note_name")}},
        {QStringLiteral("create_mindmap_in_folder"), {QStringLiteral("folder_name")}},
        {QStringLiteral("create_mindmap_with_content"),
         {QStringLiteral("folder_name"), QStringLiteral("title"),
          QStringLiteral("markdown_outline")}},
        {QStringLiteral("rename_mindmap"),
         {QStringLiteral("mindmap_name"), QStringLiteral("new_name")}},
        {QStringLiteral("delete_mindmap"), {QStringLiteral("mindmap_name")}},
        {QStringLiteral("move_mindmap"),
         {QStringLiteral("mindmap_name"), QStringLiteral("folder_name")}},
        {QStringLiteral("duplicate_mindmap"), {QStringLiteral("mindmap_name")}},
        {QStringLiteral("update_open_note"), {QStringLiteral("markdown")}},
        {QStringLiteral("update_open_study_site"), {QStringLiteral("config")}},
        {QStringLiteral("generate_cards_for_set"),
         {QStringLiteral("set_name"), QStringLiteral("topic")}},
        {QStringLiteral("generate_images_for_set"), {QStringLiteral("set_name")}},
        {QStringLiteral("generate_audio_for_set"), {QStringLiteral("set_name")}},
    };
    return table;
}

// Expects an object, which agentMalformedArguments makes sure of before calling. The argument's
// key decides which kind of value counts as given.
bool isGiven(const Json& input, const QString& key)
{
    const auto it = input.find(key.toStdString());
    if (it == input.end())
        return false;
    // Only a list with at least one entry will do; an empty list would change nothing, and a text
    // is not accepted.
    if (key == QLatin1String("edits"))
        return it->is_array() && !it->empty();
    // An object counts when it has at least one member. A config in any other form goes on to the
    // text check below, which is how a design given as text gets through.
    if (key == QLatin1String("config") && it->is_object())
        return !it->empty();
    // The temporary byte array lives until the whole expression has been evaluated, so the pointer
    // into it is valid during the call.
    return !agentTextArg(input, key.toLatin1().constData()).isEmpty();
}

} // namespace

// An unknown name gives an empty list, just like a tool that requires nothing;
// agentMalformedArguments is the one that tells the two apart.
QStringList agentRequiredArguments(const QString& toolName)
{
    return requiredArguments().value(toolName);
}

// An empty result means the call can go ahead; otherwise the text says what is wrong. Arguments
// that the table does not list are ignored.
std::optional<QString> agentMalformedArguments(const AgentToolCall& call)
{
    // Kept by reference, so the iterator below points into the static table and not into a copy.
    const auto& table = requiredArguments();
    const auto tool = table.constFind(call.name);
    if (tool == table.constEnd())
        return QStringLiteral("there is no tool named ") + agentQuoted(call.name);
    // Comes before the object check on purpose of order: list_items or whats_due passes even when
    // its input is null or not an object.
    if (tool->isEmpty())
        return std::nullopt;
    if (!call.input.is_object())
        return QStringLiteral("its arguments are not an object");
    // Gathers all the missing arguments in the table's order, so a single answer names everything
    // to be corrected.
    QStringList missing;
    for (const QString& key : *tool) {
        if (!isGiven(call.input, key))
            missing << agentQuoted(key);
    }
    if (missing.isEmpty())
        return std::nullopt;
    // A rename_set call with just a set_name gives "new_name" is missing or empty; with neither
    // argument it gives "set_name", "new_name" are missing or empty.
    return missing.join(QStringLiteral(", ")) + (missing.size() == 1
                                                     ? QStringLiteral(" is missing or empty")
                                                     : QStringLiteral(" are missing or empty"));
}

} // namespace tavora::assistant
