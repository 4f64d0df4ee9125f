#include "src/shell/nav_commands.h"

#include <QPointer>

#include "src/core/async.h"
#include "src/core/log.h"

namespace tavora {

namespace {

QCoro::Task<> openNote(CommandEnvironment env, NoteRef note)
{
    if (env.loadNotesEditor) {
        auto loading = env.loadNotesEditor();
        co_await std::move(loading);
    }
    const QString folderId = note.folderId.value_or(QString());
    if (env.setNoteFolderContext)
        env.setNoteFolderContext(folderId);
    openScreen(env, QString::fromLatin1(screens::kNotesEditor), QStringLiteral("Notes editor"),
               {{QStringLiteral("folderId"), folderId}, {QStringLiteral("documentId"), note.id}});
}

} // namespace

QList<AppNavCommand> buildAppNavCommands(const CommandEnvironment& env)
{
    QList<AppNavCommand> out;
    const QStringList jump{QStringLiteral("go to"), QStringLiteral("jump")};
    if (env.hasHomeState && env.folders) {
        for (const auto& folder : env.folders()) {
            const QString id = folder.id;
            out.append({QStringLiteral("Open folder: ") + folder.name, QStringLiteral("folder"),
                        [env, id] { openFolderPage(env, id); },
                        QStringList{QStringLiteral("open"), QStringLiteral("folder")} + jump});
        }
    }
    // What the features' search providers know (the sets, from the library).
    if (env.search) {
        for (const SearchResult& result : env.search(QString())) {
            const ScreenRequest request = result.request;
            out.append(
                {QStringLiteral("Open ") + result.subtitle + QStringLiteral(": ") + result.title,
                 result.icon,
                 [env, request] { openScreen(env, request.screen, request.title, request.args); },
                 result.keywords + jump});
        }
    }
    if (env.notes) {
        for (const auto& note : env.notes()) {
            out.append(
                {QStringLiteral("Open note: ") + note.name, QStringLiteral("article"),
                 [env, note] { detach(openNote(env, note), QStringLiteral("Opening a note")); },
                 QStringList{QStringLiteral("open"), QStringLiteral("note"),
                             QStringLiteral("document"), QStringLiteral("doc"),
                             QStringLiteral("file")} +
                     jump});
        }
    }
    if (env.mindmaps) {
        for (const auto& map : env.mindmaps()) {
            out.append({QStringLiteral("Open mindmap: ") + map.title,
                        QStringLiteral("account_tree"),
                        [env, map] {
                            detach(openMindmap(env, map), QStringLiteral("Opening a mind map"));
                        },
                        QStringList{QStringLiteral("open"), QStringLiteral("mindmap"),
                                    QStringLiteral("mind map"), QStringLiteral("file")} +
                            jump});
        }
    }
    return out;
}

namespace {

QCoro::Task<> runLoad(std::function<QCoro::Task<>()> load, QString what)
{
    if (!load)
        co_return;
    try {
        auto task = load();
        co_await std::move(task);
    } catch (const std::exception& e) {
        logLine(LogKind::Failure,
                what + QStringLiteral(" failed: ") + redactSecrets(QString::fromUtf8(e.what())));
    }
}

} // namespace

QCoro::Task<> warmUpNavIndexes(CommandEnvironment env)
{
    // Both start before either is awaited.
    auto mindmaps = runLoad(env.loadAllMindmaps, QStringLiteral("Mind-map index load"));
    auto notes = runLoad(env.refreshNoteIndex, QStringLiteral("Note index refresh"));
    co_await std::move(mindmaps);
    co_await std::move(notes);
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

QCoro::Task<> openMindmap(CommandEnvironment env, FlashMindmap mindmap)
{
    // Without a way to read the stored map, opening it would start an empty map whose save
    // overwrites the stored one: nothing opens then, as when the read fails.
    std::optional<Json> content;
    try {
        if (!env.loadMindmapContent)
            throw std::runtime_error("no mind-map loader");
        auto loading = env.loadMindmapContent(mindmap.id);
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
    auto save = env.saveMindmap;
    request.save = [save, mindmap](QString title, Json json, Timestamp modifiedAt) {
        return saveEditedMindmap(save, mindmap, std::move(title), std::move(json), modifiedAt);
    };
    const QPointer<QWidget> editor = openScreen(
        env, QString::fromLatin1(screens::kMindmapEditor), QStringLiteral("Mind-map editor"),
        {{QStringLiteral("request"), QVariant::fromValue(std::move(request))}});
    // Completes when the editor page is closed.
    if (editor) {
        Completer<bool> closed;
        QObject::connect(editor, &QObject::destroyed,
                         [closed]() mutable { closed.complete(true); });
        co_await closed.wait();
    }
}

void openSetPage(const CommandEnvironment& env, const QString& setId)
{
    openScreen(env, QString::fromLatin1(screens::kSet), QStringLiteral("Set"),
               {{QStringLiteral("setId"), setId}});
}

void openFolderPage(const CommandEnvironment& env, const QString& folderId)
{
    openScreen(env, QString::fromLatin1(screens::kFolder), QStringLiteral("Folder"),
               {{QStringLiteral("folderId"), folderId}, {QStringLiteral("dark"), false}});
}

} // namespace tavora
