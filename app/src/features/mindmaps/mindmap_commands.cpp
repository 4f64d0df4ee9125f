#include "mindmap_commands.h"

#include <QPointer>

#include "mindmap_index.h"
#include "mindmaps_feature.h"
#include "mindmaps_screens.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::mindmaps {

MindmapStore storeOf(MindmapIndex& index)
{
    MindmapStore store;
    store.loadContent = [&index](QString mindmapId) {
        return index.loadMindmapContent(std::move(mindmapId));
    };
    store.save = [&index](FlashMindmap record) { return index.saveMindmap(std::move(record)); };
    return store;
}

ScreenRequest openMindmapRequest(const QString& mindmapId)
{
    return screenRequest(QString::fromLatin1(kOpenMindmap), QStringLiteral("Mind-map editor"),
                         {{QStringLiteral("mindmapId"), mindmapId}});
}

namespace {

// The record keeps its id, folder and icon; title, content and change time come from the map.
QCoro::Task<> saveEditedMindmap(std::function<QCoro::Task<>(FlashMindmap)> save,
                                FlashMindmap record, QString title, Json json, Timestamp modifiedAt)
{
    if (!save)
        co_return;
    FlashMindmap::Changes changes;
    changes.content = std::make_shared<const Json>(std::move(json));
    changes.title = std::move(title);
    changes.updatedAt = modifiedAt;
    auto saving = save(record.copyWith(std::move(changes)));
    co_await std::move(saving);
}

} // namespace

QCoro::Task<> openMindmap(CommandEnvironment env, MindmapStore store, FlashMindmap mindmap)
{
    // Without a way to read the stored map, opening it would start an empty map whose save
    // overwrites the stored one: nothing opens then, as when the read fails.
    std::optional<Json> content;
    try {
        if (!store.loadContent)
            throw std::runtime_error("no mind-map loader");
        auto loading = store.loadContent(mindmap.id);
        content = co_await std::move(loading);
    } catch (const std::exception& e) {
        logLine(LogKind::Failure, QStringLiteral("Could not load the mind map: ") +
                                      redactSecrets(QString::fromUtf8(e.what())));
        if (env.showMessage)
            env.showMessage(QStringLiteral("Could not load the mind map. Please try again."));
        co_return;
    }
    if (content && (content->is_null() || (content->is_object() && content->empty())))
        content.reset();
    MindmapEditorRequest request;
    request.title = mindmap.title;
    request.content = std::move(content);
    request.folderId = mindmap.folderId;
    auto save = store.save;
    request.save = [save, mindmap](QString title, Json json, Timestamp modifiedAt) {
        return saveEditedMindmap(save, mindmap, std::move(title), std::move(json), modifiedAt);
    };
    const ScreenRequest editorRequest = mindmapEditorRequest(std::move(request));
    const QPointer<QWidget> editor =
        openScreen(env, editorRequest.screen, editorRequest.title, editorRequest.args);
    // Completes when the editor page is closed.
    if (editor) {
        Completer<bool> closed;
        QObject::connect(editor, &QObject::destroyed,
                         [closed]() mutable { closed.complete(true); });
        co_await closed.wait();
    }
}

QList<PaletteCommand> mindmapPaletteCommands(const CommandEnvironment& env)
{
    return {palette::placed(
        palette::parent(
            QStringLiteral("Create mindmap in folder"), QStringLiteral("account_tree"),
            palette::words({"new", "mindmap", "mind map", "create"}),
            palette::perItem(
                env, palette::foldersOf(env), QStringLiteral("Create mindmap in: "),
                QStringLiteral("account_tree"), palette::words({"mindmap", "mind map", "folder"}),
                [](const QString& folderId) {
                    return newMindmapRequest(folderId, QStringLiteral("Mind-map editor"));
                })),
        palette::kCreateDocuments + 10, QString::fromLatin1(palette::kCreateGroup))};
}

QList<SearchResult> mindmapSearchResults(const QList<FlashMindmap>& maps, const QString& query)
{
    QList<SearchResult> out;
    for (const FlashMindmap& map : maps) {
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
