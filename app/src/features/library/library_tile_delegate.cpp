/*
 * Draws one library tile into a rectangle and tells where its buttons lie, so painting, hit
 * testing and tooltips agree on the geometry. partRect gives the button rectangles: partAt tests a
 * point against them and paintEntry draws the buttons into them, relative to the tile's own top
 * left corner. The current look is the only state; it shapes the faces as well as the rectangles,
 * so changing it calls for a repaint. paint and sizeHint fit the same drawing and heights to Qt's
 * item views and expect a LibraryTileModel.
 */
#include "library_tile_delegate.h"

#include <QPainter>

#include "add_shadow_tile.h"
#include "folder_tile.h"
#include "library_look.h"
#include "set_folder_tile.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "tile_painter.h"

namespace tavora::library {

namespace {

// As the tiles' icon buttons draw themselves.
void paintTileButton(QPainter& painter, const QRect& rect, const QString& glyph, const QColor& ink,
                     int glyphSize, bool hovered, bool pressed)
{
    if (hovered || pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tavora::withAlpha(ink, pressed ? 0.16 : 0.08));
        painter.drawEllipse(QRectF(rect).adjusted(1, 1, -1, -1));
    }
    painter.setFont(iconFont(glyphSize));
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, iconText(glyph));
}

} // namespace

LibraryTileDelegate::LibraryTileDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

// A button the tile lacks gives an empty rectangle, and partAt relies on it: an empty QRect
// contains no point, so such a button can't be hit.
QRect LibraryTileDelegate::partRect(const LibraryTileEntry& entry, const QSize& size,
                                    TilePart part) const
{
    using Kind = LibraryTileEntry::Kind;
    switch (part) {
    case TilePart::none:
        return {};
    case TilePart::tile:
        return QRect(QPoint(0, 0), size);
    case TilePart::menu:
        if (entry.kind == Kind::folder)
            return FolderTile::menuButtonRect(size, m_look);
        if (entry.kind == Kind::set && !SetFolderTile::isViewOnlyShare(entry.set))
            return SetFolderTile::menuButtonRect(size, m_look);
        return {};
    case TilePart::reminder:
        // The toggle's place depends on whether a menu button sits beside it, hence the flag that
        // is false for a view-only share.
        if (entry.kind == Kind::set)
            return SetFolderTile::reminderToggleRect(size, m_look,
                                                     !SetFolderTile::isViewOnlyShare(entry.set));
        return {};
    }
    return {};
}

// The buttons lie on top of the tile, so they are tested first; the tile answers only for points
// that hit neither.
TilePart LibraryTileDelegate::partAt(const LibraryTileEntry& entry, const QSize& size,
                                     const QPoint& pos) const
{
    for (TilePart part : {TilePart::menu, TilePart::reminder})
        if (partRect(entry, size, part).contains(pos))
            return part;
    return QRect(QPoint(0, 0), size).contains(pos) ? TilePart::tile : TilePart::none;
}

QString LibraryTileDelegate::toolTip(const LibraryTileEntry& entry, TilePart part) const
{
    switch (part) {
    case TilePart::menu:
        return entry.kind == LibraryTileEntry::Kind::folder ? QStringLiteral("Folder actions")
                                                            : QStringLiteral("Set actions");
    case TilePart::reminder:
        return SetFolderTile::reminderToggleLook(entry.reminderOn, m_look, entry.set.color).toolTip;
    default:
        return {};
    }
}

void LibraryTileDelegate::paintEntry(QPainter& painter, const QRect& cell,
                                     const LibraryTileEntry& entry, const QFont& font,
                                     TilePart hovered, TilePart pressed, bool focused) const
{
    using Kind = LibraryTileEntry::Kind;
    // The grid uses one painter for all cells of a paint event, so the clip, offset, pen and font
    // set here must be undone before the next cell; otherwise the offsets would add up.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The glows stop at the cell's edge, as they did at the tile widgets' edges.
    painter.setClipRect(cell, Qt::IntersectClip);
    // From here on everything is in tile coordinates, which is why partRect's rectangles can be
    // used unchanged.
    painter.translate(cell.topLeft());
    const QRectF tile(QPointF(0, 0), cell.size());
    switch (entry.kind) {
    case Kind::folder: {
        FolderTile::paintFace(painter, tile, font, entry.folder, m_look);
        paintTileButton(painter, partRect(entry, cell.size(), TilePart::menu),
                        QStringLiteral("settings"), tileAccent(m_look, entry.folder.color), 18,
                        hovered == TilePart::menu, pressed == TilePart::menu);
        break;
    }
    case Kind::set: {
        SetFolderTile::paintFace(painter, tile, font, entry.set, entry.iconAsset, m_look);
        const QRect menu = partRect(entry, cell.size(), TilePart::menu);
        if (!menu.isEmpty())
            paintTileButton(painter, menu, QStringLiteral("settings"),
                            tileAccent(m_look, entry.set.color), 18, hovered == TilePart::menu,
                            pressed == TilePart::menu);
        const SetFolderTile::ToggleLook toggle =
            SetFolderTile::reminderToggleLook(entry.reminderOn, m_look, entry.set.color);
        paintTileButton(painter, partRect(entry, cell.size(), TilePart::reminder), toggle.glyph,
                        toggle.ink, 16, hovered == TilePart::reminder,
                        pressed == TilePart::reminder);
        break;
    }
    case Kind::add:
        AddShadowTile::paintFace(painter, tile, font, entry.label, m_look);
        break;
    case Kind::typing:
        break;
    }
    if (focused) {
        painter.setPen(QPen(QColor::fromRgba(kTileFocusRing), 2));
        painter.setBrush(Qt::NoBrush);
        // For a cell 236 high the ring's rectangle runs from y 1 to y 225: 1 in from the top and
        // sides, 11 up from the bottom. The pen is 2 wide and centred on it, so it stays inside
        // the clip.
        painter.drawRoundedRect(tile.adjusted(1, 1, -1, -11), 24, 24);
    }
    painter.restore();
}

void LibraryTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const auto* model = qobject_cast<const LibraryTileModel*>(index.model());
    // An index of another model type, such as a proxy, or one past the end paints nothing.
    if (!model || index.row() >= model->rowCount())
        return;
    paintEntry(*painter, option.rect, model->entryAt(index.row()), option.font, TilePart::none,
               TilePart::none, option.state.testFlag(QStyle::State_HasFocus));
}

QSize LibraryTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const auto* model = qobject_cast<const LibraryTileModel*>(index.model());
    // Without a matching entry the plain tile height is used; the width is the one the view
    // offers.
    const bool set = model && index.row() < model->rowCount() &&
                     model->entryAt(index.row()).kind == LibraryTileEntry::Kind::set;
    return {option.rect.width(), set ? kSetHeight : kTileHeight};
}

} // namespace tavora::library
