/*
 * Draws a word over a chevron whose opacity and height follow one endless 1.8 s animation. The
 * animation is started by the show event and stopped by the hide event, so a hidden hint asks for
 * no repaints. Its value changes only request an update; paintEvent reads the value itself.
 */
#include "c6_scroll_hint.h"

#include <QPainter>

#include "landing_look.h"
#include "landing_motion.h"
#include "mock_paint.h"

namespace tavora::landing {

C6ScrollHint::C6ScrollHint(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("landingScrollHint"));
    setAccessibleName(QStringLiteral("SCROLL"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(1800);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void C6ScrollHint::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    m_pulse.start();
}

void C6ScrollHint::hideEvent(QHideEvent* event)
{
    m_pulse.stop();
    QAbstractButton::hideEvent(event);
}

void C6ScrollHint::paintEvent(QPaintEvent*)
{
    const double progress = m_pulse.currentValue().toDouble();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(scrollHintOpacity(progress));
    // The icon ends at 40, so with these 3 px the drawing ends at 43 of the widget's 46 px,
    // leaving 3 px above and below for the bobbing.
    p.translate(0, 3 + scrollHintOffset(progress));
    QFont f = mock::font(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(f);
    p.setPen(landinglook::onDark());
    p.drawText(QRectF(0, 0, width(), 14), Qt::AlignCenter, QStringLiteral("SCROLL"));
    mock::icon(p, QRectF(0, 20, width(), 20), "expand_more", 20, landinglook::onDark());
}

} // namespace tavora::landing
