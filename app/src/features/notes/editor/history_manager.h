#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace tavora::notes {

// Whole-document undo steps of one document: encoded pages, oldest first.
class HistoryManager {
public:
    static constexpr int kMaxSnapshots = 60;

    // The list becomes this one snapshot, position 0.
    void seed(QByteArray snapshot);
    // Drops the redo steps and appends the snapshot, unless it equals the one at the
    // position; an unseeded history is seeded instead.
    void record(QByteArray snapshot);
    std::optional<QByteArray> undo();
    std::optional<QByteArray> redo();

    bool isSeeded() const { return m_position >= 0; }
    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position >= 0 && m_position < m_snapshots.size() - 1; }
    // -1 before seeding.
    int position() const { return m_position; }
    int size() const { return int(m_snapshots.size()); }
    const QList<QByteArray>& snapshots() const { return m_snapshots; }

    // Equal pages give equal snapshots whatever their save time.
    static bool sameSnapshot(const QByteArray& a, const QByteArray& b);

private:
    QList<QByteArray> m_snapshots;
    int m_position = -1;
};

} // namespace tavora::notes
