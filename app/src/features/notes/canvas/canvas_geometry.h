#pragma once

#include <QPointF>
#include <QRectF>

#include "src/features/notes/model/document_model.h"

// The canvas's measures, kept apart from the widgets so that they can be checked directly.
namespace tavora::notes::canvas {

// ---- The sheet, from the width offered to the canvas.
struct SheetGeometry {
    bool compact = false;
    double marginX = 26;
    double marginTop = 18;
    double marginBottom = 18;
    double width = 0;
    double minHeight = 0;
    double radius = 18;
    double padding = 32;
};
inline constexpr double kCompactWidth = 600;
inline constexpr double kMaxSheetWidth = 860;
SheetGeometry sheetGeometry(double offeredWidth);

// ---- Free layout.
inline constexpr double kFreeDefaultWidth = 320;
inline constexpr double kFreeFallbackStep = 120;
inline constexpr double kFreeMinWidth = 160;
inline constexpr double kFreeRightRoom = 60;
inline constexpr double kFreeMinHeight = 600;
inline constexpr double kFreeExtraHeight = 360;
inline constexpr double kDragBarHeight = 18;
inline constexpr double kResizeStripWidth = 12;
inline constexpr double kCardPadding = 6;

Point fallbackPosition(int index);
double freeLayoutHeight(const DocumentPageData& page);
// Where a block is drawn; the stored position is left as it is.
QRectF freeBlockPlace(const BlockNode& block, int index, double layoutWidth);
// The position reported for a drag of the drag bar by `delta` from the block's stored place.
Point dragBlockTo(const BlockNode& block, int index, double layoutWidth, QPointF delta);
// The width reported for a drag of the resize strip by `dx` from the last built width.
double resizeBlockTo(const BlockNode& block, int index, double layoutWidth, double dx);

// ---- Flow layout.
// 1 plus the numbered-list items directly before `index`; 1 for anything else.
int listNumberFor(const DocumentPageData& page, int index);
// Plain text blocks get neither the delete button nor the long-press menu.
bool isPlainTextBlock(const BlockNode& block);

} // namespace tavora::notes::canvas
