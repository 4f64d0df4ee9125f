/*
 * Chooses the ink and paints the surface of the top bar's controls, both from the same
 * light-or-dark flag, so callers should pass one value to both.
 */
#include "src/features/home/top_bar_style.h"

#include <QPainter>
#include <QPainterPath>

#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {
const QColor kInk(0x1E, 0x27, 0x42);
}

QColor topBarForeground(bool lightForeground)
{
    return lightForeground ? QColor(Qt::white) : withAlpha(kInk, 0.65);
}

void paintTopBarSurface(QPainter& painter, const QPainterPath& shape, bool lightForeground,
                        bool hovered)
{
    // Hovering changes only the fill's opacity, for example 0.18 to 0.28 over a dark backdrop; the
    // outline stays the same.
    const QColor fill = lightForeground ? withAlpha(Qt::white, hovered ? 0.28 : 0.18)
                                        : withAlpha(Qt::white, hovered ? 1.0 : 0.92);
    painter.fillPath(shape, fill);
    painter.strokePath(
        shape, QPen(lightForeground ? withAlpha(Qt::white, 0.35) : withAlpha(kInk, 0.08), 1));
}

} // namespace tavora::home
