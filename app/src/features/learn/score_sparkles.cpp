/*
 * Paints a glow and three sparkles over its parent, driven by two animations. One moves the
 * opacity of the whole layer, the other the size of the sparkles, and both only ask for a repaint
 * that reads their current values. A burst restarts the growth and fades in, while hiding only
 * fades out.
 */
#include "score_sparkles.h"
#include "learn_look.h"

#include <QPainter>
#include <QRadialGradient>

namespace tavora::learn {

ScoreSparkles::ScoreSparkles(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade.setDuration(220);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    m_grow.setDuration(420);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    m_grow.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ScoreSparkles::burst()
{
    ++m_bursts;
    m_grow.stop();
    m_grow.start();
    fadeTo(1);
}

void ScoreSparkles::fadeOut()
{
    fadeTo(0);
}

// Starts from the opacity reached so far, so turning round in the middle does not jump: hiding at
// 0.6 runs from 0.6 to 0.
void ScoreSparkles::fadeTo(double target)
{
    m_target = target;
    m_fade.stop();
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

void ScoreSparkles::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QPointF centre(width() / 2.0, height() * 0.4);
    QRadialGradient glow(centre, 1.1 * std::max(width(), height()) / 2.0);
    glow.setColorAt(0, QColor::fromRgba(kSparkleGlow));
    glow.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), glow);

    // The easing overshoots, so the sparkles briefly pass their 32 pixels before settling.
    const double scale =
        m_grow.state() == QAbstractAnimation::Running ? m_grow.currentValue().toDouble() : 1.0;
    QFont font = painter.font();
    // Growth begins at 0, and a font's pixel size must be above zero.
    font.setPixelSize(std::max(1, int(32 * scale)));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kSparkleInk));
    // These are centres, a margin plus half of a 32 pixel sparkle: in a widget 800 wide the second
    // sits at x = 744.
    const QPointF spots[] = {{60 + 16.0, 120 + 16.0},
                             {width() - 40 - 16.0, height() - 160 - 16.0},
                             {width() - 120 - 16.0, 220 + 16.0}};
    for (const QPointF& spot : spots)
        painter.drawText(QRectF(spot.x() - 24, spot.y() - 24, 48, 48), Qt::AlignCenter,
                         QStringLiteral("✦"));
}

} // namespace tavora::learn
