#pragma once

#include <QColor>

class QPainter;
class QPainterPath;

namespace tavora::home {

// The home top bar's controls: translucent white with white marks over a dark backdrop,
// white with dark marks otherwise.
QColor topBarForeground(bool lightForeground);
void paintTopBarSurface(QPainter& painter, const QPainterPath& shape, bool lightForeground,
                        bool hovered);

} // namespace tavora::home
