#include "src/shell/global_commands.h"

#include <QPointer>
#include <QShortcut>

#include "src/core/async.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_palette.h"
#include "src/shell/nav_commands.h"

namespace tavora {

namespace {

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* word : list)
        out << QString::fromUtf8(word);
    return out;
}

PaletteCommand leaf(QString title, QString icon, QStringList keywords, std::function<void()> action,
                    bool primary = true, QString hint = {})
{
    PaletteCommand c;
    c.title = std::move(title);
    c.icon = std::move(icon);
    c.keywords = std::move(keywords);
    c.action = std::move(action);
    c.primary = primary;
    c.shortcutHint = std::move(hint);
    return c;
}

PaletteCommand parent(QString title, QString icon, QStringList keywords,
                      QList<PaletteCommand> children, bool primary = true)
{
    PaletteCommand c;
    c.title = std::move(title);
    c.icon = std::move(icon);
    c.keywords = std::move(keywords);
    c.children = std::move(children);
    c.primary = primary;
    return c;
}

// Opens the screen (a placeholder titled `title` while no feature provides it).
std::function<void()> opens(const CommandEnvironment& env, const QString& screen,
                            const QString& title, QVariantMap args = {})
{
    return [env, screen, title, args] { openScreen(env, screen, title, args); };
}

// One child per item: label prefix + name, the item's name in lower case as a keyword; each
// opens the screen with the item's id under `idKey`.
QList<PaletteCommand> perItem(const CommandEnvironment& env, const QList<LibraryItemRef>& items,
                              const QString& labelPrefix, const QString& icon,
                              const QStringList& keywords, const QString& screen,
                              const QString& idKey, const QString& placeholderTitle)
{
    QList<PaletteCommand> out;
    for (const auto& item : items)
        out.append(leaf(labelPrefix + item.name, icon, keywords + QStringList{item.name.toLower()},
                        opens(env, screen, placeholderTitle, {{idKey, item.id}})));
    return out;
}

// The importers the features offer in the palette, each with its list of sets to import into
// when it has one.
QList<PaletteCommand> importCommands(const CommandEnvironment& env,
                                     const QList<LibraryItemRef>& sets)
{
    QList<PaletteCommand> out;
    if (!env.importers)
        return out;
    for (const FileConverter& importer : env.importers()) {
        if (!importer.inPalette)
            continue;
        const ScreenRequest& request = importer.request;
        out.append(leaf(importer.title, importer.icon, importer.keywords,
                        opens(env, request.screen, request.title, request.args)));
        if (!importer.intoSetTitle.isEmpty())
            out.append(parent(importer.intoSetTitle, importer.icon, importer.intoSetKeywords,
                              perItem(env, sets, importer.intoSetPrefix, importer.icon,
                                      importer.intoSetItemKeywords, request.screen,
                                      QStringLiteral("setId"), request.title)));
    }
    return out;
}

PaletteCommand fromNav(const AppNavCommand& nav, bool primary)
{
    return leaf(nav.label, nav.icon, nav.keywords, nav.action, primary);
}

// The navigation commands, then the screens the features make searchable.
QList<PaletteCommand> openCommands(const CommandEnvironment& env, bool primary)
{
    QList<PaletteCommand> out;
    for (const auto& nav : buildAppNavCommands(env))
        out.append(fromNav(nav, primary));
    if (env.searchableScreens) {
        for (const SearchableScreen& screen : env.searchableScreens()) {
            const ScreenRequest request = screen.request;
            out.append(leaf(
                screen.title, screen.icon, screen.keywords,
                [env, request] { openScreen(env, request.screen, request.title, request.args); },
                primary));
        }
    }
    return out;
}

} // namespace

QList<PaletteCommand> buildGlobalPaletteCommands(const CommandEnvironment& env)
{
    // Each group reads the library again, so all list the same items in the same order.
    const auto sets = [&env] { return env.sets ? env.sets() : QList<LibraryItemRef>{}; };
    const auto folders = [&env] { return env.folders ? env.folders() : QList<LibraryItemRef>{}; };

    QList<PaletteCommand> root;
    if (env.screenCommands)
        root += env.screenCommands();

    root.append(parent(
        QStringLiteral("Create"), QStringLiteral("add"), words({"new", "make", "add"}),
        {leaf(QStringLiteral("Create set"), QStringLiteral("style"), words({"new", "set", "deck"}),
              opens(env, screens::kSetEditor, QStringLiteral("New set"))),
         parent(QStringLiteral("Add cards to set"), QStringLiteral("add_card"),
                words({"new", "card", "cards", "flashcard", "add", "write"}),
                perItem(env, sets(), QStringLiteral("Add cards to: "), QStringLiteral("add_card"),
                        words({"add", "cards", "set", "deck"}), screens::kCardComposer,
                        QStringLiteral("setId"), QStringLiteral("Card composer"))),
         leaf(QStringLiteral("Create folder"), QStringLiteral("create_new_folder"),
              words({"new", "folder"}),
              opens(env, screens::kFolderEditor, QStringLiteral("New folder"))),
         parent(QStringLiteral("Create note in folder"), QStringLiteral("article"),
                words({"new", "note", "document", "doc", "create"}),
                perItem(env, folders(), QStringLiteral("Create note in: "),
                        QStringLiteral("article"), words({"note", "document", "folder"}),
                        screens::kNewNote, QStringLiteral("folderId"),
                        QStringLiteral("Notes editor"))),
         parent(QStringLiteral("Create mindmap in folder"), QStringLiteral("account_tree"),
                words({"new", "mindmap", "mind map", "create"}),
                perItem(env, folders(), QStringLiteral("Create mindmap in: "),
                        QStringLiteral("account_tree"), words({"mindmap", "mind map", "folder"}),
                        screens::kNewMindmap, QStringLiteral("folderId"),
                        QStringLiteral("Mind-map editor")))}));

    root.append(parent(QStringLiteral("Open"), QStringLiteral("open_in_new"),
                       words({"go to", "jump", "navigate", "open"}), openCommands(env, true)));

    root.append(parent(
        QStringLiteral("Start spaced repetition"), QStringLiteral("repeat"),
        words({"start", "spaced", "repetition", "sr", "srs", "review", "study", "due"}),
        perItem(env, sets(), QStringLiteral("Spaced repetition: "), QStringLiteral("repeat"),
                words({"start", "sr", "spaced", "repetition", "review"}), screens::kStudyDueCards,
                QStringLiteral("setId"), QStringLiteral("Spaced repetition"))));
    root.append(parent(QStringLiteral("Start test"), QStringLiteral("quiz"),
                       words({"start", "test", "exam", "quiz"}),
                       perItem(env, sets(), QStringLiteral("Test: "), QStringLiteral("quiz"),
                               words({"start", "test", "exam", "quiz"}), screens::kStartTest,
                               QStringLiteral("setId"), QStringLiteral("Test"))));
    root.append(parent(
        QStringLiteral("Start multiplayer"), QStringLiteral("groups"),
        words({"start", "multiplayer", "mp", "game", "host", "play", "together", "versus"}),
        perItem(env, sets(), QStringLiteral("Multiplayer: "), QStringLiteral("groups"),
                words({"start", "multiplayer", "mp", "game", "host"}), screens::kMultiplayerLobby,
                QStringLiteral("setId"), QStringLiteral("Multiplayer lobby"))));
    root.append(parent(QStringLiteral("Import"), QStringLiteral("upload_file"),
                       words({"import", "anki", "apkg", "csv", "upload", "load"}),
                       importCommands(env, sets())));
    root.append(parent(QStringLiteral("Duplicate set"), QStringLiteral("content_copy"),
                       words({"duplicate", "copy", "clone", "set", "deck"}),
                       perItem(env, sets(), QStringLiteral("Duplicate set: "),
                               QStringLiteral("content_copy"),
                               words({"duplicate", "copy", "clone"}), screens::kDuplicateSet,
                               QStringLiteral("setId"), QStringLiteral("Duplicate set")),
                       false));
    root.append(parent(
        QStringLiteral("Generate audio for all cards in set"), QStringLiteral("record_voice_over"),
        words({"generate", "audio", "pronunciation", "voice", "sound", "bulk", "all"}),
        perItem(env, sets(), QStringLiteral("Generate audio: "),
                QStringLiteral("record_voice_over"),
                words({"generate", "audio", "pronunciation", "voice"}), screens::kGenerateAudio,
                QStringLiteral("setId"), QStringLiteral("Generate audio")),
        false));
    root.append(parent(
        QStringLiteral("Generate images for all cards in set"), QStringLiteral("image"),
        words({"generate", "image", "picture", "illustration", "bulk", "all"}),
        perItem(env, sets(), QStringLiteral("Generate images: "), QStringLiteral("image"),
                words({"generate", "image", "picture", "illustration"}), screens::kGenerateImages,
                QStringLiteral("setId"), QStringLiteral("Generate images")),
        false));
    root.append(leaf(QStringLiteral("Search shared & public decks"),
                     QStringLiteral("travel_explore"),
                     words({"search", "find", "shared", "collaborate", "public", "marketplace",
                            "discover", "browse", "decks"}),
                     [env] {
                         if (env.popToFirst)
                             env.popToFirst();
                         if (env.selectTab)
                             env.selectTab(2);
                     }));

    root += openCommands(env, false);

    root.append(leaf(QStringLiteral("What's due to study"), QStringLiteral("event_available"),
                     words({"due", "today", "tomorrow", "learn", "study", "review", "srs"}),
                     opens(env, screens::kDueSummary, QStringLiteral("Due summary"))));
    root.append(leaf(QStringLiteral("Start focus session"), QStringLiteral("timer"),
                     words({"study", "pomodoro", "timer"}),
                     opens(env, screens::kFocus, QStringLiteral("Focus session")), true,
                     QStringLiteral("F")));
    root.append(leaf(QStringLiteral("Profile & settings"), QStringLiteral("person"),
                     words({"account", "preferences", "tier"}),
                     opens(env, screens::kProfileSettings, QStringLiteral("Profile & settings")),
                     true, QStringLiteral(u"\u2318,")));
    const auto tab = [&env](int index) {
        return [select = env.selectTab, index] {
            if (select)
                select(index);
        };
    };
    root.append(leaf(QStringLiteral("Go to Today"), QStringLiteral("today"),
                     words({"tab", "go to", "home", "dashboard"}), tab(0), false,
                     QStringLiteral(u"\u23181")));
    root.append(leaf(QStringLiteral("Go to Library"), QStringLiteral("folder"),
                     words({"tab", "go to", "folders", "sets"}), tab(1), false,
                     QStringLiteral(u"\u23182")));
    root.append(leaf(QStringLiteral("Go to Search"), QStringLiteral("search"),
                     words({"tab", "go to", "find"}), tab(2), false, QStringLiteral(u"\u23183")));
    std::function<void()> forceSync = env.forceSync;
    if (!forceSync)
        forceSync = [] {};
    root.append(leaf(QStringLiteral("Force sync"), QStringLiteral("sync"),
                     words({"refresh", "cloud", "save"}), forceSync, false,
                     QStringLiteral(u"\u2318S")));
    if (env.featureCommands)
        root += env.featureCommands(env);
    return root;
}

QList<FreeTextTemplate> buildGlobalFreeTextTemplates(const CommandEnvironment& env)
{
    const auto quoted = [](const QString& prefix) {
        return [prefix](const QString& rest) { return prefix + u'"' + rest + u'"'; };
    };
    FreeTextTemplate createSet;
    createSet.prefixes = {QStringLiteral("create set "), QStringLiteral("new set ")};
    createSet.icon = QStringLiteral("style");
    createSet.labelBuilder = quoted(QStringLiteral("Create set: "));
    createSet.action = [env](const QString& name) {
        if (!env.createSet) {
            openScreen(env, QString::fromLatin1(screens::kSetEditor), QStringLiteral("New set"));
            return;
        }
        openSetPage(env, env.createSet(name));
    };
    FreeTextTemplate createFolder;
    createFolder.prefixes = {QStringLiteral("create folder "), QStringLiteral("new folder ")};
    createFolder.icon = QStringLiteral("create_new_folder");
    createFolder.labelBuilder = quoted(QStringLiteral("Create folder: "));
    createFolder.action = [env](const QString& name) {
        if (!env.createFolder) {
            openScreen(env, QString::fromLatin1(screens::kFolderEditor),
                       QStringLiteral("New folder"));
            return;
        }
        openFolderPage(env, env.createFolder(name));
    };
    return {createSet, createFolder};
}

CommandPaletteDialog* openGlobalPalette(PageStack* navigator, CommandEnvironment env,
                                        std::function<void(const QString&)> onAsk)
{
    if (!navigator)
        return nullptr;
    const QPointer<PageStack> nav(navigator);
    if (!env.push)
        env.push = [nav](QWidget* page) {
            if (nav)
                nav->push(page);
            else
                delete page;
        };
    if (!env.pop)
        env.pop = [nav] {
            if (nav)
                nav->pop();
        };
    if (!env.popToFirst)
        env.popToFirst = [nav] {
            if (nav)
                nav->popToFirst();
        };
    detach(warmUpNavIndexes(env), QStringLiteral("Navigation index warm-up"));
    return openCommandPalette(navigator, buildGlobalPaletteCommands(env),
                              buildGlobalFreeTextTemplates(env), std::move(onAsk));
}

void bindPaletteShortcut(QWidget* area, std::function<void()> open)
{
    // Qt names the macOS Command key Ctrl and the Control key Meta; binding both covers
    // Cmd+K and Ctrl+K everywhere.
    for (const auto modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
        auto* shortcut = new QShortcut(QKeySequence(modifier | Qt::Key_K), area);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        QObject::connect(shortcut, &QShortcut::activated, area, [open] { open(); });
    }
}

} // namespace tavora
