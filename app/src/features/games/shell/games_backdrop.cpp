/*
 * Paints the area behind the games, the gradient first and the circles over it, in colours picked
 * by the widget's brightness. Size and brightness are read again on each paint, so nothing has to
 * be kept in step.
 */
#include "games_backdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "games_look.h"

namespace tavora::games {

GamesBackdrop::GamesBackdrop(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GamesBackdrop::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const bool dark = AppPalette::of(this).dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, gameslook::backdropTop(dark));
    fill.setColorAt(1, gameslook::backdropBottom(dark));
    painter.fillRect(rect(), fill);
    const qreal w = width();
    const qreal h = height();
    // Centres are fractions of the width and height, radii fractions of the longer side. At 900 by
    // 800 the first circle sits at (108, 112) with radius 405.
    const QPointF centres[] = {{w * 0.12, h * 0.14}, {w * 0.92, h * 0.38}, {w * 0.3, h * 0.92}};
    const qreal radii[] = {0.45, 0.4, 0.5};
    for (int i = 0; i < 3; ++i) {
        const qreal r = std::max(w, h) * radii[i];
        QRadialGradient glow(centres[i], r);
        QColor colour = gameslook::backdropCircle(i, dark);
        glow.setColorAt(0, colour);
        colour.setAlpha(0);
        // Alpha reaches 0 exactly where the ellipse ends, so no rim shows.
        glow.setColorAt(1, colour);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centres[i], r, r);
    }
}

} // namespace tavora::games
