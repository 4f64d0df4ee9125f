/*
 * Paints a Zip puzzle and turns mouse drags into cell numbers. It only reads the game: a drag
 * leaves as the dragged() signal, and whoever handles it changes the path and asks for a repaint.
 * Painting and hit testing share square() and the same row-by-row numbering, so a cell is found
 * where it is drawn.
 */
#include "zip_board.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "../grid_puzzles_look.h"
#include "shell/games_look.h"
#include "zip_game.h"

namespace tavora::games {

ZipBoard::ZipBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zipBoard"));
    setMinimumSize(220, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps the pointer without owning it, so the game must outlive its use here; null gives a blank
// board.
void ZipBoard::setGame(const ZipGame* game)
{
    m_game = game;
    update();
}

QRectF ZipBoard::square() const
{
    // Leaves 2 pixels on each side for the outer lines. A 360 × 400 widget gets a side of 356
    // starting at (2, 22).
    const qreal side = std::min(width(), height()) - 4.0;
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

QPointF ZipBoard::centre(int cell) const
{
    if (!m_game)
        return {};
    const QRectF area = square();
    const int n = m_game->n();
    const qreal w = area.width() / n;
    // With n = 6, cell 8 is column 2, row 1, so its centre lies 2.5 and 1.5 cells from the corner.
    return area.topLeft() + QPointF((cell % n + 0.5) * w, (cell / n + 0.5) * w);
}

void ZipBoard::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the held ones are tested.
    if (!m_game || !(event->buttons() & Qt::LeftButton))
        return;
    const QRectF area = square();
    const int n = m_game->n();
    const QPointF p = event->position() - area.topLeft();
    // Floor matters left of the board: -5 with cells of 60 gives -1 and is rejected, while a plain
    // cast would give column 0.
    const int column = static_cast<int>(std::floor(p.x() / (area.width() / n)));
    const int row = static_cast<int>(std::floor(p.y() / (area.height() / n)));
    if (row >= 0 && row < n && column >= 0 && column < n)
        emit dragged(row * n + column);
}

void ZipBoard::paintEvent(QPaintEvent*)
{
    if (!m_game)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette palette = AppPalette::of(this);
    const bool dark = palette.dark;
    const QRectF area = square();
    const ZipPuzzle& puzzle = m_game->puzzle();
    const int n = m_game->n();
    const qreal w = area.width() / n;

    painter.setPen(QPen(gridlook::line(dark, 20), 1));
    for (int k = 0; k <= n; ++k) {
        painter.drawLine(QPointF(area.left() + k * w, area.top()),
                         QPointF(area.left() + k * w, area.bottom()));
        painter.drawLine(QPointF(area.left(), area.top() + k * w),
                         QPointF(area.right(), area.top() + k * w));
    }
    painter.setPen(QPen(gridlook::line(dark, 75), 4, Qt::SolidLine, Qt::SquareCap));
    // Each cell looks only right and down, so an inner edge is tested once. The limits stop cell +
    // 1 from wrapping: with n = 6, cell 6 is on the row below cell 5.
    for (int cell = 0; cell < n * n; ++cell) {
        const qreal x = area.left() + (cell % n) * w;
        const qreal y = area.top() + (cell / n) * w;
        if (cell % n < n - 1 && puzzle.wallBetween(cell, cell + 1))
            painter.drawLine(QPointF(x + w, y), QPointF(x + w, y + w));
        if (cell / n < n - 1 && puzzle.wallBetween(cell, cell + n))
            painter.drawLine(QPointF(x, y + w), QPointF(x + w, y + w));
    }
    const std::vector<int>& path = m_game->path();
    if (path.size() >= 2) {
        QPainterPath line;
        line.moveTo(centre(path.front()));
        for (size_t i = 1; i < path.size(); ++i)
            line.lineTo(centre(path[i]));
        // The colour is translucent, so the path is stroked as one shape; separate segments would
        // darken where they overlap.
        painter.setPen(QPen(gridlook::withAlpha(palette.accent, 80), 0.4 * w, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accent);
    for (int cell : path)
        painter.drawEllipse(centre(cell), 0.18 * w, 0.18 * w);
    const qreal radius = 0.32 * w;
    QFont font = painter.font();
    // Cells of 60 give a radius of 19.2 and 21-pixel digits, never under 8.
    font.setPixelSize(std::max(8, static_cast<int>(1.1 * radius)));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    // Drawn last so that the numbers lie over the path and its dots.
    for (int number = 1; number <= puzzle.maxNumber(); ++number) {
        const int cell = puzzle.cellOf(number);
        if (cell < 0)
            continue;
        const QPointF c = centre(cell);
        painter.setPen(QPen(palette.accent, 2.5));
        painter.setBrush(gridlook::zipNumberFill(dark));
        painter.drawEllipse(c, radius, radius);
        painter.setPen(gridlook::ink(dark));
        painter.drawText(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius),
                         Qt::AlignCenter, QString::number(number));
    }
}

} // namespace tavora::games
