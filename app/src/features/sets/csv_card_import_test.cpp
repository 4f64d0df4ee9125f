#include "src/features/sets/csv_card_import.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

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
    const CsvCards cards = readCsvCards("q,a\nQuestion,Answer\n");
    EXPECT_FALSE(cards.skippedHeader);
    EXPECT_EQ(cards.drafts.size(), 2);
    EXPECT_TRUE(readCsvCards("term;definition\nx;y\n").skippedHeader);
}

TEST(CsvCardImportTest, RefusesBinaryAndNotUtf8WithTheLine)
{
    const CsvCards latin1 = readCsvCards("q,a\nq2,caf\xE9\n");
    EXPECT_EQ(latin1.error, csv::ReadError::NotUtf8);
    EXPECT_EQ(readFailureText(latin1),
              u"This file is not UTF-8 text (line 2). Save it as CSV UTF-8 and try again."_s);
    QByteArray binary("PK\x03\x04", 4);
    binary.append(QByteArray(64, '\0'));
    const CsvCards zip = readCsvCards(binary);
    EXPECT_EQ(zip.error, csv::ReadError::Binary);
    EXPECT_FALSE(readFailureText(zip).isEmpty());
}

TEST(CsvCardImportTest, TenThousandLines)
{
    QByteArray bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += "q" + QByteArray::number(i) + ",a" + QByteArray::number(i) + "\n";
    const QList<CsvCardDraft> all = drafts(bytes);
    ASSERT_EQ(all.size(), 10000);
    EXPECT_EQ(all.last().question, u"q9999"_s);
}

TEST(CsvCardImportTest, ImageLinesNeedTheirImage)
{
    const QList<CsvCardDraft> list{
        text(u"q"_s, u"a"_s),
        CsvCardDraft{QString(), u"cat"_s, {}, u"Images/Cat.PNG"_s},
        CsvCardDraft{QString(), u"dog"_s, {}, u"dog.jpg"_s},
    };
    CardAttachment cat;
    cat.path = u"/att/1.jpg"_s;
    const CsvRecords records = csvRecords(list, {{imageKey(u"/pick/cat.png"_s), cat}});
    ASSERT_EQ(records.records.size(), 2);
    EXPECT_EQ(records.records[1].attachments.size(), 1);
    EXPECT_EQ(records.records[1].answer, u"cat"_s);
    EXPECT_EQ(records.skippedImageLines, 1);
    // No images chosen: nothing from the image lines.
    EXPECT_EQ(csvRecords(list, {}).records.size(), 1);
}

} // namespace
} // namespace tavora::sets
