/*
 * Draws a button from one icon font glyph, over a faint disc while it is hovered, pressed or
 * focused. The setters and the enter and leave handlers only store state and ask for a repaint;
 * paintEvent works out colours and shape from that state.
 */
#include "src/shared/widgets/icon_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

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
    // The size hint depends on the glyph size, so layouts have to be told as well; a repaint alone
    // would keep the old button size.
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
    const QColor drawn = isEnabled() ? ink : withAlpha(ink, 0.38);
    const QFont font = iconFont(m_glyphSize);
    if (!m_outlined) {
        p.setFont(font);
        p.setPen(drawn);
        p.drawText(rect(), Qt::AlignCenter, iconText(m_iconName));
        return;
    }
    const QString glyph = iconText(m_iconName);
    // Text drawing can't stroke an outline, so the glyph is turned into a path.
    QPainterPath path;
    path.addText(0, 0, font, glyph);
    const QRectF box = QFontMetricsF(font).tightBoundingRect(glyph);
    // The path starts at the baseline origin, so the middle of its tight bounds is moved to the
    // middle of the button.
    path.translate(QRectF(rect()).center() - box.center());
    // The line grows with the glyph: 24 px gives about 1.7. Below roughly 17 px the floor of 1.2
    // takes over.
    p.setPen(
        QPen(drawn, std::max(1.2, m_glyphSize / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void IconButton::setOutlined(bool outlined)
{
    if (outlined == m_outlined)
        return;
    m_outlined = outlined;
    update();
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
