/*
 * Holds the cells of one library grid and turns a new list into row changes through the shared
 * diff. setEntries and diffTileRows both match rows with sameLibraryTileRow, so the model and the
 * free function agree on which tiles are the same.
 */
#include "library_tile_model.h"

namespace tavora::library {

namespace {

// Only identity is compared: a tile with new contents stays the same row and counts as changed.
// The kind is part of it because a folder and a set may carry the same id.
bool sameLibraryTileRow(const LibraryTileEntry& a, const LibraryTileEntry& b)
{
    return a.kind == b.kind && a.id == b.id;
}

} // namespace

TileRowDiff diffTileRows(const QList<LibraryTileEntry>& before,
                         const QList<LibraryTileEntry>& after)
{
    return diffRows(before, after, sameLibraryTileRow);
}

LibraryTileModel::LibraryTileModel(QObject* parent) : DiffedListModel(parent)
{
}

void LibraryTileModel::setEntries(const QList<LibraryTileEntry>& entries)
{
    replaceRows(entries, sameLibraryTileRow);
}

int LibraryTileModel::rowOf(LibraryTileEntry::Kind kind) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].kind == kind)
            return row;
    return -1;
}

QVariant LibraryTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LibraryTileEntry& entry = m_rows[index.row()];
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
