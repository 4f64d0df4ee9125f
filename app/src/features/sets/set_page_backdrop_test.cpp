/*
 * Checks the set page's background at three levels. Plain tests cover the choice of look by design
 * id and the two painting functions, reading pixels back from images. A fixture with a real
 * HomeState then switches designs and checks that a live SetPageBackdrop follows with its look,
 * its layers and its rendered picture. The strip is tested alone through its height limits.
 */
#include "set_page_backdrop.h"

#include <QPainter>
#include <gtest/gtest.h>

#include "src/providers/home_state.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/floating_blobs.h"
#include "src/shell/mirel_owl_scatter.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

using tavora::test::runUntil;

// Ids without a look of their own fall back to aurora, as the last line shows.
TEST(SetPageBackdropLookTest, ByDesign)
{
    EXPECT_EQ(setBackdropLookFor(u"mirel_pure"_s), SetBackdropLook::vaultRoom);
    EXPECT_EQ(setBackdropLookFor(u"mirel_minimal"_s), SetBackdropLook::flat);
    EXPECT_EQ(setBackdropLookFor(u"aurora_mirel"_s), SetBackdropLook::aurora);
    EXPECT_EQ(setBackdropLookFor(u"anything_else"_s), SetBackdropLook::aurora);
}

// Distinct colours over a coarse grid: a painted scene has many, a fill has one.
int distinctColours(const QImage& image)
{
    // Every seventh pixel in both directions is enough: an 800 by 600 image gives 115 columns and
    // 86 rows, 9890 samples.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST(VaultRoomTest, TheSameSizeGivesTheSamePictureAndItFillsAnySize)
{
    const QImage room = paintVaultRoom(QSize(900, 600));
    ASSERT_EQ(room.size(), QSize(900, 600));
    // Equal pictures from two separate calls mean that nothing random or time-dependent enters the
    // painting, which lets the backdrop cache its copy.
    EXPECT_EQ(room, paintVaultRoom(QSize(900, 600)));
    EXPECT_GT(distinctColours(room), 200);
    // Its door is bronze in the middle, its corners fall into darkness.
    EXPECT_GT(qRed(room.pixel(450, 264)), qBlue(room.pixel(450, 264)) + 40);
    EXPECT_LT(qGray(room.pixel(2, 2)), 60);
    for (const QSize size : {QSize(320, 900), QSize(2400, 300), QSize(1, 1)})
        EXPECT_EQ(paintVaultRoom(size).size(), size);
    // A default QSize is invalid (-1 by -1), and the painter answers it with a null image.
    EXPECT_TRUE(paintVaultRoom(QSize()).isNull());
}

TEST(GreekKeyTest, DrawsGoldOnBrownAcrossTheWholeBand)
{
    QImage band(400, 14, QImage::Format_ARGB32_Premultiplied);
    // Transparent pixels have a red value of 0, so the counts below see only what paintGreekKey
    // drew.
    band.fill(Qt::transparent);
    QPainter p(&band);
    paintGreekKey(p, QRectF(0, 0, 400, 14));
    // Painting ends before the pixels are read.
    p.end();
    int gold = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 14; ++y)
            gold += qRed(band.pixel(x, y)) > 150;
    EXPECT_GT(gold, 400);
    // Both ends carry the pattern, not only the start.
    for (const int from : {0, 340}) {
        // Each end is sampled over 60 columns and the rows 2 to 11, 600 pixels in all, leaving out
        // the band's edges.
        int here = 0;
        for (int x = from; x < from + 60; ++x)
            for (int y = 2; y < 12; ++y)
                here += qRed(band.pixel(x, y)) > 150;
        EXPECT_GT(here, 20) << from;
    }
}

class SetPageBackdropTest : public tavora::test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = tavora::test::makeHomeState(engine->context);
        // Waits for the home state to be ready, so that no test selects a design while it is still
        // starting.
        ASSERT_TRUE(runUntil([&] { return home->isReady(); }));
    }
    void TearDown() override
    {
        // The home state was built on the engine's context, so it is disposed before the base
        // fixture tears down.
        home->dispose();
        FlashRepositoryTest::TearDown();
    }
    std::unique_ptr<HomeState> home;
};

TEST_F(SetPageBackdropTest, LayersFollowTheDesign)
{
    SetPageBackdrop backdrop(home->look(), false);
    backdrop.resize(800, 600);
    // Qt reports children of a hidden window as not visible, so the isVisible checks below need
    // the backdrop shown.
    backdrop.show();
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(backdrop.owls()->seed(), 2);
    EXPECT_EQ(backdrop.owls()->count(), 10);
    EXPECT_FALSE(backdrop.blobs()->dark());
    struct Case {
        const char* design;
        SetBackdropLook look;
        bool blobs;
        bool owls;
    };
    // The backdrop itself toggles only the blobs. The owls get the WindowLook in their
    // constructor, and their visibility is checked here because nothing in the backdrop sets it.
    const Case cases[] = {
        {"aurora_mirel", SetBackdropLook::aurora, true, true},
        {"mirel_pure", SetBackdropLook::vaultRoom, false, false},
        {"mirel_minimal", SetBackdropLook::flat, false, false},
    };
    for (const Case& c : cases) {
        // The checks follow without running the event loop, so the change has to reach the
        // backdrop synchronously.
        home->selectBackdrop(QString::fromLatin1(c.design));
        EXPECT_EQ(backdrop.look(), c.look) << c.design;
        EXPECT_EQ(backdrop.blobs()->isVisible(), c.blobs) << c.design;
        EXPECT_EQ(backdrop.owls()->isVisible(), c.owls) << c.design;
        EXPECT_EQ(backdrop.owls()->geometry(), backdrop.rect()) << c.design;
        const QImage shown = backdrop.grab().toImage();
        if (c.look == SetBackdropLook::flat) {
            EXPECT_EQ(shown.pixelColor(400, 300), QColor::fromRgb(0xFFE9E7E2));
        } else {
            EXPECT_GT(distinctColours(shown), 20) << c.design;
        }
        // The vault room lies under its veil: darker than the picture alone.
        if (c.look == SetBackdropLook::vaultRoom) {
            EXPECT_LT(qGray(shown.pixel(400, 264)),
                      qGray(paintVaultRoom(QSize(800, 600)).pixel(400, 264)));
        }
    }
}

// Comparing both the minimum and the maximum height shows that the strip is fixed in size and that
// a layout can't stretch it.
TEST(GreekKeyStripTest, ABandOnlyForTheParchmentDesign)
{
    GreekKeyStrip strip;
    EXPECT_EQ(strip.height(), GreekKeyStrip::kGap);
    strip.setShown(true);
    EXPECT_EQ(strip.minimumHeight(), GreekKeyStrip::kHeight);
    EXPECT_EQ(strip.maximumHeight(), GreekKeyStrip::kHeight);
    strip.setShown(false);
    EXPECT_EQ(strip.maximumHeight(), GreekKeyStrip::kGap);
}

} // namespace
} // namespace tavora::sets
