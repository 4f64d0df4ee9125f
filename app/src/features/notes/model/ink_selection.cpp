/*
 * Decides which strokes a lasso catches and what rectangle a set of strokes covers.
 * strokesInLasso() puts a stroke's points through pointInPolygon() and weighs the count;
 * boundsOf() takes indexes of the kind that strokesInLasso() returns. Nothing is kept between
 * calls.
 */
#include "src/features/notes/model/ink_selection.h"

#include <algorithm>

namespace tavora::notes::InkSelection {

std::vector<int> strokesInLasso(const std::vector<InkStroke>& strokes,
                                const std::vector<Point>& lasso)
{
    std::vector<int> caught;
    if (lasso.size() < 3)
        return caught;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const std::vector<Point>& points = strokes[i].points;
        if (points.empty())
            continue;
        std::size_t inside = 0;
        for (const Point& p : points)
            if (pointInPolygon(p, lasso))
                ++inside;
        // Exactly half is enough; compared in integers to stay exact.
        if (inside * 2 >= points.size())
            caught.push_back(int(i));
    }
    return caught;
}

bool pointInPolygon(Point point, const std::vector<Point>& polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested without
    // repeating the first point.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // Exactly one end strictly below the point's y also keeps the division away from
        // horizontal edges.
        if ((a.y > point.y) != (b.y > point.y)) {
            // The x where the edge meets the point's horizontal line. For (5,5) in the square
            // (0,0) to (10,10) the sides meet it at 0 and 10; 5 is below 10 alone, which makes one
            // flip, so inside.
            const double crossX = a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y);
            if (point.x < crossX)
                inside = !inside;
        }
    }
    return inside;
}

std::optional<InkBounds> boundsOf(const std::vector<InkStroke>& strokes,
                                  const std::set<int>& indexes)
{
    std::optional<InkBounds> bounds;
    for (int index : indexes) {
        if (index < 0 || std::size_t(index) >= strokes.size())
            continue;
        for (const Point& p : strokes[std::size_t(index)].points) {
            if (!bounds) {
                // The first point seeds all four sides; starting from zeros would pull the origin
                // into the rectangle.
                bounds = InkBounds{p.x, p.y, p.x, p.y};
                continue;
            }
            bounds->left = std::min(bounds->left, p.x);
            bounds->top = std::min(bounds->top, p.y);
            bounds->right = std::max(bounds->right, p.x);
            bounds->bottom = std::max(bounds->bottom, p.y);
        }
    }
    return bounds;
}

} // namespace tavora::notes::InkSelection
