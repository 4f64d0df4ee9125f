/*
 * Checks the text helpers: strict UTF-8 validation and decoding, counting and cutting by grapheme
 * cluster, ordering by UTF-16 code unit, and the two small formatting functions. Most tests run a
 * table of cases, with SCOPED_TRACE naming the row that failed. Expected strings are built from
 * code points or code units where the exact encoding matters.
 */
#include "src/core/text.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tavora {
namespace {

// Each row goes through the decoder and the validator, which must agree. The rows lie at the edges
// of the allowed ranges, such as U+D7FF and U+E000 on either side of the surrogates.
TEST(Utf8Strict, AcceptsWellFormedText)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // The row with a NUL gives its length of 3, since a QByteArray made from a plain literal would
    // end at the NUL.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"ASCII with NUL", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + u'b'},
        {"two-byte", "\xC3\xA9", QString(QChar(0xE9))},
        {"last BMP before surrogates", "\xED\x9F\xBF", QString(QChar(0xD7FF))},
        {"first after surrogates", "\xEE\x80\x80", QString(QChar(0xE000))},
        {"U+FFFF", "\xEF\xBF\xBF", QString(QChar(0xFFFF))},
        {"emoji", "\xF0\x9F\x98\x80", QString::fromUcs4(U"\U0001F600")},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", QString::fromUcs4(U"\U0010FFFF")},
        {"leading BOM dropped", "\xEF\xBB\xBFx", "x"},
        {"only the first BOM dropped", "\xEF\xBB\xBF\xEF\xBB\xBF", QString(QChar(0xFEFF))},
        {"BOM later is content", "x\xEF\xBB\xBF", QString("x") + QChar(0xFEFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = decodeUtf8Strict(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.text);
        EXPECT_TRUE(isValidUtf8(c.bytes));
    }
}

TEST(Utf8Strict, RejectsEveryMalformedSequence)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Several rows are the nearest neighbours of valid input: E0 9F BF lies just below the lowest
    // second byte after E0, which is A0, ED A0 80 just above the highest after ED, which is 9F,
    // and F4 90 just above the highest after F4, which is 8F.
    const std::vector<Case> cases = {
        {"overlong 2-byte", "\xC0\x80"},
        {"overlong 2-byte C1", "\xC1\xBF"},
        {"overlong 3-byte", "\xE0\x80\xAF"},
        {"overlong 3-byte high", "\xE0\x9F\xBF"},
        {"overlong 4-byte", "\xF0\x8F\xBF\xBF"},
        {"encoded high surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"surrogate pair as CESU-8", "\xED\xA0\xBD\xED\xB8\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5", "a\xF5\x80\x80\x80"},
        {"FF", "a\xFF"},
        {"FE", "\xFE"},
        {"lone continuation", "a\x80"},
        {"missing continuation", "\xC3(x"},
        {"cut off at the end, 2 of 3", "a\xE2\x82"},
        {"cut off at the end, 1 of 2", "a\xC3"},
        {"cut off at the end, 3 of 4", "\xF0\x9F\x98"},
        {"cut off in the middle", "\xF0\x9F\x98x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(isValidUtf8(c.bytes));
        EXPECT_EQ(decodeUtf8Strict(c.bytes), std::nullopt);
    }
}

// Long ASCII runs are checked in blocks: a sequence anywhere after, before or between them
// counts the same.
TEST(Utf8Strict, ChecksSequencesAtEveryPlaceAroundAsciiRuns)
{
    const std::vector<QByteArray> good = {"\xC3\xA9", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF"};
    // The last two are only the start of a sequence. They fail at the end of the text, and also
    // before a tail, because 'b' is no continuation byte.
    const std::vector<QByteArray> bad = {"\xC0\x80", "\xED\xA0\x80", "\x80",
                                         "\xFF",     "\xF0\x9F\x98", "\xC3"};
    // Lengths 0 to 39 move the sequence through every position of a 16-byte block and past two
    // whole blocks. With 15 bytes before it, a two-byte sequence straddles the edge between the
    // first block and the second.
    for (int before = 0; before < 40; ++before) {
        // Block checking starts afresh after a sequence, so 15, 16 and 17 leave a run just short
        // of one block, exactly one block, and one block with a byte left over.
        for (const int after : {0, 1, 15, 16, 17, 40}) {
            const QByteArray head(before, 'a');
            const QByteArray tail(after, 'b');
            for (const QByteArray& sequence : good)
                EXPECT_TRUE(isValidUtf8(head + sequence + tail + sequence))
                    << before << ' ' << after;
            for (const QByteArray& sequence : bad) {
                EXPECT_FALSE(isValidUtf8(head + sequence + tail)) << before << ' ' << after;
                // A valid sequence comes first here, so the check must go on through the tail and
                // still find the bad one at the end.
                EXPECT_FALSE(isValidUtf8(head + good[0] + tail + sequence))
                    << before << ' ' << after;
            }
        }
    }
}

TEST(Graphemes, CountsAndCutsWhatReadersSeeAsOneCharacter)
{
    // Four emoji and three joiners make 11 code units but a single cluster.
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D"
                                             U"\U0001F466");
    // Regional indicators pair up from the left, and each takes two code units, so one flag is 4
    // units. The first 6 units hold three indicators: one flag and a lone half, hence two clusters
    // in the table below.
    const QString flags = QString::fromUcs4(U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7");
    const QString thumbs = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    const QString rainbowFlag = QString::fromUcs4(U"\U0001F3F3\uFE0F\u200D\U0001F308");
    const QString accent = QString::fromUcs4(U"e\u0301");
    const QString hangul = QString::fromUcs4(U"\u1100\u1161\u11A8"); // one syllable in jamo
    const QString keycap = QString::fromUcs4(U"1\uFE0F\u20E3");

    struct Case {
        const char* what;
        QString text;
        qsizetype count;
        // May be negative or greater than `count`; the cut is then empty or the whole text.
        qsizetype cut; // clusters kept by graphemeLeft
        QString expectedLeft;
    };
    const std::vector<Case> cases = {
        {"empty", "", 0, 3, ""},
        {"ASCII", "hello", 5, 3, "hel"},
        {"ASCII, cut beyond the end", "hi", 2, 10, "hi"},
        {"cut of zero", "hi", 2, 0, ""},
        {"negative cut", "hi", 2, -1, ""},
        {"CR LF is one cluster", "a\r\nb", 3, 2, "a\r\n"},
        {"two flags", flags, 2, 1, flags.left(4)},
        {"odd regional indicator", flags.left(6), 2, 1, flags.left(4)},
        {"ZWJ family", family + "x", 2, 1, family},
        {"ZWJ rainbow flag", "a" + rainbowFlag, 2, 1, "a"},
        {"skin tone", thumbs + thumbs, 2, 1, thumbs},
        {"combining accent", accent + "x" + accent, 3, 1, accent},
        {"Hangul jamo", hangul + hangul, 2, 1, hangul},
        {"keycap", keycap + "!", 2, 1, keycap},
        {"plain emoji", QString::fromUcs4(U"\U0001F600\U0001F600"), 2, 1,
         QString::fromUcs4(U"\U0001F600")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(graphemeCount(c.text), c.count);
        EXPECT_EQ(graphemeLeft(c.text, c.cut), c.expectedLeft);
    }
}

TEST(Graphemes, NeverSplitsASurrogatePair)
{
    // Three clusters in four code units, so a cut by units at 2 would end on the high surrogate.
    // The loop also asks for 4 clusters, one more than there are.
    const QString text = QString::fromUcs4(U"a\U0001F600b");
    for (qsizetype n = 0; n <= 4; ++n) {
        const QString left = graphemeLeft(text, n);
        // The empty cut at n = 0 is tested first because back() needs a character.
        ASSERT_FALSE(!left.isEmpty() && left.back().isHighSurrogate()) << n;
    }
}

TEST(CodeUnitOrder, ComparesUtf16UnitsNotCodePointsOrLocale)
{
    const QString privateUse(QChar(0xE000));
    // Its first unit, D83D, is below E000, although the code point U+1F600 is above U+E000.
    const QString astral = QString::fromUcs4(U"\U0001F600"); // D83D DE00 as UTF-16
    struct Case {
        QString a;
        QString b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"B", "a", -1}, // upper case first, unlike a locale order
        {"Z", "\u00E4", -1},
        {astral, privateUse, -1}, // code points would order the other way
        {privateUse, astral, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " vs " + c.b.toStdString());
        EXPECT_EQ(compareCodeUnits(c.a, c.b), c.sign);
        // The sort predicate must be true for a negative sign only; true for equal strings would
        // break the strict order std::sort relies on.
        EXPECT_EQ(lessCodeUnits(c.a, c.b), c.sign < 0);
    }
    QStringList list = {"b", "B", astral, privateUse, "a"};
    std::sort(list.begin(), list.end(),
              [](const QString& x, const QString& y) { return lessCodeUnits(x, y); });
    EXPECT_EQ(list, QStringList({"B", "a", "b", astral, privateUse}));
}

} // namespace

TEST(OneLine, BreaksAndTabsBecomeSpaces)
{
    // Characters are replaced one for one, so CR LF leaves two spaces and the length stays the
    // same.
    EXPECT_EQ(oneLine(QStringLiteral("a\nb\r\nc\td") + QChar(QChar::LineSeparator) + u'e' +
                      QChar(QChar::ParagraphSeparator) + u'f'),
              QStringLiteral("a b  c d e f"));
    EXPECT_EQ(oneLine(QString()), QString());
}

TEST(CountedNoun, OneIsSingularEveryOtherCountPlural)
{
    EXPECT_EQ(countedNoun(1, QStringLiteral("card")), QStringLiteral("1 card"));
    // Zero takes the plural, as only a count of exactly 1 drops the "s".
    EXPECT_EQ(countedNoun(0, QStringLiteral("card")), QStringLiteral("0 cards"));
    EXPECT_EQ(countedNoun(2, QStringLiteral("set")), QStringLiteral("2 sets"));
}

} // namespace tavora
