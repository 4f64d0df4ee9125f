/*
 * Paints the 2048 grid and turns arrow keys and drags into direction signals. It knows no rules: a
 * listener makes the move and hands the result back through setGrid, which keeps the old grid
 * beside the new one and starts a fade. Each step of the fade updates m_blend and repaints, and
 * paintEvent mixes the two grids' colours by it.
 */
#include "g2048_board.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "shell/games_look.h"

namespace tavora::games {

namespace {

// Linear in each channel, alpha included: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

G2048Board::G2048Board(QWidget* parent) : QWidget(parent), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("g2048Board"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_fade->setDuration(200);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_blend = v.toReal();
        update();
    });
}

void G2048Board::setGrid(const G2048Game::Grid& grid)
{
    // An equal grid must not restart the fade, or setting the same position twice would flash the
    // old colours again.
    if (grid == m_grid)
        return;
    // The fade starts from the last grid set, not from the colours on screen. A second change in
    // mid-fade therefore jumps to the first one's final colours before blending on.
    m_previous = m_grid;
    m_grid = grid;
    m_fade->stop();
    m_blend = 0;
    m_fade->start();
    update();
}

std::optional<std::pair<int, int>> G2048Board::swipeDirection(qreal vx, qreal vy)
{
    // NaN fails every comparison, so without the finite checks it would slip past the speed limit
    // and count as a vertical swipe.
    if (!std::isfinite(vx) || !std::isfinite(vy) || std::hypot(vx, vy) < 100)
        return std::nullopt;
    if (std::abs(vx) > std::abs(vy))
        return std::pair{0, vx > 0 ? 1 : -1};
    return std::pair{vy > 0 ? 1 : -1, 0};
}

void G2048Board::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        emit direction(-1, 0);
        return;
    case Qt::Key_Down:
        emit direction(1, 0);
        return;
    case Qt::Key_Left:
        emit direction(0, -1);
        return;
    case Qt::Key_Right:
        emit direction(0, 1);
        return;
    default:
        // Other keys go to the base class, which leaves them unaccepted so that a parent widget
        // can use them.
        QWidget::keyPressEvent(event);
    }
}

void G2048Board::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressAt = event->position();
    m_pressTime.start();
}

void G2048Board::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press on the board; the timer is invalidated below so that one
    // press gives at most one swipe.
    if (!m_pressTime.isValid())
        return;
    // At least one millisecond, to avoid dividing by zero. A drag of 30 px in 100 ms gives 300
    // px/s.
    const qreal seconds = std::max<qint64>(1, m_pressTime.elapsed()) / 1000.0;
    const QPointF delta = event->position() - m_pressAt;
    m_pressTime.invalidate();
    if (const auto dir = swipeDirection(delta.x() / seconds, delta.y() / seconds))
        emit direction(dir->first, dir->second);
}

void G2048Board::paintEvent(QPaintEvent*)
{
    const int side = std::min(width(), height());
    if (side < 8)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF board((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gameslook::board2048());
    painter.drawRoundedRect(board, 14, 14);
    const qreal gap = std::max<qreal>(2, side * 0.025);
    // Four cells and five gaps fill the side: at 400 px the gap is 10 and a cell is (400 - 50) / 4
    // = 87.5.
    const qreal cell = (side - gap * 5) / 4;
    if (cell <= 1)
        return;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int value = m_grid[r][c];
            const QRectF box(board.left() + gap + c * (cell + gap),
                             board.top() + gap + r * (cell + gap), cell, cell);
            const QColor colour =
                mix(gameslook::tile2048(m_previous[r][c]), gameslook::tile2048(value), m_blend);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(box, cell * 0.1, cell * 0.1);
            // Only the colour fades. The number comes from the new grid at once, and an emptied
            // cell loses its number immediately.
            if (value == 0)
                continue;
            QFont font = painter.font();
            const int size = value < 100 ? 26 : value < 1000 ? 20 : 16;
            // Scaled with the board so a small window keeps the numbers inside their cells.
            font.setPixelSize(std::max(6, int(size * std::min<qreal>(1.6, cell / 64.0))));
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            painter.setPen(gameslook::tile2048Ink(value));
            painter.drawText(box, Qt::AlignCenter, QString::number(value));
        }
}

} // namespace tavora::games
