#pragma once

#include <QAbstractListModel>
#include <QList>
#include <optional>

#include "src/shared/models/entities.h"
#include "src/shared/models/models.h"

namespace tavora::library {

// One cell of a library grid: a folder, a set, the embedded typing trainer tile or the add
// tile at the end.
struct LibraryTileEntry {
    enum class Kind { folder, set, typing, add };

    Kind kind = Kind::set;
    QString id; // the folder's or set's id; empty for the others
    entities::FolderNode folder;
    SetSummary set;
    std::optional<QString> iconAsset; // the set's subject icon, drawn in place of its emoji
    bool reminderOn = false;          // the set's study reminder
    QString label;                    // the add tile's

    bool operator==(const LibraryTileEntry&) const = default;
};

// How one list of entries becomes the next: the rows kept at both ends are matched by kind
// and id, the rows between are replaced, and kept rows whose entry differs are changed. Rows
// are counted in the new list, except `removed`, which counts the old one's rows from `first`.
struct TileRowDiff {
    int first = 0;
    int removed = 0;
    int inserted = 0;
    QList<int> changed; // rows of the new list, ascending

    bool isEmpty() const { return removed == 0 && inserted == 0 && changed.isEmpty(); }
    bool operator==(const TileRowDiff&) const = default;
};

TileRowDiff diffTileRows(const QList<LibraryTileEntry>& before,
                         const QList<LibraryTileEntry>& after);

// The cells of one library grid in order. A new list is applied as its diff, so the grid
// repaints only the cells that changed.
class LibraryTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LibraryTileModel(QObject* parent = nullptr);

    void setEntries(const QList<LibraryTileEntry>& entries);
    const QList<LibraryTileEntry>& entries() const { return m_entries; }
    const LibraryTileEntry& entryAt(int row) const { return m_entries[row]; }
    // The row of the first entry of `kind`, -1 when there is none.
    int rowOf(LibraryTileEntry::Kind kind) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<LibraryTileEntry> m_entries;
};

} // namespace tavora::library
