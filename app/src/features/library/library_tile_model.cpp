#include "library_tile_model.h"

namespace tavora::library {

namespace {

bool sameLibraryTileRow(const LibraryTileEntry& a, const LibraryTileEntry& b)
{
    return a.kind == b.kind && a.id == b.id;
}

} // namespace

TileRowDiff diffTileRows(const QList<LibraryTileEntry>& before,
                         const QList<LibraryTileEntry>& after)
{
    const int oldCount = int(before.size());
    const int newCount = int(after.size());
    int head = 0;
    while (head < oldCount && head < newCount && sameLibraryTileRow(before[head], after[head]))
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           sameLibraryTileRow(before[oldCount - 1 - tail], after[newCount - 1 - tail]))
        ++tail;

    TileRowDiff diff;
    diff.first = head;
    diff.removed = oldCount - head - tail;
    diff.inserted = newCount - head - tail;
    for (int row = 0; row < head; ++row)
        if (before[row] != after[row])
            diff.changed.append(row);
    for (int back = tail; back > 0; --back)
        if (before[oldCount - back] != after[newCount - back])
            diff.changed.append(newCount - back);
    return diff;
}

LibraryTileModel::LibraryTileModel(QObject* parent) : QAbstractListModel(parent)
{
}

void LibraryTileModel::setEntries(const QList<LibraryTileEntry>& entries)
{
    const TileRowDiff diff = diffTileRows(m_entries, entries);
    if (diff.removed > 0) {
        beginRemoveRows({}, diff.first, diff.first + diff.removed - 1);
        m_entries.remove(diff.first, diff.removed);
        endRemoveRows();
    }
    if (diff.inserted > 0) {
        beginInsertRows({}, diff.first, diff.first + diff.inserted - 1);
        m_entries.insert(diff.first, diff.inserted, LibraryTileEntry{});
        std::copy(entries.cbegin() + diff.first, entries.cbegin() + diff.first + diff.inserted,
                  m_entries.begin() + diff.first);
        endInsertRows();
    }
    // Changed rows in runs, one signal per run.
    for (qsizetype i = 0; i < diff.changed.size();) {
        qsizetype end = i + 1;
        while (end < diff.changed.size() && diff.changed[end] == diff.changed[end - 1] + 1)
            ++end;
        for (qsizetype k = i; k < end; ++k)
            m_entries[diff.changed[k]] = entries[diff.changed[k]];
        emit dataChanged(index(diff.changed[i]), index(diff.changed[end - 1]));
        i = end;
    }
}

int LibraryTileModel::rowOf(LibraryTileEntry::Kind kind) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].kind == kind)
            return row;
    return -1;
}

int LibraryTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LibraryTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const LibraryTileEntry& entry = m_entries[index.row()];
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (entry.kind) {
    case LibraryTileEntry::Kind::folder:
        return entry.folder.name;
    case LibraryTileEntry::Kind::set:
        return entry.set.name;
    case LibraryTileEntry::Kind::typing:
        return {};
    case LibraryTileEntry::Kind::add:
        return entry.label;
    }
    return {};
}

} // namespace tavora::library
