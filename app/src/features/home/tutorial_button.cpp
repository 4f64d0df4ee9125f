/*
 * Draws a round button with a help icon, using the top bar's shared colours; the flag for light
 * marks is kept here and a change of it asks for a repaint.
 */
#include "tutorial_button.h"

#include <QPainter>
#include <QPainterPath>

#include "home_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::home {

TutorialButton::TutorialButton(bool lightForeground, QWidget* parent)
    : QAbstractButton(parent), m_light(lightForeground)
{
    setObjectName(QStringLiteral("homeTourButton"));
    setToolTip(QStringLiteral("App tour"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint on enter and leave, which the underMouse() look in paintEvent needs.
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

void TutorialButton::setLightForeground(bool light)
{
    if (light == m_light)
        return;
    m_light = light;
    update();
}

void TutorialButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // The 1-pixel outline is centred on the path, so half a pixel of inset keeps it inside the
    // widget.
    circle.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    homelook::paintTopBarSurface(painter, circle, m_light, underMouse());
    makeIcon(u"help", homelook::topBarForeground(m_light), 22)
        .paint(&painter, QRect((width() - 22) / 2, (height() - 22) / 2, 22, 22));
}

} // namespace tavora::home
