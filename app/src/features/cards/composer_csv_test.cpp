/*
 * Tests the CSV import rules at three levels: rows to drafts through a parameter table, media rows
 * to name and answer pairs, and media names to paths. The path test works on a real temporary
 * folder with a link in it, because link handling depends on the file system. The other tests need
 * only strings.
 */
#include "composer_csv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavora::cards::composer_csv {
namespace {

// One CSV text and the drafts it should give. An expected list of two entries means a text draft;
// each entry after the second is a wrong choice.
struct RowCase {
    const char* name;
    QString csv;
    // question, answer, then the choices of a multiple-choice draft (none: a text draft)
    QList<QStringList> expected;
};

class ComposerCsvRowsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ComposerCsvRowsTest, RowsBecomeDrafts)
{
    const QList<CardDraft> drafts = parseCards(GetParam().csv);
    // The loop indexes the expected list by draft number, so a different count has to end the test
    // here.
    ASSERT_EQ(drafts.size(), GetParam().expected.size());
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        const QStringList& want = GetParam().expected[i];
        const CardDraftData data = drafts[i].toData();
        EXPECT_EQ(data.question, want[0]) << i;
        EXPECT_EQ(data.answer, want[1]) << i;
        // The stored options include the answer itself. For the expected Q, A, B, C they are A, B,
        // C, which is want.mid(1); with only Q and A they are empty.
        EXPECT_EQ(data.options, want.mid(2).isEmpty() ? QStringList() : want.mid(1)) << i;
        EXPECT_EQ(drafts[i].mode, want.size() > 2 ? AnswerMode::mcq : AnswerMode::text) << i;
    }
}

// The cases fix what is easy to change by accident: a header row becomes a card, semicolons are
// detected, doubled quotes become one, and rows lacking a question or an answer vanish. The first
// field becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ComposerCsvRowsTest,
    ::testing::Values(
        RowCase{"HeaderIsACardToo", "Front,Back\nHund,dog\n", {{"Front", "Back"}, {"Hund", "dog"}}},
        RowCase{"ChoicesWithoutRepeatsOfTheAnswer", "Q,A,B,A,C,B", {{"Q", "A", "B", "C"}}},
        RowCase{"OnlyTheAnswerAgainIsText", "Q,A,A", {{"Q", "A"}}},
        RowCase{"SemicolonFile", "Haus;house\nBaum;tree", {{"Haus", "house"}, {"Baum", "tree"}}},
        RowCase{"QuotedCommaAndQuote", "Q,\"one, \"\"two\"\"\"\n", {{"Q", "one, \"two\""}}},
        RowCase{"UnusableRowsSkipped", ",,,\n,A\nQ,\nsingle\n\r\n  Q2 , A2 \r\n", {{"Q2", "A2"}}},
        RowCase{"NothingUsable", "\n\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposerCsv, MediaFilesAreFoundByTheirFirstCell)
{
    EXPECT_FALSE(containsMediaPaths(QStringLiteral("Hund,dog\nKatze,cat")));
    // The media name stands in the fifth row and has a capital ending, so the search must go past
    // the first rows and ignore case.
    EXPECT_TRUE(containsMediaPaths(QStringLiteral("a,b\nc,d\ne,f\ng,h\nheart.PNG,Heart")));
    // Split at the comma, the first cell is "clip.mp3;x", which has no media ending. The next text
    // fails for another reason: its row has just one cell.
    EXPECT_FALSE(containsMediaPaths(QStringLiteral("clip.mp3;x,word")));
    EXPECT_FALSE(containsMediaPaths(QStringLiteral("heart.png")));
    EXPECT_EQ(mediaType(QStringLiteral("a.JPEG")), AttachmentType::image);
    EXPECT_EQ(mediaType(QStringLiteral("a.aiff")), AttachmentType::audio);
    EXPECT_EQ(mediaType(QStringLiteral("a.gif")), std::nullopt);
}

TEST(ComposerCsv, MediaLinesKeepTheWholeAnswer)
{
    // Two of the four lines survive. "empty.png" has an empty answer and "none" has no second
    // cell, while "plain" is kept although it isn't a media name.
    const QList<MediaLine> lines = mediaLines(
        QStringLiteral("heart.png, \"The heart, a pump\"\nplain,one, two\nempty.png,\"\"\nnone\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QStringLiteral("heart.png"));
    EXPECT_EQ(lines[0].text, QStringLiteral("The heart, a pump"));
    EXPECT_EQ(lines[1].name, QStringLiteral("plain"));
    EXPECT_EQ(lines[1].text, QStringLiteral("one, two"));
}

TEST(ComposerCsv, MediaNamesMustStayInsideTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + QStringLiteral("/media");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    // A real file next to the media folder, so the refusals below can't be put down to a missing
    // target.
    QFile outside(root.path() + QStringLiteral("/secret.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The link's own path lies in the folder and passes the text check; only its resolved location
    // gives it away.
    ASSERT_TRUE(QFile::link(outside.fileName(), folder + QStringLiteral("/link.png")));

    // The accepted names have no files behind them, which shows that resolving a path doesn't
    // require the file to exist.
    const struct {
        const char* name;
        std::optional<QString> resolved;
    } cases[] = {
        {"a.png", folder + QStringLiteral("/a.png")},
        {"sub/b.mp3", folder + QStringLiteral("/sub/b.mp3")},
        {"sub/../c.png", folder + QStringLiteral("/c.png")},
        {"./d.png", folder + QStringLiteral("/d.png")},
        {"../secret.png", std::nullopt},
        {"sub/../../secret.png", std::nullopt},
        {"/etc/passwd.png", std::nullopt},
        {"~/x.png", std::nullopt},
        {"link.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveMediaPath(folder, QString::fromUtf8(c.name)), c.resolved) << c.name;
    // A trailing slash on the folder must not end up doubled in the result.
    EXPECT_EQ(resolveMediaPath(folder + u'/', QStringLiteral("a.png")),
              folder + QStringLiteral("/a.png"));
}

} // namespace
} // namespace tavora::cards::composer_csv
