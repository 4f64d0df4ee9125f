/*
 * Checks reading and writing of delimited text, mostly with tables of cases run through one loop,
 * where the label or input printed on failure names the case. Parsing and delimiter detection are
 * tested on text, the refusals on raw bytes, and the size limit on a real file and a device. One
 * test sends a formatted row back through the parser, which ties the two directions together.
 */
#include "src/core/csv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavora::csv {
namespace {

using Rows = QList<QStringList>;

TEST(Csv, ParsesTheFormsSpreadsheetsWrite)
{
    struct Case {
        const char* name;
        QString text;
        QChar delimiter;
        Rows rows;
    };
    const Case cases[] = {
        {"plain", u"a,b\nc,d\n"_qs, u',', {{"a", "b"}, {"c", "d"}}},
        {"crlf and cr", u"a,b\r\nc,d\re,f"_qs, u',', {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"doubled quotes", u"\"say \"\"hi\"\"\",x"_qs, u',', {{"say \"hi\"", "x"}}},
        {"line break inside quotes",
         u"\"one\r\ntwo\",x\ny,z"_qs,
         u',',
         {{"one\r\ntwo", "x"}, {"y", "z"}}},
        {"delimiter inside quotes", u"\"a;b\";c"_qs, u';', {{"a;b", "c"}}},
        {"blank lines skipped", u"\n\na\n\n\nb\n"_qs, u',', {{"a"}, {"b"}}},
        {"empty fields kept", u",,\n\"\""_qs, u',', {{"", "", ""}, {""}}},
        {"quote open to the end", u"a,\"b\nc"_qs, u',', {{"a", "b\nc"}}},
        {"quote inside a field is text", u"5\" floppy,x"_qs, u',', {{"5\" floppy", "x"}}},
        {"tabs", u"a\tb, c\n"_qs, u'\t', {{"a", "b, c"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text, c.delimiter), c.rows) << c.name;
}

TEST(Csv, DetectsTheDelimiterThatSplitsRecordsAlike)
{
    struct Case {
        QString text;
        QChar expected;
    };
    // In the fourth case the quoted bar and comma are not counted, which leaves one bar in each
    // record. The last two have no candidate at all and fall back to the comma.
    const Case cases[] = {
        {u"front,back\nhund,dog\n"_qs, u','},
        {u"front;back\nDer Hund, klein;the dog\n"_qs, u';'},
        {u"a\tb\tc\nd\te\tf\n"_qs, u'\t'},
        {u"q|a\n\"x|y, z\"|b\n"_qs, u'|'},
        {u"just one column\nanother\n"_qs, u','},
        {u""_qs, u','},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectDelimiter(c.text), c.expected) << c.text.toStdString();
}

TEST(Csv, ReadRefusesWhatIsNotUtf8Text)
{
    // The literal is split after the byte-order mark because the f of "front" is a hex digit and
    // would be taken into the \xBF escape.
    const auto bom = read("\xEF\xBB\xBF"
                          "front;back\r\nja;yes\r\n");
    ASSERT_TRUE(bom.ok());
    EXPECT_EQ(bom.delimiter, u';');
    EXPECT_EQ(bom.rows, (Rows{{"front", "back"}, {"ja", "yes"}}));

    const auto latin1 = read("a,b\nc,d\ncaf\xE9,x\n");
    EXPECT_EQ(latin1.error, ReadError::NotUtf8);
    EXPECT_EQ(latin1.errorLine, 3);

    // The explicit length keeps the zero bytes in the view; without it the view would end at the
    // first one.
    const auto binary = read(QByteArrayView("PK\x03\x04\0\0\x14", 7));
    EXPECT_EQ(binary.error, ReadError::Binary);
}

TEST(Csv, FormattedRowsReadBackUnchanged)
{
    const QStringList fields{"plain", "a,b", "say \"hi\"", "two\nlines", "cr\rhere", ""};
    // The empty last field shows up as a trailing comma, which the parser must turn back into a
    // field.
    const QString row = formatRow(fields);
    EXPECT_EQ(row, u"plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\","_qs);
    EXPECT_EQ(parse(row + u"\n"_qs, u','), (Rows{fields}));
    // With a semicolon as delimiter a comma is ordinary text and needs no quotes.
    EXPECT_EQ(quoteField(u"a,b", u';'), u"a,b"_qs);
}

// A file's size can lie (a device, a pipe): the limit holds for the bytes read.
TEST(Csv, ReadsAFileOnlyWithinTheLimit)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cards.csv"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("front,back\n");
    // Closing flushes the buffered bytes, so that the reads below find them on disk.
    written.close();
    struct Case {
        const char* what;
        QString path;
        qint64 limit;
        std::optional<QByteArray> bytes;
    };
    // The file holds 11 bytes, so limits of 11 and 10 sit on either side of the boundary. The
    // device reports size 0 and passes the size check, but then yields 1025 bytes against a limit
    // of 1024.
    const Case cases[] = {
        {"within", file, 64, QByteArray("front,back\n")},
        {"exactly the limit", file, 11, QByteArray("front,back\n")},
        {"one byte over", file, 10, std::nullopt},
        {"endless behind a size of zero", QStringLiteral("/dev/zero"), 1024, std::nullopt},
        {"missing", dir.filePath(QStringLiteral("gone.csv")), 64, std::nullopt},
        {"no path", QString(), 64, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFile(c.path, c.limit), c.bytes) << c.what;
}

} // namespace
} // namespace tavora::csv
