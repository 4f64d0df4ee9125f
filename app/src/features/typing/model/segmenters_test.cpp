/*
 * Tests how Japanese kana and Korean Hangul texts are cut into segments to type, each with the
 * text shown on screen and the spellings accepted for it. Most cases are tables that pair an input
 * with its expected segments, flattened to short strings so that a mismatch is easy to read. The
 * remaining ones check hints and characters at the edges of what the segmenters know.
 */
#include "hangul_segmenter.h"
#include "kana_segmenter.h"

#include <gtest/gtest.h>

namespace tavora::typing {
namespace {

// Each segment written as display=spelling|spelling.
QStringList describe(const QList<TypeSegment>& segments)
{
    QStringList out;
    for (const TypeSegment& s : segments)
        out << s.display + u'=' + s.accepts.join(u'|');
    return out;
}

TEST(KanaSegmenterTest, SegmentsOnATableOfWords)
{
    struct Case {
        const char16_t* text;
        QStringList segments;
    };
    // A small tsu takes the first letter of the next segment's first spelling: "k" before "ko",
    // "c" before "cha". At the end of the text, before a vowel or before another small tsu it is
    // typed as "xtu". The first spelling in a list is also the hint, so the order matters.
    const Case cases[] = {
        {u"きょう", {"きょ=kyo", "う=u"}},
        {u"キャ", {"キャ=kya"}},
        {u"がっこう", {"が=ga", "っ=k", "こ=ko", "う=u"}},
        {u"まって", {"ま=ma", "っ=t", "て=te"}},
        {u"ちょっと", {"ちょ=cho|tyo", "っ=t", "と=to"}},
        {u"まっちゃ", {"ま=ma", "っ=c", "ちゃ=cha|tya"}},
        {u"あっ", {"あ=a", "っ=xtu"}},
        {u"あっあ", {"あ=a", "っ=xtu", "あ=a"}},
        {u"っっか", {"っ=xtu", "っ=k", "か=ka"}},
        {u"コーヒー", {"コ=ko", "ー=-", "ヒ=hi", "ー=-"}},
        {u"スーパ", {"ス=su", "ー=-", "パ=pa"}},
        {u"し じ ち つ ふ", {"し=shi|si", " = ", "じ=ji|zi", " = ", "ち=chi|ti", " = ", "つ=tsu|tu",
                           " = ", "ふ=fu|hu"}},
        {u"ぢ づ を ん", {"ぢ=ji|di", " = ", "づ=zu|du", " = ", "を=wo|o", " = ", "ん=n|nn"}},
        {u"しゃ じゅ ちょ", {"しゃ=sha|sya", " = ", "じゅ=ju|zyu", " = ", "ちょ=cho|tyo"}},
        // Not a pair in the table: the small ya stands alone and is typed as itself.
        {u"ぢゃ", {"ぢ=ji|di", "ゃ=ゃ"}},
        {u"っー", {"っ=-", "ー=-"}},
        {u"A1", {"A=A", "1=1"}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(segmentKana(QStringView(c.text))), c.segments)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(KanaSegmenterTest, HintsFollowTheFirstSpelling)
{
    const QList<TypeSegment> segments = segmentKana(u"しっぽ");
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].hint(), QStringLiteral("shi"));
    EXPECT_EQ(segments[1].hint(), QStringLiteral("p"));
    EXPECT_EQ(segments[1].display, QStringLiteral("っ"));
    // Katakana keeps its own characters on screen and folds only for the look-up.
    EXPECT_EQ(segmentKana(u"ッテ")[0].display, QStringLiteral("ッ"));
    EXPECT_EQ(segmentKana(u"ッテ")[0].accepts, QStringList{"t"});
}

TEST(KanaSegmenterTest, LongTextsOfUnknownCharactersEndWithOneSegmentEach)
{
    // All 256 code units from U+3000 to U+30FF, known kana and others mixed. The test fixes only a
    // lower bound on the segments, and each must accept something, or the learner could not get
    // past it.
    QString text;
    for (char16_t c = 0x3000; c < 0x3100; ++c)
        text += QChar(c);
    const QList<TypeSegment> segments = segmentKana(text);
    EXPECT_GT(segments.size(), 200);
    for (const TypeSegment& s : segments)
        EXPECT_FALSE(s.accepts.isEmpty());
}

TEST(HangulSegmenterTest, SyllablesAcceptTheirJamoKeys)
{
    struct Case {
        QChar c;
        const char16_t* keys;
    };
    // Compound vowels and final clusters split into separate keys, while doubled consonants such
    // as ㄲ stay one. U+AC00 and U+D7A3 are the first and last precomposed syllables; their
    // neighbours on either side must come back unchanged.
    const Case cases[] = {
        {QChar(u'한'), u"ㅎㅏㄴ"}, {QChar(u'와'), u"ㅇㅗㅏ"},      {QChar(u'닭'), u"ㄷㅏㄹㄱ"},
        {QChar(u'까'), u"ㄲㅏ"},   {QChar(u'얘'), u"ㅇㅒ"},        {QChar(u'뷁'), u"ㅂㅜㅔㄹㄱ"},
        {QChar(0xAC00), u"ㄱㅏ"},  {QChar(0xD7A3), u"ㅎㅣㅎ"},    {QChar(0xABFF), u"\uABFF"},
        {QChar(0xD7A4), u"\uD7A4"}, {QChar(u'ㅏ'), u"ㅏ"},         {QChar(u'x'), u"x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jamoFor(c.c), QString::fromUtf16(c.keys)) << int(c.c.unicode());
    EXPECT_EQ(jamoKeys(u"ㅢ"), QStringLiteral("ㅡㅣ"));
    EXPECT_EQ(jamoKeys(u"ㄲ"), QStringLiteral("ㄲ"));
}

TEST(HangulSegmenterTest, SegmentsOfTexts)
{
    const QList<TypeSegment> words = segmentHangul(u"한 글");
    EXPECT_EQ(describe(words), (QStringList{"한=ㅎㅏㄴ", " = ", "글=ㄱㅡㄹ"}));
    EXPECT_EQ(words[0].hint(), QStringLiteral("ㅎㅏㄴ"));
    // A character typed as itself carries no hint of its own, unlike a syllable, whose hint lists
    // its jamo.
    EXPECT_FALSE(words[1].ownHint.has_value());

    const QList<TypeSegment> jamo = segmentHangul(u"ㅏ ㅓ");
    EXPECT_EQ(describe(jamo), (QStringList{"ㅏ=ㅏ", " = ", "ㅓ=ㅓ"}));
    for (const TypeSegment& s : jamo)
        EXPECT_FALSE(s.ownHint.has_value());
    EXPECT_TRUE(segmentHangul(u"").isEmpty());
}

} // namespace
} // namespace tavora::typing
