#include "command_palette_model.h"

#include <algorithm>

namespace tavora::notes {

CommandPaletteModel::CommandPaletteModel(QList<CommandEntry> entries, QString initialQuery)
    : m_entries(std::move(entries)), m_query(initialQuery.left(kMaxQueryLength))
{
}

void CommandPaletteModel::setEntries(QList<CommandEntry> entries)
{
    m_entries = std::move(entries);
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
        const CommandEntry& e = m_entries[i];
        bool keep = false;
        if (needle.isEmpty()) {
            keep = m_showAll || e.featured;
        } else {
            keep = e.title.toLower().contains(needle) ||
                   (e.subtitle && e.subtitle->toLower().contains(needle)) ||
                   std::any_of(e.keywords.begin(), e.keywords.end(),
                               [&](const QString& k) { return k.toLower().contains(needle); });
        }
        if (keep)
            rows.append(i);
    }
    if (m_sort == CommandSort::alpha) {
        // Titles lower-cased once, then compared code unit by code unit.
        QList<std::pair<QString, int>> keyed;
        keyed.reserve(rows.size());
        for (int i : rows)
            keyed.append({m_entries[i].title.toLower(), i});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        rows.clear();
        for (const auto& k : keyed)
            rows.append(k.second);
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
    m_selected = selected();
}

bool CommandPaletteModel::move(int delta)
{
    const int count = int(filtered().size());
    if (count == 0)
        return false;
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
    if (onClose)
        onClose();
    if (willRun)
        willRun();
    if (action)
        action();
}

} // namespace tavora::notes
