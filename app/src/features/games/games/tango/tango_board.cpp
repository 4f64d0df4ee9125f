/*
 * Paints a board position and reports presses as cell indices, holding no rules of its own.
 * setGame stores a pointer to a game owned elsewhere, and each paint reads values, givens, clashes
 * and marks from it, so whoever changes the game has to ask for a repaint. Painting and hit
 * testing both start from square(), which keeps a press in step with the cell drawn under it.
 */
#include "tango_board.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "../grid_puzzles_look.h"
#include "shell/games_look.h"
#include "tango_game.h"

namespace tavora::games {
namespace {

constexpr int kBoardSide = TangoPuzzle::kSize;

} // namespace

TangoBoard::TangoBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tangoBoard"));
    setMinimumSize(220, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TangoBoard::setGame(const TangoGame* game)
{
    m_game = game;
    update();
}

QRectF TangoBoard::square() const
{
    // The 4 pixels left over put a 2 pixel gap on each side, room for the outer half of the 2
    // pixel frame pen. A 360 by 400 widget gives a side of 356, starting at x 2 and y 22.
    const qreal side = std::min(width(), height()) - 4.0;
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

QRectF TangoBoard::cellRect(int index) const
{
    const QRectF area = square();
    const qreal cell = area.width() / kBoardSide;
    return {area.left() + (index % kBoardSide) * cell, area.top() + (index / kBoardSide) * cell,
            cell, cell};
}

void TangoBoard::mousePressEvent(QMouseEvent* event)
{
    const QRectF area = square();
    const QPointF p = event->position() - area.topLeft();
    // Rounding down, where a plain cast would cut toward zero, matters left of and above the
    // square: -0.4 of a cell becomes -1 and is rejected below instead of counting as column 0.
    const int column = static_cast<int>(std::floor(p.x() / (area.width() / kBoardSide)));
    const int row = static_cast<int>(std::floor(p.y() / (area.height() / kBoardSide)));
    if (row >= 0 && row < kBoardSide && column >= 0 && column < kBoardSide)
        emit cellTapped(row * kBoardSide + column);
}

void TangoBoard::paintEvent(QPaintEvent*)
{
    if (!m_game)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppPalette::of(this).dark;
    const QRectF area = square();
    if (area.width() <= 0)
        return;
    const qreal cell = area.width() / kBoardSide;

    QPainterPath frame;
    frame.addRoundedRect(area, 14, 14);
    // The clip keeps the corner cells' fills inside the rounded frame. The restore after the loop
    // drops both the clip and the emoji font, so the marks start again from the widget's font.
    painter.save();
    painter.setClipPath(frame);
    QFont glyphs = painter.font();
    // The text fonts carry a plain sun of their own; the emoji font first gives the coloured one.
    glyphs.setFamilies({QStringLiteral("Noto Color Emoji"), glyphs.family()});
    glyphs.setPixelSize(26);
    painter.setFont(glyphs);
    for (int i = 0; i < TangoPuzzle::kCells; ++i) {
        const QRectF rect = cellRect(i);
        // A clash is tested first, so a given that takes part in one shows the clash colour
        // instead of its shade.
        if (m_game->hasConflict(i))
            painter.fillRect(rect, gridlook::clash(18));
        else if (m_game->isGiven(i))
            painter.fillRect(rect, gridlook::shade(dark, 22, 8));
        const int v = m_game->value(i);
        if (v >= 0) {
            painter.setPen(gridlook::ink(dark));
            painter.drawText(rect, Qt::AlignCenter,
                             v == 0 ? QStringLiteral("☀️") : QStringLiteral("🌙"));
        }
    }
    painter.restore();
    const QColor lineColour = gridlook::line(dark, 35);
    painter.setPen(QPen(lineColour, 0.5));
    for (int k = 1; k < kBoardSide; ++k) {
        painter.drawLine(QPointF(area.left() + k * cell, area.top()),
                         QPointF(area.left() + k * cell, area.bottom()));
        painter.drawLine(QPointF(area.left(), area.top() + k * cell),
                         QPointF(area.right(), area.top() + k * cell));
    }
    painter.setPen(QPen(lineColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 14, 14);

    QFont markFont = painter.font();
    markFont.setPixelSize(10);
    markFont.setWeight(QFont::Black);
    painter.setFont(markFont);
    for (const TangoConstraint& mark : m_game->puzzle().constraints()) {
        // The middle of a cell lies half a cell past its edge, so the mean of two middles is (a +
        // b + 1) / 2. Cells 0 and 1 give x = 1 and y = 0.5 in cell units, the centre of their
        // shared edge.
        const qreal x = (mark.cellA % kBoardSide + mark.cellB % kBoardSide + 1) / 2.0 * cell;
        const qreal y = (mark.cellA / kBoardSide + mark.cellB / kBoardSide + 1) / 2.0 * cell;
        const QPointF centre = area.topLeft() + QPointF(x, y);
        const qreal radius = 0.18 * cell;
        painter.setPen(QPen(gridlook::tangoMarkEdge(dark), 2));
        painter.setBrush(gridlook::tangoMarkFill(dark));
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(gridlook::tangoMarkText(dark));
        painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                         Qt::AlignCenter, mark.equal ? QStringLiteral("=") : QStringLiteral("×"));
    }
}

} // namespace tavora::games
