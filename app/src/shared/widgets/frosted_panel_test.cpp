/*
 * Checks the blur, the cache and the panels one after the other, mostly through counts of how
 * often a blur is made and through pixels far enough from a colour change to stay nearly pure.
 */
#include "src/shared/widgets/frosted_panel.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(BlurImageTest, SpreadsAnEdgeAndKeepsFlatAreasFlat)
{
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x)
            image.setPixelColor(x, y, Qt::white);
    // The work is done at 20 x 10 with radius 4, so a pass mixes 9 pixels, or 36 of the full
    // picture.
    const QImage blurred = blurImage(image, 16);
    ASSERT_EQ(blurred.size(), image.size());
    EXPECT_LT(blurred.pixelColor(2, 20).red(), 10);
    EXPECT_GT(blurred.pixelColor(77, 20).red(), 245);
    const int nearEdge = blurred.pixelColor(38, 20).red();
    EXPECT_GT(nearEdge, 40);
    EXPECT_LT(nearEdge, 215);
    EXPECT_EQ(blurImage(image, 0), image);
}

TEST(BlurCacheTest, BlursOncePerSizeAndForgetsTheOldestBeyondCapacity)
{
    BlurCache cache(2);
    int calls = 0;
    auto make = [&](QSize s) {
        ++calls;
        QImage i(s, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::red);
        return i;
    };
    cache.get({10, 10}, make);
    cache.get({10, 10}, make);
    cache.get({20, 10}, make);
    EXPECT_EQ(calls, 2);
    cache.get({10, 10}, make); // refreshes 10x10: 20x10 is now the oldest
    // Goes past the capacity of 2 and pushes out 20x10, so the next request for 10x10 is still a
    // hit and the one for 20x10 blurs again.
    cache.get({30, 10}, make);
    EXPECT_EQ(cache.size(), 2);
    cache.get({10, 10}, make);
    EXPECT_EQ(calls, 3);
    cache.get({20, 10}, make);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(cache.blurCount(), 4);
}

TEST(FrostedPanelTest, PanelsShareOneBlurAndPaintTheirOwnRegion)
{
    FrostedBackdrop backdrop;
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixelColor(x, y, Qt::red);
    backdrop.setImage(picture);
    backdrop.setBlurRadius(8);
    backdrop.resize(200, 100);
    auto* left = new FrostedPanel(&backdrop);
    left->setGeometry(10, 20, 60, 60);
    // A colour with alpha 0 is still valid, so it replaces the default tint and leaves the blurred
    // pixels bare.
    left->setTint(QColor(255, 255, 255, 0));
    auto* right = new FrostedPanel(&backdrop);
    right->setGeometry(130, 20, 60, 60);
    right->setTint(QColor(255, 255, 255, 0));

    const QImage a = left->grab().toImage();
    const QImage b = right->grab().toImage();
    left->grab();
    EXPECT_EQ(backdrop.cache().blurCount(), 1);
    // Pixel 30, 30 of the panels is 40, 50 and 160, 50 of the backdrop, in the blue and the red
    // half.
    const QColor inA = a.pixelColor(30, 30);
    const QColor inB = b.pixelColor(30, 30);
    EXPECT_GT(inA.blue(), 200);
    EXPECT_LT(inA.red(), 50);
    EXPECT_GT(inB.red(), 200);
    EXPECT_LT(inB.blue(), 50);

    backdrop.resize(300, 100);
    left->grab();
    right->grab();
    // One more blur for the new size, shared by both panels.
    EXPECT_EQ(backdrop.cache().blurCount(), 2);
}

} // namespace
} // namespace tavora
