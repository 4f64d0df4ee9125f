/*
 * Turns the palette's entries, query and sort order into a list of row indexes, and keeps a
 * selection on that list. Lower-cased search words are built when entries arrive; filtered()
 * matches against them and caches its rows. Changing the entries, query, order or show-all flag
 * drops the cache, and the selection methods read the rows through filtered(), so they see the new
 * list. The stored selection may lie past a shortened list until it is read, when it is clamped.
 */
#include "command_palette_model.h"

#include <algorithm>

namespace tavora::notes {

CommandPaletteModel::CommandPaletteModel(QList<CommandEntry> entries, QString initialQuery)
    : m_entries(std::move(entries)), m_query(initialQuery.left(kMaxQueryLength))
{
    lowerEntries();
}

void CommandPaletteModel::lowerEntries()
{
    // m_lower[i] must describe m_entries[i], and the title must come first, because the
    // alphabetical sort compares first().
    m_lower.clear();
    m_lower.reserve(m_entries.size());
    for (const CommandEntry& e : std::as_const(m_entries)) {
        QStringList words{e.title.toLower()};
        if (e.subtitle)
            words << e.subtitle->toLower();
        for (const QString& k : e.keywords)
            words << k.toLower();
        m_lower.append(std::move(words));
    }
}

void CommandPaletteModel::setEntries(QList<CommandEntry> entries)
{
    m_entries = std::move(entries);
    lowerEntries();
    // m_selected is left alone: a stored 3 reads as 1 once two rows remain.
    invalidate();
}

void CommandPaletteModel::setQuery(const QString& query)
{
    m_query = query.left(kMaxQueryLength);
    m_selected = 0;
    invalidate();
}

void CommandPaletteModel::setSort(CommandSort sort)
{
    m_sort = sort;
    m_selected = 0;
    invalidate();
}

void CommandPaletteModel::toggleShowAll()
{
    m_showAll = !m_showAll;
    invalidate();
}

QList<int> CommandPaletteModel::filtered() const
{
    if (m_filtered)
        return *m_filtered;
    const QString needle = m_query.trimmed().toLower();
    QList<int> rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        // With a needle, the featured and show-all flags play no part.
        const bool keep = needle.isEmpty()
                              ? m_showAll || m_entries[i].featured
                              : std::any_of(m_lower[i].begin(), m_lower[i].end(),
                                            [&](const QString& w) { return w.contains(needle); });
        if (keep)
            rows.append(i);
    }
    if (m_sort == CommandSort::alpha) {
        // Titles lower-cased once, then compared code unit by code unit.
        std::stable_sort(rows.begin(), rows.end(),
                         [this](int a, int b) { return m_lower[a].first() < m_lower[b].first(); });
    }
    m_filtered = rows;
    return rows;
}

int CommandPaletteModel::hiddenCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const CommandEntry& e) { return !e.featured; }));
}

bool CommandPaletteModel::showsMoreRow() const
{
    return m_query.trimmed().isEmpty() && hiddenCount() > 0;
}

int CommandPaletteModel::selected() const
{
    const int count = int(filtered().size());
    if (count == 0)
        return 0;
    return std::clamp(m_selected, 0, count - 1);
}

void CommandPaletteModel::setSelected(int row)
{
    m_selected = row;
    // selected() clamps the value just stored, so row 7 of a four-row list is kept as 3 and row -2
    // as 0.
    m_selected = selected();
}

bool CommandPaletteModel::move(int delta)
{
    const int count = int(filtered().size());
    if (count == 0)
        return false;
    // Starts from the clamped selection, so a step up from a stale 3 in a two-row list lands on 0.
    m_selected = std::clamp(selected() + delta, 0, count - 1);
    return true;
}

std::optional<CommandEntry> CommandPaletteModel::chosen(std::optional<int> row) const
{
    const QList<int> rows = filtered();
    if (rows.isEmpty())
        return std::nullopt;
    const int at = std::clamp(row.value_or(selected()), 0, int(rows.size()) - 1);
    return m_entries[rows[at]];
}

void CommandPaletteModel::run(const CommandEntry& entry, const std::function<void()>& onClose,
                              const std::function<void()>& onWillRun)
{
    // Copies: closing may take the palette, and with it the caller, away.
    const std::function<void()> action = entry.action;
    const std::function<void()> willRun = onWillRun;
    // Calling an empty std::function throws, so callbacks that were not given are skipped.
    if (onClose)
        onClose();
    if (willRun)
        willRun();
    if (action)
        action();
}

} // namespace tavora::notes
