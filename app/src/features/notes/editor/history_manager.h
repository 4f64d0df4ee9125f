#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace tavora::notes {

// Undo steps of one document, oldest first. A step is the text of every page; the pages a
// step did not change share their text with the step before, so a step costs its change.
class HistoryManager {
public:
    using Snapshot = QList<QByteArray>;
    static constexpr int kMaxSnapshots = 60;

    // The list becomes this one snapshot, position 0.
    void seed(Snapshot snapshot);
    // Drops the redo steps and appends the snapshot, unless it equals the one at the
    // position; an unseeded history is seeded instead.
    void record(Snapshot snapshot);
    std::optional<Snapshot> undo();
    std::optional<Snapshot> redo();

    bool isSeeded() const { return m_position >= 0; }
    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position >= 0 && m_position < m_snapshots.size() - 1; }
    // -1 before seeding.
    int position() const { return m_position; }
    int size() const { return int(m_snapshots.size()); }
    const QList<Snapshot>& snapshots() const { return m_snapshots; }

    static bool sameSnapshot(const Snapshot& a, const Snapshot& b);
    // Shared texts compare without reading them.
    static bool samePage(const QByteArray& a, const QByteArray& b)
    {
        return a.constData() == b.constData() ? a.size() == b.size() : a == b;
    }

private:
    QList<Snapshot> m_snapshots;
    int m_position = -1;
};

} // namespace tavora::notes
