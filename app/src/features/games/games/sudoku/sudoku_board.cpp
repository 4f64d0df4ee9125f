#include "sudoku_board.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "../grid_puzzles_look.h"
#include "shell/games_look.h"
#include "sudoku_game.h"

namespace tavora::games {

SudokuBoard::SudokuBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sudokuBoard"));
    setMinimumSize(220, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SudokuBoard::setGame(const SudokuGame* game)
{
    m_game = game;
    update();
}

QRectF SudokuBoard::square() const
{
    const qreal side = std::min(width(), height()) - 4.0;
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

QRectF SudokuBoard::cellRect(int index) const
{
    if (!m_game)
        return {};
    const QRectF area = square();
    const int n = m_game->n();
    const qreal cell = area.width() / n;
    return {area.left() + (index % n) * cell, area.top() + (index / n) * cell, cell, cell};
}

void SudokuBoard::mousePressEvent(QMouseEvent* event)
{
    if (!m_game)
        return;
    const QRectF area = square();
    const QPointF p = event->position() - area.topLeft();
    const int n = m_game->n();
    const int column = static_cast<int>(std::floor(p.x() / (area.width() / n)));
    const int row = static_cast<int>(std::floor(p.y() / (area.height() / n)));
    if (row >= 0 && row < n && column >= 0 && column < n)
        emit cellTapped(row * n + column);
}

void SudokuBoard::paintEvent(QPaintEvent*)
{
    if (!m_game)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette palette = AppPalette::of(this);
    const bool dark = palette.dark;
    const SudokuGame& game = *m_game;
    const int n = game.n();
    const QRectF area = square();
    const qreal cell = area.width() / n;
    const int selectedDigit = game.selected() >= 0 ? game.value(game.selected()) : 0;

    QPainterPath frame;
    frame.addRoundedRect(area, 14, 14);
    painter.save();
    painter.setClipPath(frame);
    for (int i = 0; i < n * n; ++i) {
        const QRectF rect = cellRect(i);
        const int digit = game.value(i);
        const bool clash = game.isConflict(i / n, i % n);
        QColor background;
        if (i == game.selected())
            background = gridlook::withAlpha(palette.accent, 35);
        else if (selectedDigit != 0 && digit == selectedDigit)
            background = gridlook::withAlpha(palette.accent, 18);
        else if (clash)
            background = gridlook::clash(22);
        else if (game.isRelated(i))
            background = gridlook::shade(dark, 18, 6);
        if (background.isValid())
            painter.fillRect(rect, background);

        if (digit != 0) {
            QFont font = painter.font();
            font.setPixelSize(n == 9 ? 18 : 24);
            font.setWeight(game.isGiven(i) ? QFont::Black : QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(clash             ? gridlook::clash(100)
                           : game.isGiven(i) ? gridlook::ink(dark)
                                             : palette.accent);
            painter.drawText(rect, Qt::AlignCenter, QString::number(digit));
        } else if (game.hasNotes(i)) {
            QFont font = painter.font();
            font.setPixelSize(n == 9 ? 7 : 9);
            font.setWeight(QFont::Normal);
            painter.setFont(font);
            painter.setPen(palette.textSecondary);
            const int rows = (n + 2) / 3;
            for (int d = 1; d <= n; ++d) {
                if (!game.hasNote(i, d))
                    continue;
                const int slot = d - 1;
                const QRectF small(rect.left() + (slot % 3) * rect.width() / 3,
                                   rect.top() + (slot / 3) * rect.height() / rows, rect.width() / 3,
                                   rect.height() / rows);
                painter.drawText(small, Qt::AlignCenter, QString::number(d));
            }
        }
    }
    painter.restore();

    const QColor lineColour = gridlook::line(dark, 45);
    for (int k = 1; k < n; ++k) {
        const bool thickColumn = k % 3 == 0;
        const bool thickRow = k % game.boxRows() == 0;
        painter.setPen(QPen(lineColour, thickColumn ? 1.5 : 0.5));
        painter.drawLine(QPointF(area.left() + k * cell, area.top()),
                         QPointF(area.left() + k * cell, area.bottom()));
        painter.setPen(QPen(lineColour, thickRow ? 1.5 : 0.5));
        painter.drawLine(QPointF(area.left(), area.top() + k * cell),
                         QPointF(area.right(), area.top() + k * cell));
    }
    painter.setPen(QPen(lineColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 14, 14);
}

} // namespace tavora::games
