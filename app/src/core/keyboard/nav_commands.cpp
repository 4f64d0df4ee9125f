/*
 * Turns the library's folders, sets, notes and mind maps into flat "Open …" commands and carries
 * out the opening. The environment's callbacks supply the items while the list is built; each
 * command keeps its own copy of the environment and the item, so it can run long after the build.
 * Folders and sets open directly, while notes and mind maps go through detached coroutines that
 * may load something first. Where a page or editor callback is missing, a placeholder page is
 * shown instead.
 */
#include "src/core/keyboard/nav_commands.h"

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/data/flash_repository.h"

namespace tavora {

// The callbacks hold a reference to the repository, so it must outlive this environment and its
// copies, including those captured in palette commands. The lists are read again at each call,
// which lets a rebuilt palette pick up new names.
void CommandEnvironment::useRepository(FlashRepository& repository)
{
    sets = [&repository] {
        QList<LibraryItemRef> out;
        for (const auto& set : repository.sets())
            out.append({set->id, set->name});
        return out;
    };
    folders = [&repository] {
        QList<LibraryItemRef> out;
        for (const auto& folder : repository.folders())
            out.append({folder->id, folder->name});
        return out;
    };
    mindmaps = [&repository] { return repository.allMindmaps(); };
    saveMindmap = [&repository](FlashMindmap record) {
        return repository.saveMindmap(std::move(record));
    };
    loadAllMindmaps = [&repository] { return repository.loadAllMindmaps(); };
}

void showPlaceholder(const CommandEnvironment& env, const QString& title)
{
    // Without a way to push, nothing is shown and no page is created.
    if (!env.push)
        return;
    // The page may live longer than `env`, which is only a reference here, so its close handler
    // gets a copy of `pop`.
    auto pop = env.pop;
    env.push(makePlaceholderPage(title, [pop] {
        if (pop)
            pop();
    }));
}

namespace {

// The parameters are taken by value because the coroutine can suspend while the command that
// started it, and the environment inside that command, go away.
QCoro::Task<> openNote(CommandEnvironment env, NoteRef note)
{
    if (env.loadNotesEditor) {
        // The load must finish before the editor is asked for a page. If it throws, the coroutine
        // ends here and no page is pushed.
        auto loading = env.loadNotesEditor();
        co_await std::move(loading);
    }
    // A note outside any folder is passed on with an empty folder id. The context is set before
    // the editor page is made, and also when only the placeholder follows.
    const QString folderId = note.folderId.value_or(QString());
    if (env.setNoteFolderContext)
        env.setNoteFolderContext(folderId);
    if (!env.notesEditor) {
        showPlaceholder(env, QStringLiteral("Notes editor"));
        co_return;
    }
    auto pop = env.pop;
    QWidget* page = env.notesEditor(folderId, note.id, [pop] {
        if (pop)
            pop();
    });
    if (env.push)
        env.push(page);
}

} // namespace

// Lists folders, sets, notes and mind maps in that order, each kind in the order its callback
// gives. A kind whose callback is missing is left out; folders also need `hasHomeState`. Items are
// read once, here, so a later rename shows only after another build.
QList<AppNavCommand> buildAppNavCommands(const CommandEnvironment& env)
{
    QList<AppNavCommand> out;
    const QStringList jump{QStringLiteral("go to"), QStringLiteral("jump")};
    if (env.hasHomeState && env.folders) {
        for (const auto& folder : env.folders()) {
            const QString id = folder.id;
            // The id is copied into the action because the loop variable is gone by the time the
            // command runs. Whether a page can be made and pushed is decided at that moment, not
            // during the build.
            out.append({QStringLiteral("Open folder: ") + folder.name, QStringLiteral("folder"),
                        [env, id] {
                            if (env.folderPage && env.push)
                                env.push(env.folderPage(id, false));
                            else
                                showPlaceholder(env, QStringLiteral("Folder"));
                        },
                        QStringList{QStringLiteral("open"), QStringLiteral("folder")} + jump});
        }
    }
    if (env.sets) {
        for (const auto& set : env.sets()) {
            const QString id = set.id;
            out.append({QStringLiteral("Open set: ") + set.name, QStringLiteral("style"),
                        [env, id] {
                            if (env.setPage && env.push)
                                env.push(env.setPage(id));
                            else
                                showPlaceholder(env, QStringLiteral("Set"));
                        },
                        QStringList{QStringLiteral("open"), QStringLiteral("set"),
                                    QStringLiteral("deck")} +
                            jump});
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

// Runs one optional load and turns a std::exception into a log line, so a caller awaiting several
// loads still gets to the rest. A missing load completes at once.
QCoro::Task<> runLoad(std::function<QCoro::Task<>()> load, QString what)
{
    if (!load)
        co_return;
    try {
        auto task = load();
        co_await std::move(task);
    } catch (const std::exception& e) {
        // The exception text comes from elsewhere and may quote a request, so it passes through
        // redactSecrets before it is logged.
        logLine(LogKind::Failure,
                what + QStringLiteral(" failed: ") + redactSecrets(QString::fromUtf8(e.what())));
    }
}

} // namespace

QCoro::Task<> warmUpNavIndexes(CommandEnvironment env)
{
    // Both start before either is awaited.
    auto mindmaps = runLoad(env.loadAllMindmaps, QStringLiteral("Mind-map index load"));
    // QCoro tasks begin running when called, so the two loads overlap and the total wait is about
    // that of the slower one, not the sum.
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
    // The record holds its content as a shared pointer to constant JSON, so the edited document is
    // moved into a new object and not written over the one that other copies may share.
    changes.content = std::make_shared<const Json>(std::move(json));
    changes.title = std::move(title);
    changes.updatedAt = modifiedAt;
    auto saving = save(record.copyWith(std::move(changes)));
    co_await std::move(saving);
}

} // namespace

// Loads the content, then hands it to the editor with a way to save, and waits until the editing
// task completes. A missing loader still opens the editor, without content. A failed load is
// logged and ends here, because an editor opened empty could then save that emptiness over the
// stored map.
QCoro::Task<> openMindmap(CommandEnvironment env, FlashMindmap mindmap)
{
    std::optional<Json> content;
    if (env.loadMindmapContent) {
        try {
            auto loading = env.loadMindmapContent(mindmap.id);
            content = co_await std::move(loading);
        } catch (const std::exception& e) {
            logLine(LogKind::Failure, QStringLiteral("Could not load the mind map: ") +
                                          redactSecrets(QString::fromUtf8(e.what())));
            co_return;
        }
    }
    // JSON null and {} both count as no content, so the editor gets an empty optional. An empty
    // array is passed on as it is.
    if (content && (content->is_null() || (content->is_object() && content->empty())))
        content.reset();
    if (!env.openMindmapEditor) {
        showPlaceholder(env, QStringLiteral("Mind-map editor"));
        co_return;
    }
    MindmapEditorRequest request;
    request.title = mindmap.title;
    request.content = std::move(content);
    request.folderId = mindmap.folderId;
    auto save = env.saveMindmap;
    // The handler keeps its own copy of the record as it was on opening, so each save starts from
    // that copy and replaces title, content and change time.
    request.save = [save, mindmap](QString title, Json json, Timestamp modifiedAt) {
        return saveEditedMindmap(save, mindmap, std::move(title), std::move(json), modifiedAt);
    };
    auto editing = env.openMindmapEditor(std::move(request));
    co_await std::move(editing);
}

} // namespace tavora
