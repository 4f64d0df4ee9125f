#pragma once

#include <optional>
#include <set>
#include <vector>

#include "../notes_look.h"
#include "src/features/notes/model/document_model.h"

class QPainter;

namespace tavora::notes::canvas {

// One stroke: highlighter strokes at 32 % of their colour with square caps under the pen's
// round ones; a single point is a dot as wide as the stroke.
void drawInkStroke(QPainter& painter, const std::vector<Point>& points, Argb color, double width,
                   bool highlight);

struct InkPicture {
    const std::vector<InkStroke>* strokes = nullptr;
    const std::vector<Point>* current = nullptr;
    Argb color = kInkDefaultPen;
    double width = 3;
    bool highlight = false;
    const std::vector<Point>* lasso = nullptr;
    const std::set<int>* selected = nullptr;
};

// Highlighter strokes first so that they lie under every pen stroke, then the pen strokes
// with the selection's halos, the stroke being drawn, and the lasso on top.
void paintInk(QPainter& painter, const InkPicture& picture);

} // namespace tavora::notes::canvas
