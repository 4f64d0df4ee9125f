#include "mindmap_commands.h"

#include <QPointer>

#include "mindmap_index.h"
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

QList<PaletteCommand> mindmapPaletteCommands(const CommandEnvironment& env,
                                             const QList<FlashMindmap>& maps,
                                             const MindmapStore& store)
{
    QList<PaletteCommand> out{palette::placed(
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
    for (const FlashMindmap& map : maps) {
        out.append(palette::placed(
            palette::leaf(
                QStringLiteral("Open mindmap: ") + map.title, QStringLiteral("account_tree"),
                palette::words({"open", "mindmap", "mind map", "file", "go to", "jump"}),
                [env, store, map] {
                    detach(openMindmap(env, store, map), QStringLiteral("Opening a mind map"));
                }),
            palette::kOpenDocuments + 10, QString::fromLatin1(palette::kOpenGroup)));
    }
    return out;
}

} // namespace tavora::mindmaps
