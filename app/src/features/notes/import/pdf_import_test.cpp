#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include "pdf_import.h"
#include "src/core/clock.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/hostile_files.h"
#include "tests/support/test_support.h"

namespace tavora::notes::importing {
namespace {

// A fragment of height h whose centre is at y, from x to x + w.
PdfFragment at(const char* text, double x, double w, double y, double h, int page = 1)
{
    return {QString::fromUtf8(text), x, y + h / 2, x + w, y - h / 2, page};
}

struct Made {
    QString text;
    int level;
    double size;
};

std::vector<Made> made(const std::vector<PdfFragment>& fragments)
{
    PdfImportIds ids(42);
    std::vector<Made> out;
    for (const BlockNode& block : reconstructPdfText(fragments, ids)) {
        const TextContent* text = TextContent::of(block);
        out.push_back({text->paragraphNode().text.text(), text->headingLevel, text->fontSize});
    }
    return out;
}

std::vector<QString> texts(const std::vector<PdfFragment>& fragments)
{
    std::vector<QString> out;
    for (const Made& m : made(fragments))
        out.push_back(m.text);
    return out;
}

TEST(PdfImport, LinesWordsHeadingsAndParagraphsFromPositions)
{
    // Every case has a reference height of 10 (the median of its heights).
    struct Case {
        const char* name;
        std::vector<PdfFragment> fragments;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases = {
        // On one line the words go left to right; on two lines top to bottom.
        {"centres 4.9 apart: one line",
         {at("a", 50, 5, 100, 10), at("b", 0, 5, 95.1, 10)},
         {"b a"}},
        {"centres 5.1 apart: two lines",
         {at("a", 50, 5, 100, 10), at("b", 0, 5, 94.9, 10)},
         {"a b"}},
        {"gap 2.6 puts a space",
         {at("ab", 0, 10, 100, 10), at("cd", 12.6, 10, 100, 10)},
         {"ab cd"}},
        {"gap 2.4 joins", {at("ab", 0, 10, 100, 10), at("cd", 12.4, 10, 100, 10)}, {"abcd"}},
        {"no second space", {at("ab ", 0, 10, 100, 10), at("cd", 13, 10, 100, 10)}, {"ab cd"}},
        {"lines 12 apart: one paragraph",
         {at("one", 0, 10, 100, 10), at("two", 0, 10, 88, 10)},
         {"one two"}},
        {"16.1 below: a new paragraph",
         {at("one", 0, 10, 100, 10), at("two", 0, 10, 83.9, 10)},
         {"one", "two"}},
        {"exactly 16 below: the same",
         {at("one", 0, 10, 100, 10), at("two", 0, 10, 84, 10)},
         {"one two"}},
        {"hyphens are dropped at line ends",
         {at("exam-", 0, 10, 100, 10), at("ple", 0, 10, 88, 10), at("well-", 0, 10, 76, 10),
          at("known", 0, 10, 64, 10)},
         {"example wellknown"}},
        // A line breaker only moves a word down that does not fit on the line above.
        {"the next line's first word would have fitted: a new paragraph",
         {at("short line", 0, 50, 100, 10), at("Next", 0, 20, 88, 10),
          at("words go on", 23, 79, 88, 10)},
         {"short line", "Next words go on"}},
        {"it would not have fitted: the same paragraph",
         {at("a full line", 0, 90, 100, 10), at("Next", 0, 20, 88, 10),
          at("words go on", 23, 79, 88, 10)},
         {"a full line Next words go on"}},
        {"after a hyphen the rest of the word stays",
         {at("a hyphenated exam-", 0, 90, 100, 10), at("ple", 0, 15, 88, 10),
          at("goes on and on", 18, 84, 88, 10)},
         {"a hyphenated example goes on and on"}},
        {"bullets and numbers open list items; a year does not",
         {at("\u2022 first", 10, 40, 100, 10), at("\u2022 second", 10, 40, 88, 10),
          at("1. one", 10, 40, 76, 10), at("(2) two", 10, 40, 64, 10),
          at("b) three", 10, 40, 52, 10), at("iv. four", 10, 40, 40, 10),
          at("1990. and", 10, 40, 28, 10)},
         {"\u2022 first", "\u2022 second", "1. one", "(2) two", "b) three", "iv. four 1990. and"}},
        {"an item's own lines stand right of its marker; a line left of it ends the item",
         {at("\u2022 an item that goes on", 10, 90, 100, 10), at("over two lines", 18, 82, 88, 10),
          at("Body text again", 0, 100, 76, 10)},
         {"\u2022 an item that goes on over two lines", "Body text again"}},
        {"pages never run on",
         {at("end", 0, 10, 100, 10, 1), at("start", 0, 10, 700, 10, 2)},
         {"end", "start"}},
        {"white space only and non-finite boxes are ignored",
         {at("  ", 0, 10, 100, 10), at("kept", 0, 10, 100, 10),
          PdfFragment{QStringLiteral("nan"), qQNaN(), 1, 1, 0, 1}},
         {"kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(c.fragments), c.expected);
    }

    // Heading sizes against the reference height 10 (most lines are 10 high).
    std::vector<PdfFragment> body;
    for (int i = 0; i < 5; ++i)
        body.push_back(at("body", 0, 10, 1000 - 100.0 * i, 10));
    body.push_back(at("Title", 0, 10, 300, 17));
    body.push_back(at("Section", 0, 10, 200, 13));
    body.push_back(at("Almost", 0, 10, 100, 12.9));
    const std::vector<Made> out = made(body);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[5].text, "Title");
    EXPECT_EQ(out[5].level, 1);
    EXPECT_EQ(out[5].size, 28);
    EXPECT_EQ(out[6].level, 2);
    EXPECT_EQ(out[6].size, 22);
    EXPECT_EQ(out[7].level, 0);
    EXPECT_EQ(out[7].size, 16);
}

TEST(PdfImport, IdsPagesAndTheNoticeForAPdfWithoutText)
{
    const DocumentPages pages =
        pdfDocumentPages({at("Hello", 0, 10, 100, 10)}, QStringLiteral("Lecture"), 77);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].id, "pdf-page-77");
    EXPECT_EQ(pages[0].title, "Lecture");
    ASSERT_EQ(pages[0].nodes.size(), 1u);
    EXPECT_EQ(pages[0].nodes[0].id, "pdf-text-77-0");
    EXPECT_EQ(TextContent::of(pages[0].nodes[0])->id(), "pdf-textdata-77-1");

    const DocumentPages scanned = pdfDocumentPages({}, QStringLiteral("Scan"), 5);
    ASSERT_EQ(scanned[0].nodes.size(), 1u);
    EXPECT_EQ(TextContent::of(scanned[0].nodes[0])->paragraphNode().text.text(), kPdfNoTextNotice);
}

TEST(PdfImport, ReadsTheTextOfARealPdfAndRefusesOtherBytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Sans"), 24));
        painter.drawText(QPointF(50, 80), QStringLiteral("Photosynthesis"));
        painter.setFont(QFont(QStringLiteral("Sans"), 11));
        painter.drawText(QPointF(50, 130), QStringLiteral("Plants turn light into sugar."));
        painter.drawText(QPointF(50, 145), QStringLiteral("Chlorophyll absorbs it."));
        writer.newPage();
        painter.drawText(QPointF(50, 80), QStringLiteral("Second page."));
    }
    QString error;
    const std::optional<std::vector<PdfFragment>> fragments =
        pdfFragments(buffer.data(), &error, ReadBudget());
    ASSERT_TRUE(fragments) << error.toStdString();
    const DocumentPages pages = pdfDocumentPages(*fragments, QStringLiteral("Leaf"), 1);
    QStringList got;
    for (const BlockNode& block : pages[0].nodes)
        got << QString::number(TextContent::of(block)->headingLevel) + ":" +
                   TextContent::of(block)->paragraphNode().text.text();
    EXPECT_EQ(got, (QStringList{"1:Photosynthesis",
                                "0:Plants turn light into sugar. Chlorophyll absorbs it.",
                                "0:Second page."}));

    for (const QByteArray& bad :
         {QByteArray(), QByteArray("%PDF-1.7\nbroken"), QByteArray(1000, 'x')}) {
        QString why;
        EXPECT_FALSE(pdfFragments(bad, &why, ReadBudget()));
        EXPECT_FALSE(why.isEmpty());
    }
}

// Poppler's boxes reach from the font's ascent to its descent, so lines of single-spaced text
// touch, and the space LibreOffice puts after a paragraph is under half a box (its paragraphs
// stand 1.40 to 1.47 boxes apart). The lines are all about as long, so only the gap can tell.
TEST(PdfImport, AParagraphGapIsMeasuredOnTheBoxesPopplerGives)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        QPainter painter(&writer);
        const QFont font(QStringLiteral("Liberation Serif"), 12);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &writer);
        const double box = metrics.ascent() + metrics.descent();
        const double lines[] = {0, 1.02, 1.02 + 1.42, 1.02 + 1.42 + 1.02};
        const char* texts[] = {"Leaves take in light", "and carbon dioxide.", "Roots take up water",
                               "and the salts in it."};
        for (int i = 0; i < 4; ++i)
            painter.drawText(QPointF(50, 80 + lines[i] * box), QString::fromUtf8(texts[i]));
    }
    QString error;
    const std::optional<std::vector<PdfFragment>> fragments =
        pdfFragments(buffer.data(), &error, ReadBudget());
    ASSERT_TRUE(fragments) << error.toStdString();
    EXPECT_EQ(texts(*fragments),
              (std::vector<QString>{"Leaves take in light and carbon dioxide.",
                                    "Roots take up water and the salts in it."}));
}

// "level:text" for each block the import makes of a file in testdata.
QStringList importedFixture(const char* file)
{
    QFile pdf(QStringLiteral(TAVORA_NOTES_TESTDATA "/") + QString::fromUtf8(file));
    if (!pdf.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + pdf.fileName()};
    QString error;
    const std::optional<std::vector<PdfFragment>> fragments =
        pdfFragments(pdf.readAll(), &error, ReadBudget());
    if (!fragments)
        return {error};
    const DocumentPages pages = pdfDocumentPages(*fragments, QStringLiteral("Leaf"), 1);
    QStringList out;
    for (const BlockNode& block : pages[0].nodes)
        out << QString::number(TextContent::of(block)->headingLevel) + ":" +
                   TextContent::of(block)->paragraphNode().text.text();
    return out;
}

// The note of leaf.md as the import should give it back, as each program drew it.
QStringList leafNote(int titleLevel, const QString& bullet, bool caption, bool pageNumber)
{
    QStringList out = {
        QString::number(titleLevel) + ":Photosynthesis",
        "0:Plants, algae and some bacteria turn the energy of light into chemical energy. The "
        "sugar they make feeds the plant itself and, through food chains, nearly every other "
        "living thing on land.",
        "0:The process takes place in the chloroplasts, small green bodies inside the cells of "
        "leaves. Each chloroplast holds stacks of membranes where the pigment chlorophyll catches "
        "the light.",
        "2:The two stages",
        "0:The light reactions split water, release oxygen and store energy in two carrier "
        "molecules. They need light and run only during the day.",
        "0:The Calvin cycle uses that stored energy to fix carbon dioxide from the air into "
        "sugar. It does not need light directly, but it stops soon after dark.",
        "0:" + bullet + "Light reactions happen in the thylakoid membranes",
        "0:" + bullet +
            "The Calvin cycle happens in the stroma, the fluid that fills the chloroplast around "
            "the stacks of membranes",
        "0:" + bullet + "Both stages stop when the leaf closes its pores",
        "2:What limits the rate",
        "0:1. The intensity of the light",
        "0:2. The amount of carbon dioxide in the air",
        "0:3. The temperature of the leaf",
        "0:Factor Too little Too much Light slow reactions damaged pigment Water closed pores none",
    };
    if (caption)
        out << "0:A leaf";
    out << "0:Farmers raise the yield of greenhouse crops by adding carbon dioxide to the air and "
           "keeping the temperature steady.";
    if (pageNumber)
        out << "0:1";
    return out;
}

// One note written by three programs (headings, paragraphs, a bulleted and a numbered list, a
// table, a picture) and a Word file made by pandoc. Only text is taken: the picture is left out,
// a table's rows are text like any other, and a caption or a page number is a paragraph.
TEST(PdfImport, FilesFromOtherProgramsComeBackAsTheirHeadingsParagraphsAndListItems)
{
    struct Case {
        const char* file;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        // Heading 1 is only 1.5 times the text there: a heading of level 2, as Heading 2 is.
        {"leaf_libreoffice.pdf", leafNote(2, QStringLiteral("• "), false, false)},
        {"leaf_pandoc.pdf", leafNote(1, QStringLiteral("• "), true, false)},
        // Qt draws its bullets as shapes, not text.
        {"leaf_qt_print.pdf", leafNote(1, QString(), true, true)},
        // pandoc's Heading 2 is 14 points on 12: not tall enough for a heading.
        {"cells_libreoffice.pdf",
         {"2:Cell biology",
          "0:Cells are the basic units of life. Every cell is bounded by a membrane that controls "
          "what enters and leaves.",
          "0:Organelles", "0:• Nucleus holds the DNA", "0:• Mitochondria make ATP",
          "0:• Ribosomes build proteins", "0:Organelle Role Nucleus DNA Ribosome Protein",
          "0:Transport",
          "0:Pumps move ions against their gradient, while channels let them flow down it."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QStringList got = importedFixture(c.file);
        EXPECT_EQ(got, c.expected) << got.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace tavora::notes::importing

namespace tavora::notes::importing {
namespace {

using namespace std::chrono_literals;

// The import as the editor runs it: the PDF read on a worker, the document made in a library.
class PdfImportReading : public ::testing::Test {
protected:
    // The refusal; `ticks` counts a timer of this thread firing while the reading ran.
    QString importUntilItEnds(const QByteArray& pdf, std::shared_ptr<ReadControl> control,
                              int& ticks)
    {
        bool ended = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ticks += ended ? 0 : 1; });
        ticker.start(10);
        auto importing =
            importPdfWithRefusal(&library, std::nullopt, pdf, QStringLiteral("Piled"), control);
        EXPECT_FALSE(importing.isReady()); // the reading went to a worker
        const PdfImportResult result = test::await(std::move(importing));
        ended = true;
        EXPECT_EQ(result.meta, std::nullopt);
        return result.refusal;
    }

    QTemporaryDir dir;
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, dir.path() + QStringLiteral("/documents"), nullptr};
};

// Fifty pages under 200 KB, each piling 20,000 text operators on one spot: poppler would spend
// most of a minute on every page. The page's own limit, the reading's deadline and a cancel from
// the window each stop it with their message, the window's timer firing all along; the worker
// stops too and holds no thread afterwards.
TEST_F(PdfImportReading, APdfOfPiledOperatorsStopsWithAMessageWhileTheWindowAnswers)
{
    const QByteArray pdf = test::operatorHeavyPdf(50, 20'000);
    ASSERT_LT(pdf.size(), 200 * 1024);
    struct Case {
        const char* what;
        std::chrono::milliseconds timeLimit; // from the start of its own reading
        bool cancelFromTheWindow;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"a page too slow", kImportReadTime, false,
         "Page 1 of the PDF takes too long to read, and the file was not imported."},
        {"past the deadline", 1s, false, kReadTimedOutText},
        {"cancelled", kImportReadTime, true, kReadCancelledText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto control = std::make_shared<ReadControl>(c.timeLimit);
        if (c.cancelFromTheWindow)
            QTimer::singleShot(0, control.get(), [control] { control->cancel(); });
        int ticks = 0;
        test::LogCapture log;
        EXPECT_EQ(importUntilItEnds(pdf, control, ticks), c.refusal);
        EXPECT_TRUE(log.has("[PDF import] error: " + c.refusal));
        if (!c.cancelFromTheWindow) {
            EXPECT_GT(ticks, 0);
        }
        EXPECT_TRUE(
            test::runUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    }
    EXPECT_TRUE(test::await(library.list(std::nullopt)).isEmpty());
}

} // namespace
} // namespace tavora::notes::importing
