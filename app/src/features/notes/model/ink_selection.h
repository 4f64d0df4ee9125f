#pragma once

#include <optional>
#include <set>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// An axis-aligned rectangle in page coordinates.
struct InkBounds {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const InkBounds&) const = default;
};

// Geometry of lasso selection over a page's strokes; strokes are named by their index in the
// page's list.
namespace InkSelection {

// The indexes, ascending, of the strokes with at least half of their points inside the lasso
// (taken as a closed polygon). A lasso of fewer than 3 points catches nothing.
std::vector<int> strokesInLasso(const std::vector<InkStroke>& strokes,
                                const std::vector<Point>& lasso);

// Even-odd ray casting; a polygon of fewer than 3 points contains nothing.
bool pointInPolygon(Point point, const std::vector<Point>& polygon);

// The smallest rectangle holding every point of the given strokes; none without any point.
// Indexes outside the list are passed over.
std::optional<InkBounds> boundsOf(const std::vector<InkStroke>& strokes,
                                  const std::set<int>& indexes);

} // namespace InkSelection
} // namespace tavora::notes
