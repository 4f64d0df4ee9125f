/*
 * Tests the styling functions on texts drawn as masks, one letter for each character. fromMask
 * turns a mask into a text, the function under test changes it, and maskOf turns the result back
 * into a mask to compare. A mask can name only one attribution per character, so where a test lays
 * a second one over the text, it removes that one before calling maskOf or checks with coversRange
 * instead.
 */
#include "src/features/notes/model/text_styling.h"

#include <QMap>
#include <gtest/gtest.h>

namespace tavora::notes {
namespace {

const Attribution kBoldA = NamedAttribution{kBold};
const Attribution kRed = ColorAttribution{0xFFFF0000u};
const Attribution kBlue = ColorAttribution{0xFF0000FFu};
const Attribution kGreen = ColorAttribution{0xFF00FF00u};

// One letter per attribution; '.' is a character without any of them.
const QMap<QChar, Attribution>& letters()
{
    // A letter has to be listed here before a mask may use it: value() returns a default-made
    // attribution for an unknown key, not an error.
    static const QMap<QChar, Attribution> map{
        {u'B', kBoldA}, {u'R', kRed}, {u'U', kBlue}, {u'G', kGreen}};
    return map;
}

// "..BBB..." gives eight characters with bold over 2..4.
AttributedText fromMask(const QString& mask)
{
    // The attribution is added one character at a time, so "..BBB..." is built from 2..2, 3..3 and
    // 4..4. A run becomes one span only through the merging in addAttribution.
    AttributedText text(QString(mask.size(), u'x'));
    for (int i = 0; i < mask.size(); ++i)
        if (mask[i] != u'.')
            text.addAttribution(letters().value(mask[i]), i, i);
    return text;
}

// The letter of the attribution on each character ('?' when several cover it).
QString maskOf(const AttributedText& text)
{
    QString mask;
    for (int i = 0; i < text.length(); ++i) {
        // The first attribution found replaces the dot with its letter and a second one turns it
        // into '?'. Further ones leave it at '?', since c is no longer a dot.
        QChar c = u'.';
        for (auto it = letters().cbegin(); it != letters().cend(); ++it)
            if (text.hasAttributionAt(i, it.value()))
                c = c == u'.' ? it.key() : u'?';
        mask += c;
    }
    return mask;
}

TEST(TextStyling, ToggleAddsUnlessTheWholeRangeHasIt)
{
    struct Case {
        const char* name;
        QString before;
        int start;
        int end;
        QString after;
        // The expected return value: whether the range has bold after the call. It is false both
        // after a removal and when the range holds no character.
        bool on;
    };
    // The range decides, not its first character: 3..5 on "..BB...." starts in bold but has plain
    // text at 4 and 5, so bold is added. With a negative start, -4..1 is clamped to 0..1, which is
    // all bold, so bold is removed.
    const Case cases[] = {
        {"inside one run", "..BBBB..", 3, 4, "..B..B..", false},
        {"exactly one run", "..BBB...", 2, 4, "........", false},
        {"across a run and plain text", "..BB....", 3, 5, "..BBBB..", true},
        {"across two runs and the gap", "BB.BB...", 0, 4, "BBBBB...", true},
        {"right after a run", "..BBB...", 5, 6, "..BBBBB.", true},
        {"plain text only", "........", 1, 1, ".B......", true},
        {"clamped to the text", "........", 6, 20, "......BB", true},
        {"negative start", "BBB.....", -4, 1, "..B.....", false},
        {"empty range", "..BB....", 3, 2, "..BB....", false},
        {"range past the text", "..BB....", 8, 9, "..BB....", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributedText text = fromMask(c.before);
        EXPECT_EQ(toggleAttribution(text, kBoldA, c.start, c.end), c.on);
        EXPECT_EQ(maskOf(text), c.after);
    }
}

TEST(TextStyling, ToggledRunsStayMergedAndOtherStylesStay)
{
    AttributedText text = fromMask("..BBB...");
    text.addAttribution(kRed, 0, 7);
    // Bold grows from 2..4 to 2..6 here and to 0..6 with the next call. Both additions touch the
    // existing run, so one span has to remain.
    toggleAttribution(text, kBoldA, 5, 6);
    toggleAttribution(text, kBoldA, 0, 1);
    int boldSpans = 0;
    // The comparison counts as 1 or 0, so the sum is the number of bold spans.
    for (const AttributionSpan& span : text.spans())
        boldSpans += span.attribution == kBoldA;
    EXPECT_EQ(boldSpans, 1);
    EXPECT_TRUE(coversRange(text, kBoldA, 0, 6));
    EXPECT_TRUE(coversRange(text, kRed, 0, 7));
    // Italics is another kind than bold: toggling it leaves bold alone.
    toggleAttribution(text, NamedAttribution{kItalics}, 0, 7);
    EXPECT_TRUE(coversRange(text, kBoldA, 0, 6));
}

TEST(TextStyling, ReplacingAKindChangesOnlyTheRange)
{
    struct Case {
        const char* name;
        QString before;
        int start;
        int end;
        std::optional<Attribution> replacement;
        QString after;
    };
    // In the first row, 2..5 holds red at 2..3 and blue at 4..5; both go, and green covers all
    // four characters. In the third, blue over 0..3 meets the blue already at 4..7.
    const Case cases[] = {
        {"two colours become one", "RRRRUUUU", 2, 5, kGreen, "RRGGGGUU"},
        {"inside one run", "RRRRRRRR", 3, 4, kGreen, "RRRGGRRR"},
        {"at the edges of runs", "RRRRUUUU", 0, 3, kBlue, "UUUUUUUU"},
        {"plain text gets the colour", "....RR..", 1, 6, kRed, ".RRRRRR."},
        {"none only removes", "RRRRUUUU", 3, 4, std::nullopt, "RRR..UUU"},
        {"none over plain text", "........", 0, 7, std::nullopt, "........"},
        {"empty range", "RRRR....", 5, 4, kGreen, "RRRR...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributedText text = fromMask(c.before);
        text.addAttribution(kBoldA, 0, 7); // another kind: never touched
        // kRed only names the kind, so blue is replaced as well, even though it is never passed as
        // the old value.
        replaceAttributionKind(text, kRed, c.replacement, c.start, c.end);
        // Bold covers all eight characters, so without removing it from a copy maskOf would show
        // '?' for each coloured one. The original keeps it for the check below.
        AttributedText withoutBold = text;
        withoutBold.removeAttribution(kBoldA, 0, 7);
        EXPECT_EQ(maskOf(withoutBold), c.after);
        EXPECT_TRUE(coversRange(text, kBoldA, 0, 7));
    }
}

TEST(TextStyling, ReplacingRealsThatShareARoundedIdStillApplies)
{
    // 14.001 and 14.0 have the same stored id; the old one must not block the new one.
    AttributedText text(QStringLiteral("abcdef"));
    text.addAttribution(FontSizeAttribution{14.001}, 0, 5);
    // The default-made font size stands for the kind alone; its value plays no part in the search.
    replaceAttributionKind(text, FontSizeAttribution{}, FontSizeAttribution{14.0}, 1, 2);
    EXPECT_TRUE(coversRange(text, FontSizeAttribution{14.0}, 1, 2));
    EXPECT_FALSE(text.hasAttributionAt(1, FontSizeAttribution{14.001}));
    // Characters 0 and 3 lie just outside 1..2 on either side, so the old size must still be
    // there.
    EXPECT_TRUE(text.hasAttributionAt(0, FontSizeAttribution{14.001}));
    EXPECT_TRUE(text.hasAttributionAt(3, FontSizeAttribution{14.001}));
}

TEST(TextStyling, CoverageAndValuesUnderARange)
{
    // Bold lies on 0..1 and 3..4, red on 5..6 and blue on 7; the character at 2 has nothing.
    const AttributedText text = fromMask("BB.BBRRU");
    EXPECT_TRUE(coversRange(text, kBoldA, 0, 1));
    EXPECT_FALSE(coversRange(text, kBoldA, 0, 3)); // the gap at 2
    EXPECT_TRUE(coversRange(text, kBoldA, 3, 4));
    EXPECT_FALSE(coversRange(text, kBoldA, 4, 3)); // empty range
    EXPECT_FALSE(coversRange(AttributedText(), kBoldA, 0, 0));

    // Asking with red also finds blue, as the two are one kind; red comes first because its span
    // starts earlier.
    EXPECT_EQ(attributionsOfKind(text, kRed, 0, 7), (std::vector<Attribution>{kRed, kBlue}));
    EXPECT_EQ(attributionsOfKind(text, kRed, 5, 6), (std::vector<Attribution>{kRed}));
    EXPECT_TRUE(attributionsOfKind(text, kRed, 0, 4).empty());
    // Clamped to 0..7, the range touches two separate bold runs, yet bold is listed once.
    EXPECT_EQ(attributionsOfKind(text, kBoldA, -5, 50), (std::vector<Attribution>{kBoldA}));
    EXPECT_TRUE(attributionsOfKind(text, NamedAttribution{kItalics}, 0, 7).empty());

    EXPECT_EQ(attributionsAt(text, 4), (std::vector<Attribution>{kBoldA}));
    EXPECT_TRUE(attributionsAt(text, 2).empty());
    // The text has eight characters, so 8 is the first offset past the end.
    EXPECT_TRUE(attributionsAt(text, 8).empty());
    EXPECT_TRUE(attributionsAt(text, -1).empty());
}

} // namespace
} // namespace tavora::notes
