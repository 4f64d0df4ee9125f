/*
 * Pins down how a label's text and its formatting spans are stored, edited and drawn. A stored
 * label is the visible text, optionally followed by a marker and a JSON array of spans. The first
 * tests go from text and spans to that form and back, and feed in damaged arrays. The next ones
 * follow spans through a text edit, an attribute toggle and the cut into drawable runs. The last
 * test drives these steps together through one edit state, where the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "rich_label.h"

namespace tavora::mindmaps {
namespace {

// The marker starts with a NUL unit. QStringLiteral takes its length from the literal, so the NUL
// does not end the string early.
const QString kMarker = QStringLiteral("\u0000SPANS:");

TEST(RichLabel, StoredFormRoundTrips)
{
    struct Case {
        const char* name;
        QString text;
        TextSpans spans;
        QString stored;
    };
    // Offsets are UTF-16 units with the end excluded. The emoji takes units 0 and 1 and the space
    // unit 2, so "go" is 3 to 5. A label without spans is stored with no marker at all.
    const std::vector<Case> cases = {
        {"plain", "Hello", {}, "Hello"},
        {"bold word",
         "Hello",
         {{0, 5, {"b"}}},
         "Hello" + kMarker + R"([{"s":0,"e":5,"attrs":["b"]}])"},
        {"two spans, unknown attribute kept",
         "Hello there",
         {{0, 5, {"b", "i"}}, {6, 11, {"x-mark"}}},
         "Hello there" + kMarker +
             R"([{"s":0,"e":5,"attrs":["b","i"]},{"s":6,"e":11,"attrs":["x-mark"]}])"},
        {"emoji counts UTF-16 units",
         QStringLiteral("🎯 go"),
         {{3, 5, {"u"}}},
         QStringLiteral("🎯 go") + kMarker + R"([{"s":3,"e":5,"attrs":["u"]}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serializeLabel(c.text, c.spans), c.stored);
        EXPECT_EQ(displayTextOf(c.stored), c.text);
        EXPECT_EQ(parseSpans(c.stored), c.spans);
    }
    // One NUL plus the six characters of "SPANS:" make 7. A marker cut off at its NUL would have
    // size 0 and fail here.
    EXPECT_EQ(kRichLabelMarker.size(), 7);
}

TEST(RichLabel, HostileSuffixesReadAsPlainText)
{
    const QString text = QStringLiteral("Word");
    // The array is taken whole or not at all: in the second array the first element is well
    // formed, yet the 3 after it makes the whole label read as having no spans.
    const std::vector<QString> suffixes = {
        "not json",
        R"({"s":0,"e":1,"attrs":["b"]})",                                 // not an array
        R"([{"s":0,"e":1,"attrs":["b"]},3])",                             // one bad element
        R"([{"s":0.5,"e":1,"attrs":["b"]}])",                             // a real offset
        R"([{"s":"0","e":1,"attrs":["b"]}])",                             // a text offset
        R"([{"s":0,"e":1,"attrs":"b"}])",                                 // attrs not an array
        R"([{"s":0,"e":1,"attrs":[1]}])",                                 // attr not a text
        R"([{"s":0,"e":1}])",                                             // attrs missing
        R"([{"s":0,"e":1,"attrs":["b"]}] trailing)",                      // two texts
        QString(R"([{"s":0,"e":1,"attrs":["b"]})") + QString(5000, u','), // broken, long
    };
    for (const QString& suffix : suffixes) {
        // The last suffix is over 5000 characters long, so the trace shows just the start.
        SCOPED_TRACE(suffix.left(60).toStdString());
        const QString stored = text + kMarker + suffix;
        EXPECT_TRUE(parseSpans(stored).empty());
        EXPECT_EQ(displayTextOf(stored), text);
    }
    // More spans than a label can sensibly hold.
    QString many = QStringLiteral("[");
    // The "<=" builds kMaxLabelSpans + 1 elements, one more than the limit, so the expected result
    // is no spans rather than a shortened list.
    for (int i = 0; i <= kMaxLabelSpans; ++i)
        many += QStringLiteral("{\"s\":0,\"e\":1,\"attrs\":[\"b\"]},");
    // Drops the comma after the last element, which JSON does not allow. With it left in, the text
    // would be refused as broken and the limit would go untested.
    many.chop(1);
    many += u']';
    EXPECT_TRUE(parseSpans(text + kMarker + many).empty());
    // Huge offsets are kept as integers but clamped where drawn.
    const TextSpans huge =
        parseSpans(text + kMarker + R"([{"s":-99999999999,"e":99999999999,"attrs":["b"]}])");
    ASSERT_EQ(huge.size(), 1u);
    // For a text of length 4 the huge span is cut to 0 to 4. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(textRuns(4, huge), (std::vector<TextRun>{{0, 4, {"b"}}}));
}

TEST(RichLabel, SpansFollowTyping)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        TextSpans spans;
        TextSpans expected;
    };
    // remapSpans gets just the two texts, so the edit must be inferred. "abcdef" to "adef" drops
    // units 1 and 2; of the span over "cd" only "d" is left, now at 1 to 2. For "aab" to "aaab"
    // the new letter could sit at several places; taking it after the shared "aa" puts it at the
    // span's end, which extends the span to 3.
    const std::vector<Case> cases = {
        {"typing at the end extends", "hello", "hellox", {{0, 5, {"b"}}}, {{0, 6, {"b"}}}},
        {"typing at the start does not", "hello", "xhello", {{0, 5, {"b"}}}, {{1, 6, {"b"}}}},
        {"deleting inside shrinks", "hello", "heo", {{0, 5, {"b"}}}, {{0, 3, {"b"}}}},
        {"replacing the whole span removes it", "hello", "x", {{0, 5, {"b"}}}, {}},
        {"deleting across the start", "abcdef", "adef", {{2, 4, {"i"}}}, {{1, 2, {"i"}}}},
        {"typing inside grows", "hello", "helXlo", {{0, 5, {"b"}}}, {{0, 6, {"b"}}}},
        {"a repeated letter counts after the run", "aab", "aaab", {{0, 2, {"b"}}}, {{0, 3, {"b"}}}},
        {"a span after the edit shifts", "ab cd", "abX cd", {{3, 5, {"u"}}}, {{4, 6, {"u"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remapSpans(c.before, c.after, c.spans), c.expected);
    }
}

TEST(RichLabel, ToggleOnSelection)
{
    struct Case {
        const char* name;
        TextSpans spans;
        int start, end;
        QString attr;
        TextSpans expected;
    };
    // Toggling off within a longer span cuts that span at the range: 0 to 10 with b and u, toggled
    // for b on 2 to 5, leaves the middle with u alone. A piece left without attributes is dropped,
    // as in the head-only and tail-only cases.
    const std::vector<Case> cases = {
        {"adds a span", {}, 1, 3, "b", {{1, 3, {"b"}}}},
        {"same range toggles off", {{1, 3, {"b"}}}, 1, 3, "b", {}},
        {"same range adds attribute", {{1, 3, {"b"}}}, 1, 3, "i", {{1, 3, {"b", "i"}}}},
        {"covering span with it is split around the range",
         {{0, 10, {"b", "u"}}},
         2,
         5,
         "b",
         {{0, 2, {"b", "u"}}, {2, 5, {"u"}}, {5, 10, {"b", "u"}}}},
        {"covering span ending at the range keeps its head only",
         {{0, 5, {"b"}}},
         2,
         5,
         "b",
         {{0, 2, {"b"}}}},
        {"covering span starting at the range keeps its tail only",
         {{2, 9, {"i"}}},
         2,
         4,
         "i",
         {{4, 9, {"i"}}}},
        {"covering span without it: new span",
         {{0, 10, {"b"}}},
         2,
         5,
         "i",
         {{0, 10, {"b"}}, {2, 5, {"i"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toggleSpanAttribute(c.spans, c.start, c.end, c.attr), c.expected);
    }
}

TEST(RichLabel, RunsShowEachCharacterOnceWithTheUnion)
{
    const std::vector<TextRun> runs = textRuns(10, {{0, 5, {"b"}}, {3, 8, {"i"}}});
    // The runs break where a span starts or ends: 0, 3, 5, 8 and the text's end at 10. The overlap
    // 3 to 5 carries both attributes, and the unformatted rest is a run too.
    const std::vector<TextRun> expected = {
        {0, 3, {"b"}}, {3, 5, {"b", "i"}}, {5, 8, {"i"}}, {8, 10, {}}};
    EXPECT_EQ(runs, expected);
    EXPECT_TRUE(textRuns(0, {{0, 5, {"b"}}}).empty());
    // A span whose end lies before its start adds no attribute and no break, so the text stays one
    // plain run.
    EXPECT_EQ(textRuns(3, {{2, 1, {"b"}}}), (std::vector<TextRun>{{0, 3, {}}}));
}

TEST(RichLabel, EditStateCollapsesTheFirstSelectAllAndKeepsSpans)
{
    RichLabelEditState edit(QStringLiteral("hello"), {{0, 5, {"b"}}});
    EXPECT_EQ(edit.selectionStart(), 5);
    // The flag works once: the next select-all collapses to a caret at the end and clears it, so
    // the same selection made again is kept.
    edit.setCollapseSelectAll(true);
    edit.setValue(QStringLiteral("hello"), 5, 0); // select all, backwards
    EXPECT_FALSE(edit.hasSelection());
    EXPECT_EQ(edit.selectionEnd(), 5);
    EXPECT_FALSE(edit.collapseSelectAll());
    edit.setValue(QStringLiteral("hello"), 0, 5); // the second one stays
    EXPECT_TRUE(edit.hasSelection());
    // The new text passes through the span remapping: "!" is typed at 5, the end of the bold span,
    // which grows to 6.
    edit.setValue(QStringLiteral("hello!"), 6, 6);
    EXPECT_EQ(edit.spans(), (TextSpans{{0, 6, {"b"}}}));
    edit.setValue(QStringLiteral("hello!"), 0, 2);
    // The bold span covers 0 to 2 but has no italic, so a second span is appended after it, which
    // fixes the order in the stored form below.
    EXPECT_TRUE(edit.toggleOnSelection(kSpanItalic));
    EXPECT_EQ(edit.storedLabel(),
              QStringLiteral("hello!") + kMarker +
                  R"([{"s":0,"e":6,"attrs":["b"]},{"s":0,"e":2,"attrs":["i"]}])");
}

} // namespace
} // namespace tavora::mindmaps
