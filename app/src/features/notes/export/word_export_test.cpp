/*
 * Exports documents and reads the result back as another program would: the package is unzipped,
 * its XML parsed, and paragraphs, table rows and picture references compared with what the blocks
 * held. Helpers build blocks and open packages, and the fixture owns the temporary folder, image
 * store and typesetter that the picture sources point to. Exact markup is checked for small
 * documents, and a larger two-page document serves the checks on structure. The last fixture tests
 * hand that document to pandoc and LibreOffice and are skipped where those are not installed.
 * Checks that depend on typeset formulas run only when the typesetter is ready.
 */
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "../library/image_store.h"
#include "export_keys.h"
#include "src/core/clock.h"
#include "src/core/zip_archive.h"
#include "src/features/notes/math/math_typesetter.h"
#include "src/features/notes/model/smartart/smartart_models.h"
#include "word_export.h"

using namespace tavora;
using namespace tavora::notes;
using namespace tavora::notes::exporting;

namespace {

// Elements are matched by this namespace and not by the "w:" prefix, so the parsed checks would
// survive another prefix; the checks on raw markup would not.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// A one-coloured picture encoded by Qt. Its size ends up in the PNG header, which is what the size
// checks depend on.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

template <typename T>
BlockNode blockOf(std::unique_ptr<T> content)
{
    // Read before the content is moved. Inside the constructor call the order of evaluating
    // arguments is not fixed, and `content` could already be empty.
    const QString id = content->id() + QStringLiteral("-block");
    return BlockNode(id, std::move(content));
}

BlockNode textBlock(const QString& id, const QString& text, TextContent::Style style = {})
{
    return blockOf(std::make_unique<TextContent>(id, text, style));
}

TextContent::Style listStyle(TextBlockType type)
{
    TextContent::Style style;
    style.blockType = type;
    return style;
}

TextContent::Style headingStyle(int level)
{
    TextContent::Style style;
    style.headingLevel = level;
    return style;
}

// What a reader of the package sees: its parts, and the document's paragraphs as text.
struct OpenedPackage {
    // In the order the archive lists them, which the package test compares with the order of
    // writing.
    QStringList names;
    QHash<QString, QByteArray> parts;
    QStringList paragraphs; // the text of every top-level or cell paragraph, in order
    // Every w:tr of the document, over all its tables together.
    int tableRows = 0;
    QStringList embeds; // r:embed of every picture, in order
    // Stays empty when word/document.xml parsed to its end, so tests check it before they trust
    // the paragraphs.
    QString xmlError;
};

// Goes through a file because ZipArchive opens a path. Then one pass over word/document.xml fills
// the paragraphs, rows and embeds together.
OpenedPackage openPackage(const QByteArray& bytes)
{
    OpenedPackage out;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/out.docx");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before the archive is opened, so that buffered bytes have reached the disk.
    file.close();
    ZipArchive archive(path);
    out.names = archive.names();
    for (const QString& name : out.names)
        out.parts.insert(name, archive.read(name));

    // If the part is absent, value() gives empty bytes; the reader then reports an early end of
    // the document, which lands in xmlError.
    QXmlStreamReader xml(out.parts.value(QStringLiteral("word/document.xml")));
    QString paragraph;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.namespaceUri() == kW) {
            // A paragraph's text is gathered from its w:t elements alone. Line breaks and pictures
            // add nothing, so text on both sides of them is joined directly.
            if (xml.name() == u"p")
                paragraph.clear();
            else if (xml.name() == u"t")
                paragraph += xml.readElementText();
            else if (xml.name() == u"tr")
                ++out.tableRows;
        } else if (xml.isStartElement() && xml.name() == u"blip") {
            // The embed attribute is looked up with its namespace, because the reader does not
            // find a prefixed attribute by its bare local name.
            out.embeds.append(
                xml.attributes()
                    .value(
                        QStringLiteral(
                            "http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                        QStringLiteral("embed"))
                    .toString());
        } else if (xml.isEndElement() && xml.namespaceUri() == kW && xml.name() == u"p") {
            // Added at the end tag, so a paragraph without any text still counts, as an empty
            // string.
            out.paragraphs.append(paragraph);
        }
    }
    if (xml.hasError())
        out.xmlError = xml.errorString();
    return out;
}

// For checks on exact markup, which the parsed form no longer shows.
QString documentXml(const QByteArray& bytes)
{
    return QString::fromUtf8(openPackage(bytes).parts.value(QStringLiteral("word/document.xml")));
}

// What the blocks, title and contents wrote, without the document's fixed head and tail. The text
// ends at the first w:sectPr, which the tail opens with.
QString bodyOf(const QString& xml)
{
    // "<w:body>" is 8 characters long.
    const qsizetype start = xml.indexOf(QStringLiteral("<w:body>")) + 8;
    return xml.mid(start, xml.indexOf(QStringLiteral("<w:sectPr>")) - start);
}

DocumentPages onePage(std::vector<BlockNode> nodes)
{
    DocumentPages pages;
    pages.push_back(DocumentPageData("page", "Page", std::move(nodes)));
    return pages;
}

// Gives each test its own folder, store and typesetter. Files that a test writes go away with the
// folder.
class WordExportTest : public ::testing::Test {
protected:
    // Writes a file into the test's folder and returns its path. A name used again replaces the
    // earlier file, and the data is flushed when `file` goes out of scope on return.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Two pages with headings, lists, a table, a formula, pictures and blocks without output.
    DocumentPages document()
    {
        std::vector<BlockNode> first;
        // The spaces around the text have to be gone in the contents list, where "Cells" is
        // expected.
        first.push_back(textBlock("h1", "  Cells  ", headingStyle(1)));
        // The numbering expected from these blocks: "Nucleus" is 1, the next block is 2 for both
        // of its paragraphs, the bullet ends the list, and "Golgi" starts again at 1.
        first.push_back(textBlock("n1", "Nucleus", listStyle(TextBlockType::numberedList)));
        std::vector<DocNode> twoParagraphs;
        twoParagraphs.push_back(DocNode::paragraph("a", AttributedText("Membrane")));
        twoParagraphs.push_back(DocNode::paragraph("b", AttributedText("Wall")));
        first.push_back(blockOf(std::make_unique<TextContent>(
            "n2", std::move(twoParagraphs), listStyle(TextBlockType::numberedList))));
        first.push_back(textBlock("b1", "Ribosome", listStyle(TextBlockType::bulletList)));
        first.push_back(textBlock("n3", "Golgi", listStyle(TextBlockType::numberedList)));
        auto table = std::make_unique<TableContent>("table", 2, 3);
        // The cell "$x^2$" becomes a picture when formulas can be typeset, so it counts among the
        // pictures. The first row is the header and is expected in bold.
        table->cells = {{"Part", "Role", "Size"}, {"Cell", "Life", "$x^2$"}};
        table->title = QStringLiteral(" Parts ");
        first.push_back(blockOf(std::move(table)));
        first.push_back(blockOf(std::make_unique<MathContent>("math", "E = mc^2")));
        // One readable file and one that does not exist. The readable one is shown, and the
        // missing one is expected to leave no "[Image]" behind.
        auto image = std::make_unique<ImageContent>(
            "image", QString(), QStringList{photo, dir.path() + QStringLiteral("/missing.png")});
        image->caption = QStringLiteral("A cell");
        first.push_back(blockOf(std::move(image)));
        // Without a title the chart's placeholder is the bare "[Chart]".
        first.push_back(blockOf(std::make_unique<ChartContent>(
            "chart", ChartType::bar, QStringList{}, std::vector<ChartSeries>{})));
        first.push_back(blockOf(std::make_unique<FlashcardContent>("cards")));
        // Left without nodes of its own, yet it still counts as one of the five pictures.
        first.push_back(blockOf(std::make_unique<SmartArtContent>("art")));

        std::vector<BlockNode> second;
        // A numbered item that opens the second page, expected to be 1 again.
        second.push_back(textBlock("n4", "Again", listStyle(TextBlockType::numberedList)));
        second.push_back(textBlock("h2", "Energy", headingStyle(2)));
        auto drawing = std::make_unique<DrawingContent>("drawing");
        // One stroke of two points is enough for the drawing to become a picture instead of a
        // placeholder.
        drawing->strokes = {{{10, 10}, {110, 60}}};
        second.push_back(blockOf(std::move(drawing)));
        second.push_back(blockOf(std::make_unique<GraphContent>("graph")));

        DocumentPages pages;
        pages.push_back(DocumentPageData("page-1", "One", std::move(first)));
        pages.push_back(DocumentPageData("page-2", "Two", std::move(second)));
        return pages;
    }

    // Holds pointers to the fixture's own members, so it must not outlive the test. The mind map
    // check sets a painter on its copy.
    PdfRasterSources sources() { return {&store, &typesetter, {}}; }

    // The order of these members matters. The store and the photo are built from the folder's
    // path, and the store also takes the clock, so both have to come after what they use.
    // Destruction runs the other way, so the store goes before its folder.
    QTemporaryDir dir;
    FakeClock clock;
    ImageStore store{clock, dir.path() + QStringLiteral("/documents")};
    math::MathTypesetter typesetter;
    // Made for every test, at 300 by 150 pixels, through write(), which needs `dir` to exist
    // already.
    QString photo = write(QStringLiteral("photo.png"), pngBytes({300, 150}));
};

} // namespace

TEST_F(WordExportTest, PackageHoldsItsPartsInOrderAndEveryPictureIsRelated)
{
    const OpenedPackage package = openPackage(
        WordExportService::buildDocument(document(), QStringLiteral(" Biology "), sources()));
    ASSERT_TRUE(package.xmlError.isEmpty()) << package.xmlError.toStdString();
    ASSERT_GE(package.names.size(), 4);
    // The fixed parts come first, in the order they were added; whatever follows has to be media.
    EXPECT_EQ(package.names.mid(0, 4),
              (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                           "word/_rels/document.xml.rels"}));
    for (const QString& name : package.names.mid(4))
        EXPECT_TRUE(name.startsWith(QStringLiteral("word/media/image"))) << name.toStdString();
    // filter() matches anywhere in a name, so "word/_rels/document.xml.rels" is found by both
    // calls and simply parsed twice.
    for (const QString& name : package.names.filter(QStringLiteral(".xml")) +
                                   package.names.filter(QStringLiteral(".rels"))) {
        QXmlStreamReader xml(package.parts.value(name));
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << name.toStdString();
    }

    // Every picture run names a relationship whose target is in the package.
    const QString rels = QString::fromUtf8(package.parts.value("word/_rels/document.xml.rels"));
    // Without this the loop below would pass on a document that has no pictures at all.
    ASSERT_FALSE(package.embeds.isEmpty());
    for (const QString& id : package.embeds) {
        // The closing quote belongs to the search, so that "rIdImg1" is not found inside
        // "rIdImg10".
        const qsizetype at = rels.indexOf(QStringLiteral("Id=\"") + id + u'"');
        ASSERT_GE(at, 0) << id.toStdString();
        // The search starts at the Id, so it relies on Target standing after Id in the same entry.
        // The 8 characters skipped are Target=" and leave "media/...", which is relative to word/.
        const qsizetype target = rels.indexOf(QStringLiteral("Target=\"media/"), at) + 8;
        const QString media = rels.mid(target, rels.indexOf(u'"', target) - target);
        EXPECT_TRUE(package.names.contains(QStringLiteral("word/") + media)) << media.toStdString();
    }
    // The photo is embedded byte for byte.
    QFile photoFile(photo);
    ASSERT_TRUE(photoFile.open(QIODevice::ReadOnly));
    const QByteArray photoBytes = photoFile.readAll();
    bool photoFound = false;
    // Any media part may match, so the check does not depend on which number the photo was given.
    for (const QString& name : package.names.mid(4))
        photoFound = photoFound || package.parts.value(name) == photoBytes;
    // Equal bytes mean that a PNG file is passed on as it is and not encoded again.
    EXPECT_TRUE(photoFound);
}

TEST_F(WordExportTest, BodyHoldsTitleContentsListsTableAndFallbacks)
{
    const OpenedPackage package = openPackage(
        WordExportService::buildDocument(document(), QStringLiteral(" Biology "), sources()));
    ASSERT_TRUE(package.xmlError.isEmpty());
    const QStringList& p = package.paragraphs;
    // Gives the first paragraph with exactly this text, or -1. A heading that is also in the
    // contents list is therefore found there first.
    const auto index = [&](const QString& text) { return p.indexOf(text); };

    // value() gives an empty string past the end, so a document that is too short fails the check
    // instead of ending the program.
    EXPECT_EQ(p.value(0), QStringLiteral("Biology"));
    EXPECT_EQ(p.value(1), QStringLiteral("Table of Contents"));
    EXPECT_EQ(p.value(2), QStringLiteral("Cells"));
    EXPECT_EQ(p.value(3), QStringLiteral("Energy"));
    // The number and its two spaces are ordinary text in the paragraph, since the package has no
    // numbering part.
    EXPECT_GE(index(QStringLiteral("1.  Nucleus")), 0);
    EXPECT_GE(index(QStringLiteral("2.  Membrane")), 0);
    // The same number as "Membrane": the number belongs to the block, and its second paragraph
    // repeats it.
    EXPECT_GE(index(QStringLiteral("2.  Wall")), 0);
    EXPECT_GE(index(QStringLiteral("\u2022  Ribosome")), 0);
    EXPECT_GE(index(QStringLiteral("1.  Golgi")), 0);
    EXPECT_GE(index(QStringLiteral("1.  Again")), 0);
    EXPECT_GT(index(QStringLiteral("1.  Again")), index(QStringLiteral("1.  Golgi")));
    EXPECT_GE(index(QStringLiteral("Parts")), 0);
    EXPECT_GE(index(QStringLiteral("A cell")), 0);
    EXPECT_GE(index(QStringLiteral("[Chart]")), 0);
    EXPECT_GE(index(QStringLiteral("[Graph]")), 0);
    // The image block did show the photo, so its missing second file adds no placeholder.
    EXPECT_EQ(index(QStringLiteral("[Image]")), -1);
    EXPECT_EQ(package.tableRows, 2);

    const QString xml = QString::fromUtf8(package.parts.value("word/document.xml"));
    // Word sizes are half points, so the title's 22 points are 44.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<w:b/><w:sz w:val="44"/><w:szCs w:val="44"/></w:rPr><w:t xml:space="preserve">Biology</w:t>)")));
    // "Energy" is a level-2 entry: (2 - 1) * 360 gives the indent of 360.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<w:p><w:pPr><w:ind w:left="360"/></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space="preserve">Energy</w:t></w:r></w:p>)")));
    // Three columns of 3000 share a width of 9000.
    EXPECT_EQ(xml.count(QStringLiteral(R"(<w:gridCol w:w="3000"/>)")), 3);
    EXPECT_TRUE(
        xml.contains(QStringLiteral(R"(<w:b/></w:rPr><w:t xml:space="preserve">Role</w:t>)")));
    EXPECT_TRUE(
        xml.contains(QStringLiteral(R"(<w:rPr></w:rPr><w:t xml:space="preserve">Life</w:t>)")));
    // Two pages have one break between them.
    EXPECT_EQ(xml.count(QStringLiteral(R"(<w:br w:type="page"/>)")), 1);
    if (typesetter.isReady()) {
        // Formula block, formula cell, photo, SmartArt and drawing: five pictures, numbered in
        // order.
        EXPECT_EQ(package.embeds.size(), 5);
        // The ids count up from 1 with each picture, so 5 is there exactly once when there are
        // five pictures.
        EXPECT_EQ(xml.count(QStringLiteral("<wp:docPr id=\"5\"")), 1);
        // The source of a formula is written as text only when there is no picture of it.
        EXPECT_FALSE(p.contains(QStringLiteral("E = mc^2")));
    }
}

// Compares the body with exact markup, block kind by block kind. A change to the writer's XML,
// even one Word would read the same way, shows up here.
TEST_F(WordExportTest, BlocksWriteTheirXml)
{
    struct Case {
        const char* name;
        // Builds the blocks when the case runs. The case itself then owns no content and can be
        // copied from the initializer list into the vector.
        std::function<std::vector<BlockNode>()> blocks;
        QString expected; // the body, or a piece of it when `piece`
        // For output with a long or varying part, such as a picture, where only a piece is
        // compared.
        bool piece = false;
    };
    // Wraps a function that adds attributions to "a red b" into one that builds the block. The
    // characters have the positions 0 to 6, with "red" at 2 to 4.
    const auto styled = [](auto build) {
        return [build] {
            AttributedText text(QStringLiteral("a red b"));
            build(text);
            std::vector<BlockNode> nodes;
            nodes.push_back(blockOf(std::make_unique<TextContent>("t", text)));
            return nodes;
        };
    };
    const std::vector<Case> cases{
        {"bold red word", styled([](AttributedText& t) {
             // Both ends are included, so 2 to 4 covers the three letters. The text is cut into
             // three runs, and the two outer ones have empty properties.
             t.addAttribution(NamedAttribution{kBold}, 2, 4);
             t.addAttribution(ColorAttribution{0xFFFF0000u}, 2, 4);
         }),
         R"(<w:p><w:pPr></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space="preserve">a </w:t></w:r><w:r><w:rPr><w:b/><w:color w:val="FF0000"/></w:rPr><w:t xml:space="preserve">red</w:t></w:r><w:r><w:rPr></w:rPr><w:t xml:space="preserve"> b</w:t></w:r></w:p>)"},
        {"bold then italic, touching", styled([](AttributedText& t) {
             // The spans touch at 1 and 2 without overlapping, so there are exactly two runs and
             // no empty one between them.
             t.addAttribution(NamedAttribution{kBold}, 0, 1);
             t.addAttribution(NamedAttribution{kItalics}, 2, 6);
         }),
         R"(<w:p><w:pPr></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">a </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">red b</w:t></w:r></w:p>)"},
        {"highlight, size and all named attributions", styled([](AttributedText& t) {
             // The order of adding does not decide the order in the XML: strikethrough is added
             // last here but written before the underline.
             for (const QString& name : {kBold, kItalics, kUnderline, kStrikethrough})
                 t.addAttribution(NamedAttribution{name}, 0, 6);
             // The alpha of 0x80 is dropped, and the fill is the plain "FFEB3B".
             t.addAttribution(HighlightAttribution{0x80FFEB3Bu}, 0, 6);
             // 10.25 points are 20.5 half points, which are rounded to 21.
             t.addAttribution(FontSizeAttribution{10.25}, 0, 6);
         }),
         R"(<w:r><w:rPr><w:b/><w:i/><w:strike/><w:u w:val="single"/><w:shd w:val="clear" w:color="auto" w:fill="FFEB3B"/><w:sz w:val="21"/><w:szCs w:val="21"/></w:rPr><w:t xml:space="preserve">a red b</w:t></w:r>)",
         true},
        {"line feed, control character and entities",
         [] {
             std::vector<BlockNode> nodes;
             // The line feed becomes a w:br between two texts of the same run, the form feed
             // disappears, and both kinds of quote are escaped like the angle brackets and the
             // ampersand.
             nodes.push_back(textBlock("t", QStringLiteral("<a & 'b'>\n\"c\"\f")));
             return nodes;
         },
         R"(<w:p><w:pPr></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space="preserve">&lt;a &amp; &apos;b&apos;&gt;</w:t><w:br/><w:t xml:space="preserve">&quot;c&quot;</w:t></w:r></w:p>)"},
        {"reminder heading, quote style, colours and alignment",
         [] {
             TextContent::Style style;
             // The finished reminder puts a ticked box in a run of its own before the text. Both
             // runs are bold and italic, but neither has a size, although a heading level is set.
             style.isReminder = true;
             style.reminderDone = true;
             style.headingLevel = 3;
             style.blockType = TextBlockType::quote;
             // The accent colours the bar at the left of the quote, the background becomes the
             // paragraph's shading, and justified text is "both" in Word's terms.
             style.accentColor = 0xFF2563EBu;
             style.background = 0xFFFEF3C7u;
             style.align = TextAlign::justify;
             std::vector<BlockNode> nodes;
             nodes.push_back(textBlock("t", QStringLiteral("Do"), style));
             return nodes;
         },
         R"(<w:p><w:pPr><w:pBdr><w:left w:val="single" w:sz="30" w:space="6" w:color="2563EB"/></w:pBdr><w:shd w:val="clear" w:color="auto" w:fill="FEF3C7"/><w:ind w:left="360"/><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:b/><w:i/></w:rPr><w:t xml:space="preserve">)"
         "\u2611  "
         R"(</w:t></w:r><w:r><w:rPr><w:b/><w:i/></w:rPr><w:t xml:space="preserve">Do</w:t></w:r></w:p>)"},
        {"blank text block, chart with a title, file, flashcards",
         [] {
             std::vector<BlockNode> nodes;
             // Text of nothing but white space writes no paragraph, so the expected body starts
             // with the chart.
             nodes.push_back(textBlock("t", QStringLiteral("  \n ")));
             auto chart = std::make_unique<ChartContent>("c", ChartType::pie, QStringList{},
                                                         std::vector<ChartSeries>{});
             chart->title = QStringLiteral(" Sales ");
             nodes.push_back(blockOf(std::move(chart)));
             auto file = std::make_unique<FileContent>("f");
             file->fileName = QStringLiteral("a.pdf");
             nodes.push_back(blockOf(std::move(file)));
             // Flashcards write nothing, so the body ends with the file's paragraph.
             nodes.push_back(blockOf(std::make_unique<FlashcardContent>("cards")));
             return nodes;
         },
         R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">[Chart: Sales]</w:t></w:r></w:p><w:p><w:r><w:rPr></w:rPr><w:t xml:space="preserve">a.pdf (file)</w:t></w:r></w:p>)"},
        {"page link",
         [] {
             TextContent::Style style;
             // A link to a page without a visible text is shown as "Untitled". Its heading level
             // adds neither bold nor a size.
             style.linkPageId = QStringLiteral("p2");
             style.headingLevel = 1;
             std::vector<BlockNode> nodes;
             nodes.push_back(textBlock("t", QStringLiteral("   "), style));
             return nodes;
         },
         R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">Untitled</w:t></w:r></w:p>)"},
        {"quote and code blocks",
         [] {
             std::vector<BlockNode> nodes;
             // The quote is trimmed and each of its lines becomes an indented italic paragraph.
             nodes.push_back(blockOf(std::make_unique<QuoteContent>("q", " one\ntwo ")));
             // Code is not trimmed: the line feed after "x" leaves a second, empty paragraph.
             nodes.push_back(blockOf(std::make_unique<CodeContent>("c", "x\n", "python")));
             return nodes;
         },
         R"(<w:p><w:pPr><w:ind w:left="360"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">one</w:t></w:r></w:p><w:p><w:pPr><w:ind w:left="360"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">two</w:t></w:r></w:p><w:p><w:r><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/></w:rPr><w:t xml:space="preserve">x</w:t></w:r></w:p><w:p><w:r><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/></w:rPr><w:t xml:space="preserve"></w:t></w:r></w:p>)"},
        {"inline formula picture between runs, then a centred formula block",
         [] {
             std::vector<BlockNode> nodes;
             // The expected piece starts where the inline picture ends and stops where the block's
             // picture begins, so it leaves out the drawing markup itself.
             nodes.push_back(textBlock("t", QStringLiteral("a $x$ b")));
             nodes.push_back(blockOf(std::make_unique<MathContent>("m", " y ")));
             return nodes;
         },
         R"(</w:drawing></w:r><w:r><w:rPr></w:rPr><w:t xml:space="preserve"> b</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:drawing>)",
         true},
        {"divider, spacer, page break and pictureless drawing, diagram and mind maps",
         [] {
             std::vector<BlockNode> nodes;
             nodes.push_back(blockOf(std::make_unique<DividerContent>("d")));
             nodes.push_back(blockOf(std::make_unique<SpacerContent>("s")));
             nodes.push_back(blockOf(std::make_unique<PageBreakContent>("b")));
             auto drawing = std::make_unique<DrawingContent>("dr");
             // One stroke without any points gives nothing to draw, so the placeholder is written.
             drawing->strokes = {{}};
             nodes.push_back(blockOf(std::move(drawing)));
             nodes.push_back(blockOf(std::make_unique<DiagramContent>("dg")));
             auto named = std::make_unique<MindmapContent>("m1");
             // There is no painter for mind maps in this test, so the trimmed title goes into the
             // placeholder; the blank title of the second map is left out together with its colon.
             named->mapData.title = QStringLiteral(" Plan ");
             nodes.push_back(blockOf(std::move(named)));
             auto untitled = std::make_unique<MindmapContent>("m2");
             untitled->mapData.title = QStringLiteral(" ");
             nodes.push_back(blockOf(std::move(untitled)));
             return nodes;
         },
         R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="auto"/></w:pBdr></w:pPr></w:p>)"
         R"(<w:p></w:p><w:p><w:r><w:br w:type="page"/></w:r></w:p>)"
         R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">[Drawing]</w:t></w:r></w:p>)"
         R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">[Diagram]</w:t></w:r></w:p>)"
         R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">[Mind map: Plan]</w:t></w:r></w:p>)"
         R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">[Mind map]</w:t></w:r></w:p>)"},
        {"7-column table with a missing cell and 0-row table",
         [] {
             std::vector<BlockNode> nodes;
             auto table = std::make_unique<TableContent>("t", 1, 7);
             // One cell for seven columns: the others are written as empty cells, bold because
             // they are in the header row. The width is 9000 / 7 = 1285.7, rounded to 1286.
             table->cells = {{"a"}};
             nodes.push_back(blockOf(std::move(table)));
             nodes.push_back(blockOf(std::make_unique<TableContent>("e", 0, 3)));
             return nodes;
         },
         R"(<w:tcPr><w:tcW w:w="1286" w:type="dxa"/></w:tcPr><w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve"></w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p></w:p>)",
         true},
    };
    for (const Case& c : cases) {
        // No typesetter: formulas are pictures of their source.
        const QString body =
            bodyOf(documentXml(WordExportService::buildDocument(onePage(c.blocks()), QString())));
        // Compared as std::string, so that a failure prints readable text. With an empty title and
        // fewer than two headings, the body holds nothing but the blocks.
        if (c.piece)
            EXPECT_TRUE(body.contains(c.expected)) << c.name << "\n" << body.toStdString();
        else
            EXPECT_EQ(body.toStdString(), c.expected.toStdString()) << c.name;
    }
}

// The list appears from two headings on, and reminders, page links and blank headings are not
// counted towards them.
TEST_F(WordExportTest, ContentsListNamesPlainHeadingsOnlyFromTwoOn)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, TextContent::Style>> blocks;
        QStringList entries; // empty: no contents list
    };
    TextContent::Style reminder = headingStyle(1);
    reminder.isReminder = true;
    TextContent::Style link = headingStyle(1);
    link.linkPageId = QStringLiteral("p2");
    // The last case has four blocks with a heading level, but only "A" counts, which is one too
    // few for a list.
    const std::vector<Case> cases{
        {"one heading", {{"Only", headingStyle(1)}}, {}},
        {"two headings", {{" A ", headingStyle(1)}, {"B", headingStyle(3)}}, {"A", "B"}},
        {"reminder, link and blank headings are left out",
         {{"A", headingStyle(1)}, {"Task", reminder}, {"Link", link}, {"  ", headingStyle(2)}},
         {}},
    };
    for (const Case& c : cases) {
        std::vector<BlockNode> nodes;
        int n = 0;
        for (const auto& [text, style] : c.blocks)
            nodes.push_back(textBlock(QStringLiteral("t%1").arg(n++), text, style));
        const OpenedPackage package =
            openPackage(WordExportService::buildDocument(onePage(std::move(nodes)), QString()));
        // No title is given, so a contents list would have to start at the very first paragraph.
        const bool listed = package.paragraphs.value(0) == QStringLiteral("Table of Contents");
        EXPECT_EQ(listed, !c.entries.isEmpty()) << c.name;
        if (listed) {
            // The entries follow their heading directly, in document order and trimmed.
            EXPECT_EQ(package.paragraphs.mid(1, c.entries.size()), c.entries) << c.name;
        }
    }
    // Level 3 is indented twice as far as level 2.
    std::vector<BlockNode> nodes;
    // The indent is (level - 1) * 360, so level 3 gives 720. Level 1 is only there to reach the
    // two headings a list needs.
    nodes.push_back(textBlock("a", QStringLiteral("A"), headingStyle(1)));
    nodes.push_back(textBlock("b", QStringLiteral("B"), headingStyle(3)));
    EXPECT_TRUE(
        documentXml(WordExportService::buildDocument(onePage(std::move(nodes)), QString()))
            .contains(QStringLiteral(
                R"(<w:p><w:pPr><w:ind w:left="720"/></w:pPr><w:r><w:rPr></w:rPr><w:t xml:space="preserve">B</w:t>)")));
}

// The heading level is set on the text of a paragraph and not on the block, whose style is left at
// its default.
TEST_F(WordExportTest, HeadingsSetInsideAParagraphLookAsInTheEditorAndAreListed)
{
    const auto headed = [](const QString& id, const QString& body, int level) {
        AttributedText text(body);
        // The end is included, hence size - 1; `body` must not be empty.
        text.addAttribution(HeadingAttribution{level}, 0, int(body.size()) - 1);
        return blockOf(std::make_unique<TextContent>(
            id, std::vector<DocNode>{DocNode::paragraph(id + "p", text)}, TextContent::Style{}));
    };
    std::vector<BlockNode> nodes;
    nodes.push_back(headed("a", QStringLiteral("Cells"), 1));
    nodes.push_back(headed("b", QStringLiteral("Organelles"), 2));
    const QString xml = documentXml(
        WordExportService::buildDocument(onePage(std::move(nodes)), QStringLiteral("Bio")));
    // The last "Cells" is the one in the body, since the contents list stands before it. Searching
    // backwards from there finds the start of its paragraph.
    const QString cells =
        xml.mid(xml.lastIndexOf(QStringLiteral("<w:p>"), xml.lastIndexOf("Cells")));
    EXPECT_TRUE(cells.contains(QStringLiteral("<w:b/>"))) << cells.toStdString();
    // In half points: 40 is 20 points for level 1, and the 32 below is 16 points for level 2.
    EXPECT_TRUE(cells.contains(QStringLiteral(R"(<w:sz w:val="40"/>)"))) << cells.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<w:sz w:val="32"/>)")));
    // Two headings: the contents list names both before the body.
    EXPECT_LT(xml.indexOf(QStringLiteral("Organelles")), xml.lastIndexOf(QStringLiteral("Cells")));
}

// No pages and a title of spaces: the four fixed parts are still written, without media, and the
// body is empty.
TEST_F(WordExportTest, EmptyDocumentIsAValidPackageWithOnlySectionProperties)
{
    const OpenedPackage package =
        openPackage(WordExportService::buildDocument({}, QStringLiteral("  ")));
    EXPECT_TRUE(package.xmlError.isEmpty());
    EXPECT_EQ(package.names.size(), 4);
    EXPECT_EQ(bodyOf(QString::fromUtf8(package.parts.value("word/document.xml"))), QString());
    EXPECT_TRUE(package.paragraphs.isEmpty());
}

// Natural sizes, files that Qt has to decode, mind maps and inline formulas in turn. What needs no
// maths font is checked first.
TEST_F(WordExportTest, PicturesTakeTheirSizeFromThePixelsOrTheLineHeight)
{
    struct Case {
        QSize pixels;
        QString extent;
    };
    // Word measures in EMU, 9525 for a 96-dpi pixel, so 100 logical pixels are 952,500. The last
    // case sits on the limit: 1728 / 3 = 576 logical pixels are exactly 5,486,400, and the height
    // stays at 100 / 3 * 9525 = 317,500. For 3000 by 300 the height shrinks with the width, to
    // 548,640.
    const std::vector<Case> cases{
        // A third of a 96-dpi pixel each: 300 x 150 pixels are 100 x 50 logical pixels.
        {{300, 150}, R"(cx="952500" cy="476250")"},
        // Wider than 6 inches: scaled down to them.
        {{3000, 300}, R"(cx="5486400" cy="548640")"},
        {{1728, 100}, R"(cx="5486400" cy="317500")"},
    };
    for (const Case& c : cases) {
        // The same path is written again for every case. That works because each export has a
        // writer of its own and remembers no picture from the one before.
        const QString path = write(QStringLiteral("p.png"), pngBytes(c.pixels));
        std::vector<BlockNode> nodes;
        nodes.push_back(blockOf(std::make_unique<ImageContent>("i", path)));
        const QString xml = documentXml(
            WordExportService::buildDocument(onePage(std::move(nodes)), QString(), sources()));
        EXPECT_TRUE(xml.contains(c.extent)) << c.pixels.width() << " " << xml.toStdString();
    }

    // A BMP (Qt writes no GIF; both decode the same way) is carried as PNG at its own size;
    // bytes that are no picture stay a placeholder.
    {
        QImage gif(300, 150, QImage::Format_RGB32);
        gif.fill(Qt::red);
        QByteArray gifBytes;
        QBuffer buffer(&gifBytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(gif.save(&buffer, "BMP"));
        std::vector<BlockNode> nodes;
        nodes.push_back(
            blockOf(std::make_unique<ImageContent>("g", write(QStringLiteral("a.bmp"), gifBytes))));
        nodes.push_back(blockOf(
            std::make_unique<ImageContent>("n", write(QStringLiteral("b.gif"), "not a picture"))));
        const OpenedPackage package = openPackage(
            WordExportService::buildDocument(onePage(std::move(nodes)), QString(), sources()));
        const QStringList media = package.names.filter(QStringLiteral("word/media/"));
        // Only the BMP gives a part; the unreadable file leaves nothing in the package.
        ASSERT_EQ(media.size(), 1);
        EXPECT_TRUE(media[0].endsWith(QStringLiteral(".png")));
        EXPECT_EQ(QImage::fromData(package.parts.value(media[0])).size(), QSize(300, 150));
        EXPECT_TRUE(QString::fromUtf8(package.parts.value("word/document.xml"))
                        .contains(QStringLiteral("[Image]")));
    }

    // A mind map is drawn at 760 x 460 logical pixels, then fitted to 6 inches.
    std::vector<BlockNode> maps;
    maps.push_back(blockOf(std::make_unique<MindmapContent>("map")));
    PdfRasterSources withMaps = sources();
    // What is painted does not matter here, because the extent comes from the canvas: 760 logical
    // pixels are 7,239,000 EMU, cut to 5,486,400, and 5,486,400 * 460 / 760 gives 3,320,716.
    withMaps.paintMindMap = [](QPainter& painter, const mindmap::MindMapData&, const QSizeF&) {
        painter.fillRect(QRectF(0, 0, 10, 10), Qt::black);
    };
    EXPECT_TRUE(
        documentXml(WordExportService::buildDocument(onePage(std::move(maps)), QString(), withMaps))
            .contains(QStringLiteral(R"(<wp:extent cx="5486400" cy="3320716"/>)")));

    // Stands this late so that the checks above run with or without the font.
    if (!typesetter.isReady())
        GTEST_SKIP() << "no maths font";
    TextContent::Style heading = headingStyle(1);
    std::vector<BlockNode> nodes;
    nodes.push_back(textBlock("t", QStringLiteral("Area $a^2$ here"), heading));
    const OpenedPackage package = openPackage(
        WordExportService::buildDocument(onePage(std::move(nodes)), QString(), sources()));
    // A point is 12,700 EMU, so a height of 20 points is 254,000.
    const QString xml = QString::fromUtf8(package.parts.value("word/document.xml"));
    // An inline formula stands as tall as a level-1 heading's text: 20 pt.
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(cy="254000")"))) << xml.toStdString();
    // The formula adds no text, so the space before it and the one after it meet. A single heading
    // makes no contents list, and this stays the only paragraph.
    EXPECT_EQ(package.paragraphs, QStringList{QStringLiteral("Area  here")});
}

TEST_F(WordExportTest, TableCellsWriteTheValuesTheEditorShows)
{
    auto table = std::make_unique<TableContent>("tab", 3, 3);
    table->title = QStringLiteral("Scores");
    // Cells are named by column letter and row number, with the header as row 1. So C1 is 1 + 2 =
    // 3, C2 is (1 + 2) * 2 = 6, and C3 is 6 / 4 = 1.5, which needs the result of C2 and not its
    // text. The division by zero is shown as "#ERR".
    table->cells = {
        {"Left", "Right", "=A2+B2"}, {"1", "2", "=SUM(A2:B2)*2"}, {"Broken", "=1/0", "=C2/4"}};
    std::vector<BlockNode> nodes;
    nodes.push_back(blockOf(std::move(table)));
    const OpenedPackage package = openPackage(
        WordExportService::buildDocument(onePage(std::move(nodes)), QString(), sources()));
    ASSERT_TRUE(package.xmlError.isEmpty());
    // The title comes first, then the cells row by row. The empty string at the end is the
    // paragraph written after the table.
    EXPECT_EQ(package.paragraphs, (QStringList{"Scores", "Left", "Right", "3", "1", "2", "6",
                                               "Broken", "#ERR", "1.5", ""}));
    // The header row stays bold with its value.
    EXPECT_TRUE(
        QString::fromUtf8(package.parts.value("word/document.xml"))
            .contains(QStringLiteral(R"(<w:b/></w:rPr><w:t xml:space="preserve">3</w:t>)")));
}

TEST_F(WordExportTest, SmartArtIsACentredPictureOfItsDiagram)
{
    auto art = std::make_unique<SmartArtContent>("art");
    art->data.nodes = {smartart::SmartArtNode(QStringLiteral("Plan")),
                       smartart::SmartArtNode(QStringLiteral("Build"))};
    std::vector<BlockNode> nodes;
    nodes.push_back(blockOf(std::move(art)));
    const OpenedPackage package = openPackage(
        WordExportService::buildDocument(onePage(std::move(nodes)), QString(), sources()));
    ASSERT_TRUE(package.xmlError.isEmpty());
    const QStringList media = package.names.filter(QStringLiteral("word/media/"));
    // The only picture of the document, so it gets the first number both as a part and as a
    // relationship.
    ASSERT_EQ(media, QStringList{QStringLiteral("word/media/image1.png")});
    ASSERT_EQ(package.embeds, QStringList{QStringLiteral("rIdImg1")});
    const QImage picture = QImage::fromData(package.parts.value(media[0]));
    // Laid out 560 logical pixels wide, drawn at three pixels each, in the theme's colours.
    EXPECT_EQ(picture.width(), 3 * 560);
    EXPECT_GT(picture.height(), 0);
    // Taken from the theme itself, so the test does not repeat a colour value.
    const QColor accent = QColor::fromRgba(smartart::smartArtTheme(u"blue").accent(0));
    int accentPixels = 0;
    // Every third pixel each way is one sample per logical pixel. Only exact matches count, so
    // blended edges are left out and the filled shapes have to supply the total.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            accentPixels += picture.pixelColor(x, y) == accent;
    EXPECT_GT(accentPixels, 1000);
    const QString body = bodyOf(QString::fromUtf8(package.parts.value("word/document.xml")));
    // The body begins with the picture's paragraph, as there is neither a title nor a contents
    // list.
    EXPECT_TRUE(body.startsWith(
        QStringLiteral(R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:drawing>)")))
        << body.toStdString();
    // 560 logical pixels times 9525 are 5,334,000 EMU, just below the 6-inch limit, so the width
    // is not reduced.
    EXPECT_TRUE(body.contains(QStringLiteral(R"(<wp:extent cx="5334000")"))) << body.toStdString();
}

TEST(WordImageInfoTest, RecognisesPngAndJpegHeadersOnly)
{
    // Puts the start-of-image marker before the segments and 16 zero bytes after them. The scan
    // stops once fewer than ten bytes are left, so without the padding a short last segment would
    // not be read.
    const auto jpeg = [](const QByteArray& segments) {
        return QByteArray::fromHex("FFD8") + segments + QByteArray(16, '\0');
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        // Unset where the bytes must not be recognised.
        std::optional<QString> ext;
        qint64 width = 0;
        qint64 height = 0;
    };
    // The PNG cases lie on both sides of the limit: 24 bytes are accepted, even with a size of 0
    // by 0, and 23 are not. In the JPEG cases the height comes before the width: after the app
    // segment, 0064 is 100 high and 00C8 is 200 wide. The Huffman table's marker C4 lies among the
    // frame markers, so it must be skipped to reach the C2 frame of 32 by 16.
    const std::vector<Case> cases{
        {"png", pngBytes({7, 5}), QStringLiteral("png"), 7, 5},
        {"png header only", QByteArray::fromHex("89504E47") + QByteArray(20, '\0'),
         QStringLiteral("png"), 0, 0},
        {"short png", QByteArray::fromHex("89504E47") + QByteArray(19, '\0'), std::nullopt},
        {"jpeg after an app segment",
         jpeg(QByteArray::fromHex("FFE00004AAAA"
                                  "FFC0001108"
                                  "0064"
                                  "00C8"
                                  "03")),
         QStringLiteral("jpeg"), 200, 100},
        {"jpeg huffman table is no frame",
         jpeg(QByteArray::fromHex("FFC40004AAAA"
                                  "FFC2001108"
                                  "0010"
                                  "0020"
                                  "03")),
         QStringLiteral("jpeg"), 32, 16},
        {"jpeg with a zero-length segment", jpeg(QByteArray::fromHex("FFE00000")), std::nullopt},
        {"jpeg without a frame", jpeg(QByteArray::fromHex("FFE00004AAAA")), std::nullopt},
        {"gif", QByteArray("GIF89a") + QByteArray(30, '\0'), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<WordImageInfo> info = wordImageInfo(c.bytes);
        // An assertion, because the lines below read `info` and `ext` on the strength of it.
        ASSERT_EQ(info.has_value(), c.ext.has_value()) << c.name;
        if (!info)
            continue;
        EXPECT_EQ(info->ext, *c.ext) << c.name;
        EXPECT_EQ(info->width, c.width) << c.name;
        EXPECT_EQ(info->height, c.height) << c.name;
    }
}

// Content far outside what the editor would normally hold must still give XML that parses, with
// bounded sizes and no lost text.
TEST_F(WordExportTest, HostileContentStillGivesAWellFormedPackage)
{
    std::vector<BlockNode> nodes;
    // Thousands of alternating spans, a lone surrogate, a NaN size and an absurd one.
    AttributedText text(QString(20000, u'x') + QChar(0xD800) + QStringLiteral("\uFFFE end"));
    // Start and end are the same and included, so every second character is bold: 10,000 spans,
    // each next to a plain character.
    for (int i = 0; i < 20000; i += 2)
        text.addAttribution(NamedAttribution{kBold}, i, i);
    text.addAttribution(FontSizeAttribution{std::nan("")}, 0, 10);
    text.addAttribution(FontSizeAttribution{1e300}, 20, 30);
    TextContent::Style style;
    style.fontSize = std::numeric_limits<double>::infinity();
    // The level is out of range and the style's size is infinite, on top of the two odd sizes set
    // in the text.
    style.headingLevel = 1'000'000;
    nodes.push_back(blockOf(std::make_unique<TextContent>("t", text, style)));
    // Formulas past the per-block budget keep their text.
    nodes.push_back(textBlock("many", QStringLiteral("$x$ ").repeated(5000)));
    // A picture file whose header claims 4 billion pixels each way.
    QByteArray giant = pngBytes({1, 1});
    // The width and height of a PNG are the eight bytes from offset 16, so this sets both to
    // 4,294,967,295.
    giant.replace(16, 8, QByteArray::fromHex("FFFFFFFFFFFFFFFF"));
    nodes.push_back(blockOf(std::make_unique<ImageContent>("i", write("giant.png", giant))));
    auto table = std::make_unique<TableContent>("tab", 2, 2);
    // Four cells in a table declared with two columns, and one row where two were declared.
    table->cells = {{"a", "b", "c", "d"}};
    nodes.push_back(blockOf(std::move(table)));

    // The title needs escaping as well; written raw, it would break the XML.
    const OpenedPackage package = openPackage(WordExportService::buildDocument(
        onePage(std::move(nodes)), QStringLiteral("<&>"), sources()));
    EXPECT_TRUE(package.xmlError.isEmpty()) << package.xmlError.toStdString();
    const QString xml = QString::fromUtf8(package.parts.value("word/document.xml"));
    EXPECT_FALSE(xml.contains(QStringLiteral("nan")));
    // The square of the maximum width shows that the size came from the header and was then
    // limited; the real single pixel would be 3175 EMU wide.
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<wp:extent cx="5486400" cy="5486400"/>)")));
    EXPECT_TRUE(package.paragraphs.contains(QString(20000, u'x') + QStringLiteral(" end")));
    // One row is written for the one row of cells, although the table was declared with two.
    EXPECT_EQ(package.tableRows, 1);
    // The first formulas of the block, up to the budget, become pictures, and every later one is a
    // text run of its own.
    EXPECT_EQ(xml.count(QStringLiteral(">$x$</w:t>")), 5000 - kMaxInlineFormulasPerBlock);
}

// Checks the file with a reader that shares no code with the export, so an error made both in
// writing and in openPackage would still show.
TEST_F(WordExportTest, PandocReadsTheHeadingsListsAndTable)
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        GTEST_SKIP() << "pandoc is not installed";
    const QString path =
        write(QStringLiteral("out.docx"),
              WordExportService::buildDocument(document(), QStringLiteral("Biology"), sources()));
    QProcess process;
    process.start(pandoc, {path, QStringLiteral("-t"), QStringLiteral("plain")});
    // Allows two minutes, where Qt's default is 30 seconds. A process that never started fails
    // here too.
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pandoc folds the two spaces after a list number into one.
    for (const char* expected : {"Biology", "Cells", "1. Nucleus", "2. Wall", "Ribosome",
                                 "1. Golgi", "Role", "Life", "A cell", "1. Again"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}

// Goes all the way to a laid-out page: the package is converted to PDF and the text is read from
// that.
TEST_F(WordExportTest, LibreOfficeOpensThePackageAndPrintsItsText)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Both programs are needed, as the PDF's text is read by the second one.
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    const QString path =
        write(QStringLiteral("out.docx"),
              WordExportService::buildDocument(document(), QStringLiteral("Biology"), sources()));
    const QString outDir = QFileInfo(path).absolutePath() + QStringLiteral("/converted");
    // A profile of its own, so that a LibreOffice the user has open is left alone.
    const QString profile = QUrl::fromLocalFile(QFileInfo(path).absolutePath() +
                                                QStringLiteral("/office-profile"))
                                .toString();
    QProcess convert;
    convert.start(office, {QStringLiteral("-env:UserInstallation=") + profile,
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, path});
    // Twice the time given to pandoc, since the office program also has to set up its new profile.
    ASSERT_TRUE(convert.waitForFinished(240000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    // LibreOffice names the result after the input, so out.docx becomes out.pdf in the output
    // folder.
    const QString pdf = outDir + QStringLiteral("/out.pdf");
    // Checked apart from the exit code, so that a conversion without a result fails here, with the
    // program's own output as the message.
    ASSERT_TRUE(QFileInfo::exists(pdf)) << convert.readAllStandardOutput().toStdString();

    QProcess read;
    // The final "-" sends the text to standard output instead of a file.
    read.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                           QStringLiteral("-")});
    ASSERT_TRUE(read.waitForFinished(120000));
    const QString text = QString::fromUtf8(read.readAllStandardOutput());
    // Single words without their list numbers, so the spacing that the layout gives the text does
    // not matter.
    for (const char* expected : {"Biology", "Cells", "Nucleus", "Ribosome", "Golgi", "Role"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}

// Needs no fixture, because drawings are made without any picture sources.
TEST(WordExportPictures, BlocksSharingAContentIdEachShowTheirOwnPicture)
{
    // Pasted or merged documents can repeat a content id; a picture is the block's own all the
    // same.
    std::vector<BlockNode> nodes;
    for (const double end : {60.0, 160.0}) {
        // Both contents have the id "same" and differ only in where the stroke ends; the blocks
        // themselves get the ids "d60" and "d160".
        auto drawing = std::make_unique<DrawingContent>("same");
        drawing->strokes = {{{10, 10}, {110, end}}};
        nodes.emplace_back(QStringLiteral("d") + QString::number(end), std::move(drawing));
    }
    const OpenedPackage package =
        openPackage(WordExportService::buildDocument(onePage(std::move(nodes)), QString()));
    // Two relationships alone would not be enough, so the bytes of the parts are compared too: a
    // picture remembered by content id would appear twice.
    EXPECT_EQ(package.embeds, (QStringList{"rIdImg1", "rIdImg2"}));
    EXPECT_NE(package.parts.value("word/media/image1.png"),
              package.parts.value("word/media/image2.png"));
}
