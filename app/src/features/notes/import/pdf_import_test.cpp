#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include "pdf_import.h"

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
