#pragma once

// Positions every shape, text and connector of a SmartArt diagram for a given width. Pure
// functions of the content and the width: the block view, study sites and exports call them on
// every build and draw the result with SmartArtPainter.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>

#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes::smartart {

enum class SaShapeKind {
    roundedRect,
    rect, // no layout emits it; the painter draws it
    circle,
    chevron,
    trapezoidDown, // narrow top edge, wide bottom edge
    trapezoidUp,   // wide top edge, narrow bottom edge
    none,          // text only
};

enum class SaAlign { left, centre };

struct SaElement {
    QRectF rect;
    SaShapeKind shape = SaShapeKind::roundedRect;
    QString text;
    std::optional<QString> note; // a smaller second line under `text`
    std::uint32_t fill = 0;      // ARGB; 0 draws no fill
    std::uint32_t textColor = 0;
    double fontSize = 13;
    bool bold = false;
    SaAlign align = SaAlign::centre;
    std::optional<QString> initials; // drawn when `text` is empty
    std::optional<std::uint32_t> stroke;
    std::optional<int> imageIndex; // top-level node whose picture may cover the element

    bool operator==(const SaElement& other) const = default;
};

enum class SaConnectorKind { line, arrow };

struct SaConnector {
    QPointF from;
    QPointF to;
    SaConnectorKind kind = SaConnectorKind::line;
    std::uint32_t color = 0;
    double width = 1;
    bool elbow = false;  // down to the middle height, across, down
    bool curved = false; // a cubic turn

    bool operator==(const SaConnector& other) const = default;
};

struct SaLayoutResult {
    QList<SaElement> elements; // in paint order
    QList<SaConnector> connectors;
    QSizeF size;
};

// Diagrams are never laid out narrower than this.
inline constexpr double kSmartArtMinWidth = 280;

SaLayoutResult buildSmartArt(const SmartArtContent& content, double width);

// The width a view lays the diagram out at; wider than `width` when the diagram needs room, in
// which case the view scrolls sideways.
double smartArtRenderWidth(const SmartArtContent& content, double width);

// The badge text of a picture or avatar without an image: "?", two letters of one word, or the
// first letters of the first two words, upper-cased.
QString smartArtInitials(const QString& name);

} // namespace tavora::notes::smartart
