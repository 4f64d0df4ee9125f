/*
 * Holds the state of the command palette and turns text and keys into results and effects. The
 * stack starts with the root level and never loses it, so its last entry is always the level on
 * show. Changes to the query, the level or the show-all flag end in recompute, which rebuilds the
 * results and puts the selection back on the first row. Chosen actions are not run here: they are
 * handed back in an Effect for the view to run after closing.
 */
#include "src/core/keyboard/command_palette_model.h"

#include <QRegularExpression>

namespace tavora {

namespace {

const QString kRootHint = QStringLiteral(u"Search commands\u2026");

QString levelHint(const QString& title)
{
    return QStringLiteral("Filter ") + title.toLower() + QStringLiteral(u"\u2026");
}

// Appends the matches of `commands` in tree order; a matching parent hides its children, and
// a group whose commands the level lists again is not walked into.
void search(const QList<PaletteCommand>& commands, const QString& lowerQuery,
            QList<PaletteCommand>& out)
{
    // Children are tested on their own text, without their parent's title. Nothing removes
    // duplicates, so a command found in two groups is listed twice.
    for (const auto& command : commands) {
        if (paletteCommandMatches(command, lowerQuery))
            out.append(command);
        else if (command.hasChildren() && command.searchChildren)
            search(*command.children, lowerQuery, out);
    }
}

} // namespace

// Tokens are tested one by one, so their order does not matter and "lib go" finds "Go to Library".
// A blank query has no tokens and matches any command. The query must already be lower case, since
// just the command's side is lowered here.
bool paletteCommandMatches(const PaletteCommand& command, const QString& lowerQuery)
{
    const QString haystack =
        (command.title + u' ' + command.keywords.join(u' ') + u' ' + command.shortcutHint)
            .toLower();
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const auto tokens = lowerQuery.split(kBlanks, Qt::SkipEmptyParts);
    for (const auto& token : tokens) {
        if (!haystack.contains(token))
            return false;
    }
    return true;
}

CommandPaletteModel::CommandPaletteModel(QList<PaletteCommand> commands,
                                         QList<FreeTextTemplate> templates,
                                         std::function<void(const QString&)> onAsk)
    : m_templates(std::move(templates)), m_onAsk(std::move(onAsk))
{
    // The root has no title, which is how levelTitle tells it from an entered level.
    m_stack.append(Level{std::nullopt, std::move(commands), kRootHint});
    recompute();
}

void CommandPaletteModel::setQuery(const QString& text)
{
    m_query = text;
    recompute();
}

bool CommandPaletteModel::showsToggle() const
{
    if (!atRoot() || !m_query.trimmed().isEmpty())
        return false;
    // At the root, first and last are the same level. Without a non-primary command the toggle
    // would change nothing, so it is not offered.
    const auto& commands = m_stack.first().commands;
    return std::any_of(commands.begin(), commands.end(),
                       [](const PaletteCommand& c) { return !c.primary; });
}

void CommandPaletteModel::toggleShowAll()
{
    m_showAll = !m_showAll;
    recompute();
}

// Prefixes are compared with the lowered query and so must be lower case themselves, while the
// rest is cut from the trimmed text to keep the user's capitals. A prefix ending in a blank needs
// text after it: "create set " is trimmed to "create set" and no longer fits.
QList<PaletteCommand> CommandPaletteModel::freeTextMatches(const QString& trimmed,
                                                           const QString& lower) const
{
    QList<PaletteCommand> out;
    if (!atRoot())
        return out;
    for (const auto& tmpl : m_templates) {
        for (const auto& prefix : tmpl.prefixes) {
            if (!lower.startsWith(prefix))
                continue;
            const QString rest = trimmed.mid(prefix.size()).trimmed();
            if (!rest.isEmpty()) {
                PaletteCommand command;
                command.title = tmpl.labelBuilder ? tmpl.labelBuilder(rest) : rest;
                command.icon = tmpl.icon;
                // The command gets its own copy, so it can still run once this model and its
                // templates are gone.
                auto action = tmpl.action;
                command.action = [action, rest] {
                    if (action)
                        action(rest);
                };
                out.append(std::move(command));
            }
            break; // the first prefix that fits decides for this template
        }
    }
    return out;
}

// With a query, free-text entries come first, then the tree matches, and the ask entry appears
// when both are empty at the root. Without one, a sublevel or an expanded root lists everything,
// and a collapsed root its primary commands.
void CommandPaletteModel::recompute()
{
    const QString trimmed = m_query.trimmed();
    const QString lower = trimmed.toLower();
    const auto& level = m_stack.last();
    m_results.clear();
    if (!lower.isEmpty()) {
        m_results = freeTextMatches(trimmed, lower);
        search(level.commands, lower, m_results);
        if (m_results.isEmpty() && atRoot()) {
            PaletteCommand ask;
            ask.title = QStringLiteral("Ask Mirel: \"") + trimmed + u'"';
            ask.icon = QStringLiteral("auto_awesome");
            auto onAsk = m_onAsk;
            ask.action = [onAsk, trimmed] {
                if (onAsk)
                    onAsk(trimmed);
            };
            m_results.append(std::move(ask));
        }
    } else if (!atRoot() || m_showAll) {
        m_results = level.commands;
    } else {
        for (const auto& command : level.commands) {
            if (command.primary)
                m_results.append(command);
        }
    }
    m_selected = 0;
}

void CommandPaletteModel::moveSelection(int delta)
{
    // With no results the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (m_results.isEmpty())
        return;
    m_selected = std::clamp(m_selected + delta, 0, int(m_results.size()) - 1);
}

void CommandPaletteModel::select(int index)
{
    if (index >= 0 && index < m_results.size())
        m_selected = index;
}

CommandPaletteModel::Effect CommandPaletteModel::choose(int index)
{
    Effect effect;
    effect.handled = true;
    // A bad index still counts as handled, but neither closes nor runs anything.
    if (index < 0 || index >= m_results.size())
        return effect;
    const PaletteCommand command = m_results.at(index);
    if (!command.hasChildren()) {
        effect.close = true;
        effect.run = command.action;
        return effect;
    }
    // Entering a group clears the query before recomputing, otherwise the text that found the
    // group would filter its children too.
    m_stack.append(Level{command.title, *command.children, levelHint(command.title)});
    m_showAll = false;
    m_query.clear();
    recompute();
    return effect;
}

CommandPaletteModel::Effect CommandPaletteModel::back()
{
    Effect effect;
    effect.handled = true;
    if (atRoot()) {
        effect.close = true;
        return effect;
    }
    m_stack.removeLast();
    m_showAll = false;
    m_query.clear();
    recompute();
    return effect;
}

CommandPaletteModel::Effect CommandPaletteModel::handleKey(Key key, bool autoRepeat)
{
    // Repeats are turned away before the switch, so holding Enter cannot walk into a level and
    // then choose its first row.
    if (autoRepeat)
        return {};
    switch (key) {
    case Key::Down:
        moveSelection(+1);
        return Effect{true, false, {}};
    case Key::Up:
        moveSelection(-1);
        return Effect{true, false, {}};
    case Key::Enter:
        if (m_results.isEmpty())
            return Effect{true, false, {}};
        return choose(m_selected);
    case Key::Escape:
        return back();
    case Key::Backspace:
        // With text in the query, Backspace is left to the field. It goes up a level once the
        // query is empty.
        if (m_query.isEmpty() && !atRoot())
            return back();
        return {};
    case Key::Other:
        break;
    }
    return {};
}

} // namespace tavora
