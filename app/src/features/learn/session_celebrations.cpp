/*
 * Draws the effects laid over a study session and, in a second widget, its progress. A flash, a
 * burst of leaves and a streak stamp each store only a start time on one shared clock and start a
 * common ticker. Painting works out every position, size and opacity from the time passed since
 * then, so a late frame skips ahead instead of slowing the effect. The ticker removes what has
 * ended and stops itself once nothing is left. The progress widget has no clock and repaints when
 * its values are set.
 */
#include "session_celebrations.h"
#include "learn_look.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>

namespace tavora::learn {

namespace {

// Ending an effect and drawing it use the same lengths, so a change here keeps tick() and
// paintEvent() in step.
constexpr qint64 kFlashMs = 300;
constexpr qint64 kLeafMs = 1200;
constexpr qint64 kStampMs = 1600;

double leafOpacity(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t < 0.15)
        return t / 0.15;
    if (t > 0.55)
        return (1 - t) / 0.45;
    return 1;
}

} // namespace

SessionCelebrations::SessionCelebrations(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Runs from construction and is not restarted by the effects, since their start times are all
    // offsets on it.
    m_time.start();
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, &SessionCelebrations::tick);
}

QColor SessionCelebrations::flashColor(Rating rating, bool scrollLook)
{
    switch (rating) {
    case Rating::bad:
        return QColor(scrollLook ? kScrollBadColour : kLearnViolet);
    case Rating::average:
        return QColor(scrollLook ? kScrollAverageColour : kAverageColour);
    case Rating::perfect:
        return QColor(scrollLook ? kScrollPerfectColour : kPerfectColour);
    }
    return Qt::transparent;
}

// A new flash replaces one still running, as there is a single colour and start time.
void SessionCelebrations::flash(Rating rating, bool scrollLook)
{
    m_flashColor = flashColor(rating, scrollLook);
    m_flashStart = m_time.elapsed();
    m_ticker.start();
}

void SessionCelebrations::burst()
{
    auto* random = QRandomGenerator::global();
    // The leaves start 32 pixels apart, from -80 to 80 around the middle, each moved by up to 8
    // either way. The different phases keep them from swaying together. They are added to the
    // leaves still in the air, so quick bursts overlap.
    for (int i = 0; i < 6; ++i)
        m_leaves.append({(i - 2.5) * 32 + random->generateDouble() * 16 - 8,
                         i * 0.9 + random->generateDouble(), m_time.elapsed()});
    m_ticker.start();
}

void SessionCelebrations::stamp(int streak, bool scrollLook)
{
    m_stampVisible = true;
    m_stampColor = scrollLook ? QColor(kScrollGold) : QColor(kStampIndigo);
    m_stampLabel = streakStampLabel(streak);
    m_stampStart = m_time.elapsed();
    m_ticker.start();
}

void SessionCelebrations::tick()
{
    const qint64 now = m_time.elapsed();
    m_leaves.removeIf([now](const Leaf& leaf) { return now - leaf.bornMs >= kLeafMs; });
    if (m_stampVisible && now - m_stampStart >= kStampMs)
        m_stampVisible = false;
    const bool flashing = m_flashStart >= 0 && now - m_flashStart < kFlashMs;
    if (!flashing && m_leaves.isEmpty() && !m_stampVisible)
        m_ticker.stop();
    // Also reached on the tick that stops the timer, because one last paint has to clear the ended
    // effects.
    update();
}

void SessionCelebrations::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qint64 now = m_time.elapsed();
    if (m_flashStart >= 0 && now - m_flashStart < kFlashMs) {
        const double v = double(now - m_flashStart) / kFlashMs;
        QColor inner = m_flashColor;
        // Half a sine wave: nothing at the start, 0.45 after 150 ms and nothing again at 300 ms.
        // The clamp keeps rounding from leaving the range for an alpha value.
        inner.setAlphaF(std::clamp(0.45 * std::sin(M_PI * v), 0.0, 1.0));
        QColor outer = m_flashColor;
        outer.setAlphaF(0);
        // The centre lies at 72.5% of the height, below the middle.
        const QPointF centre(width() / 2.0, height() / 2.0 + height() * 0.45 / 2.0);
        QRadialGradient gradient(centre, 1.25 * std::max(width(), height()) / 2.0);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, outer);
        painter.fillRect(rect(), gradient);
    }
    for (const Leaf& leaf : m_leaves) {
        const double t = double(now - leaf.bornMs) / kLeafMs;
        // One full sway of up to 14 pixels to each side during a leaf's life, while the line below
        // lifts it by 160 pixels.
        const double drift = 14 * std::sin(2 * M_PI * t + leaf.phase);
        const QRectF box(width() / 2.0 + leaf.x + drift - 14, height() * 0.55 - 160 * t, 28, 28);
        painter.setOpacity(leafOpacity(t));
        // A gilded leaf: a gold almond with a darker vein.
        QPainterPath shape;
        shape.moveTo(box.left() + 2, box.bottom() - 2);
        shape.quadTo(box.left(), box.top(), box.right() - 2, box.top() + 2);
        shape.quadTo(box.right(), box.bottom(), box.left() + 2, box.bottom() - 2);
        QLinearGradient gold(box.topLeft(), box.bottomRight());
        gold.setColorAt(0, QColor(kLeafGoldLight));
        gold.setColorAt(1, QColor(kLeafGoldDark));
        painter.fillPath(shape, gold);
        painter.setPen(QPen(QColor(kScrollBronze), 1));
        painter.drawLine(box.bottomLeft() + QPointF(3, -3), box.topRight() + QPointF(-3, 3));
    }
    painter.setOpacity(1);
    if (m_stampVisible) {
        const double t = double(now - m_stampStart) / kStampMs;
        // Springs from 0.55 towards 1.08 until 880 ms, settles to 1 by 1120 ms, rests until 1360
        // ms and then shrinks to 0.85. The rest between 0.7 and 0.85 has no branch and keeps this
        // starting value.
        double scale = 1.0;
        if (t < 0.55)
            scale = 0.55 + (1.08 - 0.55) *
                               QEasingCurve(QEasingCurve::OutElastic).valueForProgress(t / 0.55);
        else if (t < 0.7)
            scale = 1.08 - 0.08 * (t - 0.55) / 0.15;
        else if (t > 0.85)
            scale = 1.0 - 0.15 * (t - 0.85) / 0.15;
        // Fades in over the first 240 ms and out from 1120 ms on, so t = 0.85 gives 0.5. The stamp
        // is thus already fading while it still holds its size.
        double opacity = 1;
        if (t < 0.15)
            opacity = t / 0.15;
        else if (t > 0.7)
            opacity = (1 - t) / 0.3;
        QFont font = painter.font();
        font.setPixelSize(20);
        font.setWeight(QFont::ExtraBold);
        painter.setFont(font);
        const QSizeF text = QFontMetricsF(font).size(0, m_stampLabel);
        const QPointF centre(width() / 2.0, height() / 2.0 - 0.28 * height() / 2.0);
        // Moving before scaling puts the origin at the stamp's centre, so it grows around its own
        // middle. The pill below is therefore laid out around zero.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
        const QRectF pill(-text.width() / 2 - 28, -text.height() / 2 - 14, text.width() + 56,
                          text.height() + 28);
        QColor glow = m_stampColor;
        // Six outlines are laid over each other, every one 2 pixels wider than the last. Close to
        // the pill they all add up, while 12 pixels out only the widest remains, which gives a
        // soft edge.
        glow.setAlphaF(0.45 / 6);
        for (int i = 1; i <= 6; ++i) {
            QPainterPath halo;
            halo.addRoundedRect(pill.adjusted(-2 * i, -2 * i, 2 * i, 2 * i), 50, 50);
            painter.fillPath(halo, glow);
        }
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.fillPath(path, m_stampColor);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, m_stampLabel);
    }
}

SessionProgress::SessionProgress(QWidget* parent) : QWidget(parent)
{
    // The fixed vertical positions used in painting, such as the dots' centre at 10, rely on this
    // height.
    setFixedHeight(20);
}

void SessionProgress::setProgress(int current, int total, bool scrollLook)
{
    m_current = current;
    m_total = total;
    m_scroll = scrollLook;
    update();
}

void SessionProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nothing to show without a total, and the division below needs one.
    if (m_total < 1)
        return;
    const double fraction = std::clamp(double(m_current) / m_total, 0.0, 1.0);
    if (m_scroll) {
        // An olive branch that shows from the left as the session advances.
        const QRectF bar(0, 4, width(), 8);
        QPainterPath track;
        track.addRoundedRect(bar, 4, 4);
        painter.fillPath(track, QColor(kOliveTrack));
        // Keeps the fill and the leaves inside the rounded ends of the track.
        painter.setClipPath(track);
        const QRectF shown(0, 4, width() * fraction, 8);
        painter.fillRect(shown, QColor(kOliveLeaf));
        painter.setPen(QPen(QColor(kOliveLeafEdge), 1.5));
        // Leaves come in pairs every 14 pixels and start only left of the filled edge, so no
        // progress draws none.
        for (double x = 6; x < shown.right(); x += 14) {
            painter.drawEllipse(QPointF(x, 6.5), 4, 1.6);
            painter.drawEllipse(QPointF(x + 7, 9.5), 4, 1.6);
        }
        return;
    }
    const QColor accent(kLearnAccent);
    // Up to 16 cards get a dot each; a longer session gets a plain bar.
    if (m_total > 16) {
        const QRectF bar(0, 6, width(), 5);
        QPainterPath track;
        track.addRoundedRect(bar, 3, 3);
        QColor trackColour = accent;
        trackColour.setAlphaF(0.22);
        painter.fillPath(track, trackColour);
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 6, width() * fraction, 5), 3, 3);
        // Spans the whole width rather than the filled part, so a colour keeps its place as the
        // bar grows.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, QColor(kLearnViolet));
        painter.fillPath(fill, gradient);
        return;
    }
    double x = (width() - (m_total * 6.0 + (m_total - 1) * 7.0 + 10.0 - 7.0)) / 2.0;
    for (int i = 0; i < m_total; ++i) {
        const double size = i == m_current ? 10 : 7;
        QColor colour = accent;
        // Cards still to come are faint. Once the position reaches the total, every dot is full
        // and none is enlarged.
        if (i > m_current)
            colour.setAlphaF(0.25);
        if (i == m_current) {
            QColor glow = accent;
            glow.setAlphaF(0.2);
            painter.setBrush(glow);
            painter.setPen(Qt::NoPen);
            // Drawn before the dot so that it lies behind it. With a radius of 10 it just fills
            // the widget's height.
            painter.drawEllipse(QPointF(x + size / 2 + 3, 10), size, size);
        }
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(x + 3, 10 - size / 2, size, size));
        x += size + 6;
    }
}

} // namespace tavora::learn
