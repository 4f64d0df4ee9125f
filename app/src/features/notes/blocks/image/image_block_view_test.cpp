/*
 * Exercises the picture block of a note, from its size arithmetic and decoding up to its view,
 * dialogs, pager and cache. The arithmetic runs without widgets; the block tests share a fixture
 * that writes pictures to a temporary folder, puts a view over an ImageContent held by the test,
 * and logs the view's callbacks in `events`. The view edits that content in place, so tests
 * compare the content and the log after each action. Dialogs are replaced by canned answers unless
 * `realDialogs` is set before the view is made. Asynchronous steps are driven by running the event
 * loop until a condition holds or a task ends.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "src/core/clock.h"
#include "src/features/notes/blocks/image/image_block_view.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/library/image_store.h"
#include "tests/support/file_dialogs.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The available width is first capped at 600, then multiplied by the fraction: 1000 at 0.8 gives
// 600 × 0.8 = 480. A fraction of 0.01 would give 6 and is raised to the least width of 160, while
// 5 is lowered to the full 600. A NaN fraction must not spread into the layout; 500 then comes out
// as 400, the same as for 0.8.
TEST(ImageLayout, DisplayWidthAndCollectionTiles)
{
    EXPECT_DOUBLE_EQ(imageDisplayWidth(1000, 0.8), 480);
    EXPECT_DOUBLE_EQ(imageDisplayWidth(120, 0.3), 120); // least fraction 1
    EXPECT_DOUBLE_EQ(imageDisplayWidth(1000, 0.01), 160);
    EXPECT_DOUBLE_EQ(imageDisplayWidth(1000, 5), 600);
    EXPECT_DOUBLE_EQ(imageDisplayWidth(kInf, 0.8), 480);
    EXPECT_DOUBLE_EQ(imageDisplayWidth(500, kNaN), 400);

    struct Case {
        int count;
        double width;
        CollectionLayout expected;
    };
    // In each row visible plus hidden equals the count, and layers is hidden capped at 2. The
    // pairs 319/320 and 480/520 sit on either side of a change in tile count: 319 holds one tile,
    // 320 two, 520 three. Five pictures at 480 show 2, hide 3 and draw 2 cards behind.
    const Case cases[] = {
        {0, 480, {0, 0, 0}}, {1, 480, {1, 0, 0}}, {5, 480, {2, 3, 2}},
        {5, 520, {3, 2, 2}}, {5, 320, {2, 3, 2}}, {5, 319, {1, 4, 2}},
        {2, 319, {1, 1, 1}}, {3, 600, {3, 0, 0}}, {2, 600, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        // Adds the row's input to a failure message, since the expectations below are shared by
        // all rows.
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.width);
        const CollectionLayout l = collectionLayout(c.count, c.width);
        EXPECT_EQ(l.visible, c.expected.visible);
        EXPECT_EQ(l.hidden, c.expected.hidden);
        EXPECT_EQ(l.layers, c.expected.layers);
    }
}

TEST(ImageLayout, HeightClampsAndSnapsToThePicture)
{
    struct Case {
        double height;
        double width;
        std::optional<double> ratio;
        double expected;
    };
    // The natural height is width divided by ratio. At 400 and 2.0 it is 200, so 205 snaps, but
    // 212 is exactly 12 away and stays: the limit is exclusive. At 390 it is 195; 205 is 10 away
    // and snaps, yet the result is 200 because the lower bound still holds after snapping. A NaN
    // height gives the minimum, and an infinite or zero ratio counts as having no ratio.
    const Case cases[] = {
        {205, 400, 2.0, 200},  {212, 400, 2.0, 212},          {205, 390, 2.0, 200},
        {210, 390, 2.0, 210},  {150, 400, std::nullopt, 200}, {900, 400, std::nullopt, 800},
        {795, 1590, 2.0, 795}, {kNaN, 400, 2.0, 200},         {300, 400, kInf, 300},
        {300, 400, 0.0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " at " << c.width);
        EXPECT_DOUBLE_EQ(clampHeightWithSnap(c.height, c.width, c.ratio), c.expected);
    }
}

QByteArray png(int w, int h, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    // The buffer writes into this array, so it holds the whole encoded picture once save() returns
    // and no file is needed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageDecode, ScalesLargePicturesAndRefusesBrokenOnes)
{
    // The longer side is brought to 2048 and the other follows: 100 × 2048 / 5000 = 40.96, with
    // one pixel of slack for rounding. The 300 × 200 picture below is under the limit and must not
    // be enlarged.
    const QImage wide = decodeScaled(png(5000, 100));
    EXPECT_EQ(wide.width(), 2048);
    EXPECT_NEAR(wide.height(), 41, 1);
    EXPECT_EQ(decodeScaled(png(300, 200)).size(), QSize(300, 200));
    EXPECT_TRUE(decodeScaled(QByteArray("not a picture")).isNull());

    // A header that claims 100000 × 100000 pixels with no data behind it.
    QByteArray header = png(1, 1);
    QByteArray huge = header;
    const char dims[8] = {0, 1, char(0x86), char(0xA0), 0, 1, char(0x86), char(0xA0)};
    // In a PNG the width and height follow the 8-byte signature and the 4-byte length and 4-byte
    // type of the first chunk, hence offset 16. The chunk's checksum is left as it was.
    huge.replace(16, 8, QByteArray(dims, 8));
    // Either outcome is accepted, a refusal or a picture within the limit; what must not happen is
    // a bitmap of the claimed size.
    EXPECT_TRUE(decodeScaled(huge).isNull() || decodeScaled(huge).width() <= kImageDecodeSide);
}

// An image block over pictures in a real ImageStore; what it reports is recorded.
class ImageBlockFixture : public ::testing::Test {
protected:
    ImageBlockFixture() : store(clock, dir.path()) {}

    // Writes a PNG whatever suffix the name has, so a ".jpg" from here only tests how paths are
    // handled. The file is closed when the function returns, which makes its bytes visible to the
    // code that reads the path next. A second call with the same name overwrites the first.
    QString picture(const QString& name, int w, int h, QColor color = Qt::red)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png(w, h, color));
        return path;
    }

    // Replaces the fixture's view, so a pointer from an earlier call dangles afterwards. The view
    // keeps a pointer to `content`, which is how tests can change the content behind it and then
    // call syncFromContent().
    ImageBlockView* make(ImageContent& content, bool selected, int width = 1000)
    {
        SimpleBlockView::Inputs in;
        in.blockId = QStringLiteral("b1");
        in.isSelected = selected;
        in.onSelect = [this] { events.append(QStringLiteral("select")); };
        // Joins id and caption into one entry, for example "b1=Hi". A block without a caption
        // therefore reports "b1=", which several tests look for after a change to the pictures.
        in.onChanged = [this](const QString& id, const QString& text) {
            events.append(id + QLatin1Char('=') + text);
        };
        ImageBlockView::Services services;
        services.store = &store;
        // Left empty, the two functions make the view open its own dialogs.
        if (!realDialogs) {
            services.pickFiles = [this](QWidget*) -> QCoro::Task<QStringList> { co_return picked; };
            services.runCrop = [this](QWidget*,
                                      QByteArray bytes) -> QCoro::Task<std::optional<QByteArray>> {
                cropCalls++;
                // Without a `cropResult` the answer is nullopt, the same as a cancelled crop. The
                // call is counted before that, so `cropCalls` also includes cancelled ones.
                co_return cropResult ? cropResult(bytes) : std::nullopt;
            };
        }
        view.reset(new ImageBlockView(&content, std::move(in), std::move(services)));
        view->resize(width, 400);
        return view.get();
    }

    // Declaration order matters: the store is constructed from the clock and the folder, so both
    // come first. The view comes after the store because it holds a pointer to it and must be
    // destroyed before it.
    FakeClock clock;
    QTemporaryDir dir;
    ImageStore store;
    std::unique_ptr<ImageBlockView> view;
    QStringList events;
    bool realDialogs = false;
    QStringList picked;
    int cropCalls = 0;
    std::function<std::optional<QByteArray>(const QByteArray&)> cropResult;
};

TEST_F(ImageBlockFixture, BuildsFromStoredContent)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths.append(picture(QStringLiteral("p%1.png").arg(i), 40, 20));
    ImageContent content(QStringLiteral("c1"), QString(), paths);
    content.caption = QStringLiteral("<b>Trip</b>");
    auto* v = make(content, false);
    EXPECT_DOUBLE_EQ(v->displayWidth(), 480);
    // 150 is below the 200 that a dragged height is held to, so that bound must not be applied to
    // a height that was merely loaded.
    EXPECT_EQ(v->pictureArea(), QRect(0, 0, 480, 150)); // stored default height drawn as is
    const CollectionLayout l = v->layout();
    EXPECT_EQ(l.visible, 2);
    EXPECT_EQ(l.hidden, 3);
    // The tags come back unchanged: a caption is plain text, not markup.
    EXPECT_EQ(v->captionField()->text(), QStringLiteral("<b>Trip</b>"));
    EXPECT_EQ(v->captionField()->placeholderText(), QStringLiteral("Add caption or title"));
    EXPECT_TRUE(v->aspectRatio().has_value());
    EXPECT_DOUBLE_EQ(*v->aspectRatio(), 2.0);
    // The view is never shown here, so isVisible() would be false in any case; isVisibleTo() asks
    // whether the button would appear if the view did.
    EXPECT_FALSE(v->addButton()->isVisibleTo(v));
    EXPECT_FALSE(v->cropButton()->isVisibleTo(v));

    // The renderer gives the same view for image content.
    BlockNode block(QStringLiteral("b9"),
                    std::make_unique<ImageContent>(QStringLiteral("c9"), paths.first()));
    BlockViewInputs in;
    in.imageStore = &store;
    std::unique_ptr<QWidget> rendered(makeBlockView(block, std::move(in), nullptr));
    EXPECT_NE(qobject_cast<ImageBlockView*>(rendered.get()), nullptr);
}

TEST_F(ImageBlockFixture, CaptionEditsReachTheContentAndTheHost)
{
    ImageContent content(QStringLiteral("c1"), picture(QStringLiteral("a.png"), 10, 10));
    auto* v = make(content, true);
    QTest::keyClicks(v->captionField(), QStringLiteral("Hi"));
    EXPECT_EQ(content.caption, QStringLiteral("Hi"));
    // Only the last entry is compared, which leaves open how many reports the two key presses
    // cause.
    EXPECT_EQ(events.last(), QStringLiteral("b1=Hi"));

    // A caption changed by the host shows in the field.
    content.caption = QStringLiteral("Other");
    v->syncFromContent();
    EXPECT_EQ(v->captionField()->text(), QStringLiteral("Other"));
}

TEST_F(ImageBlockFixture, ResizeStepsSnapAndReportOnlyWhenSelected)
{
    // 400 × 200: a natural height of half the width.
    ImageContent content(QStringLiteral("c1"), picture(QStringLiteral("a.png"), 400, 200));
    content.caption = QStringLiteral("cap");
    // The stored width is a fraction of the 600 limit, so this makes the area 400 wide and the
    // natural height 200.
    content.width = 400.0 / 600;
    auto* v = make(content, true);
    ASSERT_TRUE(v->aspectRatio());
    v->resizeStep(0, 55); // 150 + 55 = 205, natural 200
    EXPECT_DOUBLE_EQ(content.height, 200);
    EXPECT_TRUE(v->showsSize());
    EXPECT_EQ(v->sizeBadge(), QStringLiteral("400 × 200 px"));
    EXPECT_EQ(events.last(), QStringLiteral("b1=cap"));
    // 200 + 12 lands just outside the snap range, so a drag can leave the natural height again.
    v->resizeStep(0, 12);
    EXPECT_DOUBLE_EQ(content.height, 212);
    // The step is in pixels and the content in fractions: 400 + 60 = 460, stored as 460 / 600.
    v->resizeStep(60, 0);
    EXPECT_NEAR(content.width, 460.0 / 600, 1e-9);
    // A NaN step must leave the stored width alone, as NaN would otherwise be saved with the
    // content.
    v->resizeStep(kNaN, 5);
    EXPECT_NEAR(content.width, 460.0 / 600, 1e-9);
    v->endResize();
    EXPECT_FALSE(v->showsSize());

    // Too narrow for a wider area: only the height moves.
    const int before = int(events.size());
    // 120 is less than the least width of 160, so the least fraction becomes 1 and the step turns
    // the 0.5 set below into 1.0. This call also destroys the view that `v` points to.
    auto* narrow = make(content, true, 120);
    content.width = 0.5;
    narrow->resizeStep(300, 100);
    EXPECT_DOUBLE_EQ(content.width, 1.0);
    EXPECT_DOUBLE_EQ(narrow->displayWidth(), 120);
    EXPECT_GT(int(events.size()), before);

    // Not selected: nothing changes, nothing is reported.
    auto* idle = make(content, false);
    const double height = content.height;
    events.clear();
    idle->resizeStep(10, 10);
    EXPECT_DOUBLE_EQ(content.height, height);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ImageBlockFixture, CropReplacesOnlyTheFirstPathAndKeepsTheOldFile)
{
    const QString first = picture(QStringLiteral("a.png"), 200, 100);
    const QString second = picture(QStringLiteral("b.png"), 50, 50);
    ImageContent content(QStringLiteral("c1"), QString(), {first, second});
    auto* v = make(content, true);

    // A cancelled crop must leave the paths alone and report nothing.
    cropResult = [](const QByteArray&) { return std::nullopt; }; // cancelled
    tavora::test::await(v->cropFirst());
    EXPECT_EQ(content.imagePaths, (QStringList{first, second}));
    EXPECT_TRUE(events.isEmpty());

    // Runs the real crop dialog without showing it: the click is handled directly, so result() is
    // filled by the time it is read.
    cropResult = [](const QByteArray& bytes) -> std::optional<QByteArray> {
        CropDialog dialog(bytes);
        dialog.cropView()->setCropRect(QRectF(0, 0, 50, 100));
        dialog.findChild<QPushButton*>(QStringLiteral("crop-confirm"))->click();
        return dialog.result();
    };
    tavora::test::await(v->cropFirst());
    ASSERT_EQ(content.imagePaths.size(), 2);
    EXPECT_NE(content.imagePaths[0], first);
    EXPECT_EQ(content.imagePaths[1], second);
    EXPECT_TRUE(QFile::exists(first));
    // The crop is stored as a new file, and the suffix follows from the dialog handing back JPEG
    // bytes rather than from the source's name.
    EXPECT_TRUE(content.imagePaths[0].endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(QImage(content.imagePaths[0]).size(), QSize(50, 100));
    EXPECT_EQ(events, QStringList{QStringLiteral("b1=")});
    ASSERT_TRUE(v->aspectRatio());
    // 50 / 100: the ratio is read anew from the cropped file, otherwise later drags would snap to
    // the old 2.0.
    EXPECT_DOUBLE_EQ(*v->aspectRatio(), 0.5);

    // A remote first picture cannot be cropped.
    const int calls = cropCalls;
    content.imagePaths = {QStringLiteral("https://example.test/a.png")};
    v->syncFromContent();
    tavora::test::await(v->cropFirst());
    // An unchanged count shows that the crop step was not even started, rather than started and
    // cancelled.
    EXPECT_EQ(cropCalls, calls);
    EXPECT_FALSE(v->aspectRatio());
}

TEST_F(ImageBlockFixture, AddedPhotosFollowTheExistingOnes)
{
    const QString first = picture(QStringLiteral("a.png"), 10, 10);
    ImageContent content(QStringLiteral("c1"), first);
    auto* v = make(content, true);
    // An empty list stands for a chooser closed without a choice.
    picked = {};
    tavora::test::await(v->addPhotos());
    EXPECT_EQ(content.imagePaths, QStringList{first});
    EXPECT_TRUE(events.isEmpty());

    picked = {picture(QStringLiteral("x.jpg"), 5, 5), picture(QStringLiteral("y.png"), 6, 6),
              dir.path() + QStringLiteral("/missing.png")};
    // Of the three picked paths the missing one is skipped without stopping the others, giving 1 +
    // 2 = 3. The whole batch is reported once, not once per picture.
    tavora::test::await(v->addPhotos());
    ASSERT_EQ(content.imagePaths.size(), 3);
    EXPECT_EQ(content.imagePaths[0], first);
    EXPECT_TRUE(content.imagePaths[1].endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(content.imagePaths[2].endsWith(QStringLiteral(".png")));
    EXPECT_EQ(events, QStringList{QStringLiteral("b1=")});
}

// The dialog of type D that is open over `window` now.
template <class D>
D* openDialog(QWidget& window)
{
    D* open = nullptr;
    // Runs the event loop, since the dialog may appear only after the call that asked for it has
    // returned. The visibility check passes over dialogs that are closed but still children of the
    // window. If none shows up the result is null, so callers assert on it.
    const bool shown = tavora::test::runUntil([&] {
        for (D* dialog : window.findChildren<D*>())
            if (dialog->isVisible())
                open = dialog;
        return open != nullptr;
    });
    EXPECT_TRUE(shown);
    return open;
}

// The real dialogs answer later while the page goes on; a view gone by then changes nothing.
TEST_F(ImageBlockFixture, RealPhotoChooserStartsInPicturesAndAnswersLater)
{
    realDialogs = true;
    // The desktop's pictures folder, as its user-dirs file names it.
    const QString pictures = dir.path() + QStringLiteral("/Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/config")));
    QFile dirs(dir.path() + QStringLiteral("/config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
    dirs.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // Must be set before the chooser opens, because Qt looks up the pictures folder through this
    // variable on Linux. The guard below restores it even when an assertion leaves the test early.
    // A null old value means it was unset, so it is removed instead of being set to empty.
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    const auto restore = qScopeGuard([&] {
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    });
    const QString first = picture(QStringLiteral("a.png"), 10, 10);
    const QString added = picture(QStringLiteral("b.png"), 12, 12);
    ImageContent content(QStringLiteral("c1"), first);
    QWidget window;
    // The window now also owns the view and would delete it as its child, so the fixture's pointer
    // has to be reset before the window goes out of scope.
    make(content, true)->setParent(&window);
    window.show();

    // The coroutine runs up to the open dialog and suspends there. Keeping the task lets the test
    // act while the dialog waits, then await the rest.
    auto adding = view->addPhotos();
    auto* dialog = openDialog<QFileDialog>(window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(content.imagePaths, QStringList{first});
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), QDir::cleanPath(pictures));
    EXPECT_EQ(dialog->nameFilters(),
              QStringList{QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    tavora::test::acceptFileDialog(dialog, added);
    tavora::test::await(std::move(adding));
    ASSERT_EQ(content.imagePaths.size(), 2);
    EXPECT_EQ(content.imagePaths[0], first);
    EXPECT_EQ(events.count(QStringLiteral("b1=")), 1);

    auto late = view->addPhotos();
    dialog = openDialog<QFileDialog>(window);
    ASSERT_TRUE(dialog);
    // The view dies while its chooser is open. The dialog is still used on the next line, so it
    // must not be owned by the view, and the resumed coroutine must notice the loss before
    // touching the content.
    view.reset();
    tavora::test::acceptFileDialog(dialog, added);
    tavora::test::await(std::move(late));
    EXPECT_EQ(content.imagePaths.size(), 2);
    EXPECT_EQ(events.count(QStringLiteral("b1=")), 1);
}

TEST_F(ImageBlockFixture, RealCropDialogAnswersLater)
{
    realDialogs = true;
    const QString first = picture(QStringLiteral("a.png"), 200, 100);
    ImageContent content(QStringLiteral("c1"), first);
    QWidget window;
    make(content, true)->setParent(&window);
    window.show();

    auto cropping = view->cropFirst();
    auto* dialog = openDialog<CropDialog>(window);
    ASSERT_TRUE(dialog);
    // Opening the dialog alone changes nothing; the path is replaced only after the answer.
    EXPECT_EQ(content.imagePaths, QStringList{first});
    dialog->cropView()->setCropRect(QRectF(0, 0, 50, 100));
    dialog->findChild<QPushButton*>(QStringLiteral("crop-confirm"))->click();
    tavora::test::await(std::move(cropping));
    ASSERT_EQ(content.imagePaths.size(), 1);
    const QString cropped = content.imagePaths[0];
    EXPECT_NE(cropped, first);
    EXPECT_EQ(QImage(cropped).size(), QSize(50, 100));
    EXPECT_EQ(events.count(QStringLiteral("b1=")), 1);

    auto late = view->cropFirst();
    dialog = openDialog<CropDialog>(window);
    ASSERT_TRUE(dialog);
    // The crop is confirmed after the view has gone, so the content keeps the path from the first
    // round and no second report is made.
    view.reset();
    dialog->findChild<QPushButton*>(QStringLiteral("crop-confirm"))->click();
    tavora::test::await(std::move(late));
    EXPECT_EQ(content.imagePaths, QStringList{cropped});
    EXPECT_EQ(events.count(QStringLiteral("b1=")), 1);
}

TEST_F(ImageBlockFixture, ACropDialogGoneBeforeItAnsweredCropsNothing)
{
    realDialogs = true;
    const QString first = picture(QStringLiteral("a.png"), 200, 100);
    ImageContent content(QStringLiteral("c1"), first);
    QWidget window;
    make(content, true)->setParent(&window);
    window.show();

    auto cropping = view->cropFirst();
    auto* dialog = openDialog<CropDialog>(window);
    ASSERT_TRUE(dialog);
    // Here the dialog is destroyed without any answer. The waiting task still has to finish, with
    // no crop, instead of staying suspended for good.
    delete dialog;
    ASSERT_TRUE(tavora::test::runUntil([&] { return cropping.isReady(); }));
    EXPECT_EQ(content.imagePaths, QStringList{first});
    EXPECT_EQ(events.count(QStringLiteral("b1=")), 0);
    // Deletes the view before `window` is destroyed; otherwise the window would delete its child
    // and the fixture would delete it again.
    view.reset();
}

TEST_F(ImageBlockFixture, ViewerPagesWithTheRightControls)
{
    const QStringList paths = {picture(QStringLiteral("a.png"), 10, 10),
                               picture(QStringLiteral("b.png"), 10, 10),
                               picture(QStringLiteral("c.png"), 10, 10)};
    ImageContent one(QStringLiteral("c1"), paths.first());
    auto* v = make(one, false);
    v->openCollection(0);
    ASSERT_TRUE(v->viewer());
    EXPECT_TRUE(v->viewer()->isVisible());
    EXPECT_EQ(v->viewer()->counter()->text(), QStringLiteral("1 of 1"));
    EXPECT_FALSE(v->viewer()->previousButton()->isVisibleTo(v->viewer()));
    EXPECT_FALSE(v->viewer()->nextButton()->isVisibleTo(v->viewer()));
    EXPECT_EQ(v->viewer()->closeButton()->toolTip(), QStringLiteral("Close collection"));
    v->viewer()->closeButton()->click();
    // viewer() reads a guarded pointer that turns null once the dialog is deleted. That happens
    // after the click has returned, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v->viewer(); }, 60000));

    ImageContent several(QStringLiteral("c2"), QString(), paths);
    v = make(several, false);
    // An index past the end is brought back to the last page, here 2, which the counter shows as
    // 3.
    v->openCollection(99);
    ASSERT_TRUE(v->viewer());
    ImageCollectionViewer* viewer = v->viewer();
    EXPECT_EQ(viewer->counter()->text(), QStringLiteral("3 of 3"));
    EXPECT_TRUE(viewer->previousButton()->isVisibleTo(viewer));
    EXPECT_FALSE(viewer->nextButton()->isVisibleTo(viewer));
    viewer->previousButton()->click();
    EXPECT_EQ(viewer->counter()->text(), QStringLiteral("2 of 3"));
    EXPECT_TRUE(viewer->nextButton()->isVisibleTo(viewer));
    // A swipe to the left shows the next page, a short drag does nothing.
    viewer->resize(800, 600);
    // The distance is release minus press: 380 − 500 = −120 goes forward, from index 1 to 2. The
    // next drag of +40 is too short; had it counted, it would have gone back to 1. The last one,
    // +200, does go back.
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(500, 300));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(380, 300));
    EXPECT_EQ(viewer->index(), 2);
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(500, 300));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(540, 300));
    EXPECT_EQ(viewer->index(), 2);
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(500, 300));
    EXPECT_EQ(viewer->index(), 1);
    viewer->move(-1);
    viewer->move(-1); // stays on the first page
    EXPECT_EQ(viewer->index(), 0);
    EXPECT_FALSE(viewer->previousButton()->isVisibleTo(viewer));
    // The viewer works on its own copy of the paths.
    several.imagePaths.clear();
    viewer->move(1);
    EXPECT_EQ(viewer->counter()->text(), QStringLiteral("2 of 3"));

    ImageContent none(QStringLiteral("c3"), QString());
    // An empty path leaves the content without pictures, so there is nothing to page through and
    // no viewer is created.
    v = make(none, false);
    v->openCollection(0);
    EXPECT_FALSE(v->viewer());
}

TEST_F(ImageBlockFixture, PicturesThatCannotLoadFailAloneWithoutARatio)
{
    QNetworkAccessManager network;
    ImageCache cache(&store, &network);
    int loaded = 0;
    cache.onLoaded = [&loaded] { ++loaded; };
    // Nothing listens on port 1: the download fails at once.
    const QString remote = QStringLiteral("http://127.0.0.1:1/photo.png");
    // The first request only starts the download. Its outcome arrives through the event loop, so
    // the entry is pending until onLoaded has been called.
    EXPECT_EQ(cache.get(remote).status, ImageCache::Status::pending);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded == 1; }, 60000));
    EXPECT_EQ(cache.get(remote).status, ImageCache::Status::failed);

    QFile broken(dir.path() + QStringLiteral("/broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const QString good = picture(QStringLiteral("good.png"), 30, 10);
    // Local files are settled within the first get(), with no waiting, and a failure is kept per
    // path: the good picture still loads after two bad ones.
    EXPECT_EQ(cache.get(broken.fileName()).status, ImageCache::Status::failed);
    EXPECT_EQ(cache.get(dir.path() + QStringLiteral("/gone.png")).status,
              ImageCache::Status::failed);
    EXPECT_EQ(cache.get(good).status, ImageCache::Status::ready);
    // A file past the size cap is not read at all (a sparse file: no disk is used).
    const QString huge = picture(QStringLiteral("huge.png"), 30, 10);
    // One byte over the cap. The file still begins with a complete PNG, so it is the size that
    // makes it fail.
    ASSERT_TRUE(QFile::resize(huge, kLocalImageMaxBytes + 1));
    EXPECT_EQ(cache.get(huge).status, ImageCache::Status::failed);

    // A remote first picture never gives a ratio, so a drag never snaps.
    ImageContent content(QStringLiteral("c1"), QString(), {remote, good});
    auto* v = make(content, true);
    EXPECT_FALSE(v->aspectRatio());
    v->resizeStep(0, 55);
    // 150 + 55, inside the bounds and left unsnapped.
    EXPECT_DOUBLE_EQ(content.height, 205);
}

TEST_F(ImageBlockFixture, AMissingPictureShowsOnceItsFileArrives)
{
    const QString later = dir.path() + QStringLiteral("/later.png");
    const QString other = dir.path() + QStringLiteral("/other.png");
    ImageContent content(QStringLiteral("c1"), later);
    auto* v = make(content, false);
    EXPECT_FALSE(v->aspectRatio());
    EXPECT_EQ(v->cache().get(later).status, ImageCache::Status::failed);

    // Another file's arrival changes nothing; this one's is read at once.
    picture(QStringLiteral("later.png"), 30, 10);
    picture(QStringLiteral("other.png"), 30, 10);
    // Both files exist by now, yet the failed entry stays: it is an announcement of the same path
    // that triggers a new read, not the file's presence.
    store.announceArrival(other);
    EXPECT_EQ(v->cache().get(later).status, ImageCache::Status::failed);
    store.announceArrival(later);
    EXPECT_EQ(v->cache().get(later).status, ImageCache::Status::ready);
    ASSERT_TRUE(v->aspectRatio());
    EXPECT_DOUBLE_EQ(*v->aspectRatio(), 3.0);

    // A cache that is gone hears nothing.
    view.reset();
    store.announceArrival(later);
}

TEST(CropDialogTest, CancelGivesNothing)
{
    CropDialog dialog(png(80, 40));
    dialog.show();
    // The button is found by its label, so changing that text means changing this test as well;
    // otherwise nothing would be clicked.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    EXPECT_FALSE(dialog.result());
    // The crop starts out as the whole picture.
    EXPECT_EQ(dialog.cropView()->cropRect(), QRect(0, 0, 80, 40));
    dialog.cropView()->setCropRect(QRectF(-10, -10, 500, 500)); // kept inside the picture
    EXPECT_EQ(dialog.cropView()->cropRect(), QRect(0, 0, 80, 40));
}

} // namespace
} // namespace tavora::notes::canvas
