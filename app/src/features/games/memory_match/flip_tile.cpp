/*
 * Paints one memory tile and animates two values between 0 and 1, the turn and the match tint.
 * setTile() compares the new state with the stored one and starts an animation only for what
 * differs. Each animation step stores its value and asks for a repaint, and paintEvent() draws
 * from the stored values alone. A click is only reported through tapped(): the tile does not turn
 * until its owner calls setTile().
 */
#include "flip_tile.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

#include "shell/games_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::games {

FlipTile::FlipTile(QWidget* parent)
    : QWidget(parent), m_turning(new QVariantAnimation(this)),
      m_tinting(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    m_turning->setDuration(320);
    m_turning->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_turning, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_turn = v.toReal();
        update();
    });
    m_tinting->setDuration(200);
    connect(m_tinting, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_matchTint = v.toReal();
        update();
    });
}

// Counts code points and not UTF-16 units: a flag takes four QChars but only two code points, so
// it is short. An emoji joined from three or more code points counts as long.
bool FlipTile::isShortText(const QString& text)
{
    return text.toUcs4().size() <= 2;
}

void FlipTile::setTile(const MatchTile& tile, bool faceUp)
{
    // Both comparisons need the old tile, so they come before m_tile is overwritten.
    const bool newPicture = tile.image != m_tile.image;
    const bool wasMatched = m_tile.matched;
    m_tile = tile;
    // The file is loaded only when the path changes, so repeated calls for the same tile cost no
    // decoding.
    if (newPicture)
        m_picture = tile.image.isEmpty() ? QPixmap() : QPixmap(tile.image);
    if (faceUp != m_faceUp) {
        m_faceUp = faceUp;
        m_turning->stop();
        // Starts from the current position, so a tile reversed halfway does not jump. Turned back
        // at 0.3, it runs from 0.3 to 0.
        m_turning->setStartValue(m_turn);
        m_turning->setEndValue(faceUp ? 1.0 : 0.0);
        m_turning->start();
    }
    if (tile.matched != wasMatched) {
        m_tinting->stop();
        m_tinting->setStartValue(m_matchTint);
        m_tinting->setEndValue(tile.matched ? 1.0 : 0.0);
        m_tinting->start();
    }
    update();
}

void FlipTile::settle()
{
    // Stopping an animation leaves its value where it was, so both fields are then set to their
    // end values by hand.
    m_turning->stop();
    m_tinting->stop();
    m_turn = m_faceUp ? 1.0 : 0.0;
    m_matchTint = m_tile.matched ? 1.0 : 0.0;
    update();
}

void FlipTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the tile cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void FlipTile::paintEvent(QPaintEvent*)
{
    if (width() < 4 || height() < 4)
        return;
    const bool dark = AppPalette::of(this).dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The turn, seen from the front: the card narrows to its edge and widens again.
    const qreal squeeze = std::abs(std::cos(m_turn * std::numbers::pi));
    painter.translate(width() / 2.0, height() / 2.0);
    // The factor is 1 at turn 0, about 0.71 at 0.25, 0 at 0.5 and 1 again at turn 1. The absolute
    // value keeps the face from being mirrored in the second half, and the floor of 0.02 keeps the
    // scale from collapsing to zero.
    painter.scale(std::max<qreal>(squeeze, 0.02), 1.0);
    const QRectF box(-width() / 2.0 + 1, -height() / 2.0 + 1, width() - 2.0, height() - 2.0);
    const qreal radius = std::min(box.width(), box.height()) * 0.14;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    // The sides change at 0.5, when the card stands on its edge and the swap cannot be seen. The
    // back returns early, so it gets neither tint nor edge line.
    if (m_turn <= 0.5) {
        QLinearGradient green(box.topLeft(), box.bottomRight());
        green.setColorAt(0, gameslook::memoryBackTop());
        green.setColorAt(1, gameslook::memoryBackBottom());
        painter.fillPath(path, green);
        painter.setPen(gameslook::white());
        painter.setFont(iconFont(int(std::max<qreal>(8, box.height() * 0.42))));
        painter.drawText(box, Qt::AlignCenter, iconText(u"question_mark"));
        return;
    }
    painter.fillPath(path, gameslook::memoryFace(dark));
    const QColor green = gameslook::done();
    if (m_matchTint > 0)
        painter.fillPath(path, withAlpha(green, 0.16 * m_matchTint));
    // The path decides and not the pixmap: a picture that failed to load shows the broken mark,
    // and the tile's text is not used in its place.
    if (!m_tile.image.isEmpty()) {
        if (!m_picture.isNull()) {
            const QRectF picture = box.adjusted(box.width() * 0.1, box.height() * 0.1,
                                                -box.width() * 0.1, -box.height() * 0.1);
            painter.drawPixmap(picture, m_picture, m_picture.rect());
        } else {
            painter.setPen(withAlpha(AppPalette::of(this).text, 0.5));
            painter.setFont(iconFont(int(std::max<qreal>(8, box.height() * 0.4))));
            painter.drawText(box, Qt::AlignCenter, iconText(u"broken_image"));
        }
    } else {
        QFont font = painter.font();
        if (isShortText(m_tile.text)) {
            // Follows the height within limits: a box 100 high gives 45 pixels, and above about
            // 151 the size stays at 68.
            font.setPixelSize(int(std::clamp<qreal>(box.height() * 0.45, 6, 34 * 2)));
        } else {
            font.setPixelSize(15);
            font.setWeight(QFont::DemiBold);
            const qreal room = box.width() * 0.88;
            const qreal wide = QFontMetricsF(font).horizontalAdvance(m_tile.text);
            // Shrinks a long name in proportion to the room. With a box 100 wide the room is 88,
            // so a text measuring 132 goes from 15 to 10 pixels. Below 6 it shrinks no further and
            // relies on word wrap.
            if (wide > room && wide > 0)
                font.setPixelSize(std::max(6, int(15 * room / wide)));
        }
        painter.setFont(font);
        painter.setPen(AppPalette::of(this).text);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, m_tile.text);
    }
    // The edge grows with the tint: 2 wide at a tint of 0.5 and 3 when fully matched.
    QPen edge(m_matchTint > 0 ? green : gameslook::memoryEdge(dark),
              m_matchTint > 0 ? 1 + 2 * m_matchTint : 1);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace tavora::games
