#pragma once

#include <QList>
#include <optional>

#include "src/shared/models/entities.h"
#include "src/shared/models/models.h"
#include "src/shared/widgets/diffed_list_model.h"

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

// The rows kept at both ends of a new list are matched by kind and id.
using TileRowDiff = RowDiff;
TileRowDiff diffTileRows(const QList<LibraryTileEntry>& before,
                         const QList<LibraryTileEntry>& after);

// The cells of one library grid in order. A new list is applied as its diff, so the grid
// repaints only the cells that changed.
class LibraryTileModel : public DiffedListModel<LibraryTileEntry> {
    Q_OBJECT
public:
    explicit LibraryTileModel(QObject* parent = nullptr);

    void setEntries(const QList<LibraryTileEntry>& entries);
    const QList<LibraryTileEntry>& entries() const { return rows(); }
    const LibraryTileEntry& entryAt(int row) const { return rowAt(row); }
    // The row of the first entry of `kind`, -1 when there is none.
    int rowOf(LibraryTileEntry::Kind kind) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace tavora::library
