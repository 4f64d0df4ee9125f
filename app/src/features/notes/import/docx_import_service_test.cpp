/*
 * Builds small Word packages in memory, runs them through the import service and checks the saved
 * document, the image store and the log. The string helpers make XML fragments, packageOf zips
 * them under their part names, and the fixture imports the bytes and loads the result back through
 * the library. Clock, library and image store are shared by the service and the checks, so a test
 * must set the folder context before it imports. The failure tests also check what must be left
 * behind: no document, no stored picture, and a refusal message only for a passed limit.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "docx_import_service.h"
#include "src/core/clock.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::importing {
namespace {

using namespace tavora::test;

const QString kWordNs = QStringLiteral("xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" xmlns:a=\"urn:a\"");

QByteArray mainPart(const QString& body)
{
    // Both values go in through one arg() call, which replaces in a single pass, so a "%1" inside
    // the body is left alone.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<w:document %1><w:body>%2</w:body></w:document>")
        .arg(kWordNs, body)
        .toUtf8();
}

QString bodyPara(const QString& text, const QString& pPr = {})
{
    // With no pPr argument the paragraph still carries an empty w:pPr element, so the plain case
    // also covers a paragraph whose properties say nothing.
    return QStringLiteral("<w:p><w:pPr>%1</w:pPr><w:r><w:t>%2</w:t></w:r></w:p>").arg(pPr, text);
}

QString pictureParagraph(const QString& rel)
{
    // Holds only the elements on the way to the blip. The r:embed value is a relationship id, so
    // the picture is found only if the package has a rels part that maps that id to a target.
    return QStringLiteral("<w:p><w:r><w:drawing><a:graphic><a:blip r:embed=\"%1\"/>"
                          "</a:graphic></w:drawing></w:r></w:p>")
        .arg(rel);
}

// Entries are written in the order given. A refused entry is recorded with its name by EXPECT,
// since ASSERT cannot be used in a function that returns a value, and the package is finished all
// the same.
QByteArray packageOf(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    ZipWriter writer;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.add(name, bytes)) << name.toStdString();
    return writer.finish();
}

// The length is given by hand and must follow the literal: 8 signature bytes and 14 bytes of text
// make 22. The content only has to be copied byte for byte; it is no decodable picture.
const QByteArray kPngBytes = QByteArray("\x89PNG\r\n\x1a\n picture bytes", 22);

class DocxImportServiceTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test writes to a path made
    // from an invalid directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::optional<DocumentMeta> import(const QByteArray& bytes, const QString& name = "Lecture")
    {
        // Waits for the coroutine to finish, so a test can look at the library and the store on
        // the next line.
        return await(service.importFromBytes(bytes, name));
    }

    // Names only, without the directory. A store directory that does not exist also gives an empty
    // list, so the checks for "no pictures" hold whether or not it was made.
    QStringList storedPictures() const { return QDir(images.assetsDir()).entryList(QDir::Files); }

    DocumentPages load(const DocumentMeta& meta)
    {
        // Goes through the library with the folder and id from the meta, so a wrong folder in the
        // meta would show up here. A failed load is recorded and turned into empty pages, as an
        // empty optional must not be dereferenced.
        auto pages = await(library.load(meta.folderId, meta.id));
        EXPECT_TRUE(pages.has_value());
        return pages ? std::move(*pages) : DocumentPages{};
    }

    // The order of these members matters: each is built from ones above it, and they are destroyed
    // in reverse, so the service goes first and the directory is deleted last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    ImageStore images{clock, docs};
    DocxImportService service{library, images, clock};
};

TEST_F(DocxImportServiceTest, ImportsHeadingsListsTablesAndPicturesIntoTheCurrentFolder)
{
    // Two ways to a heading: one style is called "heading 1", the other has a plain name but an
    // outline level. Outline levels count from 0, so the value 1 is expected as heading level 2.
    const QByteArray styles =
        QStringLiteral(
            "<w:styles %1><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name "
            "w:val=\"heading 1\"/></w:style><w:style w:styleId=\"Sub\"><w:name w:val=\"Sub\"/>"
            "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style></w:styles>")
            .arg(kWordNs)
            .toUtf8();
    // A paragraph's numId leads to a w:num, which leads to an abstractNum: 1 goes to 4, a bullet,
    // and 2 goes to 5, whose level names no format and is expected as a numbered list.
    const QByteArray numbering =
        QStringLiteral(
            "<w:numbering %1><w:abstractNum w:abstractNumId=\"4\"><w:lvl w:ilvl=\"0\"><w:numFmt "
            "w:val=\"bullet\"/></w:lvl></w:abstractNum><w:abstractNum w:abstractNumId=\"5\"><w:lvl "
            "w:ilvl=\"0\"/></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"4\"/>"
            "</w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"5\"/></w:num></w:numbering>")
            .arg(kWordNs)
            .toUtf8();
    // Three spellings of one picture, a web picture and a side part that no drawing shows.
    const QByteArray rels =
        "<Relationships xmlns=\"urn:rel\">"
        "<Relationship Id=\"rId1\" Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rId2\" Target=\"/word/media/image1.png\"/>"
        "<Relationship Id=\"rId3\" Target=\"./media/../media/image1.png\"/>"
        "<Relationship Id=\"rId4\" Target=\"https://example.com/x.png\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId5\" Target=\"theme/theme1.xml\"/>"
        "<Relationship Id=\"rId6\"/>"
        "</Relationships>";
    // Gives the list properties of a paragraph at the outermost level; the id picks one of the two
    // w:num entries above.
    auto numPr = [](const QString& id) {
        return QStringLiteral("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"%1\"/></w:numPr>")
            .arg(id);
    };
    // The order of these parts is the order of the blocks checked below. The picture with rId4 has
    // an external target and must leave no block.
    const QByteArray body = mainPart(
        bodyPara("Cells", "<w:pStyle w:val=\"Heading1\"/>") +
        bodyPara("Part", "<w:pStyle w:val=\"Sub\"/>") + bodyPara("Dot", numPr("1")) +
        bodyPara("One", numPr("2")) + pictureParagraph("rId1") + pictureParagraph("rId2") +
        pictureParagraph("rId3") + pictureParagraph("rId4") +
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b"
        "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
    const QByteArray bytes = packageOf({{"[Content_Types].xml", "<Types/>"},
                                        {"word/document.xml", body},
                                        {"word/styles.xml", styles},
                                        {"word/numbering.xml", numbering},
                                        {"word/_rels/document.xml.rels", rels},
                                        {"word/theme/theme1.xml", "<theme/>"},
                                        {"word/media/image1.png", kPngBytes}});

    // Must come before the import, as the new document goes to the folder that is current at that
    // time.
    library.setFolderContext(QStringLiteral("folder-1"));
    const auto meta = import(bytes);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->name, "Lecture");
    EXPECT_EQ(meta->folderId, QStringLiteral("folder-1"));
    // The import also makes the new document the folder's current one.
    EXPECT_EQ(await(library.currentId(QStringLiteral("folder-1"))), meta->id);

    // One copy of the picture, and nothing else in the store.
    const QStringList stored = storedPictures();
    // Three drawings name the picture, but their targets come down to the same part, so it is
    // copied once. The theme part is listed in the relationships too and must not reach the store.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().endsWith("_image1.png"));
    EXPECT_EQ(contentOf(images.assetsDir() + u'/' + stored.first()), kPngBytes);

    const DocumentPages pages = load(*meta);
    ASSERT_EQ(pages.size(), 1u);
    const DocumentPageData& page = pages.front();
    EXPECT_EQ(page.title, "Lecture");
    // Two headings, two list items, three pictures and one table make eight; the external picture
    // adds nothing.
    ASSERT_EQ(page.nodes.size(), 8u);
    EXPECT_EQ(TextContent::of(page.nodes[0])->headingLevel, 1);
    EXPECT_EQ(TextContent::of(page.nodes[1])->headingLevel, 2);
    EXPECT_EQ(TextContent::of(page.nodes[2])->blockType, TextBlockType::bulletList);
    EXPECT_EQ(TextContent::of(page.nodes[3])->blockType, TextBlockType::numberedList);
    // Blocks 4 to 6 came from rId1, rId2 and rId3 and must all point at the one stored copy.
    for (int i = 4; i < 7; ++i) {
        ASSERT_NE(ImageContent::of(page.nodes[i]), nullptr);
        EXPECT_EQ(ImageContent::of(page.nodes[i])->imagePath(),
                  images.assetsDir() + u'/' + stored.first());
    }
    ASSERT_NE(TableContent::of(page.nodes[7]), nullptr);
    EXPECT_EQ(TableContent::of(page.nodes[7])->cells[0], (std::vector<QString>{"a", "b"}));

    // One stamp and one counter; the page id is drawn last.
    const QString stamp = QString::number(clock.now().microsecondsSinceEpoch());
    // The eight blocks leave the counter at 16, and the single block of the empty-body test leaves
    // it at 2, which fits two numbers for each block. A change in how many ids are drawn breaks
    // these checks.
    EXPECT_EQ(page.nodes[0].id, "import-text-" + stamp + "-0");
    EXPECT_EQ(page.id, "import-page-" + stamp + "-16");
}

TEST(DocxImportService, NormalizesRelationshipTargets)
{
    // In the second case "media" is added, taken back by ".." and added again. In the last one the
    // ".." segments find nothing to take back and are dropped, so the result cannot climb above
    // the package root.
    const std::vector<std::pair<QString, QString>> cases = {
        {"word/media/image1.png", "word/media/image1.png"},
        {"word/./media/../media/image1.png", "word/media/image1.png"},
        {"word/../customXml/item1.xml", "customXml/item1.xml"},
        {"word//media/a.png", "word/media/a.png"},
        {"../../../etc/passwd", "etc/passwd"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(DocxImportService::normalize(given), expected) << given.toStdString();
}

TEST_F(DocxImportServiceTest, AFileMadeByPandocComesBackWithItsHeadingsListsAndTable)
{
    // A file from a real writer, read from the test data directory, to set against the handmade
    // packages of the other tests.
    QFile file(QStringLiteral(TAVORA_NOTES_TESTDATA "/cells_pandoc.docx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto meta = import(file.readAll(), QStringLiteral("Cells"));
    ASSERT_TRUE(meta.has_value());
    const DocumentPages pages = load(*meta);
    ASSERT_FALSE(pages.empty());
    QStringList headings, bullets, paragraphs;
    int tables = 0;
    // Sorts the text blocks by what they became. Headings keep their level as a prefix, so
    // "2:Transport" checks level and text in one string; blank paragraphs are left out.
    for (const BlockNode& block : pages[0].nodes) {
        if (const TextContent* text = TextContent::of(block)) {
            const QString line = text->paragraphNode().text.text();
            if (text->headingLevel > 0)
                headings << QString::number(text->headingLevel) + ":" + line;
            else if (text->blockType == TextBlockType::bulletList)
                bullets << line;
            else if (!line.trimmed().isEmpty())
                paragraphs << line;
        } else if (block.type == BlockType::table) {
            ++tables;
        }
    }
    EXPECT_EQ(headings, (QStringList{"1:Cell biology", "2:Organelles", "2:Transport"}));
    EXPECT_EQ(bullets, (QStringList{"Nucleus holds the DNA", "Mitochondria make ATP",
                                    "Ribosomes build proteins"}));
    EXPECT_EQ(tables, 1);
    // Only a phrase is looked for, so the test does not depend on how the running text is divided
    // into paragraphs.
    EXPECT_TRUE(paragraphs.join(u'|').contains(QStringLiteral("basic units of life")));
}

TEST_F(DocxImportServiceTest, PackagesWithoutTheMainPartOrWithoutABodyGiveNothing)
{
    // Two different outcomes: a missing main part is logged, while a main part without a body
    // gives no document and no log line.
    LogCapture log;
    EXPECT_EQ(import(packageOf({{"word/other.xml", "<x/>"}})), std::nullopt);
    EXPECT_TRUE(log.has("[Docx] no word/document.xml — not a .docx"));

    // Drops the message of the first import, so that the check for an empty log speaks about the
    // second one only.
    log.clear();
    EXPECT_EQ(import(packageOf({{"word/document.xml", "<w:document xmlns:w=\"urn:w\"/>"}})),
              std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(await(library.list(std::nullopt)).isEmpty());
}

TEST_F(DocxImportServiceTest, EmptyBodyGivesOneEmptyTextBlock)
{
    // The body holds section properties but no paragraph. The page still gets one text block, so
    // it is never without a node.
    const auto meta = import(packageOf({{"word/document.xml", mainPart("<w:sectPr/>")}}));
    ASSERT_TRUE(meta.has_value());
    const DocumentPages pages = load(*meta);
    ASSERT_EQ(pages.front().nodes.size(), 1u);
    ASSERT_NE(TextContent::of(pages.front().nodes[0]), nullptr);
    EXPECT_EQ(TextContent::of(pages.front().nodes[0])->plainText(), "");
    EXPECT_TRUE(pages.front().id.endsWith("-2"));
}

TEST_F(DocxImportServiceTest, MissingSidePartsStillImportTheText)
{
    LogCapture log;
    // Leaves out numbering.xml and the relationships and breaks the styles part. The heading level
    // then has only the style id "Heading2" to come from, a numId without a definition gives a
    // numbered list, and the picture is dropped because nothing maps rId1 to its file.
    const auto meta = import(packageOf(
        {{"word/document.xml", mainPart(bodyPara("Big", "<w:pStyle w:val=\"Heading2\"/>") +
                                        bodyPara("Item", "<w:numPr><w:numId w:val=\"3\"/>"
                                                         "</w:numPr>") +
                                        pictureParagraph("rId1"))},
         {"word/styles.xml", "<w:styles><broken"},
         {"word/media/image1.png", kPngBytes}}));
    ASSERT_TRUE(meta.has_value());
    EXPECT_TRUE(log.hasStart("[Docx] failed to parse word/styles.xml: "));
    const DocumentPages pages = load(*meta);
    ASSERT_EQ(pages.front().nodes.size(), 2u);
    EXPECT_EQ(TextContent::of(pages.front().nodes[0])->headingLevel, 2);
    EXPECT_EQ(TextContent::of(pages.front().nodes[1])->blockType, TextBlockType::numberedList);
    // The picture is in the package, yet without a relationship that leads to it nothing is
    // copied.
    EXPECT_TRUE(storedPictures().isEmpty());
}

TEST_F(DocxImportServiceTest, RefusesBrokenAndHostilePackages)
{
    // Entity b stands for ten times a, so "&b;" would grow to 100 characters. The import must stop
    // at the declarations, before the reference in the body is reached.
    QString laughs = QStringLiteral("<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString logged;
    };
    // The logged texts are prefixes, as the rest of a message may come from the XML parser.
    const std::vector<Case> cases = {
        {"not a zip", "plain text, not a package", "[Docx] import error: The file is not a"},
        {"main part not XML", packageOf({{"word/document.xml", "<w:document><w:body>"}}),
         "[Docx] import error: "},
        {"entities", packageOf({{"word/document.xml", laughs.toUtf8() + mainPart("&b;")}}),
         "[Docx] import error: the part declares entities"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const auto result = await(service.importWithRefusal(c.bytes, "X"));
        EXPECT_EQ(result.meta, std::nullopt);
        // The refusal stays empty because these files are broken or forbidden rather than too
        // costly; the user message is kept for passed limits.
        EXPECT_TRUE(result.refusal.isEmpty());
        EXPECT_TRUE(log.hasStart(c.logged)) << log.lines().join('\n').toStdString();
    }
    EXPECT_TRUE(await(library.list(std::nullopt)).isEmpty());
}

TEST_F(DocxImportServiceTest, ZipBombsAndCrowdedArchivesAreRefusedWithAMessage)
{
    // Limits far below the defaults let small test data pass them. The second service shares the
    // fixture's library, store and clock.
    ReadLimits small;
    small.maxInflatedBytes = 64 * 1024;
    small.maxEntries = 8;
    DocxImportService strict(library, images, clock, small);

    // White space after the root element is legal XML and packs very well, so the size is the only
    // thing wrong with this file.
    const QByteArray padding(1024 * 1024, ' ');
    const QByteArray bomb = packageOf({{"word/document.xml", mainPart(bodyPara("x")) + padding}});
    ASSERT_LT(bomb.size(), 64 * 1024); // small packed, large unpacked
    std::vector<std::pair<QString, QByteArray>> crowd{{"word/document.xml", mainPart("")}};
    // Twelve pictures and the main part make 13 entries, against a limit of 8.
    for (int i = 0; i < 12; ++i)
        crowd.emplace_back(QStringLiteral("word/media/p%1.png").arg(i), kPngBytes);

    // The message counts whole megabytes, so the limit of 64 KB is expected to read as 1 MB.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {bomb, "The file unpacks to more than 1 MB and was not opened."},
        {packageOf(crowd), "The file holds more than 8 files and was not opened."},
    };
    for (const auto& [bytes, message] : cases) {
        LogCapture log;
        const auto result = await(strict.importWithRefusal(bytes, "X"));
        EXPECT_EQ(result.meta, std::nullopt);
        EXPECT_EQ(result.refusal, message);
        EXPECT_TRUE(log.has("[Docx] import error: " + message));
    }
}

TEST_F(DocxImportServiceTest, PicturesOfAFailedImportAreRemoved)
{
    const QByteArray bytes =
        packageOf({{"word/document.xml", mainPart(pictureParagraph("rId1") + bodyPara("after"))},
                   {"word/_rels/document.xml.rels",
                    "<Relationships><Relationship Id=\"rId1\" Target=\"media/a.png\"/>"
                    "</Relationships>"},
                   {"word/media/a.png", kPngBytes}});
    // The library refuses a folder that could name another place: creating fails after the
    // picture was copied.
    library.setFolderContext(QStringLiteral("../elsewhere"));
    LogCapture log;
    // The picture stands first in the body and its part exists, so a copy was made that the failed
    // import has to take back.
    EXPECT_EQ(import(bytes), std::nullopt);
    EXPECT_TRUE(log.hasStart("[Docx] import error: "));
    EXPECT_TRUE(storedPictures().isEmpty());

    // The same file imports once the folder is a real one.
    library.setFolderContext(std::nullopt);
    // Proves that the package itself was good and that the folder alone caused the failure above;
    // it also shows that the same picture can be stored after the clean-up.
    EXPECT_TRUE(import(bytes).has_value());
    EXPECT_EQ(storedPictures().size(), 1);
}

TEST_F(DocxImportServiceTest, LongOrOddPictureNamesStillGiveAStorableFile)
{
    // The file name has 304 characters, more than the 255 bytes that common file systems allow for
    // one name.
    const QString longName = "media/" + QString(300, u'a') + ".png";
    // The second target is resolved from "word/": "media" is added, two ".." take back "media" and
    // "word", and the third finds nothing left. This leads to "x y$.png" at the package root,
    // where the last entry puts it.
    const QByteArray bytes = packageOf(
        {{"word/document.xml", mainPart(pictureParagraph("rId1") + pictureParagraph("rId2"))},
         {"word/_rels/document.xml.rels",
          QStringLiteral("<Relationships><Relationship Id=\"rId1\" Target=\"%1\"/>"
                         "<Relationship Id=\"rId2\" Target=\"media/../../../x y$.png\"/>"
                         "</Relationships>")
              .arg(longName)
              .toUtf8()},
         {"word/" + longName, kPngBytes},
         {"x y$.png", kPngBytes}});
    const auto meta = import(bytes);
    ASSERT_TRUE(meta.has_value());
    const QStringList stored = storedPictures();
    ASSERT_EQ(stored.size(), 2);
    for (const QString& name : stored) {
        // Counted in UTF-8 bytes, as the limit on file names is one of bytes and not of
        // characters.
        EXPECT_LT(name.toUtf8().size(), 255);
        EXPECT_TRUE(name.endsWith(".png"));
        EXPECT_FALSE(name.contains(u' ') || name.contains(u'$'));
    }
}

} // namespace
} // namespace tavora::notes::importing
