/*
 * Checks the calendar text rules from both sides: escaping with its inverse, and folding with
 * unfolding. Table cases must survive a round trip, while input with more than one spelling is
 * tested in one direction only. The folding test inspects the physical lines first and then
 * expects unfoldLines to restore the original bytes.
 */
#include "src/core/ical_text.h"

#include "src/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavora::ical {
namespace {

using namespace Qt::StringLiterals;

TEST(IcalText, EscapesAndUnescapes)
{
    struct Case {
        QString plain;
        QString escaped;
    };
    const std::vector<Case> cases = {
        {u"plain text"_s, u"plain text"_s},
        {u"a,b;c\\d"_s, u"a\\,b\\;c\\\\d"_s},
        {u"line one\nline two\n"_s, u"line one\\nline two\\n"_s},
        {u"ends with backslash\\"_s, u"ends with backslash\\\\"_s},
        {u"ü 😀 : \" 漢字"_s, u"ü 😀 : \" 漢字"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeText(c.plain), c.escaped) << c.plain.toStdString();
        EXPECT_EQ(unescapeText(c.escaped), c.plain) << c.escaped.toStdString();
    }

    // One way only: other line breaks, other writers' spellings, stray backslashes.
    EXPECT_EQ(escapeText(u"a\r\nb\rc"), u"a\\nb\\nc"_s);
    EXPECT_EQ(unescapeText(u"a\\Nb"), u"a\nb"_s);
    EXPECT_EQ(unescapeText(u"C:\\x"), u"C:\\x"_s);
    EXPECT_EQ(unescapeText(u"trailing\\"), u"trailing\\"_s);
}

TEST(IcalFolding, CutsAtSeventyFiveOctetsWithoutSplittingUtf8)
{
    // Characters of 1 to 4 octets, shifted by a few ASCII octets so that line ends fall on
    // every position inside a sequence.
    const QStringList pieces = {u"a"_s, u"é"_s, u"€"_s, u"😀"_s, u"e\u0301"_s};
    for (const QString& piece : pieces) {
        for (int shift = 0; shift < 4; ++shift) {
            // The 12 octets of the property name and at least 90 of repeated text always exceed
            // 75, so each combination has at least one fold to inspect.
            const QString text = u"DESCRIPTION:"_s + QString(shift, u'x') + piece.repeated(90);
            const QByteArray folded = foldLine(text.toUtf8());
            SCOPED_TRACE(piece.toStdString() + " shifted by " + std::to_string(shift));

            ASSERT_TRUE(folded.endsWith("\r\n"));
            // The final CRLF goes first, or split would return an empty last piece. Earlier pieces
            // still carry their CR, which the loop checks and removes.
            const QList<QByteArray> physical = folded.chopped(2).split('\n');
            ASSERT_GT(physical.size(), 1);
            for (qsizetype i = 0; i < physical.size(); ++i) {
                QByteArray line = physical[i];
                if (i + 1 < physical.size()) {
                    ASSERT_TRUE(line.endsWith('\r'));
                    line.chop(1);
                }
                // Measured while the leading space is still there, because that space counts
                // towards the 75 octets.
                EXPECT_LE(line.size(), 75);
                if (i > 0) {
                    ASSERT_TRUE(line.startsWith(' '));
                    line.remove(0, 1);
                }
                EXPECT_TRUE(isValidUtf8(line)) << "line " << i;
            }
            EXPECT_EQ(unfoldLines(folded), QList<QByteArray>{text.toUtf8()});
        }
    }

    EXPECT_EQ(foldLine("SUMMARY:short"), QByteArray("SUMMARY:short\r\n"));
    // The boundary itself: 75 octets stay on one line, and the 76th moves to a continuation line.
    const QByteArray exact(75, 'x');
    EXPECT_EQ(foldLine(exact), exact + "\r\n");
    EXPECT_EQ(foldLine(exact + "y"), exact + "\r\n y\r\n");
}

TEST(IcalFolding, UnfoldsCrlfLfAndTabContinuations)
{
    // Mixes CRLF and bare LF, a space and a tab as fold marks, a blank line to drop and a last
    // line without an end.
    const QByteArray data = "A:one\r\n two\r\nB:x\n\tyz\n\r\nC:last";
    EXPECT_EQ(unfoldLines(data), (QList<QByteArray>{"A:onetwo", "B:xyz", "C:last"}));
}

} // namespace
} // namespace tavora::ical
