#include "src/shell/global_commands.h"

#include <QPointer>
#include <QShortcut>

#include "src/core/async.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_palette.h"
#include "src/shell/nav_commands.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora {

namespace {

using palette::leaf;
using palette::parent;
using palette::placed;
using palette::words;

// The Open group: the folders and sets, then the screens the features make searchable.
QList<PaletteCommand> openCommands(const CommandEnvironment& env)
{
    QList<PaletteCommand> out;
    for (const auto& nav : buildAppNavCommands(env))
        out.append(placed(leaf(nav.label, nav.icon, nav.keywords, nav.action),
                          palette::kOpenLibrary, palette::kOpenGroup));
    if (env.searchableScreens) {
        for (const SearchableScreen& screen : env.searchableScreens()) {
            const ScreenRequest request = screen.request;
            out.append(placed(leaf(screen.title, screen.icon, screen.keywords,
                                   [env, request] {
                                       openScreen(env, request.screen, request.title, request.args);
                                   }),
                              palette::kOpenScreens, palette::kOpenGroup));
        }
    }
    return out;
}

// The shell's own commands: its groups' entries, the search, the tabs and the sync.
QList<PaletteCommand> shellCommands(const CommandEnvironment& env)
{
    QList<PaletteCommand> out = openCommands(env);
    out.append(placed(leaf(QStringLiteral("Search shared & public decks"),
                           QStringLiteral("travel_explore"),
                           words({"search", "find", "shared", "collaborate", "public",
                                  "marketplace", "discover", "browse", "decks"}),
                           [env] {
                               if (env.popToFirst)
                                   env.popToFirst();
                               if (env.selectTab)
                                   env.selectTab(2);
                           }),
                      palette::kSearch));
    const auto tab = [&env](int index) {
        return [select = env.selectTab, index] {
            if (select)
                select(index);
        };
    };
    out.append(placed(leaf(QStringLiteral("Go to Today"), QStringLiteral("today"),
                           words({"tab", "go to", "home", "dashboard"}), tab(0), false,
                           QStringLiteral(u"\u23181")),
                      palette::kTabs));
    out.append(placed(leaf(QStringLiteral("Go to Library"), QStringLiteral("folder"),
                           words({"tab", "go to", "folders", "sets"}), tab(1), false,
                           QStringLiteral(u"\u23182")),
                      palette::kTabs));
    out.append(
        placed(leaf(QStringLiteral("Go to Search"), QStringLiteral("search"),
                    words({"tab", "go to", "find"}), tab(2), false, QStringLiteral(u"\u23183")),
               palette::kTabs));
    std::function<void()> forceSync = env.forceSync;
    if (!forceSync)
        forceSync = [] {};
    out.append(placed(leaf(QStringLiteral("Force sync"), QStringLiteral("sync"),
                           words({"refresh", "cloud", "save"}), forceSync, false,
                           QStringLiteral(u"\u2318S")),
                      palette::kSync));
    return out;
}

} // namespace

QList<PaletteGroup> shellPaletteGroups()
{
    return {
        {QString::fromLatin1(palette::kCreateGroup), QStringLiteral("Create"),
         QStringLiteral("add"), words({"new", "make", "add"}), palette::kCreate, std::nullopt},
        {QString::fromLatin1(palette::kOpenGroup), QStringLiteral("Open"),
         QStringLiteral("open_in_new"), words({"go to", "jump", "navigate", "open"}),
         palette::kOpen, palette::kOpenFlat},
    };
}

QList<PaletteCommand> buildGlobalPaletteCommands(const CommandEnvironment& env)
{
    QList<PaletteGroup> groups = shellPaletteGroups();
    if (env.paletteGroups)
        groups += env.paletteGroups();
    QList<PaletteCommand> commands = shellCommands(env);
    if (env.featureCommands)
        commands += env.featureCommands(env);
    return arrangePaletteCommands(groups, std::move(commands),
                                  env.screenCommands ? env.screenCommands()
                                                     : QList<PaletteCommand>{});
}

QList<FreeTextTemplate> buildGlobalFreeTextTemplates(const CommandEnvironment& env)
{
    return env.freeTextTemplates ? env.freeTextTemplates(env) : QList<FreeTextTemplate>{};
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
    if (env.loadIndexes)
        detach(env.loadIndexes(), QStringLiteral("Navigation index warm-up"));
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
