/*
 * Checks the wallpaper's layout rule, its frame renderer and the live widget against each other.
 * Layouts are compared on both sides of the size limit, frames are rendered twice to show that a
 * value fixes the picture, and the widget is then stopped at a known time and its grab compared
 * with a directly rendered frame.
 */
#include "crystalline_glass_wallpaper.h"

#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace tavora::home {
namespace {

TEST(CrystallineGlassWallpaperTest, SmallAreasGetFewerShardsAndALowerCentre)
{
    // The areas sit right at the limit of 820: one side of 819 is enough for the compact layout,
    // whichever side it is, while 820 by 820 already gets 14 shards and a centre at 820 * 0.45 =
    // 369.
    const struct {
        QSizeF area;
        bool compact;
        int shards;
        QPointF centre;
    } cases[] = {
        {{1200, 819}, true, 9, {600, 819 * 0.48}},
        {{819, 1400}, true, 9, {409.5, 1400 * 0.48}},
        {{1200, 820}, false, 14, {600, 820 * 0.45}},
        {{820, 820}, false, 14, {410, 369}},
    };
    for (const auto& c : cases) {
        const CrystallineFrameLayout layout = crystallineFrameLayout(c.area);
        EXPECT_EQ(layout.compact, c.compact) << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(layout.shardCount, c.shards);
        EXPECT_DOUBLE_EQ(layout.centre.x(), c.centre.x());
        EXPECT_DOUBLE_EQ(layout.centre.y(), c.centre.y());
    }
}

TEST(CrystallineGlassWallpaperTest, FramesOfTheSameAnimationValueAreTheSame)
{
    for (const QSize size : {QSize(700, 500), QSize(1000, 900)}) {
        const QImage frame = CrystallineGlassWallpaper::renderFrame(size, 0.3);
        EXPECT_EQ(frame, CrystallineGlassWallpaper::renderFrame(size, 0.3));
        EXPECT_NE(frame, CrystallineGlassWallpaper::renderFrame(size, 0.55));
    }
}

TEST(CrystallineGlassWallpaperTest, RepeatsOverTwentyFiveSecondsAndPaintsItsCurrentValue)
{
    CrystallineGlassWallpaper wallpaper;
    QVariantAnimation* controller = wallpaper.controller();
    EXPECT_EQ(controller->duration(), 25000);
    EXPECT_EQ(controller->loopCount(), -1);
    EXPECT_EQ(controller->state(), QAbstractAnimation::Running);
    // Paused first, so that the clock cannot move the value between setting it and grabbing the
    // widget; 5000 of 25000 ms gives 0.2.
    controller->pause();
    controller->setCurrentTime(5000);
    EXPECT_DOUBLE_EQ(wallpaper.animationValue(), 0.2);
    wallpaper.resize(640, 480);
    const QImage shown =
        wallpaper.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, CrystallineGlassWallpaper::renderFrame(QSize(640, 480), 0.2));
    // A dark wallpaper.
    EXPECT_LT(qGray(shown.pixel(5, 470)), 40);
}

} // namespace
} // namespace tavora::home
