/*
 * Turns the assistant's tool calls for notes, mindmaps, study sites and generated cards or media
 * into a Resolved, a label plus a closure that acts later. resolveDocumentTool chooses by tool
 * name and is a coroutine because finding notes and mindmaps through host.content has to be
 * awaited. The closures carry copied ids and items or a shared document handle. When run, they
 * work through host->content, the open document's handle or the host's callbacks, or just open a
 * screen, and they report with an AgentActionResult.
 */
#include "agent_content_ops.h"
#include "agent_tool_resolver_parts.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/features/notes/notes_screens.h"
#include "src/features/sets/sets_screens.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/agent_editor_context.h"

namespace tavora::assistant::resolver_parts {

namespace {

// A study-site design is a small JSON object; anything larger is not one.
constexpr qsizetype kMaxStudySiteJson = 200'000;

// Shows the message, if there is one, and passes the same result on, so a run function can tell
// the user and the caller in one return. An empty message shows nothing.
AgentActionResult shownResult(AgentHost* host, AgentActionResult result)
{
    if (!result.message.isEmpty())
        host->snack(result.message);
    return result;
}

// Creates nothing itself: it only opens the screen described by request. The folder is looked up
// again because it may have been deleted after the label was built, and the request is then
// dropped.
QCoro::Task<AgentActionResult> runOpenInFolder(AgentHost* host, QString folderId,
                                               QString folderName, ScreenRequest request)
{
    if (!host->repository->getFolderById(folderId))
        co_return AgentActionResult::missing(QStringLiteral("The folder ") +
                                             agentQuoted(folderName) +
                                             QStringLiteral(" is no longer there"));
    host->open(std::move(request));
    co_return AgentActionResult::done();
}

// Leaves the writing to host->content and opens the folder only if that succeeded, so a failure
// keeps the user on the present screen and just shows the message.
QCoro::Task<AgentActionResult> runWriteNote(AgentHost* host, QString folderId, QString title,
                                            QString markdown)
{
    auto writing = host->content->createNoteWithContent(folderId, title, markdown);
    AgentActionResult result = co_await std::move(writing);
    if (result.ok)
        host->open(screens::folderRequest(folderId));
    co_return shownResult(host, std::move(result));
}

QCoro::Task<AgentActionResult> runBuildMindmap(AgentHost* host, QString folderId, QString title,
                                               QString outline)
{
    auto writing = host->content->createMindmapWithContent(folderId, title, outline);
    AgentActionResult result = co_await std::move(writing);
    if (result.ok)
        host->open(screens::folderRequest(folderId));
    co_return shownResult(host, std::move(result));
}

// Drives two switches: resolveByItemName words the label from it, and runItemWork picks the
// operation. A new value needs a case in both.
enum class ItemWork { renameNote, deleteNote, renameMap, deleteMap, moveMap, duplicateMap };

// One runner for all the item operations. newName matters only to the two renames, and folderId
// and folderName only to moveMap; the other callers pass empty strings for what they do not use.
QCoro::Task<AgentActionResult> runItemWork(AgentHost* host, ItemWork work, AgentItemRef item,
                                           QString newName, QString folderId, QString folderName)
{
    AgentContentOps& ops = *host->content;
    std::optional<QCoro::Task<AgentActionResult>> task;
    switch (work) {
    case ItemWork::renameNote:
        task.emplace(ops.renameNote(item, newName));
        break;
    case ItemWork::deleteNote:
        task.emplace(ops.deleteNote(item));
        break;
    case ItemWork::renameMap:
        task.emplace(ops.renameMindmap(item, newName));
        break;
    case ItemWork::deleteMap:
        task.emplace(ops.deleteMindmap(item));
        break;
    case ItemWork::moveMap:
        task.emplace(ops.moveMindmap(item, folderId, folderName));
        break;
    case ItemWork::duplicateMap:
        task.emplace(ops.duplicateMindmap(item));
        break;
    }
    // The dereference needs a filled task, so a value of ItemWork without a case above would break
    // here.
    AgentActionResult result = co_await std::move(*task);
    co_return shownResult(host, std::move(result));
}

// The shared pointer keeps the handle itself alive while the edit is awaited. applyMarkdown is
// called without a test because resolveUpdateOpenNote makes this closure only when it is set.
QCoro::Task<AgentActionResult>
runUpdateOpenNote(AgentHost* host, std::shared_ptr<OpenDocHandle> handle, QString markdown)
{
    auto applying = handle->applyMarkdown(markdown);
    const std::optional<QString> error = co_await std::move(applying);
    // The optional carries the error text, so an empty one means success.
    if (error)
        co_return shownResult(host, AgentActionResult::failed(*error));
    // title is an optional callback, read after the edit so that the message shows the name the
    // document has now. Without it the name is left empty.
    const QString title = handle->title ? handle->title() : QString();
    host->snack(QStringLiteral("Note ") + agentQuoted(title) + QStringLiteral(" updated"));
    co_return AgentActionResult::done();
}

// Follows the same path as runUpdateOpenNote, but through applyStudySiteJson, which
// resolveUpdateStudySite has already tested.
QCoro::Task<AgentActionResult>
runUpdateStudySite(AgentHost* host, std::shared_ptr<OpenDocHandle> handle, QString json)
{
    auto applying = handle->applyStudySiteJson(json);
    const std::optional<QString> error = co_await std::move(applying);
    if (error)
        co_return shownResult(host, AgentActionResult::failed(*error));
    const QString title = handle->title ? handle->title() : QString();
    host->snack(QStringLiteral("Study Site ") + agentQuoted(title) + QStringLiteral(" updated"));
    co_return AgentActionResult::done();
}

// Asks the host for cards on a topic and adds them to the set once they arrive. The long wait
// shapes the order: progress is shown before it, and the set is looked up only after it.
QCoro::Task<AgentActionResult> runGenerateCards(AgentHost* host, QString setId, QString setName,
                                                QString topic, int count)
{
    const QString failedText = QStringLiteral("Card generation failed");
    if (!host->generateCards)
        co_return shownResult(host, AgentActionResult::failed(failedText));
    // This value stays in use when the host offers no currentTier callback.
    QString tier = QStringLiteral("pro");
    if (host->currentTier) {
        auto reading = host->currentTier();
        tier = co_await std::move(reading);
    }
    // Stays up for as long as 30 seconds while the cards are made; it is hidden below as soon as
    // generation returns, whether or not it worked.
    host->snack(QStringLiteral("Generating ") + QString::number(count) +
                    QStringLiteral(" cards about ") + agentQuoted(topic) + QStringLiteral("\u2026"),
                std::chrono::seconds(30));
    GenerateCardsOptions options;
    options.tier = tier;
    options.imageMode = QStringLiteral("none");
    options.audioMode = QStringLiteral("none");
    // The topic also goes in as the source text, which is only a name and holds no facts to draw
    // on, so the instruction asks for the model's own knowledge.
    options.preferencesText =
        QStringLiteral("The source text is just a topic name. Generate the cards from your own "
                       "knowledge of ") +
        agentQuoted(topic) + u'.';
    auto generating = host->generateCards(count, topic, options);
    const std::optional<GenerateCardsResult> result = co_await std::move(generating);
    // mounted is asked after the await, since the answer may have changed during the wait.
    if (host->hideSnack && host->mounted())
        host->hideSnack();
    // No result and a result without cards are treated alike, so an empty batch is not reported as
    // a success.
    if (!result || result->cards.isEmpty()) {
        host->snack(failedText, std::chrono::seconds(4));
        co_return AgentActionResult::failed(failedText);
    }
    // Checked after generation because the set may be deleted or become shared during the wait.
    // The generated cards are then discarded.
    const auto set = host->repository->getSetById(setId);
    if (!set || set->isShared)
        co_return AgentActionResult::missing(QStringLiteral("The set ") + agentQuoted(setName) +
                                             QStringLiteral(" is no longer there"));
    QList<CardRecord> records;
    // The values are matched to CardRecord's members by position, so a change in their order there
    // must be repeated here. A card without options gets an empty list.
    for (const GeneratedCard& card : result->cards)
        records.append({card.prompt, card.answer, {}, card.options.value_or(QStringList()), {}});
    host->home->addCardsToSet(records, setId);
    // Reports the cards received, not the number requested: if 10 were asked for and 8 came back,
    // it says 8.
    host->snack(QStringLiteral("Added ") + QString::number(records.size()) +
                QStringLiteral(" cards to ") + agentQuoted(setName));
    co_return AgentActionResult::done();
}

// The label of one of several same-named items: where it lives tells them apart.
QList<Resolved> itemCandidates(AgentHost& host, const QList<AgentItemRef>& items,
                               const std::function<Resolved(const AgentItemRef&)>& build)
{
    QList<Resolved> out;
    for (const AgentItemRef& item : items) {
        // A single item keeps its plain label. With two notes of the same name, one in Biology and
        // one in Chemistry, each label ends in its own folder name.
        Resolved r = build(item);
        if (items.size() >= 2)
            r.label += kSuffixSeparator + folderNameOf(host, item.folderId);
        out.append(std::move(r));
    }
    return out;
}

// Finds the notes or mindmaps matching query and offers the same work on each of them. notes and
// work must agree, because notes picks the search and work picks the operation: a note work with
// notes false would be run on mindmaps.
QCoro::Task<std::optional<Resolved>> resolveByItemName(AgentHost& host, bool notes, QString query,
                                                       ItemWork work, QString newName)
{
    if (query.isEmpty() || !host.content)
        co_return std::nullopt;
    auto finding = notes ? host.content->findNotes(query) : host.content->findMindmaps(query);
    const QList<AgentItemRef> items = co_await std::move(finding);
    AgentHost* h = &host;
    const auto build = [h, work, newName](const AgentItemRef& item) {
        const QString quoted = agentQuoted(item.name);
        QString label;
        switch (work) {
        case ItemWork::renameNote:
            label = QStringLiteral("Rename note ") + quoted + QStringLiteral(" to ") +
                    agentQuoted(newName);
            break;
        case ItemWork::deleteNote:
            label = QStringLiteral("Delete note ") + quoted + QStringLiteral(" (permanent)");
            break;
        case ItemWork::renameMap:
            label = QStringLiteral("Rename mindmap ") + quoted + QStringLiteral(" to ") +
                    agentQuoted(newName);
            break;
        case ItemWork::deleteMap:
            label = QStringLiteral("Delete mindmap ") + quoted + QStringLiteral(" (permanent)");
            break;
        // resolveMoveMindmap words its own labels, so no caller comes here with moveMap; the case
        // only completes the switch.
        case ItemWork::duplicateMap:
        case ItemWork::moveMap:
            label = QStringLiteral("Duplicate mindmap ") + quoted;
            break;
        }
        // item and newName are copied into the closure, which may run long after this coroutine
        // has finished. The folder arguments stay empty because moves do not pass through here.
        return Resolved{label, [h, work, item, newName] {
                            return runItemWork(h, work, item, newName, QString(), QString());
                        }};
    };
    co_return firstWithAlternates(itemCandidates(host, items, build));
}

// Both the mindmap and the folder can be ambiguous, but the alternates vary only one of them,
// which keeps the choice short.
QCoro::Task<std::optional<Resolved>> resolveMoveMindmap(AgentHost& host, QString query,
                                                        QString folderQuery)
{
    if (query.isEmpty() || !host.content)
        co_return std::nullopt;
    // The folder comes first, so an unknown one ends the call without waiting for the mindmap
    // search.
    const auto folders = findFolderAll(host, folderQuery);
    if (folders.isEmpty())
        co_return std::nullopt;
    auto finding = host.content->findMindmaps(query);
    const QList<AgentItemRef> maps = co_await std::move(finding);
    if (maps.isEmpty())
        co_return std::nullopt;
    AgentHost* h = &host;
    const auto build = [h](const AgentItemRef& map, const FlashFolder& folder) {
        return Resolved{QStringLiteral("Move mindmap ") + agentQuoted(map.name) +
                            QStringLiteral(" to folder ") + agentQuoted(folder.name),
                        [h, map, id = folder.id, n = folder.name] {
                            return runItemWork(h, ItemWork::moveMap, map, QString(), id, n);
                        }};
    };
    QList<Resolved> candidates;
    // One mindmap and 3 matching folders give 3 candidates, one for each folder. Two mindmaps and
    // 3 folders give 2 candidates, both going to the first folder, with the present folder of each
    // mindmap added to its label.
    if (maps.size() == 1) {
        for (const auto& folder : folders)
            candidates.append(build(maps.first(), *folder));
    } else {
        const FlashFolder& folder = *folders.first();
        // Capturing by reference works because itemCandidates calls the function before it returns
        // and does not keep it.
        candidates =
            itemCandidates(host, maps, [&](const AgentItemRef& map) { return build(map, folder); });
    }
    co_return firstWithAlternates(std::move(candidates));
}

std::optional<Resolved> resolveInFolder(AgentHost& host, const Json& input,
                                        const std::function<Resolved(const FlashFolder&)>& build)
{
    return withFolder(host, agentTextArg(input, "folder_name"), build);
}

// Gives no action unless there is text to write, an editor context and an open document that
// accepts markdown. The handle is taken now, so the run applies to this document's handle and does
// not ask again which one is open.
std::optional<Resolved> resolveUpdateOpenNote(AgentHost& host, const Json& input)
{
    const QString markdown = agentTextArg(input, "markdown");
    if (markdown.isEmpty() || !host.editor)
        return std::nullopt;
    auto handle = host.editor->openNote();
    if (!handle || !handle->applyMarkdown)
        return std::nullopt;
    const QString title = handle->title ? handle->title() : QString();
    AgentHost* h = &host;
    Resolved r{QStringLiteral("Rewrite the open note ") + agentQuoted(title),
               [h, handle, markdown] { return runUpdateOpenNote(h, handle, markdown); }};
    r.requiresConfirmation = true;
    return r;
}

std::optional<Resolved> resolveUpdateStudySite(AgentHost& host, const Json& input)
{
    QString json;
    // The model may send the design as a JSON object or as a string holding it. An object is
    // written out as text, and a string is only trimmed, not parsed here. Any other type leaves
    // json empty and is turned down below.
    if (const auto it = input.find("config"); it != input.end()) {
        if (it->is_object())
            json = QString::fromStdString(it->dump());
        else if (it->is_string())
            json = QString::fromStdString(it->get<std::string>()).trimmed();
    }
    // The size counts QString's UTF-16 units, not bytes. Exactly 200,000 still passes, and 200,001
    // does not.
    if (json.isEmpty() || json.size() > kMaxStudySiteJson || !host.editor)
        return std::nullopt;
    auto handle = host.editor->openNote();
    // openNote serves both document tools; the presence of this callback is what shows that the
    // open document can take a study-site design.
    if (!handle || !handle->applyStudySiteJson)
        return std::nullopt;
    const QString title = handle->title ? handle->title() : QString();
    AgentHost* h = &host;
    Resolved r{QStringLiteral("Redesign the open Study Site ") + agentQuoted(title),
               [h, handle, json] { return runUpdateStudySite(h, handle, json); }};
    r.requiresConfirmation = true;
    return r;
}

std::optional<Resolved> resolveGenerateCards(AgentHost& host, const Json& input)
{
    const QString topic = agentTextArg(input, "topic");
    if (topic.isEmpty())
        return std::nullopt;
    // Read once and copied into the closure, so the label to be confirmed, the progress snack and
    // the request all use the same number.
    const int count = agentCountArg(input, "count");
    AgentHost* h = &host;
    return withSet(host, agentTextArg(input, "set_name"), [=](const FlashSet& set) {
        Resolved r{QStringLiteral("Generate ") + plural(count, QStringLiteral("AI card")) +
                       QStringLiteral(" about ") + agentQuoted(topic) + QStringLiteral(" in ") +
                       agentQuoted(set.name),
                   [h, id = set.id, n = set.name, topic, count] {
                       return runGenerateCards(h, id, n, topic, count);
                   }};
        r.requiresConfirmation = true;
        return r;
    });
}

// Only opens the screen for the set and generates nothing itself. A set that is gone or shared by
// now gives a missing result, and the request is dropped.
QCoro::Task<AgentActionResult> runSetMediaScreen(AgentHost* host, QString setId, QString setName,
                                                 ScreenRequest request)
{
    const auto set = host->repository->getSetById(setId);
    if (!set || set->isShared)
        co_return AgentActionResult::missing(QStringLiteral("The set ") + agentQuoted(setName) +
                                             QStringLiteral(" is no longer there"));
    host->open(std::move(request));
    co_return AgentActionResult::done();
}

// The callback copies what and title, but screen is copied only as a pointer, so it must point to
// text that outlives the closure, such as a constant.
std::optional<Resolved> resolveSetMediaTool(AgentHost& host, const Json& input, const QString& what,
                                            const char* screen, const QString& title)
{
    AgentHost* h = &host;
    return withSet(host, agentTextArg(input, "set_name"), [=](const FlashSet& set) {
        return Resolved{QStringLiteral("Generate ") + what + QStringLiteral(" for all cards in ") +
                            agentQuoted(set.name),
                        [h, id = set.id, n = set.name, screen, title] {
                            return runSetMediaScreen(h, id, n,
                                                     sets::setScreenRequest(screen, title, id));
                        }};
    });
}

} // namespace

// name and input are taken by value because the coroutine may suspend. handled is a reference, so
// the caller's variable must live until the task ends and should be read only then: it starts as
// true and becomes false only when no name matches.
QCoro::Task<std::optional<Resolved>> resolveDocumentTool(AgentHost& host, QString name, Json input,
                                                         bool& handled)
{
    handled = true;
    AgentHost* h = &host;
    // This tool and the next only open an empty editor in the folder, so they need no title, text
    // or host.content.
    if (name == QLatin1String("create_note_in_folder"))
        co_return resolveInFolder(host, input, [h](const FlashFolder& folder) {
            return Resolved{QStringLiteral("Create a new note in ") + agentQuoted(folder.name),
                            [h, id = folder.id, n = folder.name] {
                                return runOpenInFolder(h, id, n, notes::newNoteRequest(id));
                            }};
        });
    if (name == QLatin1String("create_mindmap_in_folder"))
        co_return resolveInFolder(host, input, [h](const FlashFolder& folder) {
            return Resolved{QStringLiteral("Create a new mindmap in ") + agentQuoted(folder.name),
                            [h, id = folder.id, n = folder.name] {
                                return runOpenInFolder(h, id, n,
                                                       mindmaps::newMindmapRequest(id, n));
                            }};
        });
    if (name == QLatin1String("create_note_with_content") ||
        name == QLatin1String("create_mindmap_with_content")) {
        const bool note = name == QLatin1String("create_note_with_content");
        const QString title = agentTextArg(input, "title");
        // The two tools use different keys for the body: markdown for a note, markdown_outline for
        // a mindmap.
        const QString text = agentTextArg(input, note ? "markdown" : "markdown_outline");
        // content has to be tested here, because runWriteNote and runBuildMindmap use it without a
        // check of their own.
        if (title.isEmpty() || text.isEmpty() || !host.content)
            co_return std::nullopt;
        co_return resolveInFolder(host, input, [=](const FlashFolder& folder) {
            Resolved r{
                (note ? QStringLiteral("Write a note ") : QStringLiteral("Build a mindmap ")) +
                    agentQuoted(title) + QStringLiteral(" in ") + agentQuoted(folder.name),
                [h, note, id = folder.id, title, text] {
                    return note ? runWriteNote(h, id, title, text)
                                : runBuildMindmap(h, id, title, text);
                }};
            r.requiresConfirmation = true;
            return r;
        });
    }
    if (name == QLatin1String("rename_note") || name == QLatin1String("rename_mindmap")) {
        const bool note = name == QLatin1String("rename_note");
        const QString newName = agentTextArg(input, "new_name");
        if (newName.isEmpty())
            co_return std::nullopt;
        // note sets the search, the argument key and the kind of rename together, so the three
        // cannot disagree.
        auto resolving =
            resolveByItemName(host, note, agentTextArg(input, note ? "note_name" : "mindmap_name"),
                              note ? ItemWork::renameNote : ItemWork::renameMap, newName);
        co_return co_await std::move(resolving);
    }
    if (name == QLatin1String("delete_note")) {
        auto resolving = resolveByItemName(host, true, agentTextArg(input, "note_name"),
                                           ItemWork::deleteNote, QString());
        co_return co_await std::move(resolving);
    }
    if (name == QLatin1String("delete_mindmap") || name == QLatin1String("duplicate_mindmap")) {
        auto resolving = resolveByItemName(
            host, false, agentTextArg(input, "mindmap_name"),
            name == QLatin1String("delete_mindmap") ? ItemWork::deleteMap : ItemWork::duplicateMap,
            QString());
        co_return co_await std::move(resolving);
    }
    if (name == QLatin1String("move_mindmap")) {
        auto resolving = resolveMoveMindmap(host, agentTextArg(input, "mindmap_name"),
                                            agentTextArg(input, "folder_name"));
        co_return co_await std::move(resolving);
    }
    // The remaining tools resolve without waiting: their helpers are plain functions, and
    // co_return only wraps the value.
    if (name == QLatin1String("update_open_note"))
        co_return resolveUpdateOpenNote(host, input);
    if (name == QLatin1String("update_open_study_site"))
        co_return resolveUpdateStudySite(host, input);
    if (name == QLatin1String("generate_cards_for_set"))
        co_return resolveGenerateCards(host, input);
    // The two media tools differ only in wording and target screen; the user starts from the
    // screen that opens.
    if (name == QLatin1String("generate_images_for_set"))
        co_return resolveSetMediaTool(host, input, QStringLiteral("images"),
                                      sets::kGenerateImagesScreen,
                                      QStringLiteral("Generate images"));
    if (name == QLatin1String("generate_audio_for_set"))
        co_return resolveSetMediaTool(host, input, QStringLiteral("audio"),
                                      sets::kGenerateAudioScreen, QStringLiteral("Generate audio"));
    // Reached only when no name above matched, since each branch returns, even with an empty
    // result for bad arguments.
    handled = false;
    co_return std::nullopt;
}

} // namespace tavora::assistant::resolver_parts
