/*
 * Draws a three-quarter arc whose angle comes from a looping animation, which runs only while the
 * widget is shown.
 */
#include "busy_ring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tavora::auth {

BusyRing::BusyRing(QColor color, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)), m_spin(new QVariantAnimation(this))
{
    setFixedSize(20, 20);
    // Clicks on the ring go to the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyRing::showEvent(QShowEvent*)
{
    m_spin->start();
}

void BusyRing::hideEvent(QHideEvent*)
{
    m_spin->stop();
}

void BusyRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise. The minus makes the ring
    // turn clockwise: at 90 the arc starts at -1440.
    const int start = -m_spin->currentValue().toInt() * 16;
    painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), start, 270 * 16);
}

} // namespace tavora::auth
