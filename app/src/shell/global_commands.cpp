/*
 * Collects the global palette's entries from the shell and the features and opens the palette over
 * a navigator. Everything variable comes in through a CommandEnvironment, whose callbacks may be
 * unset; each is tested before it is called. buildGlobalPaletteCommands gathers groups and
 * commands and leaves their placing to arrangePaletteCommands. Many entries keep a copy of the
 * environment for when they are run, so openGlobalPalette has to fill in the missing navigation
 * calls before it builds them.
 */
#include "src/shell/global_commands.h"

#include <QPointer>

#include "src/core/async.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_palette.h"
#include "src/shell/nav_commands.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora {

namespace {

// The Open group: what the search providers know, then the screens the features make
// searchable.
QList<PaletteCommand> openCommands(const CommandEnvironment& env)
{
    QList<PaletteCommand> out = searchOpenCommands(env);
    if (env.searchableScreens) {
        for (const SearchableScreen& screen : env.searchableScreens()) {
            // Copied out of the loop's list, which is gone by the time the entry is chosen; the
            // closure must not refer to the element.
            const ScreenRequest request = screen.request;
            out.append(palette::placed(palette::leaf(screen.title, screen.icon, screen.keywords,
                                                     [env, request] {
                                                         openScreen(env, request.screen,
                                                                    request.title, request.args);
                                                     }),
                                       palette::kOpenScreens, palette::kOpenGroup));
        }
    }
    return out;
}

// The shell's own commands without keys: its groups' entries and the search.
QList<PaletteCommand> shellCommands(const CommandEnvironment& env)
{
    QList<PaletteCommand> out = openCommands(env);
    out.append(palette::placed(
        palette::leaf(QStringLiteral("Search shared & public decks"),
                      QStringLiteral("travel_explore"),
                      palette::words({"search", "find", "shared", "collaborate", "public",
                                      "marketplace", "discover", "browse", "decks"}),
                      [env] {
                          // Goes back to the first page before switching tabs, so that no page is
                          // left lying over the chosen tab. Index 2 is the tab that "Go to Search"
                          // selects as well.
                          if (env.popToFirst)
                              env.popToFirst();
                          if (env.selectTab)
                              env.selectTab(2);
                      }),
        palette::kSearch));
    return out;
}

} // namespace

QList<CommandAction> shellActions()
{
    // Makes one tab action. The hint is only text for the entry and the keys are passed
    // separately, so a changed shortcut has to be changed in both. The index is captured, but the
    // environment arrives when the action runs, so the list can be built without one.
    const auto tab = [](const char* id, const char* title, const char* icon,
                        std::initializer_list<const char*> keywords, int index,
                        const char16_t* hint, QList<QKeySequence> keys) {
        CommandAction action;
        action.id = QString::fromLatin1(id);
        action.entry = palette::placed(
            palette::leaf(QString::fromUtf8(title), QString::fromLatin1(icon),
                          palette::words(keywords), {}, false, QString::fromUtf16(hint)),
            palette::kTabs);
        action.keys = std::move(keys);
        action.scope = KeyScope::home;
        action.run = [index](const CommandEnvironment& env) {
            if (env.selectTab)
                env.selectTab(index);
        };
        return action;
    };
    // Built apart from the tabs because it calls forceSync instead of selecting an index.
    CommandAction sync;
    sync.id = QStringLiteral("library.sync");
    sync.entry = palette::placed(palette::leaf(QStringLiteral("Force sync"), QStringLiteral("sync"),
                                               palette::words({"refresh", "cloud", "save"}), {},
                                               false, QStringLiteral(u"\u2318S")),
                                 palette::kSync);
    sync.keys = commandKeys(Qt::Key_S, true);
    sync.scope = KeyScope::home;
    sync.run = [](const CommandEnvironment& env) {
        if (env.forceSync)
            env.forceSync();
    };
    // The search tab joins two sets of keys, for 3 and for F, on one action; its hint shows only
    // the first.
    return {
        tab("home.today", "Go to Today", "today", {"tab", "go to", "home", "dashboard"}, 0,
            u"\u23181", commandKeys(Qt::Key_1, true)),
        tab("home.library", "Go to Library", "folder", {"tab", "go to", "folders", "sets"}, 1,
            u"\u23182", commandKeys(Qt::Key_2, true)),
        tab("home.search", "Go to Search", "search", {"tab", "go to", "find"}, 2, u"\u23183",
            commandKeys(Qt::Key_3, true) + commandKeys(Qt::Key_F, true)),
        sync,
    };
}

// `open` is called without a check, so it must hold a function. The environment passed at run time
// is ignored: whatever the palette needs has to be captured in `open`.
CommandAction paletteAction(std::function<void()> open)
{
    CommandAction action;
    action.id = QStringLiteral("palette.open");
    action.entry.title = QStringLiteral("Command palette");
    // Keeps the action out of the list where buildGlobalPaletteCommands turns actions into
    // entries, so the palette does not offer to open itself.
    action.inPalette = false;
    action.keys = commandKeys(Qt::Key_K);
    action.run = [open = std::move(open)](const CommandEnvironment&) { open(); };
    return action;
}

// The last field decides whether a group's entries are repeated at the top level: Open gives a
// priority for the repeats, while Create gives nullopt and keeps its entries inside the group.
QList<PaletteGroup> shellPaletteGroups()
{
    return {
        {QString::fromLatin1(palette::kCreateGroup), QStringLiteral("Create"),
         QStringLiteral("add"), palette::words({"new", "make", "add"}), palette::kCreate,
         std::nullopt},
        {QString::fromLatin1(palette::kOpenGroup), QStringLiteral("Open"),
         QStringLiteral("open_in_new"), palette::words({"go to", "jump", "navigate", "open"}),
         palette::kOpen, palette::kOpenFlat},
    };
}

QList<PaletteCommand> buildGlobalPaletteCommands(const CommandEnvironment& env)
{
    QList<PaletteGroup> groups = shellPaletteGroups();
    if (env.paletteGroups)
        groups += env.paletteGroups();
    QList<PaletteCommand> commands = shellCommands(env);
    // The window's own commands replace both the shell's actions and those of the features. Such a
    // list has to bring the tabs and the sync itself if they are to appear.
    if (env.windowCommands) {
        commands += env.windowCommands();
    } else {
        QList<CommandAction> actions = shellActions();
        if (env.commandActions)
            actions += env.commandActions();
        // std::as_const keeps the range loop from detaching the shared list.
        for (const CommandAction& action : std::as_const(actions))
            if (action.inPalette)
                commands.append(paletteEntry(action, env));
    }
    // Added in either case, as these commands are not part of the actions that a window can
    // replace.
    if (env.featureCommands)
        commands += env.featureCommands(env);
    // The screen's commands go in as a separate argument, not appended to the others, so that they
    // can be placed ahead of the groups.
    return arrangePaletteCommands(groups, std::move(commands),
                                  env.screenCommands ? env.screenCommands()
                                                     : QList<PaletteCommand>{});
}

QList<FreeTextTemplate> buildGlobalFreeTextTemplates(const CommandEnvironment& env)
{
    return env.freeTextTemplates ? env.freeTextTemplates(env) : QList<FreeTextTemplate>{};
}

// Takes the environment by value: the calls filled in below change this copy and not the caller's.
CommandPaletteDialog* openGlobalPalette(PageStack* navigator, CommandEnvironment env,
                                        std::function<void(const QString&)> onAsk)
{
    // Returns before anything is started, so without a navigator the indexes are not reloaded
    // either.
    if (!navigator)
        return nullptr;
    // The closures below are copied into the commands and may outlive the page stack; the guarded
    // pointer turns null when the stack is destroyed.
    const QPointer<PageStack> nav(navigator);
    // Takes over the page it is given: if the stack is gone, nobody else would own the page, so it
    // is deleted here.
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
    if (env.loadIndexes)
        detach(env.loadIndexes(), QStringLiteral("Navigation index warm-up"));
    // Built only now because the entries copy the environment; calls filled in after this point
    // would not reach them.
    return openCommandPalette(navigator, buildGlobalPaletteCommands(env),
                              buildGlobalFreeTextTemplates(env), std::move(onAsk));
}

} // namespace tavora
