/*
 * Finds, creates and changes notes and mind maps for the assistant, working on the note library
 * and the mind-map index of one workspace. A find turns a name into item references, best match
 * first; a change takes such a reference and acts on its id. Changes share one path: check that
 * the store is there, check the folder or the item, do the work, then answer with a sentence
 * saying what happened. A store can go away while a coroutine waits, so its pointer is tested
 * again before it is used after a wait.
 */
#include "agent_content_tools.h"

#include <exception>

#include "agent_name_match.h"
#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/features/mindmaps/mindmap_sync_limits.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::assistant {

namespace {

// Rethrows the exception being handled to learn its type, so that the handlers can share one piece
// of code. Call it only from inside a catch block: a bare throw with no exception in flight ends
// the program.
QString contentErrorText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

AgentActionResult contentGone()
{
    return AgentActionResult::failed(QStringLiteral("The library is no longer open."));
}

// Agent references write the library's root as an empty id, while the library wants no value at
// all. findNotes makes the opposite change when it fills in a reference.
notes::DocumentLibrary::Folder contentFolderOf(const QString& folderId)
{
    return folderId.isEmpty() ? std::nullopt : notes::DocumentLibrary::Folder(folderId);
}

AgentActionResult contentNoMindmap(const QString& name)
{
    return AgentActionResult::failed(QStringLiteral("No mindmap named ") + agentQuoted(name) +
                                     QStringLiteral(" found."));
}

AgentActionResult contentNoNote(const QString& name)
{
    return AgentActionResult::failed(QStringLiteral("No note named ") + agentQuoted(name) +
                                     QStringLiteral(" found."));
}

AgentActionResult contentNoFolder()
{
    return AgentActionResult::failed(QStringLiteral("That folder is not one of yours."));
}

// The entry of the note in its folder's index on this device, if any.
QCoro::Task<std::optional<notes::DocumentMeta>>
contentLocalEntry(AgentWorkspace ws, notes::DocumentLibrary::Folder folder, QString id)
{
    // The workspace came in as a copy, which lives in the coroutine's frame, yet the library it
    // points to may have closed during the caller's last wait.
    if (!ws.library)
        co_return std::nullopt;
    auto listing = ws.library->list(folder);
    const QList<notes::DocumentMeta> entries = co_await std::move(listing);
    for (const notes::DocumentMeta& meta : entries) {
        if (meta.id == id)
            co_return meta;
    }
    // An unlisted note and a closed library give the same answer. renameNote takes it as a
    // failure, deleteNote as the wanted state.
    co_return std::nullopt;
}

} // namespace

// The converter may be empty; createNoteWithContent then makes a page without blocks.
AgentContentTools::AgentContentTools(AgentWorkspace workspace, NoteBlocksFromMarkdown toBlocks)
    : m_ws(std::move(workspace)), m_toBlocks(std::move(toBlocks))
{
}

// Guards the methods that take a target folder, because that id comes from the caller and not from
// a stored item.
bool AgentContentTools::isOwnFolder(const QString& folderId) const
{
    if (folderId.isEmpty())
        return true;
    // Without the repository an id cannot be confirmed, so it is refused instead of being let
    // through. The root needs no lookup and was accepted above.
    if (!m_ws.repo)
        return false;
    for (const auto& folder : m_ws.repo->folders()) {
        if (folder->id == folderId)
            return true;
    }
    return false;
}

// Looks through the index without waiting and returns a copy. Callers keep that copy across their
// waits, so their messages can still quote the title as it was before a rename or a delete.
std::optional<FlashMindmap> AgentContentTools::heldMindmap(const QString& id) const
{
    if (!m_ws.mindmaps)
        return std::nullopt;
    for (const FlashMindmap& map : m_ws.mindmaps->allMindmaps()) {
        if (map.id == id)
            return map;
    }
    return std::nullopt;
}

// An error is logged and ends in an empty list, so the caller sees the same result as for a name
// that matches nothing.
QCoro::Task<QList<AgentItemRef>> AgentContentTools::findNotes(QString query)
{
    QList<AgentItemRef> refs;
    try {
        auto indexing = agentNoteIndex(m_ws);
        const QList<notes::NoteRef> index = co_await std::move(indexing);
        for (const notes::NoteRef& note : bestByNameAll(
                 index, [](const notes::NoteRef& n) { return n.name; }, query))
            refs.append(AgentItemRef{note.id, note.name, note.folderId.value_or(QString())});
    } catch (...) {
        logTagged(u"Agent", QStringLiteral("finding notes failed: ") + contentErrorText());
    }
    co_return refs;
}

// Works like findNotes, but over mind-map records and their titles. Here too a failed load is
// logged and looks like no match.
QCoro::Task<QList<AgentItemRef>> AgentContentTools::findMindmaps(QString query)
{
    QList<AgentItemRef> refs;
    try {
        auto loading = agentMindmapRecords(m_ws);
        const QList<FlashMindmap> maps = co_await std::move(loading);
        for (const FlashMindmap& map : bestByNameAll(
                 maps, [](const FlashMindmap& m) { return m.title; }, query))
            refs.append(AgentItemRef{map.id, map.title, map.folderId});
    } catch (...) {
        logTagged(u"Agent", QStringLiteral("finding mind maps failed: ") + contentErrorText());
    }
    co_return refs;
}

// The checks run before anything is changed, so a refused request leaves both the library and its
// folder context alone. An exception from converting or creating becomes a failed result with its
// text.
QCoro::Task<AgentActionResult>
AgentContentTools::createNoteWithContent(QString folderId, QString title, QString markdown)
{
    if (!m_ws.library)
        co_return contentGone();
    if (!isOwnFolder(folderId))
        co_return contentNoFolder();
    // The size counts UTF-16 units, not bytes: 200000 pass and 200001 are refused.
    if (markdown.size() > kAgentMaxMarkdownChars)
        co_return AgentActionResult::failed(QStringLiteral("The note ") + agentQuoted(title) +
                                            QStringLiteral(" is too long to create."));
    const notes::DocumentLibrary::Folder folder = contentFolderOf(folderId);
    // The library keeps this folder as its context after the note is made; nothing here sets it
    // back.
    m_ws.library->setFolderContext(folder);
    try {
        std::vector<notes::BlockNode> blocks;
        if (m_toBlocks)
            blocks = m_toBlocks(markdown);
        notes::DocumentPages pages;
        // A new note has exactly one page, with a fresh id and the same title as the note itself.
        pages.emplace_back(newUuidV4(), title, std::move(blocks));
        auto creating = m_ws.library->create(folder, title, pages);
        co_await std::move(creating);
    } catch (...) {
        co_return AgentActionResult::failed(QStringLiteral("Couldn't create note ") +
                                            agentQuoted(title) + QStringLiteral(": ") +
                                            contentErrorText());
    }
    co_return AgentActionResult::done(QStringLiteral("Created note ") + agentQuoted(title) + u'.');
}

// Builds and measures the whole map before the index is touched, so a refused outline leaves no
// empty map behind. Only then is a record created and the content saved into it.
QCoro::Task<AgentActionResult> AgentContentTools::createMindmapWithContent(QString folderId,
                                                                           QString title,
                                                                           QString markdownOutline)
{
    if (!m_ws.mindmaps)
        co_return contentGone();
    if (!isOwnFolder(folderId))
        co_return contentNoFolder();
    // This first limit bounds the text that has to be parsed; the one below bounds the result,
    // which can be far larger. Ten thousand lines of "- x" are 40000 characters and pass here, yet
    // their map is refused by fitsSync.
    if (markdownOutline.size() > kAgentMaxMarkdownChars)
        co_return AgentActionResult::failed(QStringLiteral("The mindmap ") + agentQuoted(title) +
                                            QStringLiteral(" is too long to create."));
    mindmap::MindMapData data = mindmap::MindMapService::importFromMarkdown(markdownOutline);
    // Set before the conversion to JSON, so that the content carries the requested title and not
    // one taken from the outline.
    data.title = title;
    const Json content = data.toJson();
    if (!mindmaps::fitsSync(content))
        co_return AgentActionResult::failed(QStringLiteral("The mindmap ") + agentQuoted(title) +
                                            QStringLiteral(" is too large to create."));
    auto creating = m_ws.mindmaps->createMindmap(folderId, title);
    FlashMindmap record = co_await std::move(creating);
    if (!m_ws.mindmaps)
        co_return contentGone();
    // The record returned by createMindmap supplies the id and folder, so the save below fills
    // that same map.
    record.content = std::make_shared<const Json>(content);
    auto saving = m_ws.mindmaps->saveEditedMindmap(record, std::nullopt, true);
    const mindmaps::MindmapIndex::EditorSave saved = co_await std::move(saving);
    // The save reports its outcome as a value, so it has to be compared: any outcome other than
    // saved means the outline was not stored.
    if (saved.outcome != mindmaps::MindmapSaveOutcome::saved)
        co_return AgentActionResult::failed(QStringLiteral("Couldn't save mindmap ") +
                                            agentQuoted(title) + u'.');
    co_return AgentActionResult::done(QStringLiteral("Created mindmap ") + agentQuoted(title) +
                                      u'.');
}

// Loads the note, renames it, then reads the index back, because the rename itself hands over no
// result to judge by.
QCoro::Task<AgentActionResult> AgentContentTools::renameNote(AgentItemRef note, QString newName)
{
    if (!m_ws.library)
        co_return contentGone();
    // Trimming serves the check only. A name of blanks is refused, while " Cells " is passed on
    // with its spaces.
    if (newName.trimmed().isEmpty())
        co_return AgentActionResult::failed(QStringLiteral("A note needs a name."));
    const notes::DocumentLibrary::Folder folder = contentFolderOf(note.folderId);
    m_ws.library->setFolderContext(folder);
    try {
        // A note known only to the backend gets its local entry first: a rename changes
        // nothing where the index has no entry.
        auto loading = m_ws.library->load(folder, note.id);
        const std::optional<notes::DocumentPages> pages = co_await std::move(loading);
        if (!m_ws.library)
            co_return contentGone();
        // No pages means that the note could not be found under this folder and id, so there is
        // nothing to rename.
        if (!pages)
            co_return contentNoNote(note.name);
        auto renaming = m_ws.library->rename(folder, note.id, newName, true);
        co_await std::move(renaming);
        auto checking = contentLocalEntry(m_ws, folder, note.id);
        const std::optional<notes::DocumentMeta> entry = co_await std::move(checking);
        // Success needs an entry that holds exactly the new name; an unchanged or absent entry
        // counts as a failure.
        if (!entry || entry->name != newName)
            co_return AgentActionResult::failed(QStringLiteral("Couldn't rename note ") +
                                                agentQuoted(note.name) + u'.');
    } catch (...) {
        co_return AgentActionResult::failed(QStringLiteral("Couldn't rename note ") +
                                            agentQuoted(note.name) + QStringLiteral(": ") +
                                            contentErrorText());
    }
    co_return AgentActionResult::done(QStringLiteral("Renamed note ") + agentQuoted(note.name) +
                                      QStringLiteral(" to ") + agentQuoted(newName) + u'.');
}

// Removes the note and then looks for its entry. Unlike renameNote it does not load the note
// first, since no local entry is needed for a removal to count as done.
QCoro::Task<AgentActionResult> AgentContentTools::deleteNote(AgentItemRef note)
{
    if (!m_ws.library)
        co_return contentGone();
    const notes::DocumentLibrary::Folder folder = contentFolderOf(note.folderId);
    m_ws.library->setFolderContext(folder);
    try {
        auto removing = m_ws.library->remove(folder, note.id);
        co_await std::move(removing);
        auto checking = contentLocalEntry(m_ws, folder, note.id);
        // An entry that is still listed shows that the removal did not take effect, even though
        // nothing was thrown.
        if (co_await std::move(checking))
            co_return AgentActionResult::failed(QStringLiteral("Couldn't delete note ") +
                                                agentQuoted(note.name) + u'.');
    } catch (...) {
        co_return AgentActionResult::failed(QStringLiteral("Couldn't delete note ") +
                                            agentQuoted(note.name) + QStringLiteral(": ") +
                                            contentErrorText());
    }
    co_return AgentActionResult::done(QStringLiteral("Deleted note ") + agentQuoted(note.name) +
                                      u'.');
}

// Needs the map to be in the index: an id that is not held there is answered as not found, and no
// rename is sent.
QCoro::Task<AgentActionResult> AgentContentTools::renameMindmap(AgentItemRef map, QString newName)
{
    if (!m_ws.mindmaps)
        co_return contentGone();
    const std::optional<FlashMindmap> held = heldMindmap(map.id);
    if (!held)
        co_return contentNoMindmap(map.name);
    if (newName.trimmed().isEmpty())
        co_return AgentActionResult::failed(QStringLiteral("A mindmap needs a name."));
    auto renaming = m_ws.mindmaps->renameMindmap(map.id, newName);
    co_await std::move(renaming);
    // The held copy was taken before the rename, so it still has the old title for the first half
    // of the sentence.
    co_return AgentActionResult::done(QStringLiteral("Renamed mindmap ") +
                                      agentQuoted(held->title) + QStringLiteral(" to ") +
                                      agentQuoted(newName) + u'.');
}

// The message names the stored title and not the name in the reference, so the user reads what was
// really deleted. Only when the map is not held does the reference's name have to serve.
QCoro::Task<AgentActionResult> AgentContentTools::deleteMindmap(AgentItemRef map)
{
    if (!m_ws.mindmaps)
        co_return contentGone();
    const std::optional<FlashMindmap> held = heldMindmap(map.id);
    if (!held)
        co_return contentNoMindmap(map.name);
    auto deleting = m_ws.mindmaps->deleteMindmap(map.id);
    co_await std::move(deleting);
    co_return AgentActionResult::done(QStringLiteral("Deleted mindmap ") +
                                      agentQuoted(held->title) + u'.');
}

// Checks the map first, then the target folder, then whether there is anything to move. The
// folder's name is used for the messages only; the id decides.
QCoro::Task<AgentActionResult> AgentContentTools::moveMindmap(AgentItemRef map, QString folderId,
                                                              QString folderName)
{
    if (!m_ws.mindmaps)
        co_return contentGone();
    const std::optional<FlashMindmap> held = heldMindmap(map.id);
    if (!held)
        co_return contentNoMindmap(map.name);
    if (!isOwnFolder(folderId))
        co_return contentNoFolder();
    // A move to the current folder is answered as failed and sends nothing to the index. Two empty
    // ids match as well, so a root map cannot be moved to the root.
    if (held->folderId == folderId)
        co_return AgentActionResult::failed(QStringLiteral("Mindmap ") + agentQuoted(held->title) +
                                            QStringLiteral(" is already in ") +
                                            agentQuoted(folderName) + u'.');
    // Only the folder changes: the stored map is never rewritten, so a map whose content
    // is not here cannot be emptied by the move.
    auto moving = m_ws.mindmaps->moveMindmap(map.id, folderId);
    co_await std::move(moving);
    co_return AgentActionResult::done(QStringLiteral("Moved mindmap ") + agentQuoted(held->title) +
                                      QStringLiteral(" to ") + agentQuoted(folderName) + u'.');
}

// Takes the content from the held record if it has any, otherwise from the stored one, and creates
// the copy only once that is settled. A failed read therefore leaves no half-made copy.
QCoro::Task<AgentActionResult> AgentContentTools::duplicateMindmap(AgentItemRef map)
{
    if (!m_ws.mindmaps)
        co_return contentGone();
    const std::optional<FlashMindmap> held = heldMindmap(map.id);
    if (!held)
        co_return contentNoMindmap(map.name);
    std::shared_ptr<const Json> content = held->content;
    // Missing content on the held record does not prove that the map is empty; it may just not
    // have been loaded. The stored record decides.
    if (!content || content->empty()) {
        const QString noCopy = QStringLiteral("Couldn't read mindmap ") + agentQuoted(held->title) +
                               QStringLiteral(", so no copy was made.");
        // Declared outside the try block because the result is needed after it.
        std::optional<FlashMindmap> stored;
        try {
            auto loading = m_ws.mindmaps->loadStoredMindmap(map.id);
            stored = co_await std::move(loading);
        } catch (...) {
            co_return AgentActionResult::failed(noCopy);
        }
        if (!m_ws.mindmaps)
            co_return contentGone();
        // No stored row (or nobody signed in): an empty copy would only hide the loss.
        if (!stored)
            co_return AgentActionResult::failed(noCopy);
        // This may still be empty. The row was read, so the map really has no content and an empty
        // copy is a true one.
        content = stored->content;
    }
    // The copy goes into the folder of the held map, with its title extended: "Cell map" becomes
    // "Cell map copy".
    auto creating =
        m_ws.mindmaps->createMindmap(held->folderId, held->title + QStringLiteral(" copy"));
    FlashMindmap copy = co_await std::move(creating);
    if (!m_ws.mindmaps)
        co_return contentGone();
    // For an empty map the new record is already the finished copy, so the second write is left
    // out.
    if (content && !content->empty()) {
        // Both records share one JSON object. That works because it is const: neither can change
        // it through this pointer.
        copy.content = content;
        auto saving = m_ws.mindmaps->saveEditedMindmap(copy, std::nullopt, true);
        const mindmaps::MindmapIndex::EditorSave saved = co_await std::move(saving);
        if (saved.outcome != mindmaps::MindmapSaveOutcome::saved)
            co_return AgentActionResult::failed(
                QStringLiteral("Couldn't save the copy of mindmap ") + agentQuoted(held->title) +
                u'.');
    }
    co_return AgentActionResult::done(QStringLiteral("Duplicated mindmap ") +
                                      agentQuoted(held->title) + u'.');
}

} // namespace tavora::assistant
