/*
 * Checks the outline, preview, page rows, date texts and tab entries as plain values, without
 * creating widgets. A Maker describes a block before its id is known; pageOf() calls each one with
 * an id made from the page id and the position, and puts the results into a page. Functions with
 * many kinds of input run through a table of cases. For outlines, describe() flattens each item
 * into one string, so a failed comparison prints readable lines.
 */
#include <gtest/gtest.h>

#include "navigator_model.h"
#include "tests/support/test_support.h"

namespace tavora::notes::navigator_tests {
namespace {

using Maker = std::function<BlockNode(const QString& id)>;

// The returned function captures its arguments by copy, so it can sit in a case table and be
// called after they are gone. A heading of 0 means ordinary text.
Maker text(const QString& plain, int heading = 0, TextBlockType style = TextBlockType::body)
{
    return [=](const QString& id) {
        auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), plain);
        content->headingLevel = heading;
        content->blockType = style;
        return BlockNode(id, std::move(content), BlockType::text);
    };
}

// A link is text content with a target page. The heading parameter lets a case show that a link
// with a heading level is still listed as a link.
Maker link(const QString& plain, int heading = 0)
{
    return [=](const QString& id) {
        auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), plain);
        // No page with this id is built here; the expected lines depend on the link's own text,
        // not on its target.
        content->linkPageId = QStringLiteral("p9");
        content->headingLevel = heading;
        return BlockNode(id, std::move(content), BlockType::text);
    };
}

Maker reminder(const QString& plain)
{
    return [=](const QString& id) {
        auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), plain);
        // The flag and the block type are set together, because the model drops a block whose type
        // differs from the one its kind gives the content.
        content->isReminder = true;
        return BlockNode(id, std::move(content), BlockType::reminder);
    };
}

// A block of `type` whose content `make` builds from the content id.
Maker block(BlockType type, std::function<std::unique_ptr<BlockContent>(const QString&)> make)
{
    // Type and content are chosen separately, so this helper can also build a mismatched block,
    // such as a text block holding a quote.
    return
        [=](const QString& id) { return BlockNode(id, make(id + QStringLiteral("-data")), type); };
}

// An empty caption, written image({}) in the cases, brings out the numbered default name.
Maker image(const QString& caption)
{
    return [=](const QString& id) {
        auto content =
            std::make_unique<ImageContent>(id + QStringLiteral("-data"), QStringLiteral("a.png"));
        content->caption = caption;
        return BlockNode(id, std::move(content), BlockType::image);
    };
}

// The number of rows stays at 2, while the column count varies because it decides the subtitle and
// the icon.
Maker table(const QString& title, int columns)
{
    return [=](const QString& id) {
        auto content = std::make_unique<TableContent>(id + QStringLiteral("-data"), 2, columns);
        content->title = title;
        return BlockNode(id, std::move(content), BlockType::table);
    };
}

// Labels and series stay empty; the cases vary just the title and the type.
Maker chart(const QString& title, ChartType type)
{
    return [=](const QString& id) {
        auto content = std::make_unique<ChartContent>(id + QStringLiteral("-data"), type,
                                                      QStringList{}, std::vector<ChartSeries>{});
        content->title = title;
        return BlockNode(id, std::move(content), BlockType::chart);
    };
}

Maker smartArt(std::optional<QString> firstText)
{
    return [=](const QString& id) {
        auto content = std::make_unique<SmartArtContent>(id + QStringLiteral("-data"));
        // An empty string keeps the first node with blank text, while nullopt removes the nodes
        // altogether. These are two ways to reach the layout's name. front() relies on new
        // SmartArt content having at least one node.
        if (firstText)
            content->data.nodes.front().text = *firstText;
        else
            content->data.nodes.clear();
        return BlockNode(id, std::move(content), BlockType::smartart);
    };
}

DocumentPageData pageOf(const QString& id, const QList<Maker>& makers)
{
    std::vector<BlockNode> nodes;
    // The position makes ids unique within a page: page "p" gets p-b0, p-b1 and so on, and their
    // contents p-b0-data, p-b1-data.
    for (qsizetype i = 0; i < makers.size(); ++i)
        nodes.push_back(makers[i](id + QStringLiteral("-b%1").arg(i)));
    // The title is the id in capitals, so page "a" is titled "A".
    return DocumentPageData(id, id.toUpper(), std::move(nodes));
}

// "title | subtitle @level icon" with "H" for headings and "T" for thumbnails.
QStringList describe(const QList<OutlineItem>& items)
{
    QStringList out;
    // Each arg() call fills the lowest markers still open: the first takes %1 and %2, the level
    // takes %3, and the last takes %4 to %6. A captioned image thus reads "Cell @0 image T".
    for (const OutlineItem& item : items)
        out << QStringLiteral("%1%2 @%3 %4%5%6")
                   .arg(item.title,
                        item.subtitle ? QStringLiteral(" | ") + *item.subtitle : QString())
                   .arg(item.level)
                   .arg(item.icon, item.isHeading ? QStringLiteral(" H") : QString(),
                        item.showThumbnail ? QStringLiteral(" T") : QString());
    return out;
}

// Each case gets a page of its own, so counters and heading levels do not carry over from one case
// to the next.
TEST(NavigatorOutline, DescribesEachBlockKindWithCountersAndHeadingLevels)
{
    const auto code = block(BlockType::code, [](const QString& id) {
        return std::make_unique<CodeContent>(id, QStringLiteral("x = 1"), QStringLiteral("python"));
    });
    // The text is only spaces, and the expected line is still the fixed name "Quote".
    const auto quote = block(BlockType::quote, [](const QString& id) {
        return std::make_unique<QuoteContent>(id, QStringLiteral("  "));
    });
    // Returns a Maker for a file name, so one case can list several files that differ only in
    // their ending.
    const auto file = [](const QString& name) {
        return block(BlockType::file, [name](const QString& id) {
            auto content = std::make_unique<FileContent>(id);
            content->fileName = name;
            return content;
        });
    };
    const auto embeddedMap = block(BlockType::mindmap, [](const QString& id) {
        auto content = std::make_unique<MindmapContent>(id);
        content->mode = MindmapMode::embedded;
        // With the title blank, the expected "Mind map (embedded)" has to come from the mode
        // rather than from a title.
        content->mapData.title = QString();
        return content;
    });
    const auto plain = [](BlockType type) {
        // The return type is spelled out because the branches return pointers to different
        // classes, from which a lambda cannot deduce a common type.
        return block(type, [type](const QString& id) -> std::unique_ptr<BlockContent> {
            switch (type) {
            case BlockType::math:
                return std::make_unique<MathContent>(id, QStringLiteral("x^2"));
            case BlockType::graph:
                return std::make_unique<GraphContent>(id);
            case BlockType::diagram:
                return std::make_unique<DiagramContent>(id);
            case BlockType::divider:
                return std::make_unique<DividerContent>(id);
            case BlockType::spacer:
                return std::make_unique<SpacerContent>(id);
            // Any type not listed above gets page break content, so a new type needs its own case
            // here; otherwise type and content would disagree and the block would give no line.
            default:
                return std::make_unique<PageBreakContent>(id);
            }
        });
    };
    struct Case {
        const char* name;
        QList<Maker> blocks;
        // One string per outline line, not per block: a block that gives no line is left out, so
        // this list can be shorter than blocks.
        QStringList expected;
    };
    // Two rules explain many of the numbers. A named item still uses up its number: "Image 1",
    // "Cell", "Image 3". A level-2 heading sits at level 1 and the text after it at 2, while a
    // level-3 heading is listed as plain text at 3, without the "H", and the next text stays at 3.
    // Headings do not count as texts, so the first blank text under one is "Text 1".
    const QList<Case> cases = {
        {"images count every image, captioned or not",
         {image({}), image(QStringLiteral(" Cell ")), image({})},
         {"Image 1 @0 image T", "Cell @0 image T", "Image 3 @0 image T"}},
        {"text under a level-2 heading sits two levels in",
         {text(QStringLiteral("Sub"), 2), text(QStringLiteral("Body"))},
         {"Sub @1 subject H", "Body @2 notes"}},
        {"blank headings and texts take their default names",
         {text({}, 1), text(QStringLiteral("  ")), text({}, 0, TextBlockType::numberedList)},
         {"Heading @0 title H", "Text 1 @1 notes", "Text 2 @1 format_list_numbered"}},
        {"a link is never a heading and sets no level",
         {link({}, 2), text(QStringLiteral("a"), 0, TextBlockType::quote),
          link(QStringLiteral("Next")), link({})},
         {"Page link 1 @0 link", "a @0 format_quote", "Next @0 link", "Page link 3 @0 link"}},
        {"level-3 headings are text lines that still set the level",
         {text(QStringLiteral("Deep"), 3), text({})},
         {"Deep @3 notes", "Text 2 @3 notes"}},
        {"tables name their columns and pick a grid past four",
         {table({}, 5), table(QStringLiteral(" Grades "), 3), table({}, 0)},
         {"Table 1 | 5 columns @0 grid_on", "Grades | 3 columns @0 table_chart",
          "Table 3 @0 table_chart"}},
        {"charts fall back to their humanised type",
         {chart({}, ChartType::box), chart(QStringLiteral("Sales"), ChartType::pie)},
         {"Box chart @0 candlestick_chart T", "Sales @0 pie_chart T"}},
        {"SmartArt shows its first node, else its layout",
         {smartArt(QStringLiteral("Plan")), smartArt(QString()), smartArt(std::nullopt)},
         {"SmartArt · Plan | Basic Process @0 account_tree T", "Basic Process @0 account_tree T",
          "Basic Process @0 account_tree T"}},
        {"files by their ending",
         {file(QStringLiteral("Notes.PDF")), file(QStringLiteral("x.docx")),
          file(QStringLiteral("  ")), file(QStringLiteral("song.flac")),
          file(QStringLiteral("a.zip"))},
         {"Notes.PDF @0 picture_as_pdf", "x.docx @0 description", "File 3 @0 insert_drive_file",
          "song.flac @0 audio_file", "a.zip @0 insert_drive_file"}},
        {"fixed names and numbered kinds",
         {reminder({}), code, quote, plain(BlockType::math), plain(BlockType::graph),
          plain(BlockType::diagram), plain(BlockType::divider), plain(BlockType::spacer),
          plain(BlockType::pageBreak), embeddedMap},
         {"Reminder 1 @0 check_circle", "Code block @0 code", "Quote @0 format_quote",
          "Equation 1 @0 functions", "Graph 1 @0 show_chart T",
          "Diagram 1 | Shapes canvas @0 schema T", "Divider @0 horizontal_rule", "Spacer @0 height",
          "Page break @0 insert_page_break", "Mind map (embedded) @0 bubble_chart T"}},
        {"a text block without text content gives no line",
         {block(BlockType::text,
                [](const QString& id) {
                    // Quote content under the text type gives no line, and the text after it still
                    // starts at level 0.
                    return std::make_unique<QuoteContent>(id, QStringLiteral("not text"));
                }),
          text(QStringLiteral("after"))},
         {"after @0 notes"}},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the case name shows which one it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(describe(buildOutline(pageOf(QStringLiteral("p"), c.blocks))), c.expected)
            << c.name;
}

TEST(NavigatorOutline, PreviewIsTheFirstNonEmptyTextCutAtTwentyCharacters)
{
    struct Case {
        QList<Maker> blocks;
        QString expected;
    };
    // The reminder holds text but is not of type text, so that page counts as empty. Twenty
    // characters pass unchanged and the 21st causes the cut. A link is a text block, so it serves
    // as a preview, trimmed.
    const QList<Case> cases = {
        {{}, QStringLiteral("Empty page")},
        {{text(QStringLiteral("   ")), reminder(QStringLiteral("Buy milk"))},
         QStringLiteral("Empty page")},
        {{text(QStringLiteral("12345678901234567890"))}, QStringLiteral("12345678901234567890")},
        {{text(QStringLiteral("123456789012345678901"))},
         QStringLiteral("12345678901234567890...")},
        {{image({}), link(QStringLiteral("  Sub page "))}, QStringLiteral("Sub page")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagePreview(pageOf(QStringLiteral("p"), c.blocks)), c.expected);
}

TEST(NavigatorOutline, HumaniseSplitsCamelCase)
{
    // In "aBC" the space goes before the first capital of the run and not between B and C.
    const std::pair<const char*, const char*> cases[] = {
        {"basicProcess", "Basic Process"}, {"bar", "Bar"}, {"", ""}, {"aBC", "A BC"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(humanise(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(NavigatorPageRows, TreeOrderDepthPreviewAndOnlyOpenOutlines)
{
    DocumentPages pages;
    pages.push_back(pageOf(QStringLiteral("a"), {text(QStringLiteral("Hello"))}));
    pages.push_back(pageOf(QStringLiteral("b"), {}));
    pages.push_back(pageOf(QStringLiteral("a1"), {text(QStringLiteral("Child"))}));
    // The link between parent and child is set on both pages. Page a1 is stored after b but
    // expected before it, which tells tree order from storage order.
    pages[2].parentPageId = QStringLiteral("a");
    pages[0].childPageIds = {QStringLiteral("a1")};
    // A chain deeper than the indent cap.
    QString parent = QStringLiteral("b");
    // Pages c0 to c13 hang one under another below b, joined by parentPageId alone. c0 is at depth
    // 1 and c13 at 14, beyond the cap of 11.
    for (int i = 0; i < 14; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        pages.push_back(pageOf(id, {}));
        pages.back().parentPageId = parent;
        parent = id;
    }
    const QList<PageRowModel> rows =
        buildPageRows(pages, 0, {QStringLiteral("a"), QStringLiteral("a1")});
    // Three pages plus the chain of 14. ASSERT stops the test here, as the checks below index into
    // the rows.
    ASSERT_EQ(rows.size(), 17);
    EXPECT_EQ(rows[0].pageId, QStringLiteral("a"));
    EXPECT_TRUE(rows[0].current);
    // Page a does hold the text "Hello", so the empty preview comes from its being current.
    EXPECT_TRUE(rows[0].preview.isEmpty()) << "the current page shows no preview";
    EXPECT_EQ(rows[1].pageId, QStringLiteral("a1"));
    EXPECT_EQ(rows[1].depth, 1);
    EXPECT_EQ(rows[1].preview, QStringLiteral("Child"));
    EXPECT_TRUE(rows[1].expanded);
    // Page a1 holds a single text block, hence one line.
    EXPECT_EQ(rows[1].outline.size(), 1);
    EXPECT_EQ(rows[2].pageId, QStringLiteral("b"));
    EXPECT_FALSE(rows[2].hasOutline) << "a page without blocks has nothing to unfold";
    EXPECT_FALSE(rows[2].expanded);
    EXPECT_EQ(rows[2].preview, QStringLiteral("Empty page"));
    // The last row is c13, whose real depth of 14 is cut to the cap.
    EXPECT_EQ(rows.back().depth, kMaxPageDepth);
    // Expanded ids of pages without lines, or of pages gone, change nothing.
    EXPECT_EQ(buildPageRows(pages, 0, {QStringLiteral("b"), QStringLiteral("gone")}),
              buildPageRows(pages, 0, {}));
    // Titles and texts from a file stay one modest line each.
    pages[1].title = QString(100'000, QLatin1Char('t'));
    // The second pair of brackets calls the Maker directly with an id, since the block joins a
    // page that already exists.
    pages[1].nodes.push_back(text(QString(100'000, QLatin1Char('x')))(QStringLiteral("huge")));
    const QList<PageRowModel> capped = buildPageRows(pages, 0, {QStringLiteral("b")});
    // Page b is pages[1] but row 2, because a1 is listed between a and b.
    EXPECT_EQ(capped[2].title.size(), 200);
    EXPECT_EQ(capped[2].outline.front().title.size(), 200);
    // 20 characters and three dots.
    EXPECT_EQ(capped[2].preview.size(), 23);
}

TEST(NavigatorGallery, DateTextComparesWholeUnitsInOrder)
{
    // The three reference times lie around one midnight: noon on the 10th, then ten past midnight
    // and one o'clock on the 11th.
    const Timestamp noon = Timestamp::fromParts(2025, 3, 10, 12, 0);
    const Timestamp tenPast = Timestamp::fromParts(2025, 3, 11, 0, 10);
    const Timestamp oneAm = Timestamp::fromParts(2025, 3, 11, 1, 0);
    const auto minutes = [](const Timestamp& t, int m) {
        // The minus sign moves the time back, so minutes(noon, 61) is 10:59 on the same day.
        return t.addMicroseconds(-std::int64_t(m) * 60'000'000);
    };
    struct Case {
        Timestamp time;
        Timestamp now;
        const char* expected;
    };
    // An hour in the future counts as "just now". 23:50 seen at 00:10 stays "20 min ago", because
    // minutes are tested before days. 180 minutes before 01:00 is 22:00 the day before, so
    // "yesterday" wins over "today" at only three hours. 47 hours hold one whole day, while 49
    // hold two and give the date, 11:00 on March 8.
    const Case cases[] = {
        {noon.addMicroseconds(-30'000'000), noon, "just now"},
        {noon.addMicroseconds(3'600'000'000), noon, "just now"},
        {minutes(noon, 59), noon, "59 min ago"},
        {minutes(noon, 61), noon, "today"},
        {Timestamp::fromParts(2025, 3, 10, 23, 50), tenPast, "20 min ago"},
        {minutes(oneAm, 180), oneAm, "yesterday"},
        {minutes(noon, 47 * 60), noon, "yesterday"},
        {minutes(noon, 49 * 60), noon, "Mar 8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(galleryDateText(c.time, c.now), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(NavigatorTabs, OpenIdsBecomeTheirEntriesOrUntitledStandIns)
{
    DocumentMeta first;
    first.id = QStringLiteral("d1");
    // The empty name is kept in the entry, so the label check at the end shows where "Untitled"
    // comes from.
    first.name = QString();
    DocumentMeta second;
    second.id = QStringLiteral("d2");
    second.name = QStringLiteral("Biology");
    const Timestamp now = Timestamp::fromParts(2025, 1, 1);
    const QList<DocumentMeta> tabs = tabDocuments(
        {QStringLiteral("d2"), QStringLiteral("gone"), QStringLiteral("d1")}, {first, second}, now);
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0], second);
    EXPECT_EQ(tabs[1].id, QStringLiteral("gone"));
    EXPECT_EQ(tabs[1].name, QStringLiteral("Untitled"));
    EXPECT_EQ(tabs[1].updatedAt, now);
    // This entry was found in the library with an empty name; tabLabel() supplies the word, not
    // tabDocuments().
    EXPECT_EQ(tabLabel(tabs[2]), QStringLiteral("Untitled"));
}

} // namespace
} // namespace tavora::notes::navigator_tests
