/*
 * Turns what the search providers list into commands that open a screen, and wraps the same
 * commands as entries of the palette's Open group. Those commands and the two page helpers all
 * open through openScreen(), with the screen, title and arguments of a request.
 */
#include "src/shell/nav_commands.h"

#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora {

QList<AppNavCommand> buildAppNavCommands(const CommandEnvironment& env)
{
    QList<AppNavCommand> out;
    if (!env.searchProviders)
        return out;
    const QStringList jump{QStringLiteral("go to"), QStringLiteral("jump")};
    for (const SearchProvider& provider : env.searchProviders()) {
        if (provider.needsHomeState && !env.hasHomeState)
            continue;
        for (const SearchResult& result : provider.search(QString())) {
            // A copy, because the action runs after the result list is gone. The action passes on
            // the screen, title and arguments, but not the request's onBack or exits.
            const ScreenRequest request = result.request;
            // Subtitle "folder" and title "Inbox" give the label "Open folder: Inbox".
            out.append(
                {QStringLiteral("Open ") + result.subtitle + QStringLiteral(": ") + result.title,
                 result.icon,
                 [env, request] { openScreen(env, request.screen, request.title, request.args); },
                 result.keywords + jump, provider.palettePriority});
        }
    }
    return out;
}

QList<PaletteCommand> searchOpenCommands(const CommandEnvironment& env)
{
    QList<PaletteCommand> out;
    for (const auto& nav : buildAppNavCommands(env))
        out.append(palette::placed(palette::leaf(nav.label, nav.icon, nav.keywords, nav.action),
                                   nav.priority, palette::kOpenGroup));
    return out;
}

void openSetPage(const CommandEnvironment& env, const QString& setId)
{
    const ScreenRequest request = screens::setRequest(setId);
    openScreen(env, request.screen, request.title, request.args);
}

void openFolderPage(const CommandEnvironment& env, const QString& folderId)
{
    const ScreenRequest request = screens::folderRequest(folderId);
    openScreen(env, request.screen, request.title, request.args);
}

} // namespace tavora
