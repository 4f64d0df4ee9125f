#include "src/shared/widgets/icon_button.h"

#include <QPainter>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

IconButton::IconButton(const QString& iconName, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::setIconName(const QString& name)
{
    m_iconName = name;
    update();
}

void IconButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconButton::setGlyphSize(int px)
{
    m_glyphSize = px;
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const
{
    const int side = m_glyphSize + 16;
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*)
{
    const auto& pal = Theme::of(this).palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_color.isValid() ? m_color : pal.text;
    if (m_hovered || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(ink, isDown() ? 0.16 : 0.08));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setFont(iconFont(m_glyphSize));
    p.setPen(isEnabled() ? ink : withAlpha(ink, 0.38));
    p.drawText(rect(), Qt::AlignCenter, iconText(m_iconName));
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tavora
