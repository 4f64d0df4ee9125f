/*
 * Checks how attachments resolve to sources, how viewer tiles and waveform values are chosen, and
 * how drawings are recorded and exported. The resolver tests share a fixture with a real temporary
 * folder and a made-up storage address, so they need no network. The drawing tests send mouse
 * events to a DrawingArea and read pixels back from the written PNG. The remaining tests call
 * plain functions with fixed inputs.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "attachment_viewer.h"
#include "drawing_canvas_page.h"
#include "media_source.h"
#include "waveform.h"

namespace tavora::cards {
namespace {

// Each test gets a fresh temporary directory holding an "attachments" folder with one file in it.
// The directory is removed with the fixture, so nothing carries over between tests.
class MediaResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        attachments = dir.filePath(QStringLiteral("attachments"));
        ASSERT_TRUE(QDir().mkpath(attachments));
        ownFile = attachments + QStringLiteral("/pic.png");
        QFile file(ownFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is no real image. Resolving looks only at paths and never decodes the file.
        file.write("x");
    }

    MediaResolver resolver() const
    {
        // Joins bucket and key into the URL, so an expected address shows which bucket the
        // resolver picked as well as which key.
        return MediaResolver(attachments, [](const QString& bucket, const QString& key) {
            return QUrl(QStringLiteral("https://store.test/public/") + bucket + u'/' + key);
        });
    }

    static CardAttachment image(const QString& path, std::optional<QString> key = std::nullopt)
    {
        return CardAttachment{.path = path, .type = AttachmentType::image, .storageKey = key};
    }

    QTemporaryDir dir;
    QString attachments;
    QString ownFile;
};

// Runs through the path forms the viewer accepts: a web address is kept, a bare key goes to the
// image or audio bucket, and an empty path uses the storage key or gives none.
TEST_F(MediaResolverTest, ViewerSources)
{
    const MediaResolver r = resolver();
    EXPECT_EQ(r.viewerImage(image(QStringLiteral("https://x.test/a.png"))).url,
              QUrl(QStringLiteral("https://x.test/a.png")));
    EXPECT_EQ(r.viewerImage(image(QStringLiteral("u1/abc.png"))).url,
              QUrl(QStringLiteral("https://store.test/public/flashcard-images/u1/abc.png")));
    EXPECT_EQ(r.viewerAudio(QStringLiteral("u1/clip.m4a")).url,
              QUrl(QStringLiteral("https://store.test/public/flashcard-audio/u1/clip.m4a")));
    EXPECT_EQ(r.viewerImage(image(QString(), QStringLiteral("u1/k.png"))).url,
              QUrl(QStringLiteral("https://store.test/public/flashcard-images/u1/k.png")));
    EXPECT_EQ(r.viewerImage(image(QString())).kind, MediaSource::Kind::none);
    EXPECT_EQ(r.viewerImage(image(ownFile)).kind, MediaSource::Kind::localFile);
    const MediaSource data = r.viewerImage(image(QStringLiteral("data:image/png;base64,aGk=")));
    EXPECT_EQ(data.kind, MediaSource::Kind::bytes);
    EXPECT_EQ(data.bytes, QByteArray("hi"));
}

// Cards of shared sets come from other users: their local paths must not reach this
// device's files outside the attachments folder.
TEST_F(MediaResolverTest, LocalPathsOutsideTheAttachmentsFolderAreNeverOpened)
{
    const MediaResolver r = resolver();
    // The file sits beside the attachments folder and really exists, so a result of none comes
    // from the folder check and not from a failed lookup. The "/../secret.png" path below leads to
    // this same file.
    const QString outside = dir.filePath(QStringLiteral("secret.png"));
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    for (const QString& path :
         {outside, QStringLiteral("/etc/passwd"), attachments + QStringLiteral("/../secret.png")}) {
        EXPECT_EQ(r.viewerImage(image(path)).kind, MediaSource::Kind::none) << path.toStdString();
        EXPECT_EQ(r.viewerAudio(path).kind, MediaSource::Kind::none) << path.toStdString();
        EXPECT_EQ(r.chipImage(image(path)).kind, MediaSource::Kind::none) << path.toStdString();
        EXPECT_EQ(r.chipImage(image(QStringLiteral("file://") + path)).kind,
                  MediaSource::Kind::none);
    }
    // The link's own path lies inside the folder, but its canonical path is the file outside, and
    // that is what isOwnFile compares. The assertion on link() keeps a failed link from passing as
    // a refusal.
    ASSERT_TRUE(QFile::link(outside, attachments + QStringLiteral("/link.png")));
    EXPECT_FALSE(r.isOwnFile(attachments + QStringLiteral("/link.png")));
    EXPECT_TRUE(r.isOwnFile(ownFile));
}

TEST_F(MediaResolverTest, ChipFallsBackOnTheStorageKey)
{
    const MediaResolver r = resolver();
    EXPECT_EQ(r.chipImage(image(QStringLiteral("u1/abc.png"))).url,
              QUrl(QStringLiteral("https://store.test/public/flashcard-images/u1/abc.png")));
    // gone.png passes the folder check but does not exist. With no key the result is none; with
    // "k.png" as key, the next case gets the storage URL.
    EXPECT_EQ(r.chipImage(image(attachments + QStringLiteral("/gone.png"))).kind,
              MediaSource::Kind::none);
    EXPECT_EQ(
        r.chipImage(image(attachments + QStringLiteral("/gone.png"), QStringLiteral("k.png"))).url,
        QUrl(QStringLiteral("https://store.test/public/flashcard-images/k.png")));
    // With both a web address and a key, the chip takes the key.
    EXPECT_EQ(
        r.chipImage(image(QStringLiteral("https://x.test/a.png"), QStringLiteral("k.png"))).url,
        QUrl(QStringLiteral("https://store.test/public/flashcard-images/k.png")));
}

TEST(MediaText, DataUrisAndSpeakableText)
{
    EXPECT_EQ(decodeDataUri(QStringLiteral("data:text/plain,a%20b")), QByteArray("a b"));
    // Without a comma there is no data part, so the result is nullopt and not an empty byte array.
    // In the next line the comma is there, but "@" is outside the Base64 alphabet.
    EXPECT_FALSE(decodeDataUri(QStringLiteral("data:image/png;base64")).has_value());
    EXPECT_FALSE(decodeDataUri(QStringLiteral("data:image/png;base64,@@@")).has_value());
    // One example for each refusal: a web scheme, a data scheme, a leading slash, a storage key
    // and empty text.
    for (const char* address :
         {"https://tts.test/a.mp3", "data:audio/mp3;base64,AA==", "/tmp/a.mp3", "u1/clip.m4a", ""})
        EXPECT_FALSE(isSpeakableText(QString::fromUtf8(address))) << address;
    for (const char* text : {"Bonjour", "guten Morgen", "und/oder"})
        EXPECT_TRUE(isSpeakableText(QString::fromUtf8(text))) << text;
}

TEST(AttachmentViewerTiles, PronunciationByAddressPlaysAndTextIsSpoken)
{
    // Type and label stay the same for both checks. Only the path changes, so it alone moves the
    // tile from audio to pronunciation.
    CardAttachment spoken{.path = QStringLiteral("https://tts.test/a.mp3"),
                          .type = AttachmentType::audio,
                          .label = QStringLiteral("pronunciation")};
    EXPECT_EQ(AttachmentViewer::tileFor(spoken), AttachmentViewer::Tile::audio);
    spoken.path = QStringLiteral("Bonjour");
    EXPECT_EQ(AttachmentViewer::tileFor(spoken), AttachmentViewer::Tile::pronunciation);
    const CardAttachment badDiagram{.path = QStringLiteral("[1]"), .type = AttachmentType::diagram};
    EXPECT_EQ(AttachmentViewer::tileFor(badDiagram), AttachmentViewer::Tile::none);
}

TEST(AttachmentViewerTiles, FilterBySide)
{
    const QList<CardAttachment> all = {
        {.path = QStringLiteral("a"), .side = AttachmentSide::answer},
        {.path = QStringLiteral("b"), .side = AttachmentSide::both},
        {.path = QStringLiteral("q"), .side = AttachmentSide::question}};
    // An attachment for both sides belongs to either filter, so each side yields two of the three.
    // "b" comes first here because the order of the list is kept.
    const auto question = AttachmentViewer::filtered(all, AttachmentSide::question);
    ASSERT_EQ(question.size(), 2);
    EXPECT_EQ(question[0].path, QStringLiteral("b"));
    EXPECT_EQ(AttachmentViewer::filtered(all, AttachmentSide::answer).size(), 2);
    EXPECT_TRUE(AttachmentViewer::filtered(all.mid(0, 1), AttachmentSide::question).isEmpty());
}

TEST(Waveform, BarCountsHighlightsAndTimes)
{
    // The expected counts stay between 12 and 48: a width of 10 still gives 12 bars, and 600 gives
    // no more than 48.
    EXPECT_EQ(waveform::barCount(60), 12);
    EXPECT_EQ(waveform::barCount(600), 48);
    EXPECT_EQ(waveform::barCount(180), 30);
    EXPECT_EQ(waveform::barCount(10), 12);
    int lit = 0;
    for (int i = 0; i < 30; ++i)
        lit += waveform::isHighlighted(i, 30, 0.5) ? 1 : 0;
    // Halfway through 30 bars, 16 are lit and not 15, yet at progress 0.0 even the first bar is
    // dark.
    EXPECT_EQ(lit, 16);
    EXPECT_FALSE(waveform::isHighlighted(0, 30, 0.0));
    // A duration of zero gives 0.0 where a division would have no usable result, and a position
    // past the end is capped at 1.0.
    EXPECT_EQ(waveform::progress(5, 0), 0.0);
    EXPECT_EQ(waveform::progress(20, 10), 1.0);
    EXPECT_EQ(waveform::formatClock(7000), QStringLiteral("0:07"));
    // Minutes run on past 60 with no hours field.
    EXPECT_EQ(waveform::formatClock(75 * 60 * 1000), QStringLiteral("75:00"));
    EXPECT_EQ(waveform::timeText(0, 0, false), QStringLiteral("Audio"));
    // At position 0 the last argument decides whether the position is printed next to the
    // duration. From 3000 ms on it appears with false as well.
    EXPECT_EQ(waveform::timeText(0, 65000, false), QStringLiteral("1:05"));
    EXPECT_EQ(waveform::timeText(0, 65000, true), QStringLiteral("0:00 / 1:05"));
    EXPECT_EQ(waveform::timeText(3000, 65000, false), QStringLiteral("0:03 / 1:05"));
}

// Heights must depend on the path alone, so repeated calls agree while another path differs. Each
// bar stays within 0.25 and 1.0, which leaves none at zero height.
TEST(Waveform, BarsAreStablePerPath)
{
    const auto bars = waveform::barsFor(QStringLiteral("u1/clip.m4a"));
    ASSERT_EQ(bars.size(), 48);
    EXPECT_EQ(bars, waveform::barsFor(QStringLiteral("u1/clip.m4a")));
    EXPECT_NE(bars, waveform::barsFor(QStringLiteral("u1/other.m4a")));
    for (double bar : bars) {
        EXPECT_GE(bar, 0.25);
        EXPECT_LE(bar, 1.0);
    }
}

class DrawingTest : public ::testing::Test {
protected:
    void drag(QPoint from, QPoint to)
    {
        // The move event is built by hand so that it carries the left button as held, as it would
        // in a real drag. sendEvent delivers it at once, before the release.
        QTest::mousePress(&area, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, area.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(&area, &move);
        QTest::mouseRelease(&area, Qt::LeftButton, {}, to);
    }
    QImage exported(qreal ratio)
    {
        // The fixed timestamp gives every export in a test the same file name, so the picture is
        // loaded before the next export can replace it.
        const auto result =
            exportDrawing(&area, ratio, dir.path() + QStringLiteral("/out"), 1734400000123456);
        // EXPECT is needed because ASSERT macros return without a value and do not compile in a
        // function that returns a QImage.
        EXPECT_TRUE(result.has_value());
        return result ? QImage(result->path) : QImage();
    }

    QTemporaryDir dir;
    DrawingArea area;
};

TEST_F(DrawingTest, ExportSizeAndName)
{
    area.resize(60, 40);
    // Neither "made" nor "here" exists yet, so the export has to create nested folders.
    const auto result =
        exportDrawing(&area, 2.0, dir.path() + QStringLiteral("/made/here"), 1734400000123456);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->fileName, QStringLiteral("drawing_1734400000123456.png"));
    EXPECT_EQ(result->path, dir.path() + QStringLiteral("/made/here/drawing_1734400000123456.png"));
    const QImage image(result->path);
    // The 60x40 area at ratio 2.0 gives 120x80 pixels. Nothing was drawn, so the sampled pixel
    // shows the white background.
    EXPECT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(DrawingTest, StrokesFollowThePenAndDragsStayApart)
{
    area.resize(60, 40);
    drag(QPoint(5, 10), QPoint(25, 10));
    drag(QPoint(35, 30), QPoint(55, 30));
    // Each drag adds three entries: the press, the move and an empty point that ends the stroke.
    // Index 2 is therefore the gap between the two drags.
    ASSERT_EQ(area.points().size(), 6);
    EXPECT_FALSE(area.points()[2].has_value());
    // The colour is set after both drags, yet the export must show it, because strokes hold only
    // points and take the pen's current colour. Pixel (15, 10) is the middle of the first stroke.
    area.setPenColor(QColor::fromRgba(0xFFF44336));
    QImage image = exported(1.0);
    EXPECT_EQ(image.pixelColor(15, 10), QColor::fromRgba(0xFFF44336));
    // No segment joins the end of one drag to the start of the next.
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::white));

    area.clear();
    image = exported(1.0);
    EXPECT_EQ(image.pixelColor(15, 10), QColor(Qt::white));
}

TEST(DrawingSwatches, TenColoursBlackFirst)
{
    const QList<QColor> swatches = penSwatches();
    ASSERT_EQ(swatches.size(), 10);
    EXPECT_EQ(swatches.first(), QColor(Qt::black));
    EXPECT_EQ(swatches[6], QColor::fromRgba(0xFF2196F3));
}

} // namespace
} // namespace tavora::cards
