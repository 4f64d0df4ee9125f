#pragma once

// Renders one view off screen, never shown, at 3 pixels per logical pixel: the pictures of
// formulas, mind maps, drawings, diagrams and page ink that the document exports embed and
// scale back to their logical size.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace tavora::notes::exporting {

struct RasterOptions {
    // Laid out at exactly this size; without it the view takes its natural size, at most
    // maxWidth wide.
    std::optional<QSizeF> logicalSize;
    qreal maxWidth = 1000;
    // What shows where the view paints nothing.
    QColor background = Qt::transparent;
};

// A view drawn by a function rather than a widget.
struct PaintedView {
    // The size the view takes within a width limit; may be empty when a logicalSize is always
    // given.
    std::function<QSizeF(qreal maxWidth)> naturalSize;
    // Paints in logical pixels into an area of the given size at the origin.
    std::function<void(QPainter&, const QSizeF&)> paint;
};

class WidgetRasterService {
public:
    static constexpr qreal kPixelRatio = 3;
    // A picture larger than this (about 160 MB while it is drawn) is refused: a hostile
    // drawing with one far-away point must not exhaust memory.
    static constexpr qint64 kMaxPixels = 40'000'000;
    static constexpr int kMaxSide = 24'000;

    // PNG bytes of the picture, 3 x the laid-out size (rounded up) in pixels; none when no
    // picture can be made. Without an application there is nothing to render with and the
    // answer is none without a message; any other failure logs
    // "[Raster] widget rasterization failed: " and the reason. A widget is resized and laid
    // out for the picture; it is not kept.
    static std::optional<QByteArray> toPng(QWidget& view, const RasterOptions& options = {});
    static std::optional<QByteArray> toPng(const PaintedView& view,
                                           const RasterOptions& options = {});

    // The same pictures before encoding (device pixel ratio 3), for callers that keep images.
    static std::optional<QImage> toImage(QWidget& view, const RasterOptions& options = {});
    static std::optional<QImage> toImage(const PaintedView& view,
                                         const RasterOptions& options = {});

    // PNG bytes of a picture made here; none (with the failure line) when encoding fails.
    static std::optional<QByteArray> encodePng(const std::optional<QImage>& image);
};

} // namespace tavora::notes::exporting
