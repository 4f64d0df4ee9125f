/*
 * Checks the backdrop from the choice of layer through its child widgets to the rendered pixels,
 * and the blur that frosted cards take from it. The fixture supplies a home state whose look the
 * backdrops need, and its render helper draws a backdrop into an image without showing a window.
 * The frost tests do show a window, because the frost looks only for visible backdrops.
 */
#include "app_backdrop.h"

#include "src/providers/home_state_fixture.h"

#include <gtest/gtest.h>

#include "backdrop_frost.h"
#include "crystalline_glass_wallpaper.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/floating_blobs.h"
#include "src/shell/mirel_owl_scatter.h"

namespace tavora::home {
namespace {

// An unknown id gives a default-made option instead of a failure, so a renamed id shows up in the
// expectations of the calling test.
HomeBackdropOption optionById(const char* id)
{
    for (const HomeBackdropOption& option : homeBackdropOptions())
        if (option.id == QLatin1String(id))
            return option;
    return {};
}

// The last two cases pair a known id with another kind, which proves that the id alone does not
// pick the layer. The made-up options reach the branches that the offered ones may not.
TEST(AppBackdropLayerTest, EachOptionIsDrawnByItsLayer)
{
    const struct {
        HomeBackdropOption option;
        BackdropLayer layer;
    } cases[] = {
        {optionById("aurora_mirel"), BackdropLayer::mirelAurora},
        {optionById("mirel_pure"), BackdropLayer::image},
        {optionById("mirel_minimal"), BackdropLayer::mirelMinimal},
        {{"aurora_plain", "Aurora", {}, HomeBackdropKind::aurora, std::nullopt},
         BackdropLayer::aurora},
        {{"crystalline_waters", "Glass", {}, HomeBackdropKind::coded, std::nullopt},
         BackdropLayer::crystalline},
        {{"other_coded", "Other", {}, HomeBackdropKind::coded, std::nullopt},
         BackdropLayer::aurora},
        {{"mirel_minimal", "Minimal as image", {}, HomeBackdropKind::image, std::nullopt},
         BackdropLayer::image},
        {{"aurora_mirel", "Owls as coded", {}, HomeBackdropKind::coded, std::nullopt},
         BackdropLayer::aurora},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backdropLayerFor(c.option), c.layer) << c.option.id.toStdString();
}

// Loads the real picture through the resource system, so it fails if the asset is dropped from the
// build. No path and a wrong path must both give a null image, the state the fallback depends on.
TEST(AppBackdropLayerTest, TheLibraryHallIsCompiledIn)
{
    const HomeBackdropOption pure = optionById("mirel_pure");
    const QImage hall = backdropImage(pure.assetPath);
    ASSERT_FALSE(hall.isNull());
    EXPECT_GE(hall.width(), 1600);
    EXPECT_TRUE(backdropImage(std::nullopt).isNull());
    EXPECT_TRUE(backdropImage(QStringLiteral("lib/assets/mirel_pure/missing.jpg")).isNull());
}

class AppBackdropTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the home state is built from the engine's context.
        test::FlashRepositoryTest::SetUp();
        home = test::makeHomeState(engine->context);
    }

    QImage render(AppBackdrop& backdrop, QSize size = {800, 600})
    {
        backdrop.resize(size);
        QImage image(size, QImage::Format_ARGB32);
        // Magenta marks what the backdrop leaves unpainted: its value of 255 would break the
        // brightness limit tested for the library hall.
        image.fill(Qt::magenta);
        backdrop.render(&image);
        return image;
    }

    std::unique_ptr<HomeState> home;
};

TEST_F(AppBackdropTest, OwlsOnlyOnTheOwlAuroraAndTheShapesOnBothAuroras)
{
    AppBackdrop owls(home->look(), optionById("aurora_mirel"));
    EXPECT_EQ(owls.findChildren<MirelOwlScatter*>().size(), 1);
    ASSERT_EQ(owls.findChildren<FloatingBlobs*>().size(), 1);
    EXPECT_FALSE(owls.findChild<FloatingBlobs*>()->dark());
    EXPECT_EQ(owls.findChild<MirelOwlScatter*>()->seed(), 0);
    EXPECT_EQ(owls.findChild<MirelOwlScatter*>()->count(), 10);

    AppBackdrop plain(home->look(), {"aurora_plain", "Aurora", {}, HomeBackdropKind::aurora, {}});
    EXPECT_TRUE(plain.findChildren<MirelOwlScatter*>().isEmpty());
    EXPECT_EQ(plain.findChildren<FloatingBlobs*>().size(), 1);

    // These two are painted wholly by the backdrop itself, so they must have no child widgets.
    for (const char* id : {"mirel_pure", "mirel_minimal"}) {
        AppBackdrop other(home->look(), optionById(id));
        EXPECT_TRUE(other.findChildren<QWidget*>().isEmpty()) << id;
    }
    AppBackdrop glass(home->look(),
                      {"crystalline_waters", "Glass", {}, HomeBackdropKind::coded, {}});
    EXPECT_EQ(glass.findChildren<CrystallineGlassWallpaper*>().size(), 1);
}

// The largest step in brightness between neighbouring pixels of one row.
int sharpestStep(const QImage& image, int row)
{
    // A row of greys 10, 60, 50 gives 50. Hard outlines give large steps and a blur spreads them
    // over many pixels, which makes this a measure of sharpness.
    int step = 0;
    for (int x = 1; x < image.width(); ++x)
        step =
            std::max(step, std::abs(qGray(image.pixel(x, row)) - qGray(image.pixel(x - 1, row))));
    return step;
}

// Compares the same area of the backdrop drawn sharp and as the frost returns it, then checks when
// the frost has to blur again.
TEST_F(AppBackdropTest, AFrostedCardShowsTheOwlsBehindItOnlyBlurred)
{
    QWidget window;
    window.resize(1280, 800);
    auto* backdrop = new AppBackdrop(home->look(), optionById("aurora_mirel"), &window);
    backdrop->setGeometry(window.rect());
    auto* card = new QWidget(&window);
    card->setGeometry(640, 120, 520, 360); // where the plan card lies, over the owls
    // The frost skips hidden backdrops, so without this call it would return a null image.
    window.show();

    BackdropFrost frost(14);
    const QImage blurred = frost.behind(*card);
    ASSERT_EQ(blurred.size(), card->size());
    QImage sharp(card->size(), QImage::Format_ARGB32_Premultiplied);
    // The backdrop starts at the window's origin, so the card's geometry is also the right region
    // in backdrop coordinates.
    backdrop->render(&sharp, QPoint(), QRegion(card->geometry()), QWidget::DrawChildren);
    int sharpSteps = 0;
    int blurredSteps = 0;
    // Every 20th row is enough: 18 rows of the 360 px high card, keeping the largest step of each
    // picture.
    for (int row = 0; row < card->height(); row += 20) {
        sharpSteps = std::max(sharpSteps, sharpestStep(sharp, row));
        blurredSteps = std::max(blurredSteps, sharpestStep(blurred, row));
    }
    EXPECT_GT(sharpSteps, 40) << "the owls' outlines lie behind the card";
    EXPECT_LT(blurredSteps, 12) << "and show through only as soft colour";

    // The backdrop is static: the same place needs no new blur, another place does.
    frost.behind(*card);
    EXPECT_EQ(frost.blurCount(), 1);
    // Moving the card by 40 px changes its place on the backdrop, so the kept blur no longer fits
    // and the count rises to 2.
    card->move(600, 120);
    EXPECT_EQ(frost.behind(*card).size(), card->size());
    EXPECT_EQ(frost.blurCount(), 2);

    // A window without a backdrop must give a null image rather than the blur kept from the other
    // window.
    QWidget alone;
    alone.resize(100, 100);
    EXPECT_TRUE(frost.behind(alone).isNull());
}

// Prepares the blur at one geometry, asks for it at another, and compares the result with a frost
// that was never prepared. The prepared image may be used only if the card has not moved or
// changed size in between.
TEST_F(AppBackdropTest, AFrostPreparedOnThePoolIsTheBlurOfWhereTheCardIsWhenPainted)
{
    QWidget window;
    window.resize(1280, 800);
    auto* backdrop = new AppBackdrop(home->look(), optionById("aurora_mirel"), &window);
    backdrop->setGeometry(window.rect());
    auto* card = new QWidget(&window);
    window.show();

    struct Case {
        const char* what;
        QRect preparedAt;
        QRect paintedAt;
    };
    // In the last case 30 px on the left and 200 px at the bottom lie outside the 1280 x 800
    // backdrop; the image must still have the card's full size.
    const Case cases[] = {
        {"painted where prepared", {640, 120, 520, 360}, {640, 120, 520, 360}},
        {"moved after the preparing", {640, 120, 520, 360}, {600, 160, 520, 360}},
        {"resized after the preparing", {640, 120, 520, 360}, {640, 120, 520, 420}},
        {"partly off the backdrop's edge", {-30, 700, 400, 300}, {-30, 700, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frost for each case starts the count at zero and holds no blur from the case
        // before.
        BackdropFrost prepared(14);
        card->setGeometry(c.preparedAt);
        prepared.prepare(*card);
        card->setGeometry(c.paintedAt);
        const QImage shown = prepared.behind(*card);

        BackdropFrost atPaint(14);
        const QImage expected = atPaint.behind(*card);
        ASSERT_EQ(shown.size(), c.paintedAt.size());
        // The images can be compared exactly because both paths run the same blur over the same
        // drawing.
        EXPECT_EQ(shown, expected);
        // Only behind() counts, so the number is 1 whether it took the prepared blur or had to
        // make its own.
        EXPECT_EQ(prepared.blurCount(), 1);
        prepared.behind(*card);
        EXPECT_EQ(prepared.blurCount(), 1) << "the same place is not blurred again";
    }
}

TEST_F(AppBackdropTest, TheAuroraIsADiagonalGradientAndTheMinimalAFlatGrey)
{
    AppBackdrop aurora(home->look(), {"aurora_plain", "Aurora", {}, HomeBackdropKind::aurora, {}});
    const QImage a = render(aurora);
    // Away from the floating shapes: the gradient's ends, near the corners of the diagonal.
    const QColor topLeft = a.pixelColor(380, 2);
    // Measured along the diagonal of 800 x 600, (380, 2) lies about 0.31 of the way and (420, 597)
    // about 0.69, so red has to grow from the first to the second.
    const QColor bottomRight = a.pixelColor(420, 597);
    EXPECT_LT(topLeft.red(), bottomRight.red());
    EXPECT_NEAR(bottomRight.red(), 0xF9, 12);

    AppBackdrop minimal(home->look(), optionById("mirel_minimal"));
    const QImage m = render(minimal);
    // Two opposite corners and the centre must match exactly, alpha included, since a flat fill
    // has no rounding to allow for.
    for (const QPoint p : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599)})
        EXPECT_EQ(m.pixel(p), 0xFFE9E7E2u);
}

TEST_F(AppBackdropTest, AMissingPictureShowsTheTitledBlueGradientUnderTheVeil)
{
    // No path at all and a path to nothing have to end in the same fallback.
    for (const std::optional<QString>& path :
         {std::optional<QString>(),
          std::optional<QString>(QStringLiteral("lib/assets/none/missing.jpg"))}) {
        AppBackdrop backdrop(home->look(),
                             {"mirel_pure", "Mirel pure", {}, HomeBackdropKind::image, path});
        EXPECT_TRUE(backdrop.showsFallback());
        const QImage image = render(backdrop);
        // The first stop 0xFF051937 darkened by the 32 % black veil.
        const QColor corner = image.pixelColor(0, 0);
        // The veil leaves 0.68 of each channel: 5, 25 and 55 come to about 3, 17 and 37, with 2
        // allowed for rounding and the gradient's start.
        EXPECT_NEAR(corner.red(), int(0x05 * 0.68), 2);
        EXPECT_NEAR(corner.green(), int(0x19 * 0.68), 2);
        EXPECT_NEAR(corner.blue(), int(0x37 * 0.68), 2);
        // The title in white (veiled) across the middle.
        int light = 0;
        // White under the veil is about 173 and passes the limit of 140; more than 40 of the 9000
        // pixels in this box must do so.
        for (int x = 250; x < 550; ++x)
            for (int y = 285; y < 315; ++y)
                light += image.pixelColor(x, y).lightness() > 140;
        EXPECT_GT(light, 40);
    }
}

TEST_F(AppBackdropTest, TheLibraryHallCoversTheAreaUnderTheVeil)
{
    AppBackdrop backdrop(home->look(), optionById("mirel_pure"));
    EXPECT_FALSE(backdrop.showsFallback());
    // One size is taller than wide and the other wider than tall. Both use the same backdrop, so
    // the second render must replace the crop kept from the first.
    for (const QSize size : {QSize(599, 900), QSize(1280, 400)}) {
        const QImage image = render(backdrop, size);
        // Covered edge to edge, nothing of the black base showing at the sides.
        for (const QPoint p : {QPoint(0, size.height() / 2), QPoint(size.width() - 1, 10)})
            EXPECT_GT(image.pixelColor(p).lightness(), 8) << size.width();
        // The veil keeps the brightest light below white.
        int brightest = 0;
        for (int x = 0; x < size.width(); x += 7)
            for (int y = 0; y < size.height(); y += 7)
                brightest = std::max(brightest, image.pixelColor(x, y).value());
        // White comes to 173 under the veil, so with the allowance of 2 nothing sampled may exceed
        // 175.
        EXPECT_LE(brightest, int(255 * 0.68) + 2);
    }
}

} // namespace
} // namespace tavora::home
