/*
 * Runs the Pages import against packages built in memory, with a real library and image store in a
 * temporary folder and a fake clock. Small builders make the ZIP, PDF and JPEG bytes, and the
 * fixture imports them, loads the resulting page and lists the stored pictures. The tests follow
 * the fallback from preview PDF to notice page, then the choice of entries and the name pattern,
 * and last the refusals and the clean-up after a failure.
 */
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include "pages_import.h"
#include "pdf_import.h"
#include "src/core/clock.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::importing {
namespace {

using namespace tavora::test;

using PagesEntries = std::vector<std::pair<QString, QByteArray>>;

// Entries are added in the order given, which the tests of archive order depend on.
QByteArray pagesPackageOf(const PagesEntries& entries)
{
    ZipWriter writer;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.add(name, bytes)) << name.toStdString();
    return writer.finish();
}

// A PDF whose lines are drawn at the given point sizes, one below the other.
QByteArray pagesPdfWithLines(const std::vector<std::pair<QString, int>>& lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the buffer is read, as the
        // PDF is complete only after that.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one drawing unit is one point, so positions and font sizes share a
        // scale: after a 24 point line at y 80 the next stands at 128.
        writer.setResolution(72);
        QPainter painter(&writer);
        double y = 80;
        for (const auto& [text, size] : lines) {
            painter.setFont(QFont(QStringLiteral("Sans"), size));
            painter.drawText(QPointF(50, y), text);
            y += size * 2;
        }
    }
    return buffer.data();
}

// A real, tiny JPEG. The expectation on save makes a Qt build without a JPEG writer show up here
// and not as a puzzling import failure.
QByteArray pagesJpeg()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    return buffer.data();
}

// The package's names as the App's ZIP reader lists them.
struct PagesOpenedPackage {
    explicit PagesOpenedPackage(const PagesEntries& entries)
    {
        const QByteArray bytes = pagesPackageOf(entries);
        EXPECT_TRUE(file.open() && file.write(bytes) == bytes.size() && file.flush());
        archive = std::make_unique<ZipArchive>(file.fileName());
    }
    // Declared before the archive, so it is destroyed after it: the temporary file stays on disk
    // as long as the archive may read it.
    QTemporaryFile file;
    std::unique_ptr<ZipArchive> archive;
};

// Gives each text block as "level:text", such as "1:Photosynthesis". Blocks without text content
// are skipped, so tests that care about a picture must look at the page's nodes as well.
QStringList pagesTextsOf(const DocumentPageData& page)
{
    QStringList out;
    for (const BlockNode& block : page.nodes)
        if (const TextContent* text = TextContent::of(block))
            out << QString::number(text->headingLevel) + ":" + text->paragraphNode().text.text();
    return out;
}

// Members are built in the order they are declared, and later ones use earlier ones: the documents
// path needs the temporary folder, and the service needs the library, images and clock. Keep that
// order when adding members.
class PagesImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::optional<DocumentMeta> import(const QByteArray& bytes, const QString& name = "Report")
    {
        return await(service.importFromBytes(bytes, name));
    }

    // A folder that does not exist yet lists as empty, so this also works before the first picture
    // is stored.
    QStringList storedPictures() const { return QDir(images.assetsDir()).entryList(QDir::Files); }

    // Uses EXPECT because ASSERT works only in functions that return void. The empty page returned
    // on failure lets the test go on to report instead of reading a missing page.
    DocumentPageData loadOnly(const DocumentMeta& meta)
    {
        auto pages = await(library.load(meta.folderId, meta.id));
        EXPECT_TRUE(pages.has_value() && pages->size() == 1u);
        if (!pages || pages->empty())
            return DocumentPageData({}, {});
        return std::move(pages->front());
    }

    // Matches the ids of an import only while the fake clock still reads what it read during that
    // import.
    QString stamp() const { return QString::number(clock.now().microsecondsSinceEpoch()); }

    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    ImageStore images{clock, docs};
    PagesImportService service{library, images, clock};
};

// Both PDF entries and a picture are present, so the result shows which one wins. The preferred
// PDF stands after the other in the archive, which rules out a choice by position.
TEST_F(PagesImportTest, APreviewPdfWithTextBecomesThePdfDocumentUnderTheChosenName)
{
    const QByteArray preview =
        pagesPdfWithLines({{"Photosynthesis", 24}, {"Plants turn light into sugar.", 11}});
    const QByteArray other = pagesPdfWithLines({{"Fallback preview", 11}});
    library.setFolderContext(QStringLiteral("folder-1"));

    const auto meta = import(pagesPackageOf({{"Index/Document.iwa", "opaque"},
                                             {"preview.pdf", other},
                                             {"QuickLook/Preview.pdf", preview},
                                             {"preview.jpg", pagesJpeg()}}));
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->name, "Report");
    EXPECT_TRUE(meta->nameManuallySet);
    EXPECT_EQ(meta->folderId, QStringLiteral("folder-1"));

    // Listing again shows that the rename reached the library's index, not just the returned
    // value.
    const QList<DocumentMeta> listed = await(library.list(QStringLiteral("folder-1")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().name, "Report");
    EXPECT_TRUE(listed.first().nameManuallySet);

    const DocumentPageData page = loadOnly(*meta);
    EXPECT_TRUE(page.id.startsWith("pdf-page-"));
    EXPECT_EQ(page.title, "Report");
    EXPECT_EQ(pagesTextsOf(page),
              (QStringList{"1:Photosynthesis", "0:Plants turn light into sugar."}));
    // The picture in the package is read but not stored once the PDF has given a document.
    EXPECT_TRUE(storedPictures().isEmpty());
}

// A PDF without text still gives a document of its own, so the import ends there and the Pages
// notice page is not built.
TEST_F(PagesImportTest, APreviewPdfWithoutTextGivesThePdfNoticeNotThePagesNotice)
{
    const auto meta = import(pagesPackageOf({{"preview.pdf", pagesPdfWithLines({})}}));
    ASSERT_TRUE(meta.has_value());
    const DocumentPageData page = loadOnly(*meta);
    EXPECT_TRUE(page.id.startsWith("pdf-page-"));
    EXPECT_EQ(pagesTextsOf(page), QStringList{"0:" + kPdfNoTextNotice});
}

// The PDF import fails here without a refusal, which is the case that leads on to the notice page.
// The thumbnail is passed over because its name lacks "preview"; the third entry matches despite
// its folder, its capitals and the text before the suffix.
TEST_F(PagesImportTest, ADamagedPreviewPdfFallsBackToTheNoticeWithThePreviewPicture)
{
    const QByteArray picture = pagesJpeg();
    LogCapture log;
    // The stored copy is named "preview.jpg" whatever the entry was called.
    const auto meta = import(pagesPackageOf({{"QuickLook/Preview.pdf", "%PDF-1.7\nbroken"},
                                             {"QuickLook/Thumbnail.jpg", "not this one"},
                                             {"Data/My Preview $1.JPEG", picture}}));
    ASSERT_TRUE(meta.has_value());
    EXPECT_TRUE(log.hasStart("[PDF import] error: "));
    // The notice page is made with create and skips the rename that marks a name as set by hand.
    EXPECT_FALSE(meta->nameManuallySet);

    const QStringList stored = storedPictures();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().endsWith("_preview.jpg"));
    EXPECT_EQ(contentOf(images.assetsDir() + u'/' + stored.first()), picture);

    const DocumentPageData page = loadOnly(*meta);
    EXPECT_EQ(page.title, "Report");
    ASSERT_EQ(page.nodes.size(), 3u);
    EXPECT_EQ(pagesTextsOf(page),
              (QStringList{"1:" + kPagesNoticeHeading, "0:" + kPagesNoticeText}));
    EXPECT_EQ(TextContent::of(page.nodes[0])->fontSize, 28);
    EXPECT_EQ(TextContent::of(page.nodes[1])->fontSize, 16);
    const ImageContent* image = ImageContent::of(page.nodes[2]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imagePath(), images.assetsDir() + u'/' + stored.first());

    // Each block takes two numbers, its own and its content's, and the page takes the next: 0 to 5
    // for three blocks, then 6. Number 3 belongs to the second text's content.
    const QString s = stamp();
    EXPECT_EQ(page.nodes[0].id, "pages-text-" + s + "-0");
    EXPECT_EQ(page.nodes[0].content->id(), "pages-textdata-" + s + "-1");
    EXPECT_EQ(page.nodes[1].id, "pages-text-" + s + "-2");
    EXPECT_EQ(page.nodes[2].id, "pages-image-" + s + "-4");
    EXPECT_EQ(image->id(), "pages-imagedata-" + s + "-5");
    EXPECT_EQ(page.id, "pages-page-" + s + "-6");
}

// With two blocks the numbers 0 to 3 are used up, so the page gets 4. The thumbnail is a valid
// JPEG, so it is left out because of its name and not its content.
TEST_F(PagesImportTest, APackageWithoutPreviewsGivesTheTwoNoticeBlocks)
{
    const auto meta = import(pagesPackageOf({{"Index/Document.iwa", "opaque"},
                                             {"Data/", {}},
                                             {"QuickLook/Thumbnail.jpg", pagesJpeg()}}));
    ASSERT_TRUE(meta.has_value());
    const DocumentPageData page = loadOnly(*meta);
    EXPECT_EQ(pagesTextsOf(page),
              (QStringList{"1:" + kPagesNoticeHeading, "0:" + kPagesNoticeText}));
    EXPECT_EQ(page.nodes.size(), 2u);
    EXPECT_EQ(page.id, "pages-page-" + stamp() + "-4");
    EXPECT_TRUE(storedPictures().isEmpty());
}

TEST(PagesPreviews, EntriesAreTriedInOrderByExactName)
{
    struct Case {
        const char* what;
        QStringList names;
        std::optional<QString> pdf;
        std::optional<QString> image;
    };
    // The fixed names must match in case, while the pattern ignores it. Cases whose archive order
    // runs against the preferred order show that the fixed list wins; "b/preview2.jpeg" before
    // "a/preview1.jpg" shows that pattern matches follow the archive and are not sorted.
    const std::vector<Case> cases = {
        {"quick look first", {"preview.pdf", "QuickLook/Preview.pdf"}, "QuickLook/Preview.pdf", {}},
        {"root pdf", {"preview.pdf", "Preview.PDF"}, "preview.pdf", {}},
        {"case counts", {"quicklook/preview.pdf", "Preview.pdf"}, {}, {}},
        {"jpg before web", {"preview-web.jpg", "preview.jpg"}, {}, "preview.jpg"},
        {"web before pattern",
         {"Data/PreviewImage.JPEG", "preview-web.jpg"},
         {},
         "preview-web.jpg"},
        {"pattern",
         {"QuickLook/Thumbnail.jpg", "Data/PreviewImage.JPEG"},
         {},
         "Data/PreviewImage.JPEG"},
        {"first in archive order", {"b/preview2.jpeg", "a/preview1.jpg"}, {}, "b/preview2.jpeg"},
        {"thumbnail only", {"QuickLook/Thumbnail.jpg", "preview.png"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PagesEntries entries;
        for (const QString& name : c.names)
            entries.emplace_back(name, "x");
        // The content "x" is enough, since the choice looks at names alone.
        PagesOpenedPackage package(entries);
        EXPECT_EQ(pagesPreviewPdf(*package.archive), c.pdf);
        EXPECT_EQ(pagesPreviewImage(*package.archive), c.image);
    }
}

// Each name is checked against the expected answer and against the regular expression itself, so
// the hand-written check cannot drift from the pattern it stands for.
TEST(PagesPreviews, ImageNamesFollowThePattern)
{
    const QRegularExpression pattern(QStringLiteral("preview.*\\.jpe?g$"),
                                     QRegularExpression::CaseInsensitiveOption);
    // The line feed cases are the subtle ones: one at the very end is allowed, two are not, and
    // one between the word and the suffix spoils the match unless a later "preview" follows it.
    const std::vector<std::pair<QString, bool>> cases = {
        {"Data/PreviewImage.JPEG", true},
        {"QuickLook/Thumbnail.jpg", false},
        {"preview.jpg", true},
        {"xPREVIEW-1.JpEg", true},
        {".jpgpreview.jpg", true},
        {"preview.jpg.png", false},
        {"preview.jpgx", false},
        {"previewjpg", false},
        {"previe.jpg", false},
        {"jpg.preview", false},
        {"preview\n.jpg", false},
        {"preview\nx preview.jpg", true},
        {"preview.jpg\n", true},
        {"preview.jpg\n\n", false},
        {"preview.jpg/", false},
        {QString(), false},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(pagesPreviewImageName(name), expected);
        EXPECT_EQ(pattern.match(name).hasMatch(), expected);
    }
    // Many starts of the word and no ending: every start would be tried against the rest.
    EXPECT_FALSE(pagesPreviewImageName(QStringLiteral("preview").repeated(20'000) + ".png"));
    // The name has 140,000 characters before the suffix. The search runs backwards from there and
    // finds the last "preview" at once, at 139,993.
    EXPECT_TRUE(pagesPreviewImageName(QStringLiteral("preview").repeated(20'000) + ".jpg"));
}

// Tells two kinds of failure apart: a package over the limits gives a refusal for the user, while
// bytes that are no ZIP archive give an empty refusal and just a log line. Neither may leave a
// document or a picture.
TEST_F(PagesImportTest, BrokenAndCostlyPackagesAreRefused)
{
    ReadLimits small;
    small.maxInflatedBytes = 64 * 1024;
    small.maxEntries = 8;
    PagesImportService strict(library, images, clock, small);

    // One megabyte of spaces packs to very little but unpacks to 16 times the 64 KB limit.
    const QByteArray padding(1024 * 1024, ' ');
    const QByteArray pdfBomb =
        pagesPackageOf({{"QuickLook/Preview.pdf", pagesPdfWithLines({}) + padding}});
    const QByteArray pictureBomb = pagesPackageOf({{"preview.jpg", pagesJpeg() + padding}});
    // Makes sure the packed size is below the limit, so that the refusal can come only from the
    // unpacked size.
    ASSERT_LT(pdfBomb.size(), 64 * 1024); // small packed, large unpacked
    PagesEntries crowd;
    // Twelve entries against a limit of eight, each one byte long, so the count is what gets
    // refused and not the size.
    for (int i = 0; i < 12; ++i)
        crowd.emplace_back(QStringLiteral("Data/p%1.jpg").arg(i), "x");

    const QString tooLarge = "The file unpacks to more than 1 MB and was not opened.";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString refusal;
        QString logged;
    };
    const std::vector<Case> cases = {
        {"not a zip",
         "plain text, not a package",
         {},
         "[Pages import] error: The file is not a valid ZIP archive."},
        {"empty", {}, {}, "[Pages import] error: "},
        {"pdf bomb", pdfBomb, tooLarge, "[Pages import] error: " + tooLarge},
        {"picture bomb", pictureBomb, tooLarge, "[Pages import] error: " + tooLarge},
        {"crowded", pagesPackageOf(crowd), "The file holds more than 8 files and was not opened.",
         "[Pages import] error: The file holds more than 8 files and was not opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Calls the variant that returns the refusal, as importFromBytes would drop it.
        const PagesImportResult result = await(strict.importWithRefusal(c.bytes, "X"));
        EXPECT_EQ(result.meta, std::nullopt);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_TRUE(log.hasStart(c.logged)) << log.lines().join('\n').toStdString();
    }
    // Checked once after the loop, so it covers what all the cases together might have left.
    EXPECT_TRUE(await(library.list(std::nullopt)).isEmpty());
    EXPECT_TRUE(storedPictures().isEmpty());
}

// Covers the removal in the failure path: the picture is stored before the document is created, so
// a failing create would otherwise leave a file that no document uses.
TEST_F(PagesImportTest, APictureStoredBeforeAFailedCreateIsRemoved)
{
    const QByteArray bytes = pagesPackageOf({{"preview.jpg", pagesJpeg()}});
    // The library refuses a folder that could name another place: creating fails after the
    // picture was stored.
    library.setFolderContext(QStringLiteral("../elsewhere"));
    LogCapture log;
    EXPECT_EQ(import(bytes), std::nullopt);
    EXPECT_TRUE(log.hasStart("[Pages import] error: "));
    EXPECT_TRUE(storedPictures().isEmpty());

    // The same bytes succeed in the default folder and store one picture, which shows that the
    // package did have a picture to store and that the empty listing above means something.
    library.setFolderContext(std::nullopt);
    EXPECT_TRUE(import(bytes).has_value());
    EXPECT_EQ(storedPictures().size(), 1);
}

} // namespace
} // namespace tavora::notes::importing
