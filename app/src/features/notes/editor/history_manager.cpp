#include "history_manager.h"

namespace tavora::notes {
namespace {

// The encoder writes the save time right after the version; everything after it is the pages.
QByteArrayView withoutSaveTime(const QByteArray& snapshot)
{
    static constexpr QByteArrayView kHead = R"({"version":5,"savedAt":)";
    static constexpr QByteArrayView kPages = R"(,"pages":)";
    if (!snapshot.startsWith(kHead))
        return snapshot;
    const qsizetype pages = snapshot.indexOf(kPages, kHead.size());
    if (pages < 0)
        return snapshot;
    return QByteArrayView(snapshot).sliced(pages);
}

} // namespace

bool HistoryManager::sameSnapshot(const QByteArray& a, const QByteArray& b)
{
    return withoutSaveTime(a) == withoutSaveTime(b);
}

void HistoryManager::seed(QByteArray snapshot)
{
    m_snapshots = {std::move(snapshot)};
    m_position = 0;
}

void HistoryManager::record(QByteArray snapshot)
{
    if (m_position < 0) {
        seed(std::move(snapshot));
        return;
    }
    if (sameSnapshot(m_snapshots.at(m_position), snapshot))
        return;
    m_snapshots.resize(m_position + 1);
    m_snapshots.append(std::move(snapshot));
    m_position = int(m_snapshots.size()) - 1;
    if (m_snapshots.size() > kMaxSnapshots) {
        m_snapshots.removeFirst();
        --m_position;
    }
}

std::optional<QByteArray> HistoryManager::undo()
{
    if (m_position < 1)
        return std::nullopt;
    --m_position;
    return m_snapshots.at(m_position);
}

std::optional<QByteArray> HistoryManager::redo()
{
    if (!canRedo())
        return std::nullopt;
    ++m_position;
    return m_snapshots.at(m_position);
}

} // namespace tavora::notes
