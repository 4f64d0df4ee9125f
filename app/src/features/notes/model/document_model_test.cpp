/*
 * Checks note blocks and the rich text under them: type inference, content constructors, table
 * limits, attribution spans, syncing with a QTextDocument, listeners, duplication and disposal.
 * Each test builds its own objects, so the tests share no state and can run in any order. The
 * duplication tests go through duplicateBlockNode and then inspect the concrete content class,
 * both for ids and for independence from the source. Many expectations are exact strings, such as
 * derived paragraph ids and error messages, so changing one of those formats shows up here.
 */
#include "src/features/notes/model/document_model.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

TEST(NotesModel, KindIsInferredFromTheContentUnlessGiven)
{
    auto reminder = std::make_unique<TextContent>(QStringLiteral("c"));
    // This flag alone separates the two types that share TextContent: with it set, inference gives
    // reminder.
    reminder->isReminder = true;
    EXPECT_EQ(BlockNode::inferBlockType(*reminder), BlockType::reminder);
    // The three-argument constructor stores the type it is given and skips inference, so reminder
    // content can sit in a block typed text.
    BlockNode asText(QStringLiteral("b"), std::move(reminder), BlockType::text);
    EXPECT_EQ(asText.type, BlockType::text);

    EXPECT_EQ(BlockNode(QStringLiteral("b"), std::make_unique<PageBreakContent>("c")).type,
              BlockType::pageBreak);
    EXPECT_EQ(BlockNode(QStringLiteral("b"), std::make_unique<DrawingContent>("c")).type,
              BlockType::drawing);

    // Overrides nothing but typeName(), so it stands for content that no kind handles. The name it
    // returns must appear in the error message.
    class Stranger final : public BlockContent {
    public:
        using BlockContent::BlockContent;
        const char* typeName() const override { return "Stranger"; }
    };
    try {
        BlockNode(QStringLiteral("b"), std::make_unique<Stranger>("c"));
        // Without this a constructor that fails to throw would let the test pass, because the
        // message check sits in the catch block.
        FAIL() << "no error";
    } catch (const ModelError& e) {
        EXPECT_STREQ(e.what(), "Unknown block content type: Stranger");
    }
    // The explicit type matters here: the two-argument constructor would throw the same ModelError
    // itself, and the test would pass without ever reaching duplicateBlockNode.
    EXPECT_THROW(duplicateBlockNode(BlockNode(QStringLiteral("b"), std::make_unique<Stranger>("c"),
                                              BlockType::text),
                                    "n", "m"),
                 ModelError);
}

TEST(NotesModel, TypedGettersMatchTheExactClassOnly)
{
    const BlockNode text(QStringLiteral("b"), std::make_unique<TextContent>("c"));
    // One OR chain covers all five getters, so a single wrong match makes it true and fails the
    // check.
    EXPECT_FALSE(TableContent::of(text) || ImageContent::of(text) || MathContent::of(text) ||
                 QuoteContent::of(text) || CodeContent::of(text));
    const BlockNode table(QStringLiteral("b"), std::make_unique<TableContent>("c", 1, 1));
    EXPECT_TRUE(TableContent::of(table));
    EXPECT_FALSE(ImageContent::of(table) || MathContent::of(table) || QuoteContent::of(table) ||
                 CodeContent::of(table));
    const BlockNode code(QStringLiteral("b"), std::make_unique<CodeContent>("c", "x", "dart"));
    EXPECT_TRUE(CodeContent::of(code));
    EXPECT_FALSE(QuoteContent::of(code));
}

TEST(NotesModel, TextContentParagraphAndTextSetter)
{
    AttributedText styled(QStringLiteral("Hello"));
    // Span ends are inclusive: 0 to 4 covers all five characters of "Hello".
    styled.addAttribution(NamedAttribution{kBold}, 0, 4);
    styled.addAttribution(ColorAttribution{0xFFFF0000u}, 1, 2);
    TextContent text(QStringLiteral("c"), styled);
    ASSERT_EQ(text.document.size(), 1);
    // The first paragraph's id is derived from the content id, here "c" plus "-paragraph".
    EXPECT_EQ(text.paragraphNode().id, QStringLiteral("c-paragraph"));
    EXPECT_EQ(text.paragraphNode().metadata.value("blockType"), QStringLiteral("paragraph"));

    int told = 0;
    text.document.addListener([&] { ++told; });
    text.setText(QStringLiteral("Bye"));
    // Replacing the text must notify listeners exactly once, however many steps the setter takes
    // inside.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(text.paragraphNode().id, QStringLiteral("c-paragraph"));
    EXPECT_EQ(text.paragraphNode().text.text(), QStringLiteral("Bye"));
    // The setter replaces the text together with its styling, so neither the bold nor the colour
    // span survives, while the paragraph id stays the same.
    EXPECT_TRUE(text.paragraphNode().text.spans().empty());

    // Only non-paragraph nodes: a detached paragraph, and the setter changes nothing.
    DocNode item = DocNode::paragraph(QStringLiteral("li"), AttributedText(QStringLiteral("item")));
    // Changing the kind is enough to make paragraphNode() pass over this node, although it was
    // built by the paragraph factory.
    item.kind = DocNode::Kind::listItem;
    text.document.nodes() = {item};
    // The fallback paragraph carries the usual derived id but is not part of the document. Writing
    // to it would be lost, which is why the setter below leaves the nodes untouched.
    EXPECT_EQ(text.paragraphNode().id, QStringLiteral("c-paragraph"));
    EXPECT_TRUE(text.paragraphNode().text.text().isEmpty());
    text.setText(QStringLiteral("x"));
    EXPECT_EQ(text.document.nodes(), std::vector<DocNode>{item});
    // plainText() still reads the list item, so it is not limited to what paragraphNode() can
    // find.
    EXPECT_EQ(text.plainText(), QStringLiteral("item"));
}

TEST(NotesModel, ImageAndFlashcardConstructors)
{
    ImageContent empty(QStringLiteral("i"), QString());
    // An empty path gives an empty list, not a list holding one empty string, and imagePath() then
    // returns an empty string.
    EXPECT_TRUE(empty.imagePaths.isEmpty());
    EXPECT_EQ(empty.imagePath(), QString());
    empty.setImagePath(QStringLiteral("a.png"));
    EXPECT_EQ(empty.imagePaths, QStringList{"a.png"});
    // Setting the path again replaces the existing entry rather than adding a second one.
    empty.setImagePath(QStringLiteral("b.png"));
    EXPECT_EQ(empty.imagePaths, QStringList{"b.png"});
    // When a list is given it wins over the single path: "a" does not appear in the result.
    EXPECT_EQ(ImageContent("i", "a", {"b", "c"}).imagePaths, (QStringList{"b", "c"}));
    EXPECT_EQ(ImageContent("i", "a").imagePaths, QStringList{"a"});

    FlashcardContent cards(QStringLiteral("f"));
    // A new flashcard block starts with one blank card. Its id is checked by prefix alone, so the
    // rest of the id is left open.
    ASSERT_EQ(cards.cards.size(), 1u);
    EXPECT_TRUE(cards.cards[0].id.startsWith(QStringLiteral("f-card-")));
    EXPECT_TRUE(cards.cards[0].question.isEmpty());
}

TEST(NotesModel, TableKeepsItsShapeWithinTheCaps)
{
    // The shape goes from 2 by 3 to 3 by 4 after the two inserts, then back to 2 by 3 after the
    // two removals.
    TableContent table(QStringLiteral("t"), 2, 3);
    table.insertRow(1);
    table.insertColumn(0);
    ASSERT_EQ(table.rows(), 3);
    ASSERT_EQ(table.columns(), 4);
    // Inserting a column has to widen every row, including the one inserted just before; rows of
    // unequal length would break access by column.
    for (const auto& row : table.cells)
        EXPECT_EQ(row.size(), 4u);
    table.removeColumn(3);
    table.removeRow(0);
    EXPECT_EQ(table.rows(), 2);
    EXPECT_EQ(table.columns(), 3);

    // Out-of-range sizes are clamped, not rejected: the huge row count drops to kMaxRows and -5
    // columns becomes 0.
    TableContent huge(QStringLiteral("t"), 1 << 30, -5);
    EXPECT_EQ(huge.rows(), TableContent::kMaxRows);
    EXPECT_EQ(huge.columns(), 0);
    // At the cap an insert does nothing, so the row count stays at kMaxRows.
    huge.insertRow(0);
    EXPECT_EQ(huge.rows(), TableContent::kMaxRows);
}

TEST(NotesModel, AttributionIdsAndEquality)
{
    // Sizes are written with two decimals, so values that differ beyond that share an id. The span
    // test below relies on this with 14 and 14.001.
    EXPECT_EQ(attributionId(FontSizeAttribution{14}), QStringLiteral("font_size_14.00"));
    EXPECT_EQ(attributionId(ColorAttribution{0xFFFF0000u}), QStringLiteral("color_ffff0000"));
    // The hexadecimal value is not padded: 0x00000F0A becomes f0a, without the leading zeros.
    EXPECT_EQ(attributionId(ColorAttribution{0x00000F0Au}), QStringLiteral("color_f0a"));
    EXPECT_EQ(attributionId(HighlightAttribution{0x80FFFF00u}),
              QStringLiteral("highlight_80ffff00"));
    EXPECT_EQ(attributionId(LineHeightAttribution{1.5}), QStringLiteral("line_height_1.50"));
    EXPECT_EQ(attributionId(HeadingAttribution{2}), QStringLiteral("heading_2"));
    EXPECT_EQ(attributionId(FontFamilyAttribution{"Serif"}), QStringLiteral("font_family_Serif"));
    EXPECT_EQ(attributionId(AlignmentAttribution{TextAlign::center}),
              QStringLiteral("alignment_center"));
    EXPECT_EQ(attributionId(NamedAttribution{kItalics}), QStringLiteral("italics"));

    EXPECT_TRUE(canMergeWith(FontSizeAttribution{14}, FontSizeAttribution{14}));
    // Equal attributions must hash alike, or lookups in a hashed container would miss them.
    EXPECT_EQ(qHash(Attribution(FontSizeAttribution{14})),
              qHash(Attribution(FontSizeAttribution{14})));
    // The value is the same in both, but a colour and a highlight are different attribution types,
    // so they neither merge nor compare equal.
    EXPECT_FALSE(canMergeWith(ColorAttribution{1}, HighlightAttribution{1}));
    EXPECT_FALSE(Attribution(ColorAttribution{1}) == Attribution(HighlightAttribution{1}));
    // NaN is not equal to itself, so a font size holding it cannot merge even with an identical
    // one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(canMergeWith(FontSizeAttribution{nan}, FontSizeAttribution{nan}));
}

TEST(NotesModel, SpansMergeAndNeverOverwriteConflicts)
{
    // Ten characters, so the last valid index is 9 and the span from 8 to 20 below is cut to 8 to
    // 9. The spans 0 to 2 and 3 to 5 only touch, yet they become one span from 0 to 5.
    AttributedText text(QStringLiteral("0123456789"));
    EXPECT_TRUE(text.addAttribution(NamedAttribution{kBold}, 0, 2));
    EXPECT_TRUE(text.addAttribution(NamedAttribution{kBold}, 3, 5));  // touches: merged
    EXPECT_TRUE(text.addAttribution(NamedAttribution{kBold}, 8, 20)); // clamped to the text
    ASSERT_EQ(text.spans().size(), 2u);
    EXPECT_EQ(text.spans()[0], (AttributionSpan{NamedAttribution{kBold}, 0, 5}));
    EXPECT_EQ(text.spans()[1], (AttributionSpan{NamedAttribution{kBold}, 8, 9}));
    // 14.001 has the same id as 14 but another value: the span already there stays.
    EXPECT_TRUE(text.addAttribution(FontSizeAttribution{14}, 0, 4));
    // The range 3 to 6 overlaps the size 14 span at 3 and 4, so the whole call is refused. From 5
    // on nothing conflicts and the next call succeeds.
    EXPECT_FALSE(text.addAttribution(FontSizeAttribution{14.001}, 3, 6));
    EXPECT_TRUE(text.addAttribution(FontSizeAttribution{14.001}, 5, 6));
    // Index 4 lies in the bold span 0 to 5 and the size 14 span 0 to 4, which makes two.
    EXPECT_EQ(text.spansInRange(4, 4).size(), 2u);
    // Removing the middle splits the bold span 0 to 5 into 0 to 1 and 4 to 5.
    text.removeAttribution(NamedAttribution{kBold}, 2, 3);
    EXPECT_TRUE(text.hasAttributionAt(1, NamedAttribution{kBold}));
    EXPECT_FALSE(text.hasAttributionAt(3, NamedAttribution{kBold}));
    EXPECT_TRUE(text.hasAttributionAt(4, NamedAttribution{kBold}));
    // An empty text has no character to cover, so adding reports false.
    EXPECT_FALSE(AttributedText().addAttribution(NamedAttribution{kBold}, 0, 0));
}

// ---- The QTextDocument seen by the editor

TEST(NotesModel, QtAdapterMapsBothWaysAndKeepsIds)
{
    // The spans deliberately cover odd ranges of the twelve characters. Qt keeps alignment and
    // line height per block, yet here they sit on a single character, so the round trip must bring
    // back the exact ranges and not whole-paragraph ones.
    AttributedText first(QStringLiteral("Bold and red"));
    first.addAttribution(NamedAttribution{kBold}, 0, 3);
    first.addAttribution(ColorAttribution{0x80FF0000u}, 9, 11);
    first.addAttribution(HeadingAttribution{1}, 0, 11);
    first.addAttribution(AlignmentAttribution{TextAlign::right}, 2, 2);
    first.addAttribution(NamedAttribution{QStringLiteral("custom")}, 5, 6);
    first.addAttribution(FontFamilyAttribution{"Mono"}, 4, 4);
    first.addAttribution(LineHeightAttribution{1.5}, 0, 0);
    first.addAttribution(FontSizeAttribution{18}, 10, 11);
    first.addAttribution(HighlightAttribution{0xFFFFFF00u}, 1, 1);
    TextContent text(QStringLiteral("c"), first);
    DocNode second =
        DocNode::paragraph(QStringLiteral("p2"), AttributedText(QStringLiteral("two")));
    second.indent = 2;
    second.kind = DocNode::Kind::listItem;
    text.document.append(second);
    // A copy is needed because push() writes into this same document, and the nodes from before
    // would otherwise be gone.
    const std::vector<DocNode> before = text.document.nodes();

    QtTextAdapter adapter(text.document);
    QTextDocument* doc = adapter.document();
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("Bold and red\ntwo"));
    EXPECT_EQ(doc->begin().next().blockFormat().indent(), 2);
    QTextCursor probe(doc);
    // charFormat() describes the character before the cursor, so position 1 reads the format of
    // the bold "B".
    probe.setPosition(1);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);

    // Pushing without any edit must lose nothing. The second node is compared whole, so its indent
    // and list item kind have to survive as well.
    adapter.push();
    ASSERT_EQ(text.document.size(), 2);
    EXPECT_EQ(text.document.nodes()[0].id, before[0].id);
    EXPECT_EQ(text.document.nodes()[1], before[1]);
    // Span order may differ; the set of spans may not.
    for (const AttributionSpan& span : before[0].text.spans()) {
        const auto& spans = text.document.nodes()[0].text.spans();
        EXPECT_NE(std::find(spans.begin(), spans.end(), span), spans.end())
            << attributionId(span.attribution).toStdString();
    }
    // Together with the search above, the equal count also rules out extra spans added by the
    // round trip.
    EXPECT_EQ(text.document.nodes()[0].text.spans().size(), before[0].text.spans().size());

    // An edit in the editor: new italic text, and a paragraph split by Enter.
    QTextCursor cursor(doc);
    // Three characters into the second block is the end of "two", so the inserted "!!" takes
    // indexes 3 and 4, the italic span expected below.
    cursor.setPosition(doc->begin().next().position() + 3);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("!!"), italic);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("three"));
    adapter.push();
    ASSERT_EQ(text.document.size(), 3);
    EXPECT_EQ(text.document.nodes()[1].text.text(), QStringLiteral("two!!"));
    EXPECT_EQ(text.document.nodes()[1].text.spans(),
              (std::vector<AttributionSpan>{{NamedAttribution{kItalics}, 3, 4}}));
    // After a split the first half keeps the old id and the new paragraph gets its own, since two
    // nodes with one id could not be told apart.
    EXPECT_EQ(text.document.nodes()[1].id, QStringLiteral("p2"));
    EXPECT_NE(text.document.nodes()[2].id, QStringLiteral("p2"));
    EXPECT_FALSE(text.document.nodes()[2].id.isEmpty());
    // The split-off paragraph keeps the id it was given while it is typed on.
    const QString split = text.document.nodes()[2].id;
    cursor.insertText(QStringLiteral(" four"));
    adapter.push();
    EXPECT_EQ(text.document.nodes()[2].id, split);
    EXPECT_EQ(text.document.nodes()[2].text.text(), QStringLiteral("three four"));

    // Model edits reach the editor through pull.
    text.setText(QStringLiteral("plain"));
    // The editor text is refreshed by this call. The setter replaced only the first paragraph, so
    // the other paragraphs still follow the line break after "plain".
    adapter.pull();
    EXPECT_TRUE(doc->toPlainText().startsWith(QStringLiteral("plain\n")));
}

// ---- Duplication

TEST(NotesDuplicate, TextBlocksGetNewParagraphIdsAndOnlyParagraphs)
{
    AttributedText first(QStringLiteral("one"));
    first.addAttribution(NamedAttribution{kBold}, 0, 1);
    TextContent::Style style;
    style.isReminder = true;
    style.reminderDone = true;
    style.fontSize = 20;
    style.linkPageId = QStringLiteral("p9");
    auto content = std::make_unique<TextContent>(QStringLiteral("c"), first, style);
    DocNode item = DocNode::paragraph(QStringLiteral("li"), AttributedText(QStringLiteral("item")));
    item.kind = DocNode::Kind::listItem;
    // The source now holds a list item between its first paragraph and the two appended below.
    // Duplication drops it, so four nodes become three.
    content->document.append(item);
    AttributedText third(QStringLiteral("two"));
    third.addAttribution(ColorAttribution{5}, 1, 2);
    content->document.append(DocNode::paragraph(QStringLiteral("x"), third));
    content->document.append(
        DocNode::paragraph(QStringLiteral("y"), AttributedText(QStringLiteral("three"))));
    BlockNode source(QStringLiteral("b"), std::move(content));
    // Set so that the checks below prove the copy leaves the placement behind.
    source.position = Point{1, 2};
    source.freeWidth = 100;

    BlockNode copy = duplicateBlockNode(source, QStringLiteral("B"), QStringLiteral("Y"));
    EXPECT_EQ(copy.id, QStringLiteral("B"));
    EXPECT_EQ(copy.type, BlockType::reminder);
    EXPECT_FALSE(copy.position);
    EXPECT_FALSE(copy.freeWidth);
    const TextContent* t = TextContent::of(copy);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->id(), QStringLiteral("Y"));
    EXPECT_TRUE(t->reminderDone);
    EXPECT_EQ(t->fontSize, 20.0);
    EXPECT_EQ(t->linkPageId, QStringLiteral("p9"));
    ASSERT_EQ(t->document.size(), 3);
    const QStringList ids{t->document.nodes()[0].id, t->document.nodes()[1].id,
                          t->document.nodes()[2].id};
    // The first id has no number and the rest count the paragraphs that were kept: "two" is the
    // third node of the source but gets suffix 1, because the list item is skipped.
    EXPECT_EQ(ids, (QStringList{"Y-paragraph", "Y-paragraph-1", "Y-paragraph-2"}));
    // Compares text and spans together, so the bold range has to be copied too.
    EXPECT_EQ(t->document.nodes()[0].text, first);
    EXPECT_EQ(t->document.nodes()[1].text, third);
    EXPECT_EQ(t->document.nodes()[2].text.text(), QStringLiteral("three"));

    // A text block (kind text) stays text; an empty one gives one empty paragraph.
    BlockNode plain(QStringLiteral("b"), std::make_unique<TextContent>("c"), BlockType::text);
    BlockNode plainCopy = duplicateBlockNode(plain, "n", "m");
    EXPECT_EQ(plainCopy.type, BlockType::text);
    ASSERT_EQ(TextContent::of(plainCopy)->document.size(), 1);
    EXPECT_EQ(TextContent::of(plainCopy)->document.nodes()[0].id, QStringLiteral("m-paragraph"));
    EXPECT_TRUE(TextContent::of(plainCopy)->plainText().isEmpty());
}

TEST(NotesDuplicate, CopiesAreIndependentOfTheirSource)
{
    // One row per content class: make builds a sample, edit changes it in place, and same compares
    // just the part that edit touches.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<BlockContent>()> make;
        std::function<void(BlockContent&)> edit;
        std::function<bool(const BlockContent&, const BlockContent&)> same;
    };
    // The first argument only carries the target type, so the null pointers passed to it are never
    // read. The cast is to a reference, which throws on a wrong class, and decltype(auto) keeps it
    // a reference instead of copying the content.
    const auto as = [](auto* tag, const BlockContent& c) -> decltype(auto) {
        return dynamic_cast<const std::remove_pointer_t<decltype(tag)>&>(c);
    };
    const std::vector<Case> cases{
        {"table", [] { return std::make_unique<TableContent>("c", 2, 2); },
         [](BlockContent& c) { dynamic_cast<TableContent&>(c).cells[1][1] = "x"; },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((TableContent*)nullptr, a).cells == as((TableContent*)nullptr, b).cells;
         }},
        {"code", [] { return std::make_unique<CodeContent>("c", "a", "cpp"); },
         [](BlockContent& c) { dynamic_cast<CodeContent&>(c).code = "b"; },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((CodeContent*)nullptr, a).code == as((CodeContent*)nullptr, b).code;
         }},
        {"quote", [] { return std::make_unique<QuoteContent>("c", "a"); },
         [](BlockContent& c) { dynamic_cast<QuoteContent&>(c).text = "b"; },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((QuoteContent*)nullptr, a).text == as((QuoteContent*)nullptr, b).text;
         }},
        {"math", [] { return std::make_unique<MathContent>("c", "a"); },
         [](BlockContent& c) { dynamic_cast<MathContent&>(c).latex = "b"; },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((MathContent*)nullptr, a).latex == as((MathContent*)nullptr, b).latex;
         }},
        {"text", [] { return std::make_unique<TextContent>("c", QStringLiteral("a")); },
         [](BlockContent& c) { dynamic_cast<TextContent&>(c).setText("b"); },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((TextContent*)nullptr, a).plainText() ==
                    as((TextContent*)nullptr, b).plainText();
         }},
        {"image", [] { return std::make_unique<ImageContent>("c", "a"); },
         [](BlockContent& c) { dynamic_cast<ImageContent&>(c).imagePaths.append("b"); },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((ImageContent*)nullptr, a).imagePaths ==
                    as((ImageContent*)nullptr, b).imagePaths;
         }},
        {"graph",
         [] {
             auto g = std::make_unique<GraphContent>("c");
             g->dataSeries.push_back({"s", "S", 1, {{1, 2}}});
             g->parameters.insert("a", 1);
             return g;
         },
         [](BlockContent& c) {
             auto& g = dynamic_cast<GraphContent&>(c);
             g.dataSeries[0].points.push_back({3, 4});
             g.parameters["a"] = 2;
         },
         [&](const BlockContent& a, const BlockContent& b) {
             const auto& ga = as((GraphContent*)nullptr, a);
             const auto& gb = as((GraphContent*)nullptr, b);
             return ga.dataSeries == gb.dataSeries && ga.parameters == gb.parameters;
         }},
        {"chart",
         [] {
             return std::make_unique<ChartContent>("c", ChartType::line, QStringList{"a"},
                                                   std::vector<ChartSeries>{{"S", 1, {1}}});
         },
         [](BlockContent& c) { dynamic_cast<ChartContent&>(c).series[0].values[0] = 9; },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((ChartContent*)nullptr, a).series == as((ChartContent*)nullptr, b).series;
         }},
        {"drawing",
         [] {
             auto d = std::make_unique<DrawingContent>("c");
             d->strokes = {{{1, 1}}};
             return d;
         },
         [](BlockContent& c) {
             dynamic_cast<DrawingContent&>(c).strokes[0].push_back({2, 2});
         },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((DrawingContent*)nullptr, a).strokes ==
                    as((DrawingContent*)nullptr, b).strokes;
         }},
        {"mind map", [] { return std::make_unique<MindmapContent>("c"); },
         [](BlockContent& c) {
             dynamic_cast<MindmapContent&>(c).mapData.rootNode().label = "Changed";
         },
         [&](const BlockContent& a, const BlockContent& b) {
             return as((MindmapContent*)nullptr, a).mapData ==
                    as((MindmapContent*)nullptr, b).mapData;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edit the copy, then (on a fresh pair) the source: the other side never changes.
        for (bool editCopy : {true, false}) {
            // A fresh pair for each direction, otherwise the first edit would already have made
            // the two sides differ.
            BlockNode source(QStringLiteral("b"), c.make());
            BlockNode copy = duplicateBlockNode(source, "n", "m");
            EXPECT_EQ(copy.content->id(), QStringLiteral("m"));
            EXPECT_EQ(copy.type, source.type);
            // Equality has to hold before the edit; without this a copy that was wrong from the
            // start would pass the inequality check below.
            ASSERT_TRUE(c.same(*source.content, *copy.content));
            c.edit(editCopy ? *copy.content : *source.content);
            // If both sides shared data, the edit would show in both and they would still compare
            // equal. The streamed flag tells which direction failed.
            EXPECT_FALSE(c.same(*source.content, *copy.content)) << editCopy;
        }
    }
}

TEST(NotesDuplicate, InnerIdsFollowTheirRules)
{
    std::vector<NoteFlashcard> cards(2);
    cards[0].id = QStringLiteral("c1");
    cards[0].question = QStringLiteral("q");
    cards[0].options = {QStringLiteral("o")};
    cards[1].id = QStringLiteral("c2");
    auto flash = std::make_unique<FlashcardContent>(QStringLiteral("f"), cards);
    flash->linkedSetId = QStringLiteral("set");
    // The source block is a temporary that is gone after this statement, so the checks below read
    // a copy that owns its cards.
    BlockNode copy = duplicateBlockNode(BlockNode(QStringLiteral("b"), std::move(flash)), "n", "Y");
    const auto& f = dynamic_cast<const FlashcardContent&>(*copy.content);
    ASSERT_EQ(f.cards.size(), 2u);
    // Card ids get the new content id in front, "Y" and "c1" giving "Y-c1", while the linked set
    // id is carried over unchanged.
    EXPECT_EQ(f.cards[0].id, QStringLiteral("Y-c1"));
    EXPECT_EQ(f.cards[1].id, QStringLiteral("Y-c2"));
    EXPECT_EQ(f.cards[0].question, QStringLiteral("q"));
    EXPECT_EQ(f.linkedSetId, QStringLiteral("set"));

    auto diagram = std::make_unique<DiagramContent>(QStringLiteral("d"));
    diagram->shapes.push_back({QStringLiteral("s1"), ShapeType::arrow, 1, 2, 3, 4, 5, 6, 7, "t"});
    BlockNode dcopy =
        duplicateBlockNode(BlockNode(QStringLiteral("b"), std::move(diagram)), "n", "m");
    // Shape ids, unlike card ids, are copied as they are.
    EXPECT_EQ(dynamic_cast<const DiagramContent&>(*dcopy.content).shapes[0].id,
              QStringLiteral("s1"));

    smartart::SmartArtContent art(QStringLiteral("a"), smartart::SmartArtLayout::basicCycle,
                                  QStringLiteral("green"), std::nullopt, 240.0);
    art.nodes[0].children.emplace_back(QStringLiteral("child"));
    BlockNode artBlock(QStringLiteral("b"), std::make_unique<SmartArtContent>(art));
    BlockNode artCopy = duplicateBlockNode(artBlock, "n", "m");
    auto& copied = dynamic_cast<SmartArtContent&>(*artCopy.content);
    EXPECT_EQ(artCopy.type, BlockType::smartart);
    EXPECT_EQ(copied.id(), QStringLiteral("m"));
    // The id is held both by the content and by its inner data, and duplication has to update the
    // two together.
    EXPECT_EQ(copied.data.id, QStringLiteral("m"));
    EXPECT_EQ(copied.data.layout, art.layout);
    EXPECT_EQ(copied.data.themeId, art.themeId);
    EXPECT_EQ(copied.data.heightOverride, art.heightOverride);
    EXPECT_EQ(copied.data.nodes, art.nodes);
    // The edit goes to a nested child, since a copy of the top level alone could still share the
    // children.
    copied.data.nodes[0].children[0].text = QStringLiteral("edited");
    EXPECT_EQ(dynamic_cast<SmartArtContent&>(*artBlock.content).data.nodes[0].children[0].text,
              QStringLiteral("child"));

    BlockNode pb = duplicateBlockNode(
        BlockNode(QStringLiteral("b"), std::make_unique<PageBreakContent>("p")), "n", "m");
    EXPECT_EQ(pb.type, BlockType::pageBreak);
}

// A view watches the document of its block: copies (undo steps, duplicates) never call it, and
// it hears when the document goes.
TEST(NotesModel, DocumentListenersWatchOneDocument)
{
    QStringList heard;
    // Held by pointer so that the test can destroy the document at a chosen moment with reset().
    auto original = std::make_unique<RichTextDocument>();
    original->append(DocNode::paragraph(QStringLiteral("n"), AttributedText(QStringLiteral("a"))));
    const int first = original->addListener([&] { heard << "edit"; }, [&] { heard << "gone"; });
    // Declared before the listener that captures it by reference, because the real handle is known
    // only after the later registration.
    int second = 0;
    // A listener told first may remove a later one, which is then not told.
    original->addListener([&] {
        heard << "remover";
        original->removeListener(second);
    });
    second = original->addListener([&] { heard << "removed"; });

    // Copying, assigning and moving from a copy all happen after the listeners were added. Ending
    // a transaction on the results must stay silent, which shows that the nodes are carried over
    // but the listeners are not.
    RichTextDocument copy(*original);
    RichTextDocument assigned;
    assigned = *original;
    RichTextDocument moved(std::move(copy));
    EXPECT_EQ(moved.nodes(), original->nodes());
    EXPECT_EQ(assigned.nodes(), original->nodes());
    moved.endTransaction();
    assigned.endTransaction();
    EXPECT_TRUE(heard.isEmpty());

    original->endTransaction();
    // Listeners are told in the order they were added, and the third one was removed before its
    // turn came.
    EXPECT_EQ(heard, (QStringList{"edit", "remover"}));
    heard.clear();
    original->removeListener(first);
    // The remaining listener removes the same handle a second time here, so removing one that is
    // already gone must do no harm.
    original->endTransaction();
    EXPECT_EQ(heard, QStringList{"remover"});

    heard.clear();
    // The change callback may be empty. The first listener was removed earlier, so a single "gone"
    // is expected, and destruction does not run the change callbacks either.
    original->addListener({}, [&] { heard << "gone"; });
    original.reset();
    EXPECT_EQ(heard, QStringList{"gone"});
}

TEST(NotesModel, DisposeEmptiesDrawingsAndKeepsText)
{
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("t"));
    auto drawing = std::make_unique<DrawingContent>(QStringLiteral("d"));
    drawing->strokes = {{{1, 1}}};
    page.nodes.emplace_back(QStringLiteral("b1"), std::move(drawing));
    page.nodes.emplace_back(QStringLiteral("b2"),
                            std::make_unique<TextContent>("t", QStringLiteral("x")));
    // The page passes the call to every node's content. What it means is up to the content: the
    // drawing drops its strokes, the text stays readable, and both blocks remain in the page.
    page.dispose();
    EXPECT_TRUE(dynamic_cast<const DrawingContent&>(*page.nodes[0].content).strokes.empty());
    EXPECT_EQ(TextContent::of(page.nodes[1])->plainText(), QStringLiteral("x"));
}

} // namespace
} // namespace tavora::notes
