/*
 * Builds palette commands that either run an action or hold children, and makes lists of them from
 * the library's items. The list builders turn each id into a screen request and wrap it in an
 * action that opens it when run. Group and priority are set in a separate step on a finished
 * command.
 */
#include "src/shell/palette_entries.h"

#include "src/shared/data/repository/library_changes.h"

namespace tavora::palette {

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* word : list)
        out << QString::fromUtf8(word);
    return out;
}

PaletteCommand leaf(QString title, QString icon, QStringList keywords, std::function<void()> action,
                    bool primary, QString hint)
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
                      QList<PaletteCommand> children, bool primary)
{
    PaletteCommand c;
    c.title = std::move(title);
    c.icon = std::move(icon);
    c.keywords = std::move(keywords);
    c.children = std::move(children);
    c.primary = primary;
    return c;
}

PaletteCommand placed(PaletteCommand command, int priority, QString group)
{
    command.priority = priority;
    command.group = std::move(group);
    return command;
}

// Captures the environment and the request by value, so the action can be kept and run after the
// caller has returned.
std::function<void()> opens(const CommandEnvironment& env, ScreenRequest request)
{
    return [env, request = std::move(request)] {
        openScreen(env, request.screen, request.title, request.args);
    };
}

// Calls `request` for each item while the list is built, so the actions hold finished requests and
// `request` itself need not outlive this call.
QList<PaletteCommand> perItem(const CommandEnvironment& env, const QList<LibraryItemRef>& items,
                              const QString& labelPrefix, const QString& icon,
                              const QStringList& keywords,
                              const std::function<ScreenRequest(const QString& id)>& request)
{
    QList<PaletteCommand> out;
    for (const auto& item : items)
        out.append(leaf(labelPrefix + item.name, icon, keywords + QStringList{item.name.toLower()},
                        opens(env, request(item.id))));
    return out;
}

QList<PaletteCommand> perFolder(const CommandEnvironment& env, const QString& labelPrefix,
                                const QString& icon, const QStringList& keywords,
                                const std::function<ScreenRequest(const QString& id)>& request)
{
    const QList<LibraryItemRef> folders = foldersOf(env);
    // With no folders and no way to make one, this also goes to perItem(), which then returns an
    // empty list.
    if (!folders.isEmpty() || !env.createFirstFolder)
        return perItem(env, folders, labelPrefix, icon, keywords, request);
    const QString name = defaultFolderName();
    // The folder is made when the entry is chosen, not when the list is built. Its request needs
    // the new id, so `request` is copied into the action and called there; an empty id opens
    // nothing.
    return {leaf(labelPrefix + name, icon, keywords + QStringList{name.toLower()}, [env, request] {
        const QString id = env.createFirstFolder();
        if (!id.isEmpty())
            opens(env, request(id))();
    })};
}

QList<LibraryItemRef> setsOf(const CommandEnvironment& env)
{
    return env.sets ? env.sets() : QList<LibraryItemRef>{};
}

QList<LibraryItemRef> foldersOf(const CommandEnvironment& env)
{
    return env.folders ? env.folders() : QList<LibraryItemRef>{};
}

} // namespace tavora::palette
