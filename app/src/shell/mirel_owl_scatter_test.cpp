/*
 * Checks the scatter at two levels: the layout function alone, as data made from seed, count and
 * size, and the widget, painted into an image or placed beside and above other widgets. The widget
 * tests share a fixture whose HomeState supplies the look that the scatter follows, so selecting
 * another backdrop there shows or hides it. Images are compared as a whole, which relies on the
 * layout being repeatable for a seed.
 */
#include "src/shell/mirel_owl_scatter.h"

#include "src/providers/home_state_fixture.h"

#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora {
namespace {

TEST(MirelOwlScatterLayoutTest, TheSameSeedAndSizeGiveTheSamePicturesAndPlaces)
{
    const QSizeF space(1000, 700);
    const auto first = mirelOwlScatterLayout(0, 10, space);
    EXPECT_EQ(first, mirelOwlScatterLayout(0, 10, space));
    const auto other = mirelOwlScatterLayout(1, 10, space);
    // The loops below index this list by the first one's size, which the count caps at 10, so a
    // shorter list has to end the test here.
    ASSERT_EQ(other.size(), 10);
    int samePlace = 0;
    for (qsizetype i = 0; i < first.size(); ++i)
        samePlace += first[i].left == other[i].left && first[i].top == other[i].top;
    EXPECT_EQ(samePlace, 0);
    QStringList firstAssets, otherAssets;
    for (qsizetype i = 0; i < first.size(); ++i) {
        firstAssets << first[i].asset;
        otherAssets << other[i].asset;
    }
    // The names are compared in order. Two layouts of ten out of fifteen pictures share at least
    // five, so the lists can differ without being disjoint.
    EXPECT_NE(firstAssets, otherAssets);
}

TEST(MirelOwlScatterLayoutTest, ShowsAtMostTheCountAndNeverAPictureTwice)
{
    const struct {
        int count;
        qsizetype shown;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {10, 10}, {15, 15}, {40, 15}};
    for (const auto& c : cases) {
        const auto placements = mirelOwlScatterLayout(3, c.count, QSizeF(800, 600));
        EXPECT_EQ(placements.size(), c.shown) << "count " << c.count;
        // A set drops repeated names, so its size matches the count shown only when no picture
        // comes twice.
        QSet<QString> assets;
        for (const OwlPlacement& p : placements)
            assets.insert(p.asset);
        EXPECT_EQ(assets.size(), c.shown) << "count " << c.count;
    }
}

TEST(MirelOwlScatterLayoutTest, KeepsEveryPictureWithinItsRanges)
{
    // For this space the bounds are left below 936, top below 738 and width from 156 to below 336.
    // Left and width are checked separately, so a picture may run past the right edge: left 930
    // with width 300 ends at 1230.
    const QSizeF space(1200, 900);
    for (int seed = 0; seed < 50; ++seed) {
        for (const OwlPlacement& p : mirelOwlScatterLayout(seed, 15, space)) {
            EXPECT_GE(p.left, 0);
            EXPECT_LT(p.left, 1200 * 0.78);
            EXPECT_GE(p.top, 0);
            EXPECT_LT(p.top, 900 * 0.82);
            EXPECT_GE(p.width, 1200 * 0.13);
            EXPECT_LT(p.width, 1200 * 0.28);
            EXPECT_GE(p.turn, -0.325);
            EXPECT_LT(p.turn, 0.325);
        }
    }
}

TEST(MirelOwlScatterLayoutTest, EveryPictureIsCompiledIn)
{
    const QStringList assets = mirelAuroraAssets();
    ASSERT_EQ(assets.size(), 15);
    EXPECT_EQ(assets.first(), "lib/assets/mirel_aurora/owl_crystal_ball.png");
    EXPECT_EQ(assets.last(), "lib/assets/mirel_aurora/item_mind_map.png");
    for (const QString& asset : assets) {
        const QImage picture = mirelAuroraPicture(asset);
        EXPECT_FALSE(picture.isNull()) << asset.toStdString();
        EXPECT_TRUE(picture.hasAlphaChannel()) << asset.toStdString();
    }
}

class MirelOwlScatterTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        home = test::makeHomeState(engine->context);
    }

    QImage render(int seed)
    {
        MirelOwlScatter scatter(home->look(), seed, 10);
        scatter.resize(900, 600);
        // Without the window background, so that only the pictures show.
        QImage image(scatter.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which would remain wherever the scatter paints
        // nothing and upset the comparisons.
        image.fill(Qt::transparent);
        scatter.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::unique_ptr<HomeState> home;
};

TEST_F(MirelOwlScatterTest, PaintsTheSameForASeedAndDifferentlyForAnother)
{
    const QImage first = render(0);
    EXPECT_EQ(first, render(0));
    EXPECT_NE(first, render(1));
    // Something is drawn, and not everywhere.
    int painted = 0;
    // Samples every tenth pixel both ways, 90 by 60 or 5400 points; more than 200 must be covered
    // and at least one left clear.
    for (int y = 0; y < first.height(); y += 10)
        for (int x = 0; x < first.width(); x += 10)
            painted += qAlpha(first.pixel(x, y)) > 0;
    EXPECT_GT(painted, 200);
    EXPECT_LT(painted, 90 * 60);
}

// A shown scatter draws its layer on the pool when it gets its size; a paint takes that
// layer only for the size it was drawn at.
TEST_F(MirelOwlScatterTest, ALayerDrawnAheadPaintsAsOneDrawnAtThePaint)
{
    const QImage atOnce = render(0);
    QWidget window;
    window.resize(900, 600);
    auto* scatter = new MirelOwlScatter(home->look(), 0, 10, &window);
    // The window is shown while the scatter has this smaller size, so a layer for 700 by 500 may
    // exist or be under way when the size changes. Painting that one would not match the
    // reference.
    scatter->resize(700, 500);
    window.show();
    scatter->resize(900, 600);
    QImage image(scatter->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    scatter->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image, atOnce);
}

TEST_F(MirelOwlScatterTest, PointerInputReachesWhatLiesBehind)
{
    QWidget host;
    host.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("Behind"), &host);
    button->setGeometry(150, 120, 100, 40);
    auto* scatter = new MirelOwlScatter(home->look(), 0, 10, &host);
    scatter->setGeometry(host.rect());
    scatter->raise();
    host.show();
    EXPECT_TRUE(scatter->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The point lies in the button, which spans 150 to 250 across and 120 to 160 down, and also
    // under the raised scatter, which childAt() skips because of the attribute.
    EXPECT_EQ(host.childAt(200, 140), button);
}

TEST_F(MirelOwlScatterTest, OnlyTheAuroraDesignShowsItAndOtherwiseItTakesNoSpace)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    // Without margins and spacing the two equal stretches split the 400 pixels into exactly 200
    // each, and the other widget gets all 400 once the scatter is hidden.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scatter = new MirelOwlScatter(home->look(), 2, 10, &host);
    auto* other = new QWidget(&host);
    column->addWidget(scatter, 1);
    column->addWidget(other, 1);
    host.resize(600, 400);
    host.show();
    column->activate();
    EXPECT_TRUE(scatter->isVisible());
    EXPECT_EQ(other->height(), 200);
    EXPECT_EQ(scatter->placements().size(), 10);

    for (const char* design : {"mirel_pure", "mirel_minimal"}) {
        home->selectBackdrop(QString::fromLatin1(design));
        EXPECT_FALSE(scatter->isVisible()) << design;
        EXPECT_TRUE(scatter->placements().isEmpty()) << design;
        // Hiding the scatter only schedules a new layout, so it is run here before the height is
        // read.
        column->activate();
        EXPECT_EQ(other->height(), 400) << design;
    }
    home->selectBackdrop(QStringLiteral("aurora_mirel"));
    EXPECT_TRUE(scatter->isVisible());
}

} // namespace
} // namespace tavora
