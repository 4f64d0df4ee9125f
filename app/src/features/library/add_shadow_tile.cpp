/*
 * Paints a tile that invites the user to add something and runs a callback when it is tapped. The
 * widget's own painting goes through the static paintFace(), which needs no widget and can draw
 * the same face on another painter. For each look it draws the background and a shape for the
 * plus, and picks the inks; the plus and label are then drawn by shared code placed relative to
 * that shape.
 */
#include "add_shadow_tile.h"

#include <QMouseEvent>
#include <QPainter>

#include "library_look.h"
#include "src/shared/widgets/icon_font.h"
#include "tile_painter.h"

namespace tavora::library {

AddShadowTile::AddShadowTile(QString label, TileLook look, std::function<void()> onTap,
                             QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_look(look), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("addTile"));
    setAccessibleName(m_label);
    setMinimumHeight(212);
    setCursor(Qt::PointingHandCursor);
}

void AddShadowTile::tap()
{
    // The callback may be empty, and calling an empty std::function would throw.
    if (m_onTap)
        m_onTap();
}

void AddShadowTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The release has to land inside the tile, so dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void AddShadowTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, QRectF(rect()), font(), m_label, m_look);
}

void AddShadowTile::paintFace(QPainter& painter, const QRectF& tile, const QFont& font,
                              const QString& text, TileLook look)
{
    // The layout uses the height without the shadow strip: a tile 212 px high gives a face of 202
    // px with its centre at y = 101.
    const QRectF full = tile.adjusted(0, 0, 0, -10);
    QRectF mark;
    QColor labelInk;
    QColor plusInk;
    double plusSize = 30;
    switch (look) {
    case TileLook::Papyrus:
        paintPapyrusFrame(painter, full);
        mark = QRectF(0, 0, 56, 56);
        mark.moveCenter(full.center() - QPointF(0, 14));
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(kPapyrusGold, 0.25));
        painter.drawEllipse(mark);
        plusInk = QColor::fromRgba(kPapyrusDeepGold);
        labelInk = QColor::fromRgba(kPapyrusInk);
        break;
    case TileLook::Minimal:
        paintMinimalCard(painter, full);
        mark = QRectF(0, 0, 48, 48);
        mark.moveCenter(full.center() - QPointF(0, 14));
        painter.setPen(QPen(QColor::fromRgba(kMinimalBorder), 1));
        // Without this, a brush left on the painter would fill the square instead of leaving an
        // outline.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(mark, 3, 3);
        plusInk = QColor::fromRgba(kMinimalSecondary);
        labelInk = QColor::fromRgba(kMinimalText);
        plusSize = 26;
        break;
    case TileLook::Glass: {
        paintGlassLayer(painter, full,
                        GlassLayer{.frontTop = QColor(255, 255, 255, 235),
                                   .frontBottom = QColor(255, 255, 255, 199),
                                   .backTop = QColor::fromRgba(kAddTileBackTop),
                                   .backBottom = QColor::fromRgba(kAddTileBackBottom),
                                   .glow = QColor::fromRgba(kAddTileGlow)});
        mark = QRectF(0, 0, 68, 68);
        mark.moveCenter(full.center() - QPointF(0, 14));
        QLinearGradient fill(mark.topLeft(), mark.bottomRight());
        fill.setColorAt(0, QColor::fromRgba(kAddTilePlusStart));
        fill.setColorAt(1, QColor::fromRgba(kAddTilePlusEnd));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(mark);
        plusInk = Qt::white;
        labelInk = QColor::fromRgba(kLibraryMutedInk);
        break;
    }
    }
    // Text is drawn with the pen, and two of the looks have just set NoPen, so the pen must be set
    // again here.
    painter.setPen(plusInk);
    painter.setFont(iconFont(int(plusSize)));
    painter.drawText(mark, Qt::AlignCenter, iconText(u"add"));
    QFont label = font;
    label.setPixelSize(14);
    label.setWeight(QFont::DemiBold);
    painter.setFont(label);
    painter.setPen(labelInk);
    // The label hangs 12 px under the shape, so it moves with the look. In a 212 px tile the 68 px
    // glass circle spans y = 53 to 121 and the label 133 to 155.
    painter.drawText(QRectF(full.left(), mark.bottom() + 12, full.width(), 22), Qt::AlignCenter,
                     text);
}

} // namespace tavora::library
