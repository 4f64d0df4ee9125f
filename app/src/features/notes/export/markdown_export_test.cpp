/*
 * Builds note documents from small block helpers, exports them and compares the Markdown, first as
 * exact text and then through a CommonMark reader. The helpers in markdown_test make a block, a
 * page and a document in turn, and the first case table passes the result to buildDocument. The
 * later tests also feed the encoded bytes to md4c, whose callbacks collect headings, lists, links
 * and the like, so they check what a reader makes of the text as well as its characters.
 */
#include <gtest/gtest.h>
#include <md4c.h>

#include <functional>

#include "markdown_export.h"
#include "src/features/notes/model/document_model.h"

using namespace tavora::notes;
using namespace tavora::notes::exporting;

namespace markdown_test {

BlockNode block(std::unique_ptr<BlockContent> content)
{
    // Read in a statement of its own: the order in which arguments are evaluated is not fixed, so
    // in one call the content could be moved away before its id is read.
    QString id = content->id();
    return BlockNode(std::move(id), std::move(content));
}

TextContent::Style styled(TextBlockType type, int headingLevel = 0)
{
    TextContent::Style style;
    style.blockType = type;
    style.headingLevel = headingLevel;
    return style;
}

BlockNode text(const QString& plain, TextBlockType type = TextBlockType::body, int heading = 0)
{
    return block(std::make_unique<TextContent>("t-" + plain, plain, styled(type, heading)));
}

// One block of several paragraphs, as against several blocks of one: the list counter and the
// blank lines of writePage then see a single piece, and the text kind itself joins the paragraphs.
BlockNode paragraphs(const QStringList& texts, TextContent::Style style)
{
    std::vector<DocNode> nodes;
    for (const QString& t : texts)
        nodes.push_back(DocNode::paragraph("p-" + t, AttributedText(t)));
    return block(std::make_unique<TextContent>("multi", std::move(nodes), std::move(style)));
}

// The id is "page" for each page made here, which is enough while nothing links to that id; the
// link test builds its pages by hand to tell them apart.
template <typename... Blocks>
DocumentPageData page(Blocks&&... blocks)
{
    std::vector<BlockNode> nodes;
    (nodes.push_back(std::forward<Blocks>(blocks)), ...);
    return DocumentPageData("page", "Page", std::move(nodes));
}

template <typename... Pages>
DocumentPages doc(Pages&&... pages)
{
    DocumentPages out;
    (out.push_back(std::forward<Pages>(pages)), ...);
    return out;
}

// The block type keeps its default, so writePage does not see a list item and puts a blank line
// between two reminders, although both come out as "- [ ]" or "- [x]" lines.
BlockNode reminder(const QString& plain, bool done)
{
    TextContent::Style style;
    style.isReminder = true;
    style.reminderDone = done;
    return block(std::make_unique<TextContent>("r", plain, style));
}

// The target need not be a page of the document; without one the link falls back to its text.
BlockNode pageLink(const QString& plain, const QString& target)
{
    TextContent::Style style;
    style.linkPageId = target;
    return block(std::make_unique<TextContent>("l", plain, style));
}

// Each path becomes a picture of its own with the same caption, and without a path the caption is
// not written either.
BlockNode image(const QStringList& paths, const QString& caption)
{
    auto content = std::make_unique<ImageContent>("img", QString(), paths);
    content->caption = caption;
    return block(std::move(content));
}

// The cells may fall short of the given rows and columns, which is how the cases try missing cells
// and rows.
BlockNode table(int rows, int columns, const QString& title,
                std::vector<std::vector<QString>> cells)
{
    auto content = std::make_unique<TableContent>("tab", rows, columns);
    content->title = title;
    content->cells = std::move(cells);
    return block(std::move(content));
}

template <typename Content, typename... Args>
BlockNode of(Args&&... args)
{
    return block(std::make_unique<Content>(std::forward<Args>(args)...));
}

} // namespace markdown_test

using namespace markdown_test;

TEST(MarkdownExport, DocumentsAndBlocksGiveTheirText)
{
    struct Case {
        const char* name;
        QString title;
        // Builds the document when the case runs, so the table holds no blocks itself.
        std::function<DocumentPages()> make;
        QString expected;
    };
    using T = TextBlockType;
    const Case cases[] = {
        {"no title, one paragraph", "", [] { return doc(page(text("Hello"))); }, "Hello\n"},
        {"nothing at all", "  ", [] { return doc(page()); }, "\n"},
        {"title then two empty lines", " Notes ", [] { return doc(page(text("Hello"))); },
         "# Notes\n\n\nHello\n"},
        {"pages apart", "", [] { return doc(page(text("a")), page(text("b"))); },
         "a\n\n---\n\n\nb\n"},
        {"numbered items count on consecutive lines", "",
         [] {
             // The count goes 1, 2, then the bullet sets it back to 0, so "d" is 1 again. All four
             // are list items, hence no blank lines.
             return doc(page(text("a", T::numberedList), text("b", T::numberedList),
                             text("c", T::bulletList), text("d", T::numberedList)));
         },
         "1. a\n2. b\n- c\n1. d\n"},
        {"an empty numbered block takes a number", "",
         [] {
             // The counter reaches 2 on the blank block, which writes nothing, so "c" is 3 and
             // still follows "a" on the next line.
             return doc(page(text("a", T::numberedList), text("  ", T::numberedList),
                             text("c", T::numberedList)));
         },
         "1. a\n3. c\n"},
        {"flashcards reset the count but keep items together", "",
         [] {
             // The flashcards set the counter to 0 but write no piece, so the exporter still
             // remembers a list item and adds no blank line before "b".
             return doc(page(text("a", T::numberedList), of<FlashcardContent>("f"),
                             text("b", T::numberedList)));
         },
         "1. a\n1. b\n"},
        {"one numbered block, one number", "",
         [] {
             // The counter moves per block, not per paragraph, so both lines carry the 1.
             return doc(page(paragraphs({"x", "y"}, styled(T::numberedList))));
         },
         "1. x\n1. y\n"},
        {"body after a list", "", [] { return doc(page(text("a", T::bulletList), text("b"))); },
         "- a\n\nb\n"},
        {"list items on a new page start apart", "",
         [] { return doc(page(text("a", T::bulletList)), page(text("b", T::bulletList))); },
         "- a\n\n---\n\n\n- b\n"},
        {"headings one and two, three falls through", "",
         [] {
             // A heading level applies to each paragraph of the block. Level 3 has no heading form
             // here, so the block is written by its type, a bullet.
             return doc(page(paragraphs({"A", "B"}, styled(T::body, 1)), text("C", T::body, 2),
                             text("D", T::bulletList, 3)));
         },
         "# A\n\n# B\n\n## C\n\n- D\n"},
        {"blank paragraphs: trailing dropped, inner kept", "",
         [] {
             // Paragraphs are joined by a blank line, so the empty one between "a" and "b" leaves
             // four line breaks in a row; the two blank ones at the end go with the trailing white
             // space.
             return doc(page(paragraphs({"a", "", "b", " ", ""}, styled(T::body))));
         },
         "a\n\n\n\nb\n"},
        {"code and quote text types", "",
         [] {
             // Paragraphs of code and of a quote are joined by a single line break instead, which
             // keeps them in one fence or one quote.
             return doc(page(paragraphs({"x = 1", "y"}, styled(T::code)),
                             paragraphs({"q", "r"}, styled(T::quote))));
         },
         "```\nx = 1\ny\n```\n\n> q\n> r\n"},
        {"reminders", "", [] { return doc(page(reminder("done", true), reminder("todo", false))); },
         "- [x] done\n\n- [ ] todo\n"},
        {"links to pages outside the export keep their text", "",
         [] { return doc(page(pageLink(" Intro ", "p2"), pageLink("", "p3"))); },
         "Intro\n\nUntitled\n"},
        {"images", "",
         [] {
             // A blank caption is replaced by "image".
             return doc(page(image({"/a.png", "https://x/b.png"}, " "), image({}, "gone")));
         },
         "![image](/a.png)\n\n![image](https://x/b.png)\n"},
        {"paths that would end a link early", "",
         [] {
             // Unescaped, the second path is C:\a<b>.png. Its angle brackets force the bracketed
             // form, in which the backslash is doubled and both brackets are escaped.
             return doc(page(image({"/p/my photo (1).png", "C:\\a<b>.png"}, "c")));
         },
         "![c](</p/my photo (1).png>)\n\n![c](<C:\\\\a\\<b\\>.png>)\n"},
        {"file and code", "",
         [] {
             auto file = std::make_unique<FileContent>("f");
             file->fileName = "report.pdf";
             file->filePath = "/docs/report.pdf";
             // The language is trimmed but the code is not: its indent stays, and its own final
             // line break shows as an empty line before the closing fence.
             return doc(page(block(std::move(file)), of<CodeContent>("c", "  a()\n", " cpp ")));
         },
         "[report.pdf](/docs/report.pdf)\n\n```cpp\n  a()\n\n```\n"},
        {"quote blocks", "",
         [] {
             // A blank quote writes nothing; otherwise the outer spaces go before each line gets
             // its mark.
             return doc(page(of<QuoteContent>("q", "   "), of<QuoteContent>("q2", " one\ntwo ")));
         },
         "> one\n> two\n"},
        {"math", "",
         [] {
             // The flag chooses between "$$" on lines of their own and "$" within the line. A
             // blank formula writes nothing, even with the flag set.
             return doc(page(of<MathContent>("m", " x^2 ", true), of<MathContent>("n", "y", false),
                             of<MathContent>("o", "  ", true)));
         },
         "$$\nx^2\n$$\n\n$y$\n"},
        {"placeholders and rules", "",
         [] {
             auto map = std::make_unique<MindmapContent>("mm");
             map->mapData.title = " Plan ";
             auto bare = std::make_unique<MindmapContent>("mm2");
             bare->mapData.title = "";
             // The spacer leaves no trace, smart art with nothing set brings three default steps,
             // and a divider and a page break both become "---".
             return doc(page(
                 block(std::move(map)), block(std::move(bare)),
                 of<ChartContent>("ch", ChartType::bar, QStringList{}, std::vector<ChartSeries>{}),
                 of<GraphContent>("g"), of<DrawingContent>("d"), of<DiagramContent>("dg"),
                 of<SpacerContent>("s"), of<SmartArtContent>("sa"), of<DividerContent>("dv"),
                 of<PageBreakContent>("pb")));
         },
         "*[Mind map: Plan]*\n\n*[Mind map]*\n\n*[Chart]*\n\n*[Graph]*\n\n*[Drawing]*\n\n"
         "*[Diagram]*\n\n- First step\n- Second step\n- Third step\n\n---\n\n---\n"},
        {"tables", "",
         [] {
             // The bar is escaped and the line break becomes a space, as either would break the
             // row. The missing second cell is written empty, the third row, for which no cells
             // are given, is left out, and a table with no rows loses its title too.
             return doc(page(table(3, 2, " Marks ", {{"a|b", "two\nlines"}, {"x"}}),
                             table(0, 3, "empty", {})));
         },
         "**Marks**\n\n| a\\|b | two lines |\n| --- | --- |\n| x |  |\n"},
    };
    for (const Case& c : cases) {
        const DocumentPages pages = c.make();
        EXPECT_EQ(MarkdownExportService::buildDocument(pages, c.title), c.expected) << c.name;
    }
}

TEST(MarkdownExport, InlineStylesWrapEachRun)
{
    // Both ends are covered, so 0 to 3 takes in all four letters of "word".
    struct Span {
        Attribution attribution;
        int start;
        int end;
    };
    struct Case {
        QString text;
        std::vector<Span> spans;
        QString expected;
    };
    const NamedAttribution bold{kBold}, italics{kItalics}, underline{kUnderline},
        strike{kStrikethrough};
    // Traced for "hello world": bold on 0-4 and italics on 3-7 give the runs "hel", "lo", " wo"
    // and "rld", each wrapped by itself, so the markers of neighbouring runs stand side by side.
    const Case cases[] = {
        {"word", {{bold, 0, 3}, {italics, 0, 3}}, "***word***"},
        {"x", {{strike, 0, 0}, {underline, 0, 0}}, "<u>~~x~~</u>"},
        // A colour change cuts the bold run in two.
        {"abcd", {{bold, 0, 3}, {ColorAttribution{0xFFFF0000u}, 2, 3}}, "**ab****cd**"},
        {"a word b", {{bold, 1, 6}}, "a **word** b"},
        {"a   b", {{bold, 1, 3}}, "a   b"},
        {"hello world", {{bold, 0, 4}, {italics, 3, 7}}, "**hel*****lo*** *wo*rld"},
        {"a*b_c #d", {}, "a*b_c #d"},
        {"ab", {{bold, 1, 40}}, "a**b**"},
        // A paragraph made a heading with the editor's heading style is a heading; a part is not.
        {"Cells", {{HeadingAttribution{1}, 0, 4}}, "# Cells"},
        {"Organelles", {{HeadingAttribution{2}, 0, 9}}, "## Organelles"},
        {"Half heading", {{HeadingAttribution{2}, 0, 3}}, "Half heading"},
    };
    for (const Case& c : cases) {
        AttributedText attributed(c.text);
        for (const Span& s : c.spans)
            attributed.addAttribution(s.attribution, s.start, s.end);
        // The paragraph is built from the attributed text, since the text() helper takes a plain
        // string and would carry no spans.
        std::vector<DocNode> nodes{DocNode::paragraph("p", attributed)};
        DocumentPages pages;
        pages.emplace_back("page", "Page");
        pages.back().nodes.push_back(
            block(std::make_unique<TextContent>("t", std::move(nodes), TextContent::Style{})));
        EXPECT_EQ(MarkdownExportService::buildDocument(pages, {}), c.expected + "\n")
            << c.text.toStdString();
    }
}

namespace markdown_test {

// How often the reader met each construct; a callback adds 1 when one opens.
struct Structure {
    int headings = 0;
    int listItems = 0;
    int tableRows = 0; // header row included
    int quotes = 0;
    int codeBlocks = 0;
    int images = 0;
    int strong = 0;
};

// md4c takes plain function pointers, so the lambdas capture nothing and reach the counters
// through the user pointer. A callback returning anything but 0 would stop the parse.
Structure parseCommonMark(const QByteArray& bytes)
{
    Structure s;
    MD_PARSER parser{};
    // Tables, strike-through and task lists are extensions to CommonMark that md4c leaves off
    // unless asked; without the first, the table would be read as ordinary text and tableRows
    // would stay 0.
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;
    parser.enter_block = [](MD_BLOCKTYPE type, void*, void* user) {
        auto& s = *static_cast<Structure*>(user);
        s.headings += type == MD_BLOCK_H;
        s.listItems += type == MD_BLOCK_LI;
        s.tableRows += type == MD_BLOCK_TR;
        s.quotes += type == MD_BLOCK_QUOTE;
        s.codeBlocks += type == MD_BLOCK_CODE;
        return 0;
    };
    // Nothing to do on leaving, but md4c calls this for each block it closes, so the callback must
    // be there.
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE type, void*, void* user) {
        auto& s = *static_cast<Structure*>(user);
        s.images += type == MD_SPAN_IMG;
        s.strong += type == MD_SPAN_STRONG;
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
    // 0 means the whole text was parsed; the counts of an aborted run would be partial.
    EXPECT_EQ(md_parse(bytes.constData(), MD_SIZE(bytes.size()), &parser, &s), 0);
    return s;
}

// Links, the anchors written as raw HTML and the list items of a CommonMark reading.
struct Targets {
    QStringList links;
    QStringList html;
    int listItems = 0;
    int nestedLists = 0;
};

// Runs without extensions, since links, raw HTML and nested lists are plain CommonMark.
Targets parseTargets(const QByteArray& bytes)
{
    // The depth is needed during the parse alone, so it sits beside the targets and is not part of
    // the result.
    struct State {
        Targets targets;
        int listDepth = 0;
    } state;
    MD_PARSER parser{};
    parser.enter_block = [](MD_BLOCKTYPE type, void*, void* user) {
        auto& s = *static_cast<State*>(user);
        if (type == MD_BLOCK_UL) {
            // Checked before the depth grows, so an outermost list does not count as nested.
            // Numbered lists do not change the depth.
            s.targets.nestedLists += s.listDepth > 0;
            ++s.listDepth;
        }
        s.targets.listItems += type == MD_BLOCK_LI;
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void*, void* user) {
        // Undoes the step made on entry, so that two lists one after the other are not taken for
        // nested ones.
        static_cast<State*>(user)->listDepth -= type == MD_BLOCK_UL;
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* user) {
        if (type == MD_SPAN_A) {
            const MD_ATTRIBUTE& href = static_cast<MD_SPAN_A_DETAIL*>(detail)->href;
            // The attribute's text comes with its size and need not end in a zero byte, so the
            // length is passed on.
            static_cast<State*>(user)->targets.links.append(
                QString::fromUtf8(href.text, qsizetype(href.size)));
        }
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user) {
        // Opening and closing tags of an anchor may arrive as separate pieces, which is why the
        // test joins them before it searches.
        if (type == MD_TEXT_HTML)
            static_cast<State*>(user)->targets.html.append(
                QString::fromUtf8(text, qsizetype(size)));
        return 0;
    };
    EXPECT_EQ(md_parse(bytes.constData(), MD_SIZE(bytes.size()), &parser, &state), 0);
    return state.targets;
}

} // namespace markdown_test

TEST(MarkdownExport, LinksToSubPagesGoToTheAnchorsTheirPagesStartWith)
{
    DocumentPages pages;
    pages.push_back(DocumentPageData("page-1", "Top", {}));
    // This link points forward: page-2 has not been written yet when it is reached, so the link
    // depends on the ids gathered beforehand.
    pages[0].nodes.push_back(pageLink("Chapter", "page-2"));
    // No page has this id, so the link is written as its bare text "Gone".
    pages[0].nodes.push_back(pageLink("Gone", "page-9"));
    pages.push_back(DocumentPageData("page-2", "Chapter", {}));
    pages[1].nodes.push_back(text("Inside"));
    pages[1].nodes.push_back(pageLink("Back", "page-1"));
    // Nothing links here, so the expected text shows no anchor before "Last".
    pages.push_back(DocumentPageData("page-3", "Unlinked", {}));
    pages[2].nodes.push_back(text("Last"));
    const QString markdown = MarkdownExportService::buildDocument(pages, "Notes");
    EXPECT_EQ(markdown,
              QStringLiteral("# Notes\n\n\n<a id=\"page-1\"></a>\n\n[Chapter](#page-2)\n\n"
                             "Gone\n\n---\n\n\n<a id=\"page-2\"></a>\n\nInside\n\n"
                             "[Back](#page-1)\n\n---\n\n\nLast\n"));

    // Read as CommonMark, every link names an anchor written in the text.
    const Targets targets = parseTargets(MarkdownExportService::encodeBytes(markdown));
    // Links come in reading order. Each starts with "#", which mid(1) below strips to get the id
    // the anchor must carry.
    EXPECT_EQ(targets.links, (QStringList{"#page-2", "#page-1"}));
    for (const QString& link : targets.links)
        EXPECT_TRUE(targets.html.join(QString()).contains(QStringLiteral("<a id=\"") + link.mid(1) +
                                                          QStringLiteral("\">")))
            << link.toStdString() << " in " << targets.html.join(' ').toStdString();
}

TEST(MarkdownExport, SmartArtIsItsOutlineAsANestedList)
{
    // A node takes its text, its children and a detail, and the detail follows the text after a
    // dash. "Draft" is a child of "Plan", so it is indented by two spaces to fall under that item.
    auto art = std::make_unique<SmartArtContent>("sa");
    art->data.nodes = {smartart::SmartArtNode(QStringLiteral("Plan"),
                                              {smartart::SmartArtNode("Draft")},
                                              QStringLiteral("first")),
                       smartart::SmartArtNode(QStringLiteral("Ship"))};
    const QString markdown =
        MarkdownExportService::buildDocument(doc(page(text("Before"), block(std::move(art)))), "");
    EXPECT_EQ(markdown, QStringLiteral("Before\n\n- Plan \u2014 first\n  - Draft\n- Ship\n"));
    const Targets read = parseTargets(MarkdownExportService::encodeBytes(markdown));
    // "Plan", "Draft" and "Ship" are the three items; the list around "Draft" is the nested one.
    EXPECT_EQ(read.listItems, 3);
    EXPECT_EQ(read.nestedLists, 1);
}

TEST(MarkdownExport, ReadsBackAsCommonMarkWithTheSameStructure)
{
    using T = TextBlockType;
    // The accented letter takes two bytes in UTF-8, so the trip through bytes and back is tried on
    // more than ASCII.
    AttributedText strong(QStringLiteral("Bold café"));
    strong.addAttribution(NamedAttribution{kBold}, 0, 3);
    std::vector<DocNode> nodes{DocNode::paragraph("p", strong)};
    // The blocks hold traps for a reader: a bar inside a table cell, a line of code that starts
    // like a heading and a picture path with a space. Each would change the counts below if
    // written carelessly.
    DocumentPages pages = doc(
        page(text("Intro", T::body, 1), text("one", T::numberedList), text("two", T::numberedList),
             text("point", T::bulletList), text("Part", T::body, 2),
             block(std::make_unique<TextContent>("s", std::move(nodes), TextContent::Style{})),
             of<QuoteContent>("q", "said\nonce"),
             table(3, 2, "Scores", {{"name", "a|b"}, {"x", "1"}, {"y", "2"}})),
        page(reminder("call", false), of<CodeContent>("c", "# not a heading", "sh"),
             image({"/pics/a b.png", "/pics/c.png"}, "")));
    const QString markdown = MarkdownExportService::buildDocument(pages, "Notes");
    const QByteArray bytes = MarkdownExportService::encodeBytes(markdown);
    // Asserted rather than expected, because a byte-order mark would stand before the first "#".
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes), markdown);

    const Structure s = parseCommonMark(bytes);
    // The title, "Intro" and "Part"; the code line starting with "#" must not make a fourth.
    EXPECT_EQ(s.headings, 3) << markdown.toStdString();
    // Two numbered items, one bullet and the reminder, which is a list item to the reader.
    EXPECT_EQ(s.listItems, 4);
    // The header row and two more; the line of dashes under the header is not a row.
    EXPECT_EQ(s.tableRows, 3);
    // Both lines of the quote belong to one block.
    EXPECT_EQ(s.quotes, 1);
    EXPECT_EQ(s.codeBlocks, 1);
    EXPECT_EQ(s.strong, 2); // the table's title and the bold word
    EXPECT_EQ(s.images, 2);
}
