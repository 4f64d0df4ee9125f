#include "liquid_backdrop.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>

#include "auth_look.h"

namespace tavora::auth {

namespace {

// One soft glow: a radial fade from `color` to nothing, centred at a fraction of the size.
void paintGlow(QPainter& painter, QSizeF size, QPointF at, double radius, QColor color)
{
    const QPointF centre(at.x() * size.width(), at.y() * size.height());
    const double r = radius * std::max(size.width(), size.height());
    QRadialGradient glow(centre, r);
    glow.setColorAt(0, color);
    color.setAlpha(0);
    glow.setColorAt(1, color);
    painter.setBrush(glow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, r, r);
}

} // namespace

LiquidBackdrop::LiquidBackdrop(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QScrollArea* LiquidBackdrop::scrollOverBackdrop(QWidget* content)
{
    return glassScrollArea(this, content);
}

QScrollArea* LiquidBackdrop::glassScrollArea(QWidget* parent, QWidget* content)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("glassScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The content is never wider than the area.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setObjectName(QStringLiteral("glassScrollContent"));
    authlook::style(scroll, authlook::Sheet::glassScroll);
    scroll->setWidget(content);
    return scroll;
}

void LiquidBackdrop::centrePanel(QWidget* content, QWidget* panel, int maxWidth,
                                 Qt::Alignment vertical, int bottomMargin)
{
    // The panel takes all the width up to its maximum and the stretches the rest, so that the
    // row's height for a width is reckoned at the panel's real width (an alignment would
    // reckon it at the whole row's and squeeze the panel).
    constexpr int kPanelShare = 10000;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, bottomMargin);
    row->setSpacing(0);
    panel->setMaximumWidth(maxWidth);
    row->addStretch(1);
    row->addWidget(panel, kPanelShare, vertical);
    row->addStretch(1);
}

void LiquidBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, width(), height());
    base.setColorAt(0, authlook::backdropTop());
    base.setColorAt(0.55, authlook::backdropMiddle());
    base.setColorAt(1, authlook::backdropBottom());
    painter.fillRect(rect(), base);
    const QSizeF s = size();
    paintGlow(painter, s, {0.18, 0.2}, 0.35, authlook::backdropBlueGlow());
    paintGlow(painter, s, {0.85, 0.3}, 0.3, authlook::backdropVioletGlow());
    paintGlow(painter, s, {0.55, 0.95}, 0.4, authlook::backdropTealGlow());
}

} // namespace tavora::auth
