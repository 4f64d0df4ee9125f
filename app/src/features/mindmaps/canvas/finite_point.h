#pragma once

#include <QPointF>
#include <cmath>

namespace tavora::mindmaps {

// Positions from stored maps may hold NaN or infinity; geometry skips such points.
inline bool finitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace tavora::mindmaps
