/*
 * Builds note pages in memory from fixed ids and literal values. everyKindPage fills a single page
 * block by block, while family calls pageNamed once for each page of a small tree, and pageNamed
 * makes its blocks with text and linkTo. A sub-page relation is written in several places: a link
 * block and childPageIds on the parent, parentPageId and sourceBlockId on the child. These have to
 * agree, and they do so only because the ids are put together by the same pattern. Blocks take
 * over their content through unique_ptr, and the pages are returned by value.
 */
#include "src/features/notes/model/test_documents.h"

namespace tavora::notes::samples {
namespace {

// The content gets an id of its own, derived from the block's: text("b2", "tail") makes block "b2"
// holding content "b2-data". Without a second argument the block's text is empty.
BlockNode text(const QString& id, const QString& plain = {})
{
    return BlockNode(id, std::make_unique<TextContent>(id + QStringLiteral("-data"), plain),
                     BlockType::text);
}

} // namespace

// The page id serves twice, as the visible text and as the link target: linkTo("a-to-a1", "a1")
// reads "a1", points to page "a1" and holds content "a-to-a1-data".
BlockNode linkTo(const QString& id, const QString& pageId)
{
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), pageId);
    // Has to be set before the move below, which leaves the local pointer null.
    content->linkPageId = pageId;
    return BlockNode(id, std::move(content), BlockType::text);
}

// Each content object is filled in first and then moved into page.nodes, after which its local
// pointer is null; later changes have to go through page.nodes.back(). The braces keep the locals
// of one block away from the next. Block ids are short and unique on the page, and content ids add
// "-data" to them.
DocumentPageData everyKindPage()
{
    DocumentPageData page(QStringLiteral("p1"), QStringLiteral("Cells"));
    page.backgroundColor = 0xFF102030u;
    page.handwritten = true;
    page.freeLayout = true;
    // "p0", "b0", "p2" and "p3" are ids only: this function builds no such pages or block, so code
    // that follows these links needs more pages than this one.
    page.parentPageId = QStringLiteral("p0");
    page.sourceBlockId = QStringLiteral("b0");
    page.childPageIds = {QStringLiteral("p2"), QStringLiteral("p3")};
    // The value has to exist before the two lines below reach into it.
    page.studySite.emplace();
    page.studySite->theme = studysite::StudySiteThemeId::ocean;
    page.studySite->spacingScale = 1.2;
    // The braces are matched by position: two points, (1.5, 2) and (3, 4.25), then three further
    // values. A change in the order of the stroke's members has to be followed here.
    page.inkStrokes.push_back({{{1.5, 2}, {3, 4.25}}, 0xFFFF0000u, 2.5, true});

    {
        TextContent::Style style;
        style.fontSize = 16.5;
        style.align = TextAlign::center;
        style.lineHeight = 1.6;
        style.headingLevel = 2;
        style.blockType = TextBlockType::numberedList;
        style.linkPageId = QStringLiteral("p2");
        // Like "p2", "b9" is just an id; no block on this page has it.
        style.linkTargetBlockId = QStringLiteral("b9");
        style.background = 0x11223344u;
        style.accentColor = 0xFF00FF00u;
        // Hides the helper function of the same name up to the end of this block.
        AttributedText text(QStringLiteral("Hello world"));
        // Ranges include both ends, so 0..4 is "Hello" and 6..10 is "world", with the space at 5
        // in neither.
        text.addAttribution(NamedAttribution{kBold}, 0, 4);
        text.addAttribution(NamedAttribution{kItalics}, 6, 10);
        // Equal ends mean one character: the "e" here and the first "l" on the next line.
        text.addAttribution(NamedAttribution{kUnderline}, 1, 1);
        text.addAttribution(NamedAttribution{kStrikethrough}, 2, 2);
        // Spans the whole text, so it overlaps each of the other ranges. The "H" at 0, for
        // example, ends up with bold, colour, font size and line height together.
        text.addAttribution(ColorAttribution{0xFFFF0000u}, 0, 10);
        text.addAttribution(HighlightAttribution{0x80FFFF00u}, 3, 5);
        text.addAttribution(FontSizeAttribution{14}, 0, 2);
        text.addAttribution(FontFamilyAttribution{QStringLiteral("Serif")}, 4, 6);
        text.addAttribution(LineHeightAttribution{1.25}, 0, 0);
        text.addAttribution(HeadingAttribution{1}, 7, 8);
        text.addAttribution(AlignmentAttribution{TextAlign::justify}, 9, 10);
        auto content = std::make_unique<TextContent>(QStringLiteral("t-data"), text, style);
        DocNode second =
            DocNode::paragraph(QStringLiteral("t-p2"), AttributedText(QStringLiteral("Two")));
        // Gives the content a further paragraph with its own id, so code that handles only one
        // paragraph will lose "Two".
        content->document.append(second);
        page.nodes.emplace_back(QStringLiteral("t"), std::move(content));
        // Position and width belong to the block and not to the content, so they are set on the
        // block just added, before another one becomes back().
        page.nodes.back().position = Point{10.5, 20};
        page.nodes.back().freeWidth = 300.25;
    }
    {
        auto content =
            std::make_unique<TextContent>(QStringLiteral("r-data"), QStringLiteral("Buy milk"));
        content->isReminder = true;
        content->reminderDone = true;
        page.nodes.emplace_back(QStringLiteral("r"), std::move(content));
    }
    {
        // With the size 2 by 3, cells[1][2] is the last valid pair of indices; a smaller table
        // would put that write out of range.
        auto table = std::make_unique<TableContent>(QStringLiteral("tb-data"), 2, 3);
        table->cells[0][0] = QStringLiteral("a");
        table->cells[1][2] = QStringLiteral("f");
        table->title = QStringLiteral("T");
        table->widthFraction = 0.5;
        table->height = 180;
        table->background = 0xFFEEEEEEu;
        page.nodes.emplace_back(QStringLiteral("tb"), std::move(table));
    }
    {
        NoteFlashcard card;
        card.id = QStringLiteral("c1");
        card.question = QStringLiteral("Q");
        card.answer = QStringLiteral("A");
        card.linkedId = QStringLiteral("L");
        card.options = {QStringLiteral("x"), QStringLiteral("y")};
        CardAttachment attachment;
        attachment.path = QStringLiteral("/tmp/a.png");
        card.attachments.append(attachment);
        FlashTable flashTable;
        flashTable.rows = 1;
        flashTable.cols = 1;
        card.table = flashTable;
        // The braces copy the card into the vector, so the attachment, the table and the other
        // fields must be set on it before this line.
        auto cards = std::make_unique<FlashcardContent>(QStringLiteral("fc-data"),
                                                        std::vector<NoteFlashcard>{card});
        cards->title = QStringLiteral("Deck");
        cards->linkedSetId = QStringLiteral("set-1");
        page.nodes.emplace_back(QStringLiteral("fc"), std::move(cards));
    }
    {
        auto image = std::make_unique<ImageContent>(QStringLiteral("im-data"), QString(),
                                                    QStringList{"a.png", "b.png"});
        image->caption = QStringLiteral("cap");
        image->width = 0.6;
        image->height = 120;
        page.nodes.emplace_back(QStringLiteral("im"), std::move(image));
    }
    {
        auto file = std::make_unique<FileContent>(QStringLiteral("fi-data"));
        file->filePath = QStringLiteral("/x/y.pdf");
        file->fileName = QStringLiteral("y.pdf");
        file->sizeBytes = 12345;
        page.nodes.emplace_back(QStringLiteral("fi"), std::move(file));
    }
    page.nodes.emplace_back(QStringLiteral("co"),
                            std::make_unique<CodeContent>("co-data", "int x;", "cpp"));
    {
        auto quote =
            std::make_unique<QuoteContent>(QStringLiteral("qu-data"), QStringLiteral("Said"));
        quote->backgroundColor = 0xFF000001u;
        quote->borderColor = 0xFF000002u;
        page.nodes.emplace_back(QStringLiteral("qu"), std::move(quote));
    }
    {
        auto divider = std::make_unique<DividerContent>(QStringLiteral("dv-data"));
        divider->thickness = 2.5;
        divider->color = 0xFF123456u;
        page.nodes.emplace_back(QStringLiteral("dv"), std::move(divider));
    }
    page.nodes.emplace_back(QStringLiteral("ma"),
                            std::make_unique<MathContent>("ma-data", "x^2", false));
    {
        auto graph = std::make_unique<GraphContent>(QStringLiteral("gr-data"));
        graph->height = 250;
        graph->functions.push_back(
            {QStringLiteral("f1"), QStringLiteral("sin(x)"), 0xFF111111u, false});
        graph->xMin = -5;
        graph->xMax = 5.5;
        graph->yMin = -1;
        graph->yMax = 1;
        graph->degrees = true;
        graph->showGrid = false;
        GraphSeries series;
        series.id = QStringLiteral("s1");
        series.name = QStringLiteral("Obs");
        series.points = {{1, 2}, {3, 4}};
        series.showLine = true;
        // This is the id of the table block above, not of its content "tb-data". The chart below
        // names it too, so renaming the table block means changing all three.
        series.linkedTableId = QStringLiteral("tb");
        graph->dataSeries.push_back(series);
        graph->parameters.insert(QStringLiteral("a"), 2);
        graph->showRoots = true;
        graph->showIntersections = true;
        graph->tangentX = 1.5;
        graph->areaFrom = 0;
        graph->areaTo = 2;
        page.nodes.emplace_back(QStringLiteral("gr"), std::move(graph));
    }
    {
        // Two labels stand beside two values, 1.5 and 2; keep both lists the same length when
        // adding to one.
        auto chart = std::make_unique<ChartContent>(
            QStringLiteral("ch-data"), ChartType::pie, QStringList{"a", "b"},
            std::vector<ChartSeries>{{QStringLiteral("S"), 0xFF222222u, {1.5, 2}}});
        chart->height = 310;
        chart->title = QStringLiteral("Pie");
        chart->linkedTableId = QStringLiteral("tb");
        chart->showLegend = false;
        chart->bins = 12;
        chart->showMean = true;
        chart->showMedian = true;
        page.nodes.emplace_back(QStringLiteral("ch"), std::move(chart));
    }
    {
        auto diagram = std::make_unique<DiagramContent>(QStringLiteral("dg-data"));
        diagram->height = 280;
        // The two shapes differ where a value can be absent: this one has 0xFF333333 and the text
        // "go" where the next has nullopt and an empty string.
        diagram->shapes.push_back({QStringLiteral("sh1"), ShapeType::arrow, 1, 2, 30, 40,
                                   0xFF333333u, 0xFF444444u, 3, QStringLiteral("go")});
        diagram->shapes.push_back({QStringLiteral("sh2"), ShapeType::text, 5, 6, 7, 8, std::nullopt,
                                   0xFF1F2937u, 2, QString()});
        page.nodes.emplace_back(QStringLiteral("dg"), std::move(diagram));
    }
    {
        auto drawing = std::make_unique<DrawingContent>(QStringLiteral("dr-data"));
        // Two strokes: one of two points and one of the single point (2.5, 3), which has no
        // segment to draw.
        drawing->strokes = {{{0, 0}, {1, 1}}, {{2.5, 3}}};
        page.nodes.emplace_back(QStringLiteral("dr"), std::move(drawing));
    }
    {
        auto mindmap = std::make_unique<MindmapContent>(QStringLiteral("mm-data"));
        mindmap->mapData.title = QStringLiteral("Biology");
        mindmap::MindMapNode cell;
        cell.id = QStringLiteral("n1");
        cell.label = QStringLiteral("Cell");
        cell.parentId = QStringLiteral("root");
        mindmap->mapData.insertNode(cell);
        // Runs after insertNode so that the repair sees "n1", whose parent is given only by the id
        // "root".
        mindmap->mapData.repairTree();
        mindmap->mode = MindmapMode::embedded;
        mindmap->heightOverride = 420;
        page.nodes.emplace_back(QStringLiteral("mm"), std::move(mindmap));
    }
    {
        auto art = std::make_unique<SmartArtContent>(QStringLiteral("sa-data"),
                                                     smartart::SmartArtLayout::basicCycle);
        art->data.themeId = QStringLiteral("green");
        page.nodes.emplace_back(QStringLiteral("sa"), std::move(art));
    }
    {
        auto spacer = std::make_unique<SpacerContent>(QStringLiteral("sp-data"));
        spacer->height = 40;
        page.nodes.emplace_back(QStringLiteral("sp"), std::move(spacer));
    }
    page.nodes.emplace_back(QStringLiteral("pb"), std::make_unique<PageBreakContent>("pb-data"));
    return page;
}

// pageNamed("a", 2, {}, {"a1", "a2"}) gives the title "A" and four blocks in this order: "a-b0"
// saying "t0", "a-b1" saying "t1", "a-to-a1" and "a-to-a2". With zero blocks and no sub-pages the
// page has no blocks at all.
DocumentPageData pageNamed(const QString& id, int blocks, std::optional<QString> parent,
                           const QStringList& subPages)
{
    std::vector<BlockNode> nodes;
    for (int i = 0; i < blocks; ++i)
        nodes.push_back(text(id + QStringLiteral("-b%1").arg(i), QStringLiteral("t%1").arg(i)));
    for (const QString& sub : subPages)
        nodes.push_back(linkTo(id + QStringLiteral("-to-") + sub, sub));
    DocumentPageData page(id, id.toUpper(), std::move(nodes));
    page.parentPageId = std::move(parent);
    // Reads the page's copy because parent has been moved from: such an optional still reports a
    // value, but its string can no longer be relied on. The id built here repeats the pattern of
    // the link blocks above, so page "a1" with parent "a" gets "a-to-a1". That block exists only
    // if the parent's call listed "a1" in subPages.
    if (page.parentPageId)
        page.sourceBlockId = *page.parentPageId + QStringLiteral("-to-") + id;
    page.childPageIds = subPages;
    return page;
}

// Each parent argument has to match a name in the subPages list of that parent's call, since
// pageNamed sees one page at a time and cannot check it.
DocumentPages family()
{
    DocumentPages pages;
    pages.push_back(pageNamed("a", 2, {}, {"a1", "a2"}));
    pages.push_back(pageNamed("b", 1));
    pages.push_back(pageNamed("a1", 1, "a", {"a11", "a12"}));
    pages.push_back(pageNamed("a2", 1, "a"));
    pages.push_back(pageNamed("a11", 1, "a1"));
    // The one page here without any block, as it has neither text blocks nor sub-pages.
    pages.push_back(pageNamed("a12", 0, "a1"));
    return pages;
}

// The content ids follow the "-data" pattern, written out for b0 and b1 and added by text for b2.
// The block types are passed explicitly, unlike in everyKindPage.
DocumentPages mediaSamplePages()
{
    AttributedText hello(QStringLiteral("Hello world"));
    hello.addAttribution(NamedAttribution{kBold}, 3, 7);
    auto content = std::make_unique<TextContent>(QStringLiteral("b0-data"), hello);
    content->fontSize = 18;
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("b0"), std::move(content), BlockType::text);
    nodes.emplace_back(QStringLiteral("b1"),
                       std::make_unique<CodeContent>(QStringLiteral("b1-data"), QStringLiteral("x"),
                                                     QStringLiteral("python")),
                       BlockType::code);
    nodes.push_back(text(QStringLiteral("b2"), QStringLiteral("tail")));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

} // namespace tavora::notes::samples
