#include "src/shell/nav_commands.h"

namespace tavora {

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
