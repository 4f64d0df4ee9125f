/*
 * Answers the agent's read tools with plain text built from the stores the screens use.
 * executeAgentReadTool picks the reader by tool name, and anything a reader throws ends there as a
 * "Read failed: " text. Notes and mind maps are looked up in lists that agentNoteIndex and
 * agentMindmapRecords gather first, sets directly in the repository. The stores are held by
 * QPointers that can turn null during any co_await, so a store is checked again after a suspension
 * before it is used.
 */
#include "agent_read_tools.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "agent_name_match.h"
#include "src/core/async.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::assistant {

namespace {

// The stores went away with their window while a step was waiting.
[[noreturn]] void readGone()
{
    // Leaves through the catch in executeAgentReadTool, so the model reads "Read failed: the
    // library is no longer open".
    throw std::runtime_error("the library is no longer open");
}

// An absent or empty id both mean the top level. An id that matches no folder still gets a label,
// so one stray set or note does not spoil the whole listing.
QString readFolderLabel(const FlashRepository& repo, const std::optional<QString>& folderId)
{
    if (!folderId || folderId->isEmpty())
        return QStringLiteral("(no folder)");
    for (const auto& folder : repo.folders()) {
        if (folder->id == *folderId)
            return folder->name;
    }
    return QStringLiteral("(unknown folder)");
}

std::optional<QString> readFolderOf(const QString& folderId)
{
    // Mind map records mark the top level with an empty string, the rest of this code with an
    // unset optional; this turns the first into the second.
    return folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId);
}

QCoro::Task<QString> readListItems(AgentWorkspace ws)
{
    auto indexing = agentNoteIndex(ws);
    const QList<notes::NoteRef> notesIndex = co_await std::move(indexing);
    // The stores may have gone while the note index was gathered. Nothing below suspends, so after
    // this check the reference to the repository holds to the end.
    if (!ws.repo || !ws.mindmaps)
        readGone();
    const FlashRepository& repo = *ws.repo;
    QString out;
    const auto section = [&out](const char* heading, const QStringList& lines) {
        out += QString::fromLatin1(heading) + u'\n';
        if (lines.isEmpty())
            out += QStringLiteral("  (none)\n");
        for (const QString& line : lines)
            out += QStringLiteral("  - ") + line + u'\n';
    };
    QStringList folders;
    for (const auto& folder : repo.folders())
        folders << folder->name;
    QStringList sets;
    for (const auto& set : repo.sets()) {
        sets << set->name + QStringLiteral(" (") + QString::number(set->cards.size()) +
                    QStringLiteral(" cards, in ") + readFolderLabel(repo, set->folderId) + u')';
    }
    QStringList noteLines;
    for (const notes::NoteRef& note : notesIndex)
        noteLines << note.name + QStringLiteral(" (in ") + readFolderLabel(repo, note.folderId) +
                         u')';
    QStringList maps;
    // Lists the maps the index holds at this moment; unlike readMindmap, this asks for no reload.
    for (const FlashMindmap& map : ws.mindmaps->allMindmaps())
        maps << map.title + QStringLiteral(" (in ") +
                    readFolderLabel(repo, readFolderOf(map.folderId)) + u')';
    section("FOLDERS:", folders);
    section("FLASHCARD SETS:", sets);
    section("NOTES:", noteLines);
    section("MINDMAPS:", maps);
    co_return out;
}

QString readSet(const FlashRepository& repo, const QString& query)
{
    const QList<std::shared_ptr<FlashSet>> sets = repo.sets();
    const auto found = bestByNameAll(
        sets, [](const std::shared_ptr<FlashSet>& s) { return s->name; }, query);
    // An unmatched name is an ordinary answer, not a failure, and carries the existing names so
    // that the next call can use one of them.
    if (found.isEmpty()) {
        QStringList names;
        for (const auto& set : sets)
            names << set->name;
        return QStringLiteral("No set named ") + agentQuoted(query) +
               QStringLiteral(" found. Available sets: ") + names.join(QStringLiteral(", "));
    }
    const FlashSet& set = *found.first();
    QString out = QStringLiteral("SET ") + agentQuoted(set.name) + QStringLiteral(" (") +
                  QString::number(set.cards.size()) + QStringLiteral(" cards):\n");
    // At most kAgentReadMaxCards cards are written out: a set of 250 shows its first 200 and ends
    // with "…(50 more)", while the heading still gives 250.
    const qsizetype shown = std::min<qsizetype>(set.cards.size(), kAgentReadMaxCards);
    for (qsizetype i = 0; i < shown; ++i) {
        out += QStringLiteral("Q: ") + set.cards[i].question + QStringLiteral("\nA: ") +
               set.cards[i].answer + QStringLiteral("\n\n");
    }
    if (set.cards.size() > kAgentReadMaxCards)
        out += QStringLiteral("…(") + QString::number(set.cards.size() - kAgentReadMaxCards) +
               QStringLiteral(" more)\n");
    return out;
}

// Limits the text to kAgentReadMaxNoteChars UTF-16 units. The truncation mark is added after the
// cut, so a shortened result is slightly longer than the limit.
QString readCapped(QString text)
{
    if (text.size() <= kAgentReadMaxNoteChars)
        return text;
    qsizetype cut = kAgentReadMaxNoteChars;
    // A character outside the basic plane takes two units. If the last kept unit is the first half
    // of such a pair, the cut moves back one, to 39,999, so that no half character is left.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    text.truncate(cut);
    return text + QStringLiteral("\n…(truncated)");
}

QCoro::Task<QString> readNote(AgentWorkspace ws, QString query)
{
    auto indexing = agentNoteIndex(ws);
    const QList<notes::NoteRef> index = co_await std::move(indexing);
    const auto found = bestByNameAll(
        index, [](const notes::NoteRef& n) { return n.name; }, query);
    if (found.isEmpty()) {
        QStringList names;
        for (const notes::NoteRef& note : index)
            names << note.name;
        co_return QStringLiteral("No note named ") + agentQuoted(query) +
            QStringLiteral(" found. Available notes: ") + names.join(QStringLiteral(", "));
    }
    const notes::NoteRef note = found.first();
    if (!ws.library)
        readGone();
    // The folder must be the one the note was listed under, as both the context and the load go by
    // it.
    const notes::DocumentLibrary::Folder folder = readFolderOf(note.folderId.value_or(QString()));
    // This changes state of the shared library: after a read its folder context stays on the
    // note's folder.
    ws.library->setFolderContext(folder);
    auto loading = ws.library->load(folder, note.id);
    const std::optional<notes::DocumentPages> pages = co_await std::move(loading);
    if (!pages || pages->empty())
        co_return QStringLiteral("Note ") + agentQuoted(note.name) +
            QStringLiteral(" exists but has no readable content.");
    QString out = QStringLiteral("NOTE ") + agentQuoted(note.name) + QStringLiteral(":\n");
    for (const notes::DocumentPageData& page : *pages) {
        if (!page.title.trimmed().isEmpty())
            out += QStringLiteral("# ") + page.title + u'\n';
        for (const notes::BlockNode& block : page.nodes) {
            // Blocks without visible text add no line, so spacing and blocks that give no plain
            // text leave no gaps.
            const QString plain = notes::blockPlainText(block).trimmed();
            if (!plain.isEmpty())
                out += plain + u'\n';
        }
    }
    // The cap covers the "NOTE" heading and the page titles too, not just the body.
    co_return readCapped(std::move(out));
}

QCoro::Task<QString> readMindmap(AgentWorkspace ws, QString query)
{
    auto loading = agentMindmapRecords(ws);
    const QList<FlashMindmap> maps = co_await std::move(loading);
    const auto found = bestByNameAll(
        maps, [](const FlashMindmap& m) { return m.title; }, query);
    if (found.isEmpty()) {
        QStringList titles;
        for (const FlashMindmap& map : maps)
            titles << map.title;
        co_return QStringLiteral("No mindmap named ") + agentQuoted(query) +
            QStringLiteral(" found. Available mindmaps: ") + titles.join(QStringLiteral(", "));
    }
    const FlashMindmap map = found.first();
    std::optional<Json> content;
    // Content that came with the record saves a fetch; a missing or empty one is fetched by id
    // below.
    if (map.content && !map.content->empty())
        content = *map.content;
    if (!content) {
        if (!ws.mindmaps)
            readGone();
        auto fetching = ws.mindmaps->loadMindmapContent(map.id);
        content = co_await std::move(fetching);
    }
    // Checked after both sources, because the fetch can also come back with nothing or with
    // something other than an object.
    if (!content || !content->is_object() || content->empty())
        co_return QStringLiteral("Mindmap ") + agentQuoted(map.title) +
            QStringLiteral(" has no readable content.");
    // A throwaway service over a copy of the content, used just for its markdown export, so it
    // needs no undo history.
    const mindmap::MindMapService service(mindmap::MindMapData::fromJson(*content),
                                          mindmap::MindMapService::UndoRecording::off);
    co_return QStringLiteral("MINDMAP ") + agentQuoted(map.title) +
        QStringLiteral(" (markdown outline):\n") + service.exportToMarkdown();
}

} // namespace

// Merges two sources by note id: the backend's index first, in its own order, then the local notes
// it lacks. Throws if a store is gone, but an unreachable backend or an unreadable folder merely
// makes the list shorter.
QCoro::Task<QList<notes::NoteRef>> agentNoteIndex(AgentWorkspace ws)
{
    if (!ws.library)
        readGone();
    try {
        auto refreshing = ws.library->refreshGlobalIndex();
        co_await std::move(refreshing);
    } catch (...) {
        // Offline: this device's indexes still know the notes.
    }
    if (!ws.library || !ws.repo)
        readGone();
    QList<notes::NoteRef> notes = ws.library->globalIndex();
    QSet<QString> known;
    for (const notes::NoteRef& note : notes)
        known.insert(note.id);

    // The unset entry is the top level, which the repository's folders do not include. The ids are
    // copied before the first listing, so the loop does not depend on the repository across its
    // awaits.
    QList<notes::DocumentLibrary::Folder> folders{std::nullopt};
    for (const auto& folder : ws.repo->folders())
        folders.append(folder->id);
    QList<notes::DocumentMeta> local;
    for (const notes::DocumentLibrary::Folder& folder : folders) {
        // Each listing suspends, so the library is checked on every turn. The check stands outside
        // the try; inside, its exception would be swallowed as an unreadable folder.
        if (!ws.library)
            readGone();
        QList<notes::DocumentMeta> entries;
        try {
            auto listing = ws.library->list(folder);
            entries = co_await std::move(listing);
        } catch (...) {
            continue; // one unreadable folder must not hide the others
        }
        for (const notes::DocumentMeta& meta : entries) {
            // An id counts once. The backend's entry wins over a local one, and among folders the
            // first listed wins.
            if (known.contains(meta.id))
                continue;
            known.insert(meta.id);
            local.append(meta);
            // The folder that was listed decides, whatever folder the stored entry names.
            local.last().folderId = folder;
        }
    }
    // Sorts just the local part, newest first; equal times keep the order of the folders.
    std::stable_sort(local.begin(), local.end(),
                     [](const notes::DocumentMeta& a, const notes::DocumentMeta& b) {
                         return a.updatedAt.isAfter(b.updatedAt);
                     });
    for (const notes::DocumentMeta& meta : local)
        notes.append(notes::NoteRef{meta.id, meta.name, meta.folderId, meta.icon});
    co_return notes;
}

// A failed reload is passed on to the caller, unlike in agentNoteIndex, where a failed refresh
// falls back to what is on the device.
QCoro::Task<QList<FlashMindmap>> agentMindmapRecords(AgentWorkspace ws)
{
    if (!ws.mindmaps)
        readGone();
    // One listing of every map: the root's maps too, which no folder's listing holds.
    auto loading = ws.mindmaps->loadAllMindmaps();
    co_await std::move(loading);
    if (!ws.mindmaps)
        readGone();
    co_return ws.mindmaps->allMindmaps();
}

QCoro::Task<QString> executeAgentReadTool(AgentWorkspace ws, QString name, Json input)
{
    std::exception_ptr error;
    try {
        if (name == u"list_items") {
            // The reader is awaited inside the try; returning its task unawaited would let its
            // exceptions past the catch below.
            co_return co_await readListItems(ws);
        } else if (name == u"read_set") {
            if (!ws.repo)
                readGone();
            // A missing or wrongly typed name becomes an empty query, which readSet answers as not
            // found. readSet does not suspend, so the reference to the repository cannot go stale.
            co_return readSet(*ws.repo, looseString(input, "set_name").value_or(QString()));
        } else if (name == u"read_note") {
            co_return co_await readNote(ws, looseString(input, "note_name").value_or(QString()));
        } else if (name == u"read_mindmap") {
            co_return co_await readMindmap(ws,
                                           looseString(input, "mindmap_name").value_or(QString()));
        }
        co_return QStringLiteral("Unknown read tool ") + agentQuoted(name) + u'.';
    } catch (...) {
        error = std::current_exception();
    }
    co_return QStringLiteral("Read failed: ") + describeException(error);
}

} // namespace tavora::assistant
