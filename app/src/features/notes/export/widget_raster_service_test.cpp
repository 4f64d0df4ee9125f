/*
 * Checks the off-screen renderer through its PNG output: the bytes are decoded again, and sizes
 * and single pixels are compared. Widgets and paint functions are both covered, with explicit and
 * natural sizes, backgrounds and failures. Expected sizes are in device pixels, three per logical
 * pixel and rounded up.
 */
#include <QHBoxLayout>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "widget_raster_service.h"

using namespace tavora::notes::exporting;

namespace {

// Paints one red logical pixel at (10, 10) and prefers 250 x 40.
class DotWidget : public QWidget {
public:
    QSize sizeHint() const override { return {250, 40}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(10, 10, 1, 1), Qt::red);
    }
};

// Turns a missing result into a null image, so a test can check for both a failed render and
// undecodable bytes with isNull or a size comparison.
QImage decodedPng(const std::optional<QByteArray>& png)
{
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

} // namespace

TEST(WidgetRasterService, ExplicitSizeGivesThreePixelsPerLogicalPixel)
{
    DotWidget view;
    const QImage image = decodedPng(WidgetRasterService::toPng(
        view, {.logicalSize = QSizeF(760, 460), .background = Qt::white}));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(2280, 1380));
    // The logical pixel at (10, 10) covers the 3 x 3 device pixels from (30, 30).
    for (const QPoint p : {QPoint(30, 30), QPoint(32, 32)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    // The points just outside the dot's two corners, plus the last pixel of the picture, must show
    // the background. A dot drawn at the wrong scale or offset would touch one of the first two.
    for (const QPoint p : {QPoint(29, 29), QPoint(33, 33), QPoint(2279, 1379)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

TEST(WidgetRasterService, NaturalSizeWithinTheWidthLimit)
{
    struct Case {
        qreal naturalWidth;
        qreal maxWidth;
        QSize pixels;
    };
    // 250.5 * 3 = 751.5 rounds up to 752; 1500 is cut to 1000 and gives 3000; 250.5 is cut to 100
    // and gives 300. The height of 40 gives 120 throughout.
    const Case cases[] = {
        {250.5, 1000, {752, 120}},
        {1500, 1000, {3000, 120}},
        {250.5, 100, {300, 120}},
    };
    for (const Case& c : cases) {
        qreal paintedWidth = 0;
        // The size function ignores the limit on purpose, so the cap has to come from the service.
        const PaintedView view{[&](qreal) { return QSizeF(c.naturalWidth, 40); },
                               [&](QPainter&, const QSizeF& size) { paintedWidth = size.width(); }};
        const QImage image = decodedPng(WidgetRasterService::toPng(view, {.maxWidth = c.maxWidth}));
        EXPECT_EQ(image.size(), c.pixels) << c.naturalWidth << " in " << c.maxWidth;
        // The paint function receives the logical width before rounding, 250.5 in the first case
        // and not 752 / 3.
        EXPECT_EQ(paintedWidth, std::min(c.naturalWidth, c.maxWidth));
    }
}

TEST(WidgetRasterService, WidgetTakesItsNaturalSizeAndDrawsItsChildren)
{
    QWidget view;
    auto* layout = new QHBoxLayout(&view);
    // Without this the style's default margins would enlarge the natural size beyond the child's
    // 50 x 20, and the picture would not be 150 x 60.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    child->setFixedSize(50, 20);
    // A plain child widget paints no background of its own otherwise, and the centre would stay
    // transparent.
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    child->setPalette(palette);
    layout->addWidget(child);

    const QImage image = decodedPng(WidgetRasterService::toPng(view));
    ASSERT_EQ(image.size(), QSize(150, 60));
    EXPECT_EQ(image.pixelColor(75, 30), QColor(Qt::blue));
}

TEST(WidgetRasterService, BackgroundFillsWhatTheViewLeavesUnpainted)
{
    // There is no size function here, so every use has to pass an explicit logical size.
    const PaintedView blank{{}, [](QPainter&, const QSizeF&) {}};
    const QImage clear =
        decodedPng(WidgetRasterService::toPng(blank, {.logicalSize = QSizeF(4, 4)}));
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(clear.pixelColor(5, 5).alpha(), 0);
    const QImage white = decodedPng(
        WidgetRasterService::toPng(blank, {.logicalSize = QSizeF(4, 4), .background = Qt::white}));
    EXPECT_EQ(white.pixelColor(5, 5), QColor(Qt::white));
}

TEST(WidgetRasterService, ViewsWithoutAPictureGiveNoneAndTheFailureLine)
{
    const PaintedView sizeless{[](qreal) { return QSizeF(0, 0); }, [](QPainter&, const QSizeF&) {}};
    const PaintedView nanSized{[](qreal) { return QSizeF(qQNaN(), 10); },
                               [](QPainter&, const QSizeF&) {}};
    const PaintedView throwing{{},
                               [](QPainter&, const QSizeF&) { throw std::runtime_error("boom"); }};
    struct Case {
        const char* name;
        const PaintedView* view;
        RasterOptions options;
    };
    // The cases fail at different stages: the size check, the pixel limits and the paint call
    // itself. The explicit sizes take precedence over the view's size function, so the sizeless
    // view can serve for them too. 1e9 logical pixels would need 3e9 device pixels a side.
    const Case cases[] = {
        {"no size", &sizeless, {}},
        {"not finite", &nanSized, {}},
        {"too large", &sizeless, {.logicalSize = QSizeF(1e9, 1e9)}},
        {"negative", &sizeless, {.logicalSize = QSizeF(-5, 10)}},
        {"throws", &throwing, {.logicalSize = QSizeF(10, 10)}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier case cannot satisfy the
        // check.
        tavora::test::LogCapture log;
        EXPECT_FALSE(WidgetRasterService::toPng(*c.view, c.options)) << c.name;
        EXPECT_TRUE(log.hasStart(QStringLiteral("[Raster] widget rasterization failed: ")))
            << c.name;
    }
}
