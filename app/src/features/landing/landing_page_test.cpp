/*
 * Drives a shown LandingPageC6 with synthetic keys, wheel turns and mouse drags, and checks which
 * scene it lands on, which controls show and how the scene animations start and reset. The fixture
 * ends slides by hand with finishSlide(), and a second step needs that call first, because the
 * stepper refuses steps while a slide runs. The later tests use C6SceneImage and C6StoryScene
 * without a page: their pictures are decoded on the thread pool, so the tests run the event loop
 * until a picture reports itself ready.
 */
#include "landing_page_c6.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "c6_dot_rail.h"
#include "c6_scene.h"
#include "c6_scene_image.h"
#include "c6_scroll_hint.h"
#include "c6_story_scene.h"
#include "c6_top_bar.h"

namespace tavora::landing {
namespace {

// Holds one page at a time and counts how often its callbacks run. The callbacks capture the
// fixture, which outlives the page it owns.
class LandingPageTest : public ::testing::Test {
protected:
    // A second call replaces the page, so the story starts again at scene 0, but the callback
    // counters carry on from their old values.
    void makePage(bool withClose = false, QSize size = {1000, 700})
    {
        LandingPageC6::Callbacks callbacks;
        callbacks.openSignIn = [this] { ++signIns; };
        if (withClose)
            callbacks.onClose = [this] { ++closes; };
        page = std::make_unique<LandingPageC6>(clock, callbacks);
        page->resize(size);
        page->show();
    }

    int current() const { return page->stepper().currentIndex(); }
    // Moves the slide to its end instead of waiting 620 ms. Qt stops an animation that reaches its
    // total duration, and that end is what takes the stepper out of its transition.
    void finishSlide() { page->slide().setCurrentTime(LandingPageC6::kSlideMs); }

    bool sendKey(int key, bool autoRepeat = false)
    {
        // A key event starts out accepted, so a false result means the page ignored it and left it
        // for someone else.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(page.get(), &event);
        return event.isAccepted();
    }

    void scrollDown(int notches)
    {
        // Qt counts 120 units a notch and reports scrolling down as negative y, the reverse of the
        // stepper's sign. One notch is enough for a step, as 120 exceeds the threshold of 90.
        QWheelEvent event(QPointF(500, 350), QPointF(500, 350), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.get(), &event);
    }

    // A drag of `dy` taking `ms` milliseconds, in four moves.
    void drag(double dy, int ms)
    {
        const QPointF start(500, 400);
        auto send = [this](QEvent::Type type, QPointF at, Qt::MouseButtons buttons, ulong time) {
            QMouseEvent event(type, at, page->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            // The events are sent back to back, so these timestamps are the only thing that makes
            // one drag slower than another.
            event.setTimestamp(time);
            QApplication::sendEvent(page.get(), &event);
        };
        // Starts each drag 5 s after the start of the one before (15000, 20000, and so on), so
        // time does not run backwards from one drag to the next as long as `ms` stays below 5000.
        ulong time = 10000 + ulong(timeBase += 5000);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, time);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, start + QPointF(0, dy * i / 4), Qt::LeftButton,
                 time + ulong(ms * i / 4));
        send(QEvent::MouseButtonRelease, start + QPointF(0, dy), Qt::NoButton, time + ulong(ms));
    }

    // Declared before the page and therefore destroyed after it: the stepper keeps a reference to
    // the clock and may still cancel a timer on it in its destructor.
    FakeClock clock;
    std::unique_ptr<LandingPageC6> page;
    int signIns = 0;
    int closes = 0;
    int timeBase = 0;
};

TEST_F(LandingPageTest, KeysWheelAndDragEachStepOneScene)
{
    makePage();
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_EQ(current(), 1);
    EXPECT_TRUE(page->stepper().transitioning());
    finishSlide();
    EXPECT_FALSE(page->stepper().transitioning());

    scrollDown(1);
    EXPECT_EQ(current(), 2);
    finishSlide();

    drag(-100, 200); // upward advances
    EXPECT_EQ(current(), 3);
    finishSlide();

    // 30 px lies between the flick distance of 24 and the drag distance of 64, so the speed
    // decides. Over 400 ms it is 75 px/s, below the limit of 700; over 30 ms it is about 1000 px/s
    // and goes back a scene.
    drag(30, 400); // short and slow: nothing
    EXPECT_EQ(current(), 3);
    drag(30, 30); // the same distance flicked
    EXPECT_EQ(current(), 2);
    finishSlide();

    QTest::keyClick(page.get(), Qt::Key_End);
    EXPECT_EQ(current(), 6);
    finishSlide();
    QTest::keyClick(page.get(), Qt::Key_Home);
    EXPECT_EQ(current(), 0);
    EXPECT_FALSE(page->stepper().forward());
}

TEST_F(LandingPageTest, TheStoryKeysAreConsumedEvenWhenRefusedAndOtherKeysPassOn)
{
    makePage();
    // Up on scene 0 asks for scene -1, which the stepper refuses, yet the page still takes the
    // key.
    EXPECT_TRUE(sendKey(Qt::Key_Up));
    EXPECT_EQ(current(), 0);
    EXPECT_TRUE(sendKey(Qt::Key_Space));
    EXPECT_EQ(current(), 1);
    // Space while the slide runs is consumed and does nothing.
    EXPECT_TRUE(sendKey(Qt::Key_Space));
    finishSlide();
    EXPECT_EQ(current(), 1);

    // An auto-repeated Down is passed on like an unrelated letter, so holding the key down does
    // not run through the story.
    EXPECT_FALSE(sendKey(Qt::Key_A));
    EXPECT_FALSE(sendKey(Qt::Key_Down, true));
    EXPECT_EQ(current(), 1);
    for (int key : {Qt::Key_PageDown, Qt::Key_Right}) {
        EXPECT_TRUE(sendKey(key));
        finishSlide();
    }
    EXPECT_EQ(current(), 3);
    for (int key : {Qt::Key_PageUp, Qt::Key_Left}) {
        EXPECT_TRUE(sendKey(key));
        finishSlide();
    }
    EXPECT_EQ(current(), 1);
}

TEST_F(LandingPageTest, SignInOpensFromTheTopBarAndFromBothSceneButtons)
{
    makePage();
    ASSERT_NE(page->topBar()->signInButton(), nullptr);
    EXPECT_EQ(page->topBar()->closeButton(), nullptr);
    page->topBar()->signInButton()->click();
    EXPECT_EQ(signIns, 1);

    const QRectF first = page->currentActionRect();
    ASSERT_FALSE(first.isEmpty());
    // Press and release fall on the same point, a drag of no distance, so the click triggers the
    // button without stepping to another scene.
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, first.center().toPoint());
    EXPECT_EQ(signIns, 2);
    EXPECT_EQ(current(), 0);

    // A click outside the button does nothing.
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(900, 120));
    EXPECT_EQ(signIns, 2);

    QTest::keyClick(page.get(), Qt::Key_End);
    EXPECT_TRUE(page->currentActionRect().isEmpty()); // not while sliding
    finishSlide();
    const QRectF last = page->currentActionRect();
    ASSERT_FALSE(last.isEmpty());
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, last.center().toPoint());
    EXPECT_EQ(signIns, 3);

    // The product and photo scenes in between have no button.
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(page->scene(i)->actionRect(page->size()).isEmpty()) << i;
}

TEST_F(LandingPageTest, OpenedOverAnotherPageItOffersCloseInsteadOfSignIn)
{
    // Setting onClose changes only the top bar: the first scene's own button still opens sign-in,
    // as the last click shows.
    makePage(true);
    EXPECT_EQ(page->topBar()->signInButton(), nullptr);
    ASSERT_NE(page->topBar()->closeButton(), nullptr);
    page->topBar()->closeButton()->click();
    EXPECT_EQ(closes, 1);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, page->currentActionRect().center().toPoint());
    EXPECT_EQ(signIns, 1);
}

TEST_F(LandingPageTest, TheDotRailJumpsAndIsLeftOutOfNarrowWindows)
{
    makePage();
    EXPECT_FALSE(page->dotRail()->isHidden());
    page->dotRail()->bar(4)->click();
    EXPECT_EQ(current(), 4);
    EXPECT_TRUE(page->stepper().forward());
    // The rail already marks the target while the slide is still running.
    EXPECT_EQ(page->dotRail()->current(), 4);
    EXPECT_EQ(page->dotRail()->bar(5)->toolTip(), QStringLiteral("The day before"));
    finishSlide();
    page->topBar()->brandMark()->click();
    EXPECT_EQ(current(), 0);

    // 600 is the narrowest width that keeps the rail, so both sides of the limit are tried. The
    // slide begun by the brand mark is still running here and does not affect the result.
    page->resize(599, 700);
    EXPECT_TRUE(page->dotRail()->isHidden());
    page->resize(600, 700);
    EXPECT_FALSE(page->dotRail()->isHidden());
}

TEST_F(LandingPageTest, TheScrollHintShowsOnTheFirstSceneOnlyAndSteps)
{
    makePage();
    EXPECT_FALSE(page->scrollHint()->isHidden());
    page->scrollHint()->click();
    EXPECT_EQ(current(), 1);
    // Checked before finishSlide() on purpose: the hint goes as soon as the step starts, and below
    // it returns at the start of the step back.
    EXPECT_TRUE(page->scrollHint()->isHidden());
    finishSlide();
    QTest::keyClick(page.get(), Qt::Key_Up);
    EXPECT_FALSE(page->scrollHint()->isHidden());
}

TEST_F(LandingPageTest, ReturningToASceneReplaysItsEntranceAndRestartsItsLoop)
{
    makePage();
    C6SceneAnimation& capture = page->scene(1)->animation();
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_TRUE(capture.isActive());
    EXPECT_EQ(capture.entranceAnimation().state(), QAbstractAnimation::Running);
    ASSERT_NE(capture.loopAnimation(), nullptr);
    EXPECT_EQ(capture.loopAnimation()->state(), QAbstractAnimation::Running);
    finishSlide();
    // Moves both animations away from 0. Without this the zeros expected after leaving the scene
    // would prove nothing, as they could be the values it started with.
    capture.entranceAnimation().setCurrentTime(700);
    capture.loopAnimation()->setCurrentTime(3000);
    EXPECT_FALSE(page->scene(0)->animation().isActive());

    QTest::keyClick(page.get(), Qt::Key_Down);
    // The scene being left stays active during the slide; only the end of the slide stops its loop
    // and resets both values.
    finishSlide();
    EXPECT_FALSE(capture.isActive());
    EXPECT_EQ(capture.loopAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(capture.loop(), 0);
    EXPECT_DOUBLE_EQ(capture.entrance(), 0);

    QTest::keyClick(page.get(), Qt::Key_Up);
    EXPECT_TRUE(capture.isActive());
    EXPECT_EQ(capture.entranceAnimation().currentTime(), 0);
    EXPECT_EQ(capture.loopAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(capture.loop(), 0);
}

// The share of pixels that are not near black.
double litShare(const QImage& image)
{
    // Samples every seventh pixel in both directions, which is 183 x 115 = 21045 samples for a
    // 1280 x 800 image. An empty image gives 0/0, which is not a number and fails a greater-than
    // check.
    int lit = 0;
    int total = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7, ++total)
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
    return double(lit) / total;
}

TEST_F(LandingPageTest, EveryScenePaintsItsPictureOrMockAndCaption)
{
    // One window wide enough for the dot rail and one below its limit of 600.
    for (QSize size : {QSize(1280, 800), QSize(560, 900)}) {
        makePage(false, size);
        for (int i = 0; i < 7; ++i) {
            // Scene 0 is where a new page starts, and a jump to the current scene is refused, so
            // there is no slide to finish for it.
            if (i > 0) {
                page->stepper().jumpTo(i);
                finishSlide();
            }
            // The pictures are decoded on the pool; a stand-in paints until then.
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->scene(i)->isReady(); }, 60'000))
                << "scene " << i;
            // Puts the animations at a fixed time, so that the grab does not depend on how long
            // the picture took to arrive. The loop goes to 70 % of its length, and a scene without
            // one is left as it is.
            page->scene(i)->animation().entranceAnimation().setCurrentTime(700);
            if (auto* loop = page->scene(i)->animation().loopAnimation())
                loop->setCurrentTime(loop->duration() * 7 / 10);
            const QImage shot = page->grab().toImage();
            EXPECT_GT(litShare(shot), 0.02) << "scene " << i << " at " << size.width();
        }
    }
}

TEST(LandingPicturesTest, TheScenePicturesAndTheLogoAreBuiltIn)
{
    // QPixmap reports a failed load only by being null, so a file left out of the resources would
    // otherwise show up just as a scene without its picture.
    for (const char* name : {"c5_01", "c5_02", "c5_04", "c5_06", "c5_09"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/lib/assets/landing/%1.png").arg(QLatin1String(name)))
                         .isNull())
            << name;
    EXPECT_FALSE(QPixmap(QStringLiteral(":/lib/assets/Logo/IOSLOGO_512.png")).isNull());
}

TEST(LandingPicturesTest, AMissingPictureGivesWayToATintedFill)
{
    C6SceneImage image(QStringLiteral(":/lib/assets/landing/missing.png"),
                       QColor(0xF4, 0x3F, 0x5E));
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.fallbackColor(),
              QColor::fromRgbF(0.16f * 0xF4 / 255, 0.16f * 0x3F / 255, 0.16f * 0x5E / 255));
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    image.paint(p, QRectF(0, 0, 40, 30));
    p.end();
    // Compared by name, that is in 8 bits a channel, because the canvas stores no more than that
    // while a QColor built from fractions is finer.
    EXPECT_EQ(QColor(canvas.pixel(20, 15)).name(), image.fallbackColor().name());
}

// A paint while the picture is still being decoded draws the stand-in at once; the picture
// follows once decoded, a translucent one still showing what lies beneath.
TEST(LandingPicturesTest, APaintNeverWaitsForThePictureAndThePictureFollows)
{
    const QColor accent(0xF4, 0x3F, 0x5E);
    const QColor red(200, 30, 30);
    for (const bool translucent : {false, true}) {
        // Holds the decoder back until the test releases it, so the first paint surely comes
        // before the picture. It is declared ahead of the image because the decoder refers to it.
        QSemaphore gate;
        int ready = 0;
        C6SceneImage image(
            QStringLiteral("picture"), accent, [&ready] { ++ready; },
            [&gate, red, translucent](const QString&) {
                // The time limit keeps a pool thread from blocking forever when the test ends
                // without a release.
                gate.tryAcquire(1, 60'000);
                QImage picture(40, 30, QImage::Format_ARGB32);
                picture.fill(red);
                // Only the leftmost column is made transparent, so one picture offers both an
                // opaque and a see-through pixel to check.
                if (translucent)
                    for (int y = 0; y < 30; ++y)
                        picture.setPixelColor(0, y, Qt::transparent);
                return picture;
            });
        const auto paintAt = [&image](QPoint at) {
            QImage canvas(40, 30, QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            image.paint(p, QRectF(0, 0, 40, 30));
            p.end();
            return canvas.pixelColor(at).name();
        };
        image.prepare();
        // The gate is still closed here: a paint that waited for the decoder would hang until the
        // time limit.
        EXPECT_EQ(paintAt({20, 15}), image.fallbackColor().name()) << translucent;
        EXPECT_FALSE(image.isLoaded());
        gate.release();
        ASSERT_TRUE(QTest::qWaitFor([&ready] { return ready == 1; }, 60'000)) << translucent;
        EXPECT_TRUE(image.isDecoded());
        EXPECT_TRUE(image.isLoaded());
        EXPECT_EQ(paintAt({20, 15}), red.name()) << translucent;
        EXPECT_EQ(paintAt({0, 15}), translucent ? QStringLiteral("#ffffff") : red.name());
    }
}

// A picture scaled on the pool for the box it was asked for paints exactly as one scaled while
// painting, whether the box has the picture's shape or crops it either way.
TEST(LandingPicturesTest, APictureScaledAheadPaintsAsOneScaledWhilePainting)
{
    const auto picture = [](const QString&) {
        QImage image(160, 100, QImage::Format_RGB32);
        // Red grows with x, green with y and blue with their product, so a crop that is off by a
        // pixel or a different scaling changes the result.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 99, (x * y) % 256));
        return image;
    };
    // The first box has the picture's 8:5 shape. To fill the second, the picture becomes 120 x 75
    // and loses 35 rows; for the third it becomes 144 x 90 and loses 104 columns.
    for (const QSize box : {QSize(80, 50), QSize(120, 40), QSize(40, 90)}) {
        int ready = 0;
        C6SceneImage ahead(
            QStringLiteral("a"), Qt::red, [&ready] { ++ready; }, picture);
        C6SceneImage late(
            QStringLiteral("b"), Qt::red, [&ready] { ++ready; }, picture);
        ahead.prepare(box);
        late.prepare();
        ASSERT_TRUE(QTest::qWaitFor([&ready] { return ready == 2; }, 60'000));
        const auto paint = [box](C6SceneImage& image) {
            QImage canvas(box, QImage::Format_RGB32);
            canvas.fill(Qt::black);
            QPainter p(&canvas);
            image.paint(p, QRectF(QPointF(0, 0), box));
            p.end();
            return canvas;
        };
        const QImage shown = paint(ahead);
        EXPECT_EQ(shown, paint(late)) << box.width() << "x" << box.height();
        // Two plain fills would also be equal; differing corners show that the gradient itself was
        // painted.
        EXPECT_NE(shown.pixel(0, 0), shown.pixel(box.width() - 1, box.height() - 1));
    }
}

// A scene asks for its frame again once its picture is in, so that the picture shows without
// anything else moving, also when it turned out to be missing.
TEST(LandingPicturesTest, AScenesPictureArrivingAsksForAFrame)
{
    for (const char* path :
         {":/lib/assets/landing/c5_04.png", ":/lib/assets/landing/missing.png"}) {
        C6StoryScene scene({QString::fromLatin1(path),
                            QColor(0x8B, 0x5C, 0xF6),
                            {},
                            QStringLiteral("Title"),
                            QStringLiteral("Body"),
                            false});
        // Attached before prepare(), so that a signal sent early is counted too.
        QSignalSpy changed(&scene, &C6Scene::changed);
        EXPECT_FALSE(scene.isReady());
        scene.prepare();
        // A missing picture must also end in the ready state, or whoever waits for the scene would
        // wait in vain.
        ASSERT_TRUE(QTest::qWaitFor([&scene] { return scene.isReady(); }, 60'000)) << path;
        EXPECT_GE(changed.count(), 1) << path;
    }
}

} // namespace
} // namespace tavora::landing
