/*
 * Paints a Sudoku game and reports mouse presses as cell indices; the game is only read here,
 * through a raw pointer that must stay valid until setGame() replaces it. Each cell has a target
 * background derived from the game. refresh() compares new targets with those in m_to and, when
 * they differ, starts a fade from the colours currently on screen. paintEvent() blends m_from and
 * m_to by m_progress, which the animation advances. Until setGame() supplies a game, refreshing,
 * pressing and painting do nothing.
 */
#include "sudoku_board.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

#include "../grid_puzzles_look.h"
#include "shell/games_look.h"
#include "sudoku_game.h"

namespace tavora::games {

SudokuBoard::SudokuBoard(QWidget* parent) : QWidget(parent), m_fade(new QVariantAnimation(this))
{
    m_fade->setDuration(200);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The animated value runs from 0 to 1, so it serves directly as the blend weight in
    // shownBackground().
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    setObjectName(QStringLiteral("sudokuBoard"));
    setMinimumSize(220, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Shows a new game without a fade: with m_from equal to m_to and progress at 1, the target colours
// appear at once. A null game leaves both vectors empty.
void SudokuBoard::setGame(const SudokuGame* game)
{
    m_game = game;
    m_fade->stop();
    m_progress = 1.0;
    m_from.clear();
    m_to.clear();
    if (m_game) {
        for (int i = 0; i < m_game->n() * m_game->n(); ++i)
            m_to.push_back(targetBackground(i));
    }
    m_from = m_to;
    update();
}

// Starts each fade from the blended colours on screen, so a change halfway through an earlier fade
// causes no jump. Both lists are completed before a member is replaced, because shownBackground()
// still reads m_from, m_to and m_progress.
void SudokuBoard::refresh()
{
    if (!m_game)
        return;
    const int cells = m_game->n() * m_game->n();
    std::vector<QColor> shown;
    std::vector<QColor> target;
    bool changed = false;
    for (int i = 0; i < cells; ++i) {
        shown.push_back(shownBackground(i));
        target.push_back(targetBackground(i));
        // Needs m_to to hold n * n entries, so a game of another size has to come in through
        // setGame().
        changed = changed || target.back() != m_to[static_cast<size_t>(i)];
    }
    // Unchanged targets leave a running fade alone; repeated refreshes would otherwise keep
    // restarting it.
    if (changed) {
        m_from = std::move(shown);
        m_to = std::move(target);
        m_progress = 0.0;
        // start() does nothing on an animation that is already running, so it is stopped first.
        m_fade->stop();
        m_fade->start();
    }
    // Digits and notes are not part of the colour comparison, so a repaint is needed even when no
    // background changed.
    update();
}

// The order of the tests is the priority: selection, same digit, clash, related cell, plain. A
// clashing cell that matches the selected digit therefore gets the accent tint, while paintEvent()
// still draws its digit in the clash colour.
QColor SudokuBoard::targetBackground(int i) const
{
    const AppPalette palette = AppPalette::of(this);
    const SudokuGame& game = *m_game;
    const int n = game.n();
    // Zero stands for no selection or an empty selected cell; the test below skips it, or every
    // empty cell would count as a match.
    const int selectedDigit = game.selected() >= 0 ? game.value(game.selected()) : 0;
    if (i == game.selected())
        return gridlook::withAlpha(palette.accent, 35);
    if (selectedDigit != 0 && game.value(i) == selectedDigit)
        return gridlook::withAlpha(palette.accent, 18);
    if (game.isConflict(i / n, i % n))
        return gridlook::clash(22);
    if (game.isRelated(i))
        return gridlook::shade(palette.dark, 18, 6);
    return gridlook::withAlpha(palette.accent, 0);
}

QColor SudokuBoard::shownBackground(int i) const
{
    const auto index = static_cast<size_t>(i);
    if (index >= m_to.size())
        return targetBackground(i);
    // m_from is indexed without its own check, which relies on setGame() and refresh() keeping
    // both vectors the same length.
    const QColor from = m_from[index];
    const QColor to = m_to[index];
    const qreal t = m_progress;
    const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    // Premultiplied, so a fade from nothing keeps the target's hue.
    const float alpha = mix(from.alphaF(), to.alphaF());
    // Also keeps the division below from dividing by zero.
    if (alpha <= 0.0F)
        return QColor(0, 0, 0, 0);
    // Fading from alpha 0 to 0.2 at t = 0.5 gives alpha 0.1, and a target channel c becomes 0.5 *
    // 0.2 * c / 0.1 = c.
    const auto channel = [&](float fa, float fc, float ta, float tc) {
        return mix(fa * fc, ta * tc) / alpha;
    };
    QColor result;
    result.setRgbF(channel(from.alphaF(), from.redF(), to.alphaF(), to.redF()),
                   channel(from.alphaF(), from.greenF(), to.alphaF(), to.greenF()),
                   channel(from.alphaF(), from.blueF(), to.alphaF(), to.blueF()), alpha);
    return result;
}

// The centred square leaves 2 pixels on the shorter side, room for the outer half of the frame's
// stroke. A 300 x 200 widget gives side 196 at (52, 2).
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
    // Rounds down before the cast, which would truncate towards zero: a press just left of the
    // board at -0.1 cells becomes column -1 and is rejected, not column 0.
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

    QPainterPath frame;
    frame.addRoundedRect(area, 14, 14);
    // The saved state limits the rounded clip to the cells; left in place, it would cut off the
    // outer half of the frame drawn at the end.
    painter.save();
    painter.setClipPath(frame);
    for (int i = 0; i < n * n; ++i) {
        const QRectF rect = cellRect(i);
        const int digit = game.value(i);
        const bool clash = game.isConflict(i / n, i % n);
        const QColor background = shownBackground(i);
        if (background.alpha() > 0)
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
            // Rounds up to whole rows of three notes: 3 rows for n = 9, 2 for n = 6.
            const int rows = (n + 2) / 3;
            for (int d = 1; d <= n; ++d) {
                if (!game.hasNote(i, d))
                    continue;
                // Digit 5 has slot 4, which lands in column 1 of row 1 of the mini-grid.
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
        // Boxes are three columns wide but boxRows() high, so a 6x6 board gets a thick vertical
        // line at 3 and thick horizontal ones at 2 and 4.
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
