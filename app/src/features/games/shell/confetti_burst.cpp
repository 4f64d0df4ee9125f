/*
 * Fixes a set of random particles at construction and plays their flight as a pure function of
 * progress. The animation starts on the first show, writes m_t and asks for repaints; paintEvent()
 * then places each particle with position() and fades the whole burst by 1 - m_t. An event filter
 * keeps the widget as large as its parent.
 */
#include "confetti_burst.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>
#include <random>

#include "games_look.h"

namespace tavora::games {

ConfettiBurst::ConfettiBurst(int count, QWidget* parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    std::mt19937 random(42);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> colour(0, gameslook::kConfettiColours - 1);
    const double pi = std::numbers::pi;
    // A negative count gives no particles, and a count above 500 is cut to 500.
    for (int i = 0; i < std::clamp(count, 0, 500); ++i) {
        // The order of the draws decides the look: swapping two of them gives different particles
        // from the same seed.
        const double r1 = unit(random);
        const double r2 = unit(random);
        const int c = colour(random);
        const double r3 = unit(random);
        const double r4 = unit(random);
        const double r5 = unit(random);
        // A fan of 198 degrees centred on straight up, as y grows downwards: r1 = 0.5 gives -90
        // degrees.
        const double angle = (r1 - 0.5) * pi * 1.1 - pi / 2;
        const double speed = 0.6 + 0.9 * r2;
        m_particles.append({std::cos(angle) * speed, std::sin(angle) * speed,
                            0.5 + (r5 - 0.5) * 0.2, 5 + 6 * r3, (r4 - 0.5) * 8,
                            gameslook::confetti(c)});
    }
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_t = value.toReal();
        update();
    });
}

QPointF ConfettiBurst::position(const Particle& p, qreal t, QSizeF area)
{
    // The squared term pulls down like gravity: with vy = -1 a particle starts at 0.45 of the
    // height, is at 0.35 at t = 0.5 and at 0.65 at t = 1.
    return {(p.startX + p.vx * 0.6 * t) * area.width(),
            (p.vy * 0.6 * t + 0.45 + 0.8 * t * t) * area.height()};
}

bool ConfettiBurst::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ConfettiBurst::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the burst m_t stays at 1, so hiding the widget and showing it again does not replay
    // it.
    if (m_animation->state() == QAbstractAnimation::Stopped && m_t == 0)
        m_animation->start();
}

void ConfettiBurst::paintEvent(QPaintEvent*)
{
    if (m_t >= 1 || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(1 - m_t);
    for (const Particle& p : m_particles) {
        painter.save();
        painter.translate(position(p, m_t, size()));
        painter.rotate(p.spin * m_t * 180 / std::numbers::pi);
        painter.setBrush(p.colour);
        painter.drawRoundedRect(QRectF(-p.size / 2, -p.size * 0.3, p.size, p.size * 0.6), 1.5, 1.5);
        painter.restore();
    }
}

} // namespace tavora::games
