/*
 * Checks the shapes as data, by size, position, angle and colour, and then the widget that paints
 * them, by rendering it into a transparent image and reading single pixels. The places are written
 * out for two areas, so that shapes tied to the left or top edge can be seen to stay while those
 * tied to the right or bottom move.
 */
#include "src/shared/widgets/floating_blobs.h"

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(FloatingBlobsTest, ShapesKeepTheirSizesAndOffsetsFromTheEdgesAtAnySize)
{
    // Blob 2 shows both far edges at work: with bottom at 120 and 320 across, its top is 800 - 120
    // - 320 = 360 in the large area and 300 - 120 - 320 = -140 in the small one.
    const struct {
        const char* shape;
        QSizeF size;
        QPointF inLarge; // top left in 1000 × 800
        QPointF inSmall; // and in 400 × 300
    } cases[] = {
        {"ribbon 1", {220, 420}, {740, -60}, {140, -60}},
        {"ribbon 2", {240, 400}, {-20, 540}, {-20, 40}},
        {"blob 1", {280, 280}, {-80, -140}, {-80, -140}},
        {"blob 2", {320, 320}, {770, 360}, {170, -140}},
        {"blob 3", {160, 160}, {700, 280}, {100, 280}},
    };
    for (const bool dark : {false, true}) {
        const QList<FloatingShape> shapes = floatingBlobShapes(dark);
        ASSERT_EQ(shapes.size(), 5);
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            const auto& c = cases[i];
            EXPECT_EQ(shapes[i].size(), c.size) << c.shape;
            EXPECT_EQ(shapes[i].boxIn({1000, 800}).topLeft(), c.inLarge) << c.shape;
            EXPECT_EQ(shapes[i].boxIn({400, 300}).topLeft(), c.inSmall) << c.shape;
        }
    }
}

TEST(FloatingBlobsTest, RibbonsAreTurnedAndTheVariantsDifferOnlyInColour)
{
    const QList<FloatingShape> light = floatingBlobShapes(false);
    const QList<FloatingShape> dark = floatingBlobShapes(true);
    EXPECT_DOUBLE_EQ(std::get<AuroraRibbon>(light[0].shape).angle(), -0.28);
    EXPECT_DOUBLE_EQ(std::get<AuroraRibbon>(light[1].shape).angle(), 0.42);
    const AuroraRibbon& lightRibbon = std::get<AuroraRibbon>(light[0].shape);
    ASSERT_EQ(lightRibbon.colors().size(), 3);
    // rgb() reports full alpha whatever the colour holds, so the opacity is checked apart.
    EXPECT_EQ(lightRibbon.colors()[0].rgb(), 0xFF4D77FFu);
    EXPECT_NEAR(lightRibbon.colors()[0].alphaF(), 0.32, 0.005);
    EXPECT_EQ(lightRibbon.colors()[2].alpha(), 0);
    const Blob& darkGlow = std::get<Blob>(dark[3].shape);
    EXPECT_EQ(darkGlow.colors()[0].rgb(), 0xFFE07A36u);
    EXPECT_NEAR(darkGlow.colors()[0].alphaF(), 0.42, 0.005);
    EXPECT_NE(std::get<Blob>(light[3].shape).colors(), darkGlow.colors());
}

TEST(FloatingBlobsTest, PaintsTheGlowsWhereTheyLieAndLetsInputThrough)
{
    QWidget host;
    host.resize(1000, 800);
    auto* button = new QPushButton(QStringLiteral("Behind"), &host);
    button->setGeometry(450, 600, 100, 40);
    auto* blobs = new FloatingBlobs(false, &host);
    blobs->setGeometry(host.rect());
    blobs->raise();
    // The blobs lie on top here, and childAt passes over them because they are transparent for
    // mouse events.
    EXPECT_EQ(host.childAt(500, 620), button);

    QImage image(blobs->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is asked for, without the window background, which would fill the pixels
    // that have to stay transparent.
    blobs->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The centre of blob 1 (its top left at -80, -140, 280 across) and of blob 3.
    EXPECT_GT(qAlpha(image.pixel(60, 0)), 100);
    EXPECT_GT(qAlpha(image.pixel(780, 360)), 60);
    // Nothing in the middle of the window.
    EXPECT_EQ(qAlpha(image.pixel(450, 250)), 0);
}

} // namespace
} // namespace tavora
