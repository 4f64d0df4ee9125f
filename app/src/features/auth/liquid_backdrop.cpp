#include "src/features/auth/liquid_backdrop.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>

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
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#glassScrollContent"
        " { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 0 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,64); border-radius: 3px;"
        " min-height: 40px; margin: 0 2px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed"
        " { background: rgba(255,255,255,128); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
        " { background: transparent; }"));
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
    base.setColorAt(0, QColor(0x0B, 0x16, 0x3A));
    base.setColorAt(0.55, QColor(0x13, 0x2A, 0x6B));
    base.setColorAt(1, QColor(0x07, 0x0E, 0x26));
    painter.fillRect(rect(), base);
    const QSizeF s = size();
    paintGlow(painter, s, {0.18, 0.2}, 0.35, QColor(0x4F, 0x8C, 0xFF, 120));
    paintGlow(painter, s, {0.85, 0.3}, 0.3, QColor(0x9B, 0x5C, 0xFF, 100));
    paintGlow(painter, s, {0.55, 0.95}, 0.4, QColor(0x2E, 0xD3, 0xC6, 70));
}

} // namespace tavora::auth
