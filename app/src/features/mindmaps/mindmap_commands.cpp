/*
 * Opens stored mind maps in the editor, saves and reloads them, imports Markdown outlines, and
 * builds the palette and search entries that lead there. Opening reads the stored row first, then
 * hands the editor a request whose save and reload callbacks share one EditorRow. That row's
 * `knownAt` follows the last successful read or write, and each save passes it on so that the
 * store can tell whether the row changed in between. The store's functions may be unset, so they
 * are tested before use. Palette and search entries only produce screen requests; reading a map
 * waits until one is opened.
 */
#include "mindmap_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "mindmap_index.h"
#include "mindmap_sync_limits.h"
#include "mindmaps_feature.h"
#include "mindmaps_screens.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::mindmaps {

// `loadStored` and `save` hold the index by reference, so it must outlive every use of them.
MindmapStore storeOf(MindmapIndex& index)
{
    MindmapStore store;
    store.loadStored = [&index](QString mindmapId) {
        return index.loadStoredMindmap(std::move(mindmapId));
    };
    store.save = [&index](FlashMindmap record, std::optional<Timestamp> knownAt, bool overwrite) {
        return index.saveEditedMindmap(std::move(record), knownAt, overwrite);
    };
    // The pointer clears itself when the index is destroyed; a map then counts as not pending.
    store.isPending = [index = QPointer<MindmapIndex>(&index)](const QString& mindmapId) {
        return index && index->isPending(mindmapId);
    };
    return store;
}

// The id is the request's only link to the map; the title is the page's fixed name, not the map's.
ScreenRequest openMindmapRequest(const QString& mindmapId)
{
    return screenRequest(QString::fromLatin1(kOpenMindmap), QStringLiteral("Mind-map editor"),
                         {{QStringLiteral("mindmapId"), mindmapId}});
}

namespace {

// What one editor knows of its stored row; shared by its saves and reloads.
struct EditorRow {
    // As it was on opening. Saves copy it and leave it unchanged, so the id, folder and icon
    // written are those the editor started with.
    FlashMindmap record;
    // None when no stored row was found on opening.
    std::optional<Timestamp> knownAt;
};

// The record keeps its id, folder and icon; title, content and change time come from the map.
QCoro::Task<MindmapSaveOutcome> saveEditedMindmap(MindmapStore store,
                                                  std::shared_ptr<EditorRow> row, QString title,
                                                  Json json, Timestamp modifiedAt, bool overwrite)
{
    if (!store.save)
        co_return MindmapSaveOutcome::failed;
    FlashMindmap::Changes changes;
    changes.content = std::make_shared<const Json>(std::move(json));
    changes.title = std::move(title);
    changes.updatedAt = modifiedAt;
    // `knownAt` is copied into the call before the wait, so a second save begun meanwhile is still
    // compared with the older time.
    auto saving = store.save(row->record.copyWith(std::move(changes)), row->knownAt, overwrite);
    const MindmapIndex::EditorSave saved = co_await std::move(saving);
    // Only a completed write moves the time on. A row read at 08:00 and saved with stamp 10:00 is
    // next checked against 10:00; after any other outcome it is still checked against 08:00.
    if (saved.outcome == MindmapSaveOutcome::saved && saved.storedAt)
        row->knownAt = saved.storedAt;
    co_return saved.outcome;
}

// Empty stored content reads as none: the editor starts a new map.
std::optional<Json> usableContent(const std::shared_ptr<const Json>& content)
{
    // A missing pointer, JSON null and `{}` count as empty; an object with an empty `nodes` list
    // does not.
    if (!content || content->is_null() || (content->is_object() && content->empty()))
        return std::nullopt;
    return *content;
}

QCoro::Task<std::optional<Json>> reloadEditedMindmap(MindmapStore store,
                                                     std::shared_ptr<EditorRow> row)
{
    // Returning none would read as a map without content, so a missing loader is an error here,
    // and a loader's own exception passes through too.
    if (!store.loadStored)
        throw std::runtime_error("no mind-map loader");
    auto loading = store.loadStored(row->record.id);
    const std::optional<FlashMindmap> stored = co_await std::move(loading);
    if (!stored)
        co_return std::nullopt;
    // Moved on even when the content is empty: the editor has now seen this version, and its next
    // save must not be measured against the earlier one.
    row->knownAt = stored->updatedAt;
    co_return usableContent(stored->content);
}

} // namespace

MindmapEditorRequest editorRequestFor(MindmapStore store, FlashMindmap mindmap,
                                      std::optional<Json> content, std::optional<Timestamp> knownAt)
{
    // Shared, not copied, so that a reload's new time reaches the next save. It lives as long as a
    // callback or a running save or reload holds it.
    auto row = std::make_shared<EditorRow>(EditorRow{.record = mindmap, .knownAt = knownAt});
    MindmapEditorRequest request;
    request.title = mindmap.title;
    request.content = std::move(content);
    request.folderId = mindmap.folderId;
    // The coroutine gets its own copies of the store and row pointer, so a suspended save survives
    // the destruction of the page and its request.
    request.save = [store, row](QString title, Json json, Timestamp modifiedAt, bool overwrite) {
        return saveEditedMindmap(store, row, std::move(title), std::move(json), modifiedAt,
                                 overwrite);
    };
    request.reload = [store, row] { return reloadEditedMindmap(store, row); };
    // Left unset when the store cannot tell, since calling an empty function would throw.
    if (store.isPending)
        request.waitingForBackend = [store, id = mindmap.id] { return store.isPending(id); };
    return request;
}

QCoro::Task<> openMindmap(CommandEnvironment env, MindmapStore store, FlashMindmap mindmap)
{
    // Without a way to read the stored map, opening it would start an empty map whose save
    // overwrites the stored one: nothing opens then, as when the read fails.
    std::optional<FlashMindmap> stored;
    // The missing loader throws inside the block so that it takes the same way out as a failed
    // read: log, message, no editor.
    try {
        if (!store.loadStored)
            throw std::runtime_error("no mind-map loader");
        auto loading = store.loadStored(mindmap.id);
        stored = co_await std::move(loading);
    } catch (const std::exception& e) {
        // The log gets the cause with secrets removed; the user sees only a fixed sentence.
        logLine(LogKind::Failure, QStringLiteral("Could not load the mind map: ") +
                                      redactSecrets(QString::fromUtf8(e.what())));
        if (env.showMessage)
            env.showMessage(QStringLiteral("Could not load the mind map. Please try again."));
        co_return;
    }
    // No stored row yet: the first save writes it whatever its time.
    const std::optional<Timestamp> knownAt =
        stored ? std::optional<Timestamp>(stored->updatedAt) : std::nullopt;
    std::optional<Json> content = stored ? usableContent(stored->content) : std::nullopt;
    // Title, folder and icon come from the caller's record; only content and time come from the
    // stored row.
    const ScreenRequest editorRequest = mindmapEditorRequest(
        editorRequestFor(std::move(store), mindmap, std::move(content), knownAt));
    const QPointer<QWidget> editor =
        openScreen(env, editorRequest.screen, editorRequest.title, editorRequest.args);
    // Completes when the editor page is closed.
    if (editor) {
        // The page's destruction is the signal, however it comes about. Without a page there is
        // nothing to wait for and the command ends at once.
        Completer<bool> closed;
        QObject::connect(editor, &QObject::destroyed,
                         [closed]() mutable { closed.complete(true); });
        co_await closed.wait();
    }
}

std::optional<mindmap::MindMapData> mindmapFromOutlineFile(const QString& path, QString* error)
{
    QFile file(path);
    // Makes each refusal a single return; `error` may be null and stays untouched on success.
    const auto fail = [&](const QString& why) -> std::optional<mindmap::MindMapData> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Could not read ") + QFileInfo(path).fileName() +
                    QStringLiteral(": ") + file.errorString());
    if (file.size() > kMaxOutlineFileBytes)
        return fail(QStringLiteral("That file is too large to import (over 8 MB)."));
    // Reading one byte past the limit tells a file of exactly 8388608 bytes, which is accepted,
    // from a longer one whose reported size was smaller, such as one that grew after the check.
    const QByteArray bytes = file.read(kMaxOutlineFileBytes + 1);
    if (bytes.size() > kMaxOutlineFileBytes)
        return fail(QStringLiteral("That file is too large to import (over 8 MB)."));
    const QString text = QString::fromUtf8(bytes);
    mindmap::MindMapData map = mindmap::MindMapService::importFromMarkdown(text);
    // Without a title line the import says "Imported Map"; the file's own name says more.
    const bool hasTitleLine =
        text.startsWith(QLatin1String("# ")) || text.contains(QLatin1String("\n# "));
    if (!hasTitleLine) {
        // Only the last suffix goes: "Week.3.md" gives "Week.3". A name like ".md" leaves nothing,
        // and the import's title stays.
        const QString name = QFileInfo(path).completeBaseName().trimmed();
        if (!name.isEmpty()) {
            // A root that merely repeats the import's title is renamed too; a root made from the
            // outline's own item keeps its label. The comparison needs the old title, so it comes
            // before the assignment.
            if (map.rootNode().label == map.title)
                map.rootNode().label = name;
            map.title = name;
        }
    }
    // Checked last, on the map as it will be returned, with the file's name already in place.
    if (const std::optional<QString> refusal = outlineMapRefusal(map))
        return fail(*refusal);
    return map;
}

// Two parent entries, each with one child per folder of `env`; choosing a child yields the request
// for that folder's id.
QList<PaletteCommand> mindmapPaletteCommands(const CommandEnvironment& env)
{
    return {palette::placed(
                palette::parent(
                    QStringLiteral("Create mindmap in folder"), QStringLiteral("account_tree"),
                    palette::words({"new", "mindmap", "mind map", "create"}),
                    palette::perFolder(
                        env, QStringLiteral("Create mindmap in: "), QStringLiteral("account_tree"),
                        palette::words({"mindmap", "mind map", "folder"}),
                        [](const QString& folderId) {
                            return newMindmapRequest(folderId, QStringLiteral("Mind-map editor"));
                        })),
                palette::kCreateDocuments + 10, QString::fromLatin1(palette::kCreateGroup)),
            palette::placed(
                palette::parent(
                    QStringLiteral("Import mindmap from Markdown"), QStringLiteral("account_tree"),
                    palette::words({"import", "mindmap", "mind map", "markdown", "outline", "md"}),
                    palette::perFolder(
                        env, QStringLiteral("Import Markdown outline into: "),
                        QStringLiteral("account_tree"),
                        palette::words({"import", "mindmap", "markdown", "folder"}),
                        [](const QString& folderId) { return importMindmapRequest(folderId); })),
                palette::kCreateDocuments + 11, QString::fromLatin1(palette::kCreateGroup))};
}

QList<SearchResult> mindmapSearchResults(const QList<FlashMindmap>& maps, const QString& query)
{
    QList<SearchResult> out;
    for (const FlashMindmap& map : maps) {
        // The query is matched as typed, without trimming: "TOM" finds "Atoms", " tom" does not.
        if (!query.isEmpty() && !map.title.contains(query, Qt::CaseInsensitive))
            continue;
        out << SearchResult{
            .title = map.title,
            .subtitle = QStringLiteral("mindmap"),
            .icon = QStringLiteral("account_tree"),
            .keywords = palette::words({"open", "mindmap", "mind map", "file"}),
            .request = openMindmapRequest(map.id),
        };
    }
    return out;
}

// `maps` is called anew for each search, so results follow the current list; whatever it captures
// must live as long as the provider.
SearchProvider mindmapSearchProvider(std::function<QList<FlashMindmap>()> maps)
{
    return SearchProvider{
        .id = QStringLiteral("mindmaps"),
        .search = [maps = std::move(maps)](
                      const QString& query) { return mindmapSearchResults(maps(), query); },
        .palettePriority = palette::kOpenDocuments + 10,
    };
}

} // namespace tavora::mindmaps
