/*
 * Checks the import from raw bytes to finished card records. Most tests feed small byte strings to
 * readCsvCards and compare the drafts, the header flag or the error text. The last one starts from
 * drafts made by hand and checks how csvRecords attaches pictures. The tables carry a name per
 * case, which is printed on failure to show which row broke.
 */
#include "csv_card_import.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

// Uses EXPECT because ASSERT cannot return from a function with a result. After a read error the
// caller's own comparison still runs.
QList<CsvCardDraft> drafts(const QByteArray& bytes)
{
    const CsvCards cards = readCsvCards(bytes);
    EXPECT_EQ(cards.error, csv::ReadError::None);
    return cards.drafts;
}

CsvCardDraft text(const QString& q, const QString& a, QStringList options = {})
{
    return CsvCardDraft{q, a, std::move(options), std::nullopt};
}

TEST(CsvCardImportTest, ParsingTable)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<CsvCardDraft> expected;
    };
    // Delimiters are told apart by count: "a,b;c;d" has two semicolons against one comma, so the
    // comma stays in the question. In "a,b;c" each occurs once and the comma wins, which leaves
    // "b;c" as the answer.
    const Case cases[] = {
        {"options drop the answer and repeats",
         "2+2;4;3;5;4\n",
         {text(u"2+2"_s, u"4"_s, {u"3"_s, u"5"_s})}},
        {"semicolons win over one comma", "a,b;c;d\n", {text(u"a,b"_s, u"c"_s, {u"d"_s})}},
        {"a tie goes to the comma", "a,b;c\n", {text(u"a"_s, u"b;c"_s)}},
        {"quoted delimiter and doubled quotes",
         "\"Paris, France\",\"say \"\"hi\"\"\"\n",
         {text(u"Paris, France"_s, u"say \"hi\""_s)}},
        {"incomplete lines are skipped", "only\n,answer\nq,\n,,,\nq,a\n", {text(u"q"_s, u"a"_s)}},
        {"CRLF like LF", "q1,a1\r\nq2,a2\r\n", {text(u"q1"_s, u"a1"_s), text(u"q2"_s, u"a2"_s)}},
        {"byte-order mark", "\xEF\xBB\xBFq,a\n", {text(u"q"_s, u"a"_s)}},
        {"header skipped", "Question,Answer\nq,a\n", {text(u"q"_s, u"a"_s)}},
        {"tabs", "Front\tBack\nq\ta\n", {text(u"q"_s, u"a"_s)}},
        {"quoted line break", "\"two\nlines\",a\n", {text(u"two\nlines"_s, u"a"_s)}},
        {"image line",
         "Images/Cat.PNG,cat\n",
         {CsvCardDraft{QString(), u"cat"_s, {}, u"Images/Cat.PNG"_s}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drafts(c.bytes), c.expected) << c.name;
}

TEST(CsvCardImportTest, HeaderOnlyFirstLine)
{
    // The titles come second here, so they count as a card and two drafts are expected.
    const CsvCards cards = readCsvCards("q,a\nQuestion,Answer\n");
    EXPECT_FALSE(cards.skippedHeader);
    EXPECT_EQ(cards.drafts.size(), 2);
    EXPECT_TRUE(readCsvCards("term;definition\nx;y\n").skippedHeader);
}

TEST(CsvCardImportTest, FormatErrors)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool formatError;
        const char* detail;
    };
    // These 68 bytes are all in the ASCII range and so are valid UTF-8. Only the reader's test for
    // binary data can turn them down.
    QByteArray zip("PK\x03\x04", 4);
    zip.append(QByteArray(64, '\0'));
    // The lone E9 byte is no complete UTF-8 sequence, and its line is counted from 1. The last
    // case shows that a quote opens a quoted field only at the field's start.
    const Case cases[] = {
        {"Latin-1 on line 2", "q,a\nq2,caf\xE9\n", true, "not UTF-8 text (line 2)"},
        {"binary", zip, true, "not a text file"},
        {"quote never closed", "q,a\n\"open,b\nq3,a3\n", true, "a quoted field is never closed"},
        {"quotes closed", "\"q\",\"a\"\n", false, ""},
        {"quote inside a field is text", "5\" nail,a\n", false, ""},
    };
    for (const Case& c : cases) {
        const CsvCards cards = readCsvCards(c.bytes);
        EXPECT_EQ(isFormatError(cards), c.formatError) << c.name;
        EXPECT_EQ(formatErrorDetail(cards), QString::fromUtf8(c.detail)) << c.name;
    }
}

TEST(CsvCardImportTest, TenThousandLines)
{
    QByteArray bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += "q" + QByteArray::number(i) + ",a" + QByteArray::number(i) + "\n";
    const QList<CsvCardDraft> all = drafts(bytes);
    // ASSERT stops the test here, since last() must not be called on an empty list.
    ASSERT_EQ(all.size(), 10000);
    EXPECT_EQ(all.last().question, u"q9999"_s);
}

TEST(CsvCardImportTest, ImageLinesTakeTheirImageOrStayWithoutOne)
{
    const QList<CsvCardDraft> list{
        text(u"q"_s, u"a"_s),
        CsvCardDraft{QString(), u"cat"_s, {}, u"Images/Cat.PNG"_s},
        CsvCardDraft{QString(), u"dog"_s, {}, u"dog.jpg"_s},
    };
    CardAttachment cat;
    cat.path = u"/att/1.jpg"_s;
    // The key becomes "cat.png", as it does for "Images/Cat.PNG", so a different folder and case
    // still match. Nothing is stored for "dog.jpg".
    const QList<CardRecord> records = csvRecords(list, {{imageKey(u"/pick/cat.png"_s), cat}});
    // The size is asserted before the records are indexed.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].question, QString());
    EXPECT_EQ(records[1].answer, u"cat"_s);
    ASSERT_EQ(records[1].attachments.size(), 1);
    EXPECT_EQ(records[1].attachments[0].path, u"/att/1.jpg"_s);
    // No image of that name: the card keeps its answer, with an empty question.
    EXPECT_EQ(records[2].question, QString());
    EXPECT_EQ(records[2].answer, u"dog"_s);
    EXPECT_TRUE(records[2].attachments.isEmpty());
    // No images chosen at all: every line still becomes a card.
    EXPECT_EQ(csvRecords(list, {}).size(), 3);
}

} // namespace
} // namespace tavora::sets
