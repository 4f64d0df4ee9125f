/*
 * Checks the line reader and the span splitter by comparing kinds, texts and spans with expected
 * values. No widget is created, so the tests cover the reading of the text and not its display.
 */
#include "chat_markdown_blocks.h"

#include <gtest/gtest.h>

namespace tavora::cards {
namespace {

using Kind = MarkdownBlock::Kind;
using Style = MarkdownSpan::Style;

TEST(ChatMarkdown, BlockTable)
{
    struct Case {
        const char* line;
        Kind kind;
        const char* text;
    };
    // The rows pin the limits of each rule: four hashes or a missing blank make a paragraph,
    // indentation is ignored, and a heading keeps its asterisks. The last two show that Unicode
    // spaces and the carriage return of a CRLF ending are trimmed.
    const Case cases[] = {
        {"## Word", Kind::heading, "Word"},
        {"# One", Kind::heading, "One"},
        {"### Three **x**", Kind::heading, "Three **x**"},
        {"#### Four", Kind::paragraph, "#### Four"},
        {"#NoBlank", Kind::paragraph, "#NoBlank"},
        {"   ## Indented", Kind::heading, "Indented"},
        {"- item", Kind::bullet, "item"},
        {"• item", Kind::bullet, "item"},
        {"* item", Kind::bullet, "item"},
        {"1. first", Kind::paragraph, "1. first"},
        {"    ", Kind::gap, ""},
        {"\u00a0text\u2028", Kind::paragraph, "text"},
        {"line\r", Kind::paragraph, "line"},
    };
    for (const Case& c : cases) {
        const auto blocks = markdownBlocks(QString::fromUtf8(c.line));
        // Stops the test before blocks[0] is read from an empty list.
        ASSERT_EQ(blocks.size(), 1) << c.line;
        EXPECT_EQ(blocks[0].kind, c.kind) << c.line;
        EXPECT_EQ(blocks[0].text, QString::fromUtf8(c.text)) << c.line;
    }
}

TEST(ChatMarkdown, LineFeedsMakeGaps)
{
    // Four line feeds cut this into five pieces: "a", two empty ones, "b" and the empty piece
    // after the last feed, which also counts as a gap.
    const auto blocks = markdownBlocks(QStringLiteral("a\n\n\nb\n"));
    ASSERT_EQ(blocks.size(), 5);
    EXPECT_EQ(blocks[1].kind, Kind::gap);
    EXPECT_EQ(blocks[2].kind, Kind::gap);
    EXPECT_EQ(blocks[3].kind, Kind::paragraph);
    EXPECT_EQ(blocks[4].kind, Kind::gap);
}

TEST(ChatMarkdown, BulletWithBoldStart)
{
    const auto blocks = markdownBlocks(QStringLiteral("- **Cell** wall"));
    ASSERT_EQ(blocks.size(), 1);
    // No empty plain span comes before the bold one, since the match starts right where the
    // bullet's text does.
    EXPECT_EQ(blocks[0].spans, (QList<MarkdownSpan>{{Style::bold, QStringLiteral("Cell")},
                                                    {Style::plain, QStringLiteral(" wall")}}));
}

TEST(ChatMarkdown, InlineMarks)
{
    EXPECT_EQ(markdownInline(QStringLiteral("use `ls -l` now")),
              (QList<MarkdownSpan>{{Style::plain, QStringLiteral("use ")},
                                   {Style::code, QStringLiteral("ls -l")},
                                   {Style::plain, QStringLiteral(" now")}}));
    // Unpaired or unsupported marks must come back as a single plain span with their characters
    // kept.
    for (const char* unchanged : {"a ** b", "****", "*single*", "_under_", "`open"})
        EXPECT_EQ(markdownInline(QString::fromUtf8(unchanged)),
                  (QList<MarkdownSpan>{{Style::plain, QString::fromUtf8(unchanged)}}))
            << unchanged;
}

} // namespace
} // namespace tavora::cards
