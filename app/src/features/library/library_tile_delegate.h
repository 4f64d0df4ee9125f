#pragma once

#include <QStyledItemDelegate>

#include "library_rules.h"
#include "library_tile_model.h"

namespace tavora::library {

// What of a tile the pointer or a key acts on.
enum class TilePart { none, tile, menu, reminder };

// Paints the library grid's tiles as their widgets would look: a folder's or set's face with
// its actions button (and a set's reminder toggle), and the add tile. The typing tile is a
// widget of its own; its cell is left empty.
class LibraryTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSetHeight = 236;
    static constexpr int kTileHeight = 222;

    explicit LibraryTileDelegate(QObject* parent = nullptr);

    void setLook(TileLook look) { m_look = look; }
    TileLook look() const { return m_look; }

    // Where `part` of a tile of `size` lies, relative to the tile; empty when it has none.
    QRect partRect(const LibraryTileEntry& entry, const QSize& size, TilePart part) const;
    // The part at `pos` (relative to the tile).
    TilePart partAt(const LibraryTileEntry& entry, const QSize& size, const QPoint& pos) const;
    // The tooltip of a button.
    QString toolTip(const LibraryTileEntry& entry, TilePart part) const;

    // One tile over `cell`; `hovered` and `pressed` name the button under the pointer.
    void paintEntry(QPainter& painter, const QRect& cell, const LibraryTileEntry& entry,
                    const QFont& font, TilePart hovered, TilePart pressed, bool focused) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TileLook m_look = TileLook::Glass;
};

} // namespace tavora::library
