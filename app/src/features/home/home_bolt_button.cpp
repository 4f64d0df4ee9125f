#include "home_bolt_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "home_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

constexpr int kHeight = 40;
constexpr int kIcon = 18;
constexpr int kPad = 14;
constexpr int kGap = 6;

} // namespace

HomeBoltButton::HomeBoltButton(bool lightForeground, bool macKeys, QWidget* parent)
    : QAbstractButton(parent), m_light(lightForeground)
{
    setObjectName(QStringLiteral("homeBoltButton"));
    setText(macKeys ? QStringLiteral("⌘K") : QStringLiteral("Ctrl K"));
    setToolTip(QStringLiteral("Command palette"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void HomeBoltButton::setLightForeground(bool light)
{
    if (light == m_light)
        return;
    m_light = light;
    update();
}

QSize HomeBoltButton::sizeHint() const
{
    QFont font = Theme::of(this).font(TextRole::Label, QFont::DemiBold);
    const int text = QFontMetrics(font).horizontalAdvance(this->text());
    return {kPad + kIcon + kGap + text + kPad, kHeight};
}

void HomeBoltButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    homelook::paintTopBarSurface(painter, pill, m_light, underMouse());
    makeIcon(u"flash_on", homelook::brand(), kIcon)
        .paint(&painter, QRect(kPad, (height() - kIcon) / 2, kIcon, kIcon));
    painter.setFont(Theme::of(this).font(TextRole::Label, QFont::DemiBold));
    painter.setPen(homelook::topBarForeground(m_light));
    painter.drawText(QRect(kPad + kIcon + kGap, 0, width() - kPad - kIcon - kGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tavora::home
