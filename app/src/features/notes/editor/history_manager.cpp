/*
 * Keeps page snapshots in one line with a position in it, which undo and redo move before
 * returning the snapshot found there.
 */
#include "history_manager.h"

namespace tavora::notes {

bool HistoryManager::sameSnapshot(const Snapshot& a, const Snapshot& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!samePage(a[i], b[i]))
            return false;
    return true;
}

void HistoryManager::seed(Snapshot snapshot)
{
    m_snapshots = {std::move(snapshot)};
    m_position = 0;
}

void HistoryManager::record(Snapshot snapshot)
{
    if (m_position < 0) {
        seed(std::move(snapshot));
        return;
    }
    // An unchanged state adds no entry and leaves the redo steps in place.
    if (sameSnapshot(m_snapshots.at(m_position), snapshot))
        return;
    // Drops the snapshots after the position, so recording after an undo ends redo.
    m_snapshots.resize(m_position + 1);
    m_snapshots.append(std::move(snapshot));
    m_position = int(m_snapshots.size()) - 1;
    if (m_snapshots.size() > kMaxSnapshots) {
        // The position moves down along with the entries, so it still names the newest.
        m_snapshots.removeFirst();
        --m_position;
    }
}

std::optional<HistoryManager::Snapshot> HistoryManager::undo()
{
    if (m_position < 1)
        return std::nullopt;
    --m_position;
    return m_snapshots.at(m_position);
}

std::optional<HistoryManager::Snapshot> HistoryManager::redo()
{
    if (!canRedo())
        return std::nullopt;
    ++m_position;
    return m_snapshots.at(m_position);
}

} // namespace tavora::notes
