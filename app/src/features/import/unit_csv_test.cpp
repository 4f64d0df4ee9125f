/*
 * Checks the helpers that turn a unit folder into importable lines: listing CSV files, naming the
 * deck, reading records and deciding whether a record becomes a card. Each test starts with a
 * fresh temporary folder holding media at two levels, plus a picture outside the unit. The line
 * test passes text through the CSV parser and then lineOf(), while the reading test covers bytes
 * on disk.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/csv.h"
#include "unit_csv.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::import::unit_csv {
namespace {

// A failed ASSERT leaves just this helper, not the calling test, which runs on with the failure
// recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class UnitCsvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        unit = root.filePath(u"unit"_s);
        ASSERT_TRUE(QDir().mkpath(unit + u"/sub"_s));
        writeFile(unit + u"/dog.png"_s, "png");
        writeFile(unit + u"/hallo.MP3"_s, "mp3");
        writeFile(unit + u"/sub/cat.jpg"_s, "jpg");
        writeFile(root.filePath(u"secret.png"_s), "not the unit's");
        // The link sits inside the unit but its target does not, so a check of the written path
        // alone would accept it.
        ASSERT_TRUE(QFile::link(root.filePath(u"secret.png"_s), unit + u"/link.png"_s));
    }

    QTemporaryDir root;
    QString unit;
};

// Capital "U" sorts before "u", so "Unit 3" precedes "unit 1" despite the numbers. The .CSV ending
// matches in either case; notes.txt and the CSV in the subfolder stay out.
TEST_F(UnitCsvTest, TheFolderListsItsOwnCsvFilesCapitalsFirst)
{
    writeFile(unit + u"/unit 1.CSV"_s, "");
    writeFile(unit + u"/Unit 3.csv"_s, "");
    writeFile(unit + u"/notes.txt"_s, "");
    writeFile(unit + u"/sub/inner.csv"_s, "");
    EXPECT_EQ(csvFilesIn(unit), (QStringList{u"Unit 3.csv"_s, u"unit 1.CSV"_s}));
    EXPECT_EQ(deckNameFor(u"Unit 3.csv"_s), u"Unit 3"_s);
    // Just the last ending is cut off, and other dots stay in the name.
    EXPECT_EQ(deckNameFor(u"a.b.csv"_s), u"a.b"_s);
    EXPECT_TRUE(csvFilesIn(root.filePath(u"missing"_s)).isEmpty());
}

TEST_F(UnitCsvTest, EachLineMakesACardOrIsSkipped)
{
    // For skipped lines the expected texts are left empty and are not compared.
    struct Case {
        const char* line;
        bool kept;
        const char* question;
        const char* answer;
        const char* media; // the file inside the unit, "" for none
    };
    // The first row shows that commas after the first field belong to the answer: "Haus, house,
    // building" gives "Haus" and "house, building". A media name in the first field leaves the
    // question empty, and a missing media file drops the line instead of turning its name into a
    // question.
    const Case cases[] = {
        {"Haus, house, building", true, "Haus", "house, building", ""},
        {"hello", false, "", "", ""},
        {"hello,", false, "", "", ""},
        {",only an answer", true, "", "only an answer", ""},
        {"question,answer", true, "question", "answer", ""},
        {"\"Haus, das\",\"the house\"", true, "Haus, das", "the house", ""},
        {"dog.png,der Hund", true, "", "der Hund", "dog.png"},
        {"hallo.MP3 , hello", true, "", "hello", "hallo.MP3"},
        {"sub/cat.jpg,die Katze", true, "", "die Katze", "sub/cat.jpg"},
        {"missing.png,fehlt", false, "", "", ""},
        // Names that lead out of the chosen folder never reach a card.
        {"../secret.png,escape", false, "", "", ""},
        {"sub/../../secret.png,escape", false, "", "", ""},
        {"link.png,escape by link", false, "", "", ""},
        {"/etc/hostname.png,absolute", false, "", "", ""},
    };
    for (const Case& c : cases) {
        const QList<QStringList> records = csv::parse(QString::fromUtf8(c.line), u',');
        ASSERT_EQ(records.size(), 1) << c.line;
        const std::optional<Line> line = lineOf(records.constFirst(), unit);
        ASSERT_EQ(line.has_value(), c.kept) << c.line;
        if (!line)
            continue;
        EXPECT_EQ(line->question, QString::fromUtf8(c.question)) << c.line;
        EXPECT_EQ(line->answer, QString::fromUtf8(c.answer)) << c.line;
        if (*c.media) {
            ASSERT_TRUE(line->mediaPath.has_value()) << c.line;
            // The expected path starts from the canonical folder because the temporary directory
            // may itself be reached through a link. For "sub/cat.jpg" the path keeps "sub", while
            // mediaName is "cat.jpg".
            EXPECT_EQ(*line->mediaPath,
                      QDir(unit).canonicalPath() + u'/' + QString::fromUtf8(c.media));
            EXPECT_EQ(line->mediaName, QFileInfo(QString::fromUtf8(c.media)).fileName());
        } else {
            EXPECT_FALSE(line->mediaPath.has_value()) << c.line;
        }
    }
    EXPECT_EQ(lineOf({u"hallo.mp3"_s, u"x"_s}, unit).has_value(), false); // names match exactly
    EXPECT_EQ(mediaTypeOf(u"a.WEBP"_s), AttachmentType::image);
    EXPECT_EQ(mediaTypeOf(u"a.aiff"_s), AttachmentType::audio);
    EXPECT_FALSE(mediaTypeOf(u"a.gif"_s).has_value());
}

TEST_F(UnitCsvTest, RecordsSkipBlankLinesAndRefuseWhatIsNotText)
{
    const QString path = unit + u"/words.csv"_s;
    // The first three bytes are the UTF-8 byte order mark; if it were kept, the first field would
    // not equal "question". The file also mixes CRLF ends with an empty line and one of spaces.
    writeFile(path, "\xEF\xBB\xBFquestion,answer\r\n\r\n   \r\nHund,dog\r\n");
    EXPECT_EQ(readRecords(path),
              (QList<QStringList>{{u"question"_s, u"answer"_s}, {u"Hund"_s, u"dog"_s}}));
    writeFile(path, "\n  \n\n");
    EXPECT_TRUE(readRecords(path).isEmpty());

    writeFile(path, "Hund,dog\nK\xE4se,cheese\n");
    // A plain try block is used because the message matters too: the bad byte is on the second
    // line, and lines count from 1.
    try {
        readRecords(path);
        ADD_FAILURE() << "read a file that is not UTF-8";
    } catch (const ReadError& error) {
        EXPECT_STREQ(error.what(), "line 2 is not valid UTF-8.");
    }
    // A missing file throws, whereas a missing folder just gives an empty list in csvFilesIn().
    EXPECT_THROW(readRecords(unit + u"/gone.csv"_s), ReadError);
}

} // namespace
} // namespace tavora::import::unit_csv
