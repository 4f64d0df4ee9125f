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
        const TextContent* text = block.text();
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
    EXPECT_EQ(pages[0].nodes[0].text()->id(), "pdf-textdata-77-1");

    const DocumentPages scanned = pdfDocumentPages({}, QStringLiteral("Scan"), 5);
    ASSERT_EQ(scanned[0].nodes.size(), 1u);
    EXPECT_EQ(scanned[0].nodes[0].text()->paragraphNode().text.text(), kPdfNoTextNotice);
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
        got << QString::number(block.text()->headingLevel) + ":" +
                   block.text()->paragraphNode().text.text();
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

TEST(PdfImport, AWriterMadeByLibreOfficeComesBackAsHeadingsAndParagraphs)
{
    QFile file(QStringLiteral(TAVORA_NOTES_TESTDATA "/cells_libreoffice.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<std::vector<PdfFragment>> fragments =
        pdfFragments(file.readAll(), &error, ReadBudget());
    ASSERT_TRUE(fragments) << error.toStdString();
    const DocumentPages pages = pdfDocumentPages(*fragments, QStringLiteral("Cells"), 1);
    QStringList headings, body;
    for (const BlockNode& block : pages[0].nodes) {
        const TextContent* text = block.text();
        (text->headingLevel > 0 ? headings : body)
            << QString::number(text->headingLevel) + ":" + text->paragraphNode().text.text();
    }
    // The title stands out enough to be a heading; the section titles, only a little larger
    // than the text, start paragraphs of their own.
    EXPECT_EQ(headings, (QStringList{"2:Cell biology"}));
    EXPECT_TRUE(body.contains(QStringLiteral("0:Transport"))) << body.join(u'|').toStdString();
    EXPECT_EQ(body.last(),
              "0:Pumps move ions against their gradient, while channels let them flow down it.");
    ASSERT_FALSE(body.isEmpty());
    EXPECT_EQ(body.first(), "0:Cells are the basic units of life. Every cell is bounded by a "
                            "membrane that controls what enters and leaves.");
    EXPECT_TRUE(body.join(u'|').contains(QStringLiteral("• Mitochondria make ATP")));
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
