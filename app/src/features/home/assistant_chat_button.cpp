/*
 * Paints a round button by hand in three layers, shadow, disc and icon, with a disc colour that
 * follows the mouse.
 */
#include "assistant_chat_button.h"

#include <QPainter>

#include "home_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

AssistantChatButton::AssistantChatButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("assistantChatButton"));
    setToolTip(QStringLiteral("Ask Mirel"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint when the mouse enters or leaves, which keeps the colour chosen by
    // underMouse() current.
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

void AssistantChatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a 50 px circle in the 56 px button, with more room below: the shadow, 2 px lower,
    // ends at 54 and is not cut off.
    const QRectF circle = QRectF(rect()).adjusted(3, 2, -3, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(homelook::chatButtonShadow());
    painter.drawEllipse(circle.translated(0, 2));
    painter.setBrush(underMouse() ? homelook::brandHovered() : homelook::brand());
    painter.drawEllipse(circle);
    const int glyph = 24;
    const QPoint centre = circle.center().toPoint();
    makeIcon(u"auto_awesome", homelook::onAccent(), glyph)
        .paint(&painter, QRect(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph));
}

} // namespace tavora::home
