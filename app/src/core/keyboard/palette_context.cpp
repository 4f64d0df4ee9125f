/*
 * Holds the screen registration that feeds the palette and arranges the palette's top level. The
 * service only stores the screen's two callbacks and runs them on request, turning any exception
 * into an empty result. arrangePaletteCommands works apart from it: it sorts the commands, files
 * them into their groups, adds the flat copies and sorts the top level.
 */
#include "src/core/keyboard/palette_context.h"

#include <QHash>
#include <algorithm>

namespace tavora {

void PaletteContextService::registerScreen(const QObject* owner,
                                           std::function<QString()> titleGetter,
                                           std::function<QList<PaletteCommand>()> commandsBuilder)
{
    m_owner = owner;
    m_titleGetter = std::move(titleGetter);
    m_commandsBuilder = std::move(commandsBuilder);
}

void PaletteContextService::unregisterScreen(const QObject* owner)
{
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    m_titleGetter = nullptr;
    m_commandsBuilder = nullptr;
}

QList<PaletteCommand> PaletteContextService::current() const
{
    if (!m_commandsBuilder)
        return {};
    try {
        return m_commandsBuilder();
    } catch (...) {
        return {};
    }
}

std::optional<QString> PaletteContextService::title() const
{
    if (!m_titleGetter)
        return std::nullopt;
    try {
        return m_titleGetter();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tavora

namespace tavora {

QList<PaletteCommand> arrangePaletteCommands(const QList<PaletteGroup>& groups,
                                             QList<PaletteCommand> commands,
                                             QList<PaletteCommand> leading)
{
    const auto byPriority = [](const PaletteCommand& a, const PaletteCommand& b) {
        return a.priority < b.priority;
    };
    // Sorting before filing puts each group's children in priority order, since they are appended
    // in this sequence.
    std::stable_sort(commands.begin(), commands.end(), byPriority);
    QList<PaletteCommand> top;
    // Maps a group id to its index in `top`. Indexes survive the appends below, which may move the
    // elements, and stay right until the final sort.
    QHash<QString, qsizetype> groupAt;
    for (const PaletteGroup& group : groups) {
        // An empty id means "no group" on a command, so it must not name one; of several groups
        // with the same id the first counts.
        if (group.id.isEmpty() || groupAt.contains(group.id))
            continue;
        PaletteCommand entry;
        entry.title = group.title;
        entry.icon = group.icon;
        entry.keywords = group.keywords;
        entry.priority = group.priority;
        entry.children = QList<PaletteCommand>{};
        groupAt.insert(group.id, top.size());
        top.append(entry);
    }
    for (PaletteCommand& command : commands) {
        const auto at = groupAt.constFind(command.group);
        if (at == groupAt.cend())
            top.append(command);
        else
            top[*at].children->append(command);
    }
    for (const PaletteGroup& group : groups) {
        const auto at = groupAt.constFind(group.id);
        if (!group.flatPriority || at == groupAt.cend())
            continue;
        top[*at].searchChildren = false;
        for (PaletteCommand flat : *top.at(*at).children) {
            flat.primary = false;
            // All copies get the same priority, so the stable sort keeps them in the group's own
            // order.
            flat.priority = *group.flatPriority;
            top.append(flat);
        }
        groupAt.remove(group.id); // a second group of the same id was skipped above
    }
    // On equal priority, groups come before ungrouped commands and flat copies come last, which is
    // the order they were appended in.
    std::stable_sort(top.begin(), top.end(), byPriority);
    return leading + top;
}

} // namespace tavora
