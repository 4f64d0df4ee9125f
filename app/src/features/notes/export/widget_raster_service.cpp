/*
 * Draws a widget or a paint function into an off-screen image and optionally encodes it as PNG.
 * Both kinds of view first settle a logical size and then share one routine that checks the size,
 * allocates the image and paints. Problems inside that path are thrown, then caught in one place,
 * logged and turned into an empty result, so callers see either a picture or none.
 */
#include "widget_raster_service.h"

#include <QApplication>
#include <QBuffer>
#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <exception>

#include "src/core/log.h"

namespace tavora::notes::exporting {

namespace {

// Carries a reason to guardedRaster. It does not derive from std::exception, so it needs the
// separate catch there.
struct RasterFailure {
    QString reason;
};

void logRasterFailure(const QString& reason)
{
    logTagged(u"Raster", QStringLiteral("widget rasterization failed: ") + reason);
}

// The cast gives null both when no application exists and when the running one is not a
// QApplication, which widgets require.
bool hasRasterApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// NaN, infinity, zero and negative limits are replaced by the default of 1000, so a bad option
// does not spoil the layout.
qreal usableRasterMaxWidth(qreal maxWidth)
{
    return std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : RasterOptions{}.maxWidth;
}

// The picture of `size` logical pixels, `paint` drawing over the background.
QImage paintRasterPicture(QSizeF size, const QColor& background,
                          const std::function<void(QPainter&, const QSizeF&)>& paint)
{
    // Must come before the comparison with zero: NaN compares false with everything and would slip
    // through it.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        throw RasterFailure{QStringLiteral("size is not finite")};
    if (size.width() <= 0 || size.height() <= 0)
        throw RasterFailure{
            QStringLiteral("empty size %1 x %2").arg(size.width()).arg(size.height())};
    // Kept in floating point until the limits are checked. A side of 1e9 becomes 3e9 here, which
    // would not fit an int. Rounding up keeps partial pixels: 250.5 * 3 = 751.5 gives 752.
    const qreal pixelWidth = std::ceil(size.width() * WidgetRasterService::kPixelRatio);
    const qreal pixelHeight = std::ceil(size.height() * WidgetRasterService::kPixelRatio);
    // Both limits are needed: 24000 x 24000 passes the side limit but has 576 million pixels,
    // while a thin strip can pass the pixel limit and still be too long.
    if (pixelWidth > WidgetRasterService::kMaxSide || pixelHeight > WidgetRasterService::kMaxSide ||
        pixelWidth * pixelHeight > qreal(WidgetRasterService::kMaxPixels))
        throw RasterFailure{QStringLiteral("picture of %1 x %2 pixels is too large")
                                .arg(pixelWidth)
                                .arg(pixelHeight)};
    QImage image(int(pixelWidth), int(pixelHeight), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw RasterFailure{QStringLiteral("out of memory")};
    // Set before the painter is created, so the paint function can work in logical coordinates and
    // Qt scales them by 3.
    image.setDevicePixelRatio(WidgetRasterService::kPixelRatio);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    paint(painter, size);
    painter.end();
    return image;
}

// Runs a raster step and converts its exceptions to a log line and an empty result. Either catch
// falls through to the final return.
template <typename Make>
std::optional<QImage> guardedRaster(Make&& make)
{
    try {
        return make();
    } catch (const RasterFailure& failure) {
        logRasterFailure(failure.reason);
    } catch (const std::exception& e) {
        logRasterFailure(QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

QSizeF rasterNaturalWidgetSize(QWidget& view, qreal maxWidth)
{
    view.ensurePolished();
    if (QLayout* layout = view.layout())
        layout->activate();
    QSize hint = view.sizeHint();
    // A plain widget without a layout reports an invalid hint; its current size is used instead.
    if (!hint.isValid())
        hint = view.size();
    // The cap of 1e6 keeps the conversion to int in range for a huge limit. Height is asked for
    // after the width is capped, because wrapped content grows taller as it gets narrower.
    const int width = std::min(hint.width(), int(std::floor(std::min(maxWidth, 1e6))));
    const int height = view.hasHeightForWidth() ? view.heightForWidth(width) : hint.height();
    return QSizeF(width, height);
}

} // namespace

std::optional<QImage> WidgetRasterService::toImage(QWidget& view, const RasterOptions& options)
{
    // Tested outside the guard, so this case returns without a log line.
    if (!hasRasterApplication())
        return std::nullopt;
    return guardedRaster([&] {
        view.setLayoutDirection(Qt::LeftToRight);
        const QSizeF size =
            options.logicalSize
                ? *options.logicalSize
                : rasterNaturalWidgetSize(view, usableRasterMaxWidth(options.maxWidth));
        return paintRasterPicture(
            size, options.background, [&view](QPainter& painter, const QSizeF& at) {
                // Fractional sizes are rounded up to whole widget pixels. The layout is activated
                // after the resize so that the children take their new places before rendering.
                view.resize(int(std::ceil(at.width())), int(std::ceil(at.height())));
                if (QLayout* layout = view.layout())
                    layout->activate();
                // The background is already there; the view draws only what it paints itself.
                view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            });
    });
}

std::optional<QImage> WidgetRasterService::toImage(const PaintedView& view,
                                                   const RasterOptions& options)
{
    if (!hasRasterApplication())
        return std::nullopt;
    return guardedRaster([&] {
        if (!view.paint)
            throw RasterFailure{QStringLiteral("the view paints nothing")};
        // Without an explicit size or a size function this stays invalid, with sides of -1, and
        // paintRasterPicture rejects it as empty.
        QSizeF size;
        if (options.logicalSize) {
            size = *options.logicalSize;
        } else if (view.naturalSize) {
            const qreal maxWidth = usableRasterMaxWidth(options.maxWidth);
            size = view.naturalSize(maxWidth);
            // The size function may ignore the limit it is given, so the width is capped again;
            // the height stays as reported.
            size.setWidth(std::min(size.width(), maxWidth));
        }
        return paintRasterPicture(size, options.background, view.paint);
    });
}

std::optional<QByteArray> WidgetRasterService::toPng(QWidget& view, const RasterOptions& options)
{
    return encodePng(toImage(view, options));
}

std::optional<QByteArray> WidgetRasterService::toPng(const PaintedView& view,
                                                     const RasterOptions& options)
{
    return encodePng(toImage(view, options));
}

std::optional<QByteArray> WidgetRasterService::encodePng(const std::optional<QImage>& image)
{
    // The reason was already handled when the picture failed, so no second message is written.
    if (!image)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG")) {
        logRasterFailure(QStringLiteral("PNG encoding failed"));
        return std::nullopt;
    }
    return bytes;
}

} // namespace tavora::notes::exporting
