/*
 * Draws a Queens board and turns mouse presses into cell coordinates. It changes nothing in the
 * game: a press is emitted as cellTapped, the receiver updates the game and then asks for a
 * repaint. Painting and hit testing both start from square(), so what is drawn and what is hit
 * stay aligned at any widget size.
 */
#include "queens_board.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "../grid_puzzles_look.h"
#include "queens_game.h"
#include "shell/games_look.h"

namespace tavora::games {

QueensBoard::QueensBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("queensBoard"));
    setMinimumSize(220, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QueensBoard::setGame(const QueensGame* game)
{
    // The game is not owned and must stay alive until another one is set or the board stops
    // painting.
    m_game = game;
    update();
}

QRectF QueensBoard::square() const
{
    // The largest centred square, with 2 pixels left free on each side: a 360x400 widget gives
    // side 356 at left 2 and top 22.
    const qreal side = std::min(width(), height()) - 4.0;
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

QRectF QueensBoard::cellRect(int row, int column) const
{
    if (!m_game)
        return {};
    const QRectF area = square();
    const qreal cell = area.width() / m_game->n();
    return {area.left() + column * cell, area.top() + row * cell, cell, cell};
}

void QueensBoard::mousePressEvent(QMouseEvent* event)
{
    if (!m_game)
        return;
    const QRectF area = square();
    const int n = m_game->n();
    const QPointF p = event->position() - area.topLeft();
    // floor() matters left of and above the board: -0.5 becomes -1 and is rejected below, while a
    // plain cast would make it 0 and hit the first cell.
    const int column = static_cast<int>(std::floor(p.x() / (area.width() / n)));
    const int row = static_cast<int>(std::floor(p.y() / (area.height() / n)));
    if (row >= 0 && row < n && column >= 0 && column < n)
        emit cellTapped(row, column);
}

void QueensBoard::paintEvent(QPaintEvent*)
{
    if (!m_game)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = square();
    const int n = m_game->n();
    // Fetched once per paint instead of once per cell, as it is worked out from all the marks.
    const std::vector<int> conflicts = m_game->conflicts();
    QPainterPath frame;
    frame.addRoundedRect(area, 12, 12);
    // Clips the square cells to the rounded frame, so the corner cells get round corners.
    painter.setClipPath(frame);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const QRectF rect = cellRect(r, c);
            // Conflicts are flat indices, row * n + column: on an 8x8 board row 2, column 3 is 19.
            const bool clash =
                std::find(conflicts.begin(), conflicts.end(), r * n + c) != conflicts.end();
            const int region =
                m_game->puzzle().regions()[static_cast<size_t>(r)][static_cast<size_t>(c)];
            painter.fillRect(rect, clash ? gridlook::clash(55)
                                         : gridlook::withAlpha(gridlook::queensRegion(region), 55));
            if (clash) {
                painter.setPen(QPen(gridlook::clash(100), 2));
                // Drawn one pixel inside the cell, so the two-pixel red border is not covered by
                // neighbours painted later.
                painter.drawRect(rect.adjusted(1, 1, -1, -1));
            } else {
                painter.setPen(QPen(gridlook::shade(true, 18, 18), 0.5));
                painter.drawRect(rect);
            }
            const int mark = m_game->mark(r, c);
            if (mark == 1) {
                QFont font = painter.font();
                font.setPixelSize(static_cast<int>(rect.height() * 0.55));
                painter.setFont(font);
                painter.setPen(gridlook::ink(false));
                painter.drawText(rect, Qt::AlignCenter, QStringLiteral("👑"));
            } else if (mark == 2) {
                QFont font = painter.font();
                font.setPixelSize(static_cast<int>(rect.height() * 0.3));
                painter.setFont(font);
                painter.setPen(gridlook::shade(true, 45, 45));
                painter.drawText(rect, Qt::AlignCenter, QStringLiteral("✕"));
            }
        }
    }
}

} // namespace tavora::games
