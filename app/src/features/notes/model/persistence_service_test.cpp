/*
 * Checks the document JSON from both ends: the exact text the writer gives, and what the reader
 * makes of text that is complete, incomplete, wrongly typed or oversized. Most tests build pages
 * in memory or as raw JSON, pass them through encode() or decode(), and look at the pages, the
 * bytes or the captured log lines. Reader input falls into two tables: deviations that are
 * tolerated silently, and faults that reject the whole document with one log line. Comparisons of
 * whole documents strip the time stamp first, because two encodings of the same pages may differ
 * there. Large documents are built on purpose, since reading them in parts must give the same
 * result as reading small ones.
 */
#include "src/features/notes/model/persistence_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "src/features/notes/model/test_documents.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using samples::everyKindPage;
using test::LogCapture;
namespace PS = PersistenceService;

// The encoded text without its "savedAt", which is the clock's.
std::string withoutSavedAt(const QByteArray& json)
{
    // The searched key, with its comma, colon and opening quote, is 12 characters long, so the
    // second search starts at the first character of the stamp and finds its closing quote.
    std::string text = json.toStdString();
    const auto from = text.find(R"(,"savedAt":")");
    const auto to = text.find('"', from + 12);
    // When the key is missing, from is npos and from + 12 wraps round to 11. The second search is
    // then harmless but meaningless, and this test keeps the text unchanged.
    if (from != std::string::npos && to != std::string::npos)
        text.erase(from, to + 1 - from);
    // The comma before the key goes with it, so what is left is still well-formed and can be
    // compared with a literal.
    return text;
}

// Appends a text block whose content id is the block id plus "-data". The page owns the content.
// The returned pointer stays good while that node keeps it, even if the node list grows, because
// the content is allocated separately on the heap.
TextContent* addText(DocumentPageData& page, const QString& id, const QString& text)
{
    // The raw pointer has to be taken before the move below, which leaves this unique_ptr null.
    auto content = std::make_unique<TextContent>(id + "-data", text);
    TextContent* raw = content.get();
    page.nodes.emplace_back(id, std::move(content));
    return raw;
}

// Takes the page by value and moves it into the list. An initializer list would be shorter but
// could only copy its elements.
DocumentPages onePage(DocumentPageData page)
{
    DocumentPages pages;
    pages.push_back(std::move(page));
    return pages;
}

// Writes a page holding the 18 block kinds, reads it and writes it again. Equal texts show that
// reading lost nothing the writer puts out; the single checks after that show that the values also
// landed in the right fields, which equal texts alone would not prove.
TEST(NotesPersistence, EveryKindSurvivesARoundTripUnchanged)
{
    const QByteArray first = PS::encode(onePage(everyKindPage()));
    std::optional<DocumentPages> read = PS::decode(first);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    const DocumentPageData& page = read->front();
    // Stops the test on a wrong count, because the loop below indexes the nodes up to the length
    // of the kinds list, also 18.
    ASSERT_EQ(page.nodes.size(), 18u);
    // Every kind, in page order, each with its class.
    const std::vector<BlockType> kinds{
        BlockType::text,    BlockType::reminder, BlockType::table,   BlockType::flashcards,
        BlockType::image,   BlockType::file,     BlockType::code,    BlockType::quote,
        BlockType::divider, BlockType::math,     BlockType::graph,   BlockType::chart,
        BlockType::diagram, BlockType::drawing,  BlockType::mindmap, BlockType::smartart,
        BlockType::spacer,  BlockType::pageBreak};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The node's own type and the one worked out from its content have to agree. For text and
        // reminder the class is the same, TextContent, so there the content's reminder flag
        // decides.
        EXPECT_EQ(page.nodes[i].type, kinds[i]) << i;
        EXPECT_EQ(BlockNode::inferBlockType(*page.nodes[i].content), kinds[i]) << i;
    }
    // Italics are stored under the older name.
    EXPECT_TRUE(first.contains(R"("attribution":{"type":"italic"})"));
    // In memory the attribution is kItalics, while the text says "italic". A writer that switched
    // to the newer spelling would fail here, and the hasAttributionAt() check further down shows
    // that the stored name maps back to kItalics.
    EXPECT_FALSE(first.contains(R"("type":"italics")"));
    // Encoding what was read gives the same text: nothing was dropped or changed.
    EXPECT_EQ(withoutSavedAt(PS::encode(*read)), withoutSavedAt(first));

    const TextContent* text = TextContent::of(page.nodes[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->document.size(), 2);
    // The first paragraph's id is the content id "t-data" plus "-paragraph", the same pattern an
    // empty text content gets. The second has an id of its own, which must come back as it was.
    EXPECT_EQ(text->document.nodes()[0].id, QStringLiteral("t-data-paragraph"));
    EXPECT_EQ(text->document.nodes()[1].id, QStringLiteral("t-p2"));
    EXPECT_EQ(text->document.nodes()[1].text.text(), QStringLiteral("Two"));
    EXPECT_EQ(text->document.nodes()[0].text.spans().size(), 11u);
    EXPECT_TRUE(text->document.nodes()[0].text.hasAttributionAt(7, NamedAttribution{kItalics}));
    EXPECT_EQ(page.nodes[0].position, (Point{10.5, 20}));
    EXPECT_EQ(page.nodes[0].freeWidth, 300.25);
    ASSERT_TRUE(page.studySite);
    EXPECT_EQ(page.studySite->theme, studysite::StudySiteThemeId::ocean);
    // 1.2 has no exact binary form, so plain equality holds only if enough digits are written to
    // read back the very same double. 300.25 and 10.5 above are exact in binary and would not show
    // a loss of digits.
    EXPECT_EQ(page.studySite->spacingScale, 1.2);
    // Index 14 is the mindmap place in the kinds list above, and index 15 the smartart place.
    const auto* map = dynamic_cast<const MindmapContent*>(page.nodes[14].content.get());
    EXPECT_EQ(map->mapData.title, QStringLiteral("Biology"));
    EXPECT_EQ(map->mapData.nodeCount(), 2);
    const auto* art = dynamic_cast<const SmartArtContent*>(page.nodes[15].content.get());
    EXPECT_EQ(art->data.layout, smartart::SmartArtLayout::basicCycle);
    EXPECT_EQ(art->data.themeId, QStringLiteral("green"));
    EXPECT_EQ(art->data.nodes.size(), 3u);
    EXPECT_EQ(page.inkStrokes.front(), (InkStroke{{{1.5, 2}, {3, 4.25}}, 0xFFFF0000u, 2.5, true}));
    // Row 1, column 2: the row index comes first, so this also catches a table read with rows and
    // columns swapped.
    EXPECT_EQ(TableContent::of(page.nodes[2])->cells[1][2], QStringLiteral("f"));
}

// A page of one long text: a few dozen make a document large enough to be read in parts.
constexpr int kFillerChars = 70'000;
// 20 pages of 70,000 characters give 1,400,000 bytes of text, above the 1,048,576 (1 << 20) that
// the joined-pages test insists on. With 14 pages it would be 980,000 and too small, so change the
// two constants together.
constexpr int kFillerPages = 20;
// One filler page as raw JSON, with a text of a single repeated letter: page 0 holds "a", page 19
// holds "t". Only the page id varies; the ids inside repeat from page to page. Titles and node
// types are left out, so reading it relies on the reader's defaults.
std::string fillerPage(int i)
{
    return R"({"id":"f)" + std::to_string(i) +
           R"(","nodes":[{"id":"b","content":{"kind":"text","id":"t","documentNodes":[{"id":"n","text":")" +
           std::string(kFillerChars, char('a' + i % 26)) + R"("}]}}]})";
}

// Holds the promise that lets a save re-encode only changed pages: the text decode() cuts out for
// a page, the text encodePage() writes and that page's stretch of encode() must be the same bytes.
// If they drifted apart, a document assembled from kept texts would differ from one written
// afresh.
TEST(NotesPersistence, ADocumentIsItsPagesTextsJoined)
{
    // Runs the same checks on 3 pages and on 23, so that cutting out page texts is tested both for
    // a small document and for one past a mebibyte.
    for (const int filler : {0, kFillerPages}) {
        SCOPED_TRACE(filler ? "a large document" : "a small one");
        DocumentPages pages = onePage(everyKindPage());
        // The dash and curly quotes take several bytes each in UTF-8, so page boundaries counted
        // in characters instead of bytes would cut the following pages in the wrong place.
        DocumentPageData second(QStringLiteral("p2"), QStringLiteral("Zweite Seite — “quoted”"));
        // The line break and quotes must be escaped, and the emoji is a surrogate pair in a
        // QString but four bytes in UTF-8. Escaped quotes also must not be taken for the end of a
        // string when a page's end is searched.
        addText(second, QStringLiteral("s1"), QStringLiteral("Line\nwith \"escapes\" and 😀"));
        second.parentPageId = QStringLiteral("p");
        pages.push_back(std::move(second));
        for (int i = 0; i < filler; ++i) {
            DocumentPageData page(QStringLiteral("f%1").arg(i), QStringLiteral("Filler"));
            addText(page, QStringLiteral("t%1").arg(i), QString(kFillerChars, QChar(u'a' + i)));
            pages.push_back(std::move(page));
        }
        // A page with a null title and no blocks comes last, after the fillers, so the end of the
        // list is tested with the shortest kind of page.
        pages.emplace_back(QStringLiteral("p3"), QString());
        const QByteArray whole = PS::encode(pages);
        if (filler) {
            // Guards the test itself: if the fillers were made smaller, the "large" run would
            // quietly turn into a second small one.
            ASSERT_GT(whole.size(), 1 << 20);
        }

        QList<QByteArray> texts;
        const std::optional<DocumentPages> read = PS::decode(whole, &texts);
        ASSERT_TRUE(read);
        // There must be one text for a page, in page order, before the loop pairs the two lists by
        // index.
        ASSERT_EQ(texts.size(), qsizetype(pages.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            // The cut-out text is compared with the page that was written and then with the page
            // that was read. The second check fails if reading changes a page in a way that shows
            // up when it is saved again.
            EXPECT_EQ(texts[i], PS::encodePage(pages[std::size_t(i)]));
            EXPECT_EQ(texts[i], PS::encodePage(read->at(std::size_t(i))));
            const std::optional<DocumentPageData> one = PS::decodePage(texts[i]);
            ASSERT_TRUE(one);
            // A page read alone must write the same bytes as when it was read within its document,
            // so decodePage() may not depend on the text around the page.
            EXPECT_EQ(PS::encodePage(*one), texts[i]);
        }
        // Both sides take the current time for themselves, so the stamps are stripped before
        // comparing.
        EXPECT_EQ(withoutSavedAt(PS::assemble(texts)), withoutSavedAt(whole));
        EXPECT_EQ(withoutSavedAt(PS::encode(*read)), withoutSavedAt(whole));
        const Timestamp at = Timestamp::systemNow(false);
        // With the time passed in, nothing else may vary between two calls, so here the stamp can
        // stay in the comparison.
        EXPECT_EQ(PS::assemble(texts, at), PS::assemble(texts, at));
    }
    // With no pages there is no separator to place, and the joined text must still match encode()
    // for an empty document.
    EXPECT_EQ(withoutSavedAt(PS::assemble({})), withoutSavedAt(PS::encode({})));

    QList<QByteArray> texts;

    // Another writer's spacing: the texts are the pages as they stand there.
    ASSERT_TRUE(PS::decode(
        QByteArray(R"({ "pages" : [ {"id":"a","nodes":[]} , {"id":"b","nodes":[]}]})"), &texts));
    // The blanks around the commas and brackets belong to the list and are not part of a page's
    // text: each one starts at its opening brace and ends at the closing one.
    EXPECT_EQ(texts, (QList<QByteArray>{R"({"id":"a","nodes":[]})", R"({"id":"b","nodes":[]})"}));

    LogCapture log;
    // The last two are no single page but would parse if simply pasted into a page list. The last
    // one closes the list and opens another key, giving
    // {"pages":[{"id":"a","nodes":[]}],"more":[]}. So decodePage() has to see that the text is
    // exactly one object, not only that a wrapped document parses.
    for (const char* bad :
         {"", "[]", R"({"id":1,"nodes":[]})", R"({"id":"a","nodes":[]},{"id":"b","nodes":[]})",
          R"({"id":"a","nodes":[]}],"more":[)"})
        EXPECT_FALSE(PS::decodePage(QByteArray(bad))) << bad;
}

// Exact text of each content with its defaults: key order, and reals always with a fraction.
TEST(NotesPersistence, WritesEachContentWithItsKeysInOrder)
{
    // Holds a function that makes the content, not the content itself: a unique_ptr cannot be
    // copied, and the elements of a vector's initializer list are copied into it.
    struct Case {
        std::function<std::unique_ptr<BlockContent>()> make;
        const char* expected;
    };
    // Key order matters as much as the values, since whole strings are compared. Reals show a
    // fraction even when whole (12.0) and counts do not (0). Colours are plain unsigned decimals:
    // 4294178038 does not fit a signed 32-bit number and would come out negative if written as
    // one.
    const std::vector<Case> cases{
        {[] { return std::make_unique<TextContent>("c"); },
         R"({"kind":"text","id":"c","fontSize":12.0,"align":"left","lineHeight":1.4,"headingLevel":0,"blockType":"body","isReminder":false,"reminderDone":false,"linkPageId":null,"linkTargetBlockId":null,"background":null,"documentNodes":[{"id":"c-paragraph","type":"paragraph","text":"","attributions":[]}]})"},
        {[] { return std::make_unique<TableContent>("c", 1, 2); },
         R"({"kind":"table","id":"c","rows":1,"columns":2,"title":"","widthFraction":0.9,"height":200.0,"background":null,"cells":[["",""]]})"},
        {[] { return std::make_unique<FlashcardContent>("c", std::vector<NoteFlashcard>{{"k"}}); },
         R"({"kind":"flashcards","id":"c","title":"Flashcards","linkedSetId":null,"cards":[{"id":"k","question":"","answer":"","linkedId":null,"options":[],"attachments":[]}]})"},
        {[] { return std::make_unique<ImageContent>("c", "a.png"); },
         R"({"kind":"image","id":"c","imagePath":"a.png","imagePaths":["a.png"],"caption":"","width":0.8,"height":150.0})"},
        {[] { return std::make_unique<FileContent>("c"); },
         R"({"kind":"file","id":"c","filePath":"","fileName":"File","sizeBytes":0})"},
        {[] { return std::make_unique<CodeContent>("c", "x", "dart"); },
         R"({"kind":"code","id":"c","code":"x","language":"dart"})"},
        {[] { return std::make_unique<QuoteContent>("c", "q"); },
         R"({"kind":"quote","id":"c","text":"q","backgroundColor":4294178038,"borderColor":4288455599})"},
        {[] { return std::make_unique<DividerContent>("c"); },
         R"({"kind":"divider","id":"c","thickness":1.0,"color":4293257195})"},
        {[] { return std::make_unique<MathContent>("c", "x"); },
         R"({"kind":"math","id":"c","latex":"x","displayMode":true})"},
        {[] { return std::make_unique<GraphContent>("c"); },
         R"({"kind":"graph","id":"c","height":320.0,"xMin":-10.0,"xMax":10.0,"yMin":-7.0,"yMax":7.0,"degrees":false,"showGrid":true,"parameters":{},"showRoots":false,"showIntersections":false,"tangentX":null,"areaFrom":null,"areaTo":null,"functions":[],"dataSeries":[]})"},
        {[] {
             // The types are spelled out because make_unique cannot deduce its arguments from bare
             // braces. The colour 1 must come out as 1 but the value 2 as 2.0, although both are
             // written here without a fraction.
             return std::make_unique<ChartContent>("c", ChartType::bar, QStringList{"a"},
                                                   std::vector<ChartSeries>{{"S", 1, {2}}});
         },
         R"({"kind":"chart","id":"c","height":300.0,"title":"","type":"bar","categories":["a"],"linkedTableId":null,"showLegend":true,"bins":8,"showMean":false,"showMedian":false,"series":[{"name":"S","color":1,"values":[2.0]}]})"},
        {[] {
             auto d = std::make_unique<DiagramContent>("c");
             // x, y, width and height get the different values 1 to 4, so two swapped keys would
             // show up. The missing fill is written as null and not left out.
             d->shapes.push_back({"s", ShapeType::ellipse, 1, 2, 3, 4, std::nullopt, 5, 2, "t"});
             return d;
         },
         R"({"kind":"diagram","id":"c","height":300.0,"shapes":[{"id":"s","type":"ellipse","x":1.0,"y":2.0,"width":3.0,"height":4.0,"fill":null,"stroke":5,"strokeWidth":2.0,"text":"t"}]})"},
        {[] {
             auto d = std::make_unique<DrawingContent>("c");
             // One stroke with one point: the outer braces are the list of strokes, the next the
             // stroke, the innermost the point.
             d->strokes = {{{1, 2}}};
             return d;
         },
         R"({"kind":"drawing","id":"c","strokes":[[{"x":1.0,"y":2.0}]]})"},
        {[] { return std::make_unique<SpacerContent>("c"); },
         R"({"kind":"spacer","id":"c","height":80.0})"},
        {[] { return std::make_unique<PageBreakContent>("c"); },
         R"({"kind":"pagebreak","id":"c"})"},
    };
    for (const Case& c : cases) {
        DocumentPageData page(QStringLiteral("p"), QStringLiteral("T"));
        page.nodes.emplace_back(QStringLiteral("b"), c.make());
        // The expected text is built while the page still holds its node, since the type name is
        // read from it and the page is moved away below. The literal also shows which page keys
        // are written when empty (parentPageId as null, childPageIds as a list) and that an unset
        // position, free width, background colour or study site leaves no key at all.
        const std::string expected =
            std::string(
                R"({"version":5,"pages":[{"id":"p","title":"T","parentPageId":null,"sourceBlockId":null,"childPageIds":[],"handwritten":false,"freeLayout":false,"nodes":[{"id":"b","type":")") +
            blockTypeName(page.nodes[0].type).toStdString() + R"(","content":)" + c.expected +
            R"(}],"inkStrokes":[]}]})";
        EXPECT_EQ(withoutSavedAt(PS::encode(onePage(std::move(page)))), expected);
    }
}

// Looks at the one part of the text the other tests cut away: the stamp's shape, not its value.
TEST(NotesPersistence, SavedAtIsLocalTimeWithMilliseconds)
{
    const std::string text = PS::encode({}).toStdString();
    EXPECT_EQ(withoutSavedAt(QByteArray::fromStdString(text)), R"({"version":5,"pages":[]})");
    // The key, colon and opening quote are 11 characters here, one fewer than in withoutSavedAt()
    // because the comma is not searched for.
    const auto at = text.find(R"("savedAt":")") + 11;
    const std::string stamp = text.substr(at, text.find('"', at) - at);
    // 2026-12-17T21:59:01.123, a zone never written
    ASSERT_GE(stamp.size(), 23u) << stamp;
    // Ten characters of date put the T at index 10, and eight of time put the point at index 19.
    // With three digits of milliseconds that makes 23; the length check above allows a longer
    // fraction.
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], '.');
    EXPECT_EQ(stamp.find('Z'), std::string::npos);
    EXPECT_EQ(stamp.find('+'), std::string::npos);
}

// Wrapping for the reader tables: a page with the given blocks, a block with the given
// content.
QByteArray doc(const std::string& pageBody)
{
    // Supplies the page id "p" and leaves out the version, so the tables also show that a document
    // without a version is read. The body has to bring its own "nodes", without which a page is
    // refused.
    return QByteArray::fromStdString(R"({"pages":[{"id":"p",)" + pageBody + "}]}");
}
QByteArray withContent(const std::string& content, const std::string& blockExtra = "")
{
    // blockExtra goes right after the id, so it must start with a comma, as in ,"type":"text". It
    // stands before the content, which means the reader has seen the block's type when it reaches
    // the kind.
    return doc(R"("nodes":[{"id":"b")" + blockExtra + R"(,"content":)" + content + "}]");
}

// Collects what the reader puts up with: missing keys get defaults, unknown names fall back, and
// some wrong types are dropped or converted. Every case must decode without a log line. The rules
// differ from field to field, so compare with the table of wrong types in the next test before
// loosening or tightening one.
TEST(NotesPersistence, ReadsLenientlyWhatIsMissingOrUnknown)
{
    struct Case {
        const char* name;
        QByteArray json;
        std::function<void(const DocumentPages&)> check;
    };
    const std::vector<Case> cases{
        {"version 4, 6 or none read alike", R"({"version":4,"pages":[]})",
         [](const DocumentPages& p) { EXPECT_TRUE(p.empty()); }},
        {"version 6", R"({"version":6,"pages":[{"id":"p","nodes":[]}]})",
         [](const DocumentPages& p) { EXPECT_EQ(p.size(), 1u); }},
        {"page defaults", doc(R"("nodes":[])"),
         [](const DocumentPages& p) {
             EXPECT_EQ(p[0].title, QStringLiteral("Untitled"));
             EXPECT_FALSE(p[0].handwritten);
             EXPECT_FALSE(p[0].backgroundColor);
             EXPECT_FALSE(p[0].studySite);
         }},
        {"study site that is no object is no design", doc(R"("studySite":"x","nodes":[])"),
         [](const DocumentPages& p) { EXPECT_FALSE(p[0].studySite); }},
        {"background colour via real drops the fraction",
         doc(R"("backgroundColor":4278190335.7,"nodes":[])"),
         [](const DocumentPages& p) { EXPECT_EQ(p[0].backgroundColor, 0xFF0000FFu); }},
        {"blocks without content or naming no kind are skipped, unknown kinds kept",
         doc(R"("nodes":[{"id":"a"},{"id":"b","content":null},{"id":"c","content":{"kind":"unknown","id":"x"}},{"id":"d","content":{"kind":"video","id":"x"}},{"id":"e","content":{}},{"id":"f","content":{"kind":"divider","id":"y"}}])"),
         [](const DocumentPages& p) {
             // Of six blocks, "a" has no content, "b" has null and "e" names no kind, so three
             // remain. "c" and "d" name kinds the reader does not know, and the word "unknown" is
             // treated like "video": both are kept so that saving does not lose them.
             ASSERT_EQ(p[0].nodes.size(), 3u);
             EXPECT_EQ(p[0].nodes[0].id, QStringLiteral("c"));
             EXPECT_EQ(p[0].nodes[1].id, QStringLiteral("d"));
             EXPECT_EQ(p[0].nodes[1].type, BlockType::other);
             EXPECT_EQ(p[0].nodes[2].id, QStringLiteral("f"));
         }},
        {"kind wins over type",
         withContent(R"({"kind":"table","id":"t","rows":1,"columns":1})", R"(,"type":"text")"),
         [](const DocumentPages& p) { EXPECT_EQ(p[0].nodes[0].type, BlockType::table); }},
        {"reminder inferred",
         withContent(R"({"kind":"text","id":"t","isReminder":true})", R"(,"type":"text")"),
         [](const DocumentPages& p) { EXPECT_EQ(p[0].nodes[0].type, BlockType::reminder); }},
        {"kind after other keys", withContent(R"({"id":"t","latex":"y","kind":"math"})"),
         [](const DocumentPages& p) {
             // The kind comes last here, so latex is met before the reader can know which class
             // the content has. It may not rely on the kind coming first.
             EXPECT_EQ(MathContent::of(p[0].nodes[0])->latex, QStringLiteral("y"));
         }},
        {"content before the block id falls back to it",
         doc(R"("nodes":[{"content":{"kind":"spacer"},"id":"late"}])"),
         [](const DocumentPages& p) {
             // A content without an id takes its block's, but here the block's id follows the
             // content, so the fallback can only be settled once the whole block has been read.
             EXPECT_EQ(p[0].nodes[0].content->id(), QStringLiteral("late"));
         }},
        {"position needs both numbers",
         withContent(R"({"kind":"spacer"})", R"(,"posX":1,"posY":"2","freeWidth":"w")"),
         [](const DocumentPages& p) {
             // A posY that is a text does not fail the document: the position counts as unset, and
             // so does the free width "w". This is milder than for a content's fontSize, where a
             // text is an error.
             EXPECT_FALSE(p[0].nodes[0].position);
             EXPECT_FALSE(p[0].nodes[0].freeWidth);
         }},
        {"text without nodes has one empty paragraph", withContent(R"({"kind":"text","id":"t"})"),
         [](const DocumentPages& p) {
             const TextContent* t = TextContent::of(p[0].nodes[0]);
             ASSERT_EQ(t->document.size(), 1);
             EXPECT_EQ(t->document.nodes()[0].id, QStringLiteral("t-paragraph"));
             EXPECT_EQ(t->fontSize, 12.0);
             EXPECT_EQ(t->lineHeight, 1.4);
         }},
        {"integer font size reads as real, unknown align and style give the defaults",
         withContent(
             R"({"kind":"text","id":"t","fontSize":14,"align":"middle","blockType":"poem"})"),
         [](const DocumentPages& p) {
             const TextContent* t = TextContent::of(p[0].nodes[0]);
             // Whole numbers are accepted where a real is expected, 14 becoming 14.0. The reverse
             // does not hold for headingLevel, where 1.5 is refused.
             EXPECT_EQ(t->fontSize, 14.0);
             EXPECT_EQ(t->align, TextAlign::left);
             EXPECT_EQ(t->blockType, TextBlockType::body);
         }},
        {"span end must stay below the length; unknown attributions skipped",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","type":"list","text":"0123456789","attributions":[{"start":3,"end":10,"attribution":{"type":"bold"}},{"start":0,"end":9,"attribution":{"type":"italic"}},{"start":1,"end":2,"attribution":{"type":"sparkle"}},{"start":1,"end":2,"attribution":{}},{"start":5,"end":4,"attribution":{"type":"bold"}},{"start":-1,"end":2,"attribution":{"type":"bold"}}]}]})"),
         [](const DocumentPages& p) {
             const auto& spans = TextContent::of(p[0].nodes[0])->document.nodes()[0].text.spans();
             // Span ends are inclusive, so for the ten characters the last valid end is 9. Bold 3
             // to 10 is dropped, as are the unknown "sparkle", the one without a type, the
             // reversed 5 to 4 and the one starting at -1. Only italic 0 to 9 remains.
             ASSERT_EQ(spans.size(), 1u);
             EXPECT_EQ(spans[0], (AttributionSpan{NamedAttribution{kItalics}, 0, 9}));
             // The node said "list", which is not a known node type here, and becomes a paragraph
             // without losing its text.
             EXPECT_TRUE(TextContent::of(p[0].nodes[0])->document.nodes()[0].isParagraph());
         }},
        {"value before type",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","text":"ab","attributions":[{"start":0,"end":1,"attribution":{"value":4294901760,"type":"color"}}]}]})"),
         [](const DocumentPages& p) {
             // 4294901760 is 0xFFFF0000. The value stands before the type that says how to read
             // it, so it has to be held until the type is known.
             EXPECT_EQ(
                 TextContent::of(p[0].nodes[0])->document.nodes()[0].text.spans()[0].attribution,
                 Attribution(ColorAttribution{0xFFFF0000u}));
         }},
        {"spans before their text",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","attributions":[{"start":0,"end":1,"attribution":{"type":"bold"}},{"start":1,"end":2,"attribution":{"type":"underline"}}],"text":"ab"}]})"),
         [](const DocumentPages& p) {
             // The spans arrive before there is a length to check them against. Once "ab" is
             // known, 0 to 1 fits and 1 to 2 does not, since its end equals the length 2. Checking
             // them on arrival would drop both.
             const AttributedText& text = TextContent::of(p[0].nodes[0])->document.nodes()[0].text;
             EXPECT_EQ(text.text(), QStringLiteral("ab"));
             EXPECT_EQ(text.spans(),
                       (std::vector<AttributionSpan>{{NamedAttribution{kBold}, 0, 1}}));
         }},
        {"a second text after the spans",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","text":"abcd","attributions":[{"start":0,"end":3,"attribution":{"type":"bold"}},{"start":0,"end":0,"attribution":{"type":"italic"}}],"text":"xy"}]})"),
         [](const DocumentPages& p) {
             // With a repeated key the later text wins, and the spans are checked against that
             // one. Bold 0 to 3 fitted "abcd" but not "xy", so it goes; italic 0 to 0 fits both
             // and stays.
             const AttributedText& text = TextContent::of(p[0].nodes[0])->document.nodes()[0].text;
             EXPECT_EQ(text.text(), QStringLiteral("xy"));
             EXPECT_EQ(text.spans(),
                       (std::vector<AttributionSpan>{{NamedAttribution{kItalics}, 0, 0}}));
         }},
        {"short cells list fills the first cell only",
         withContent(R"({"kind":"table","id":"t","rows":2,"columns":3,"cells":[["x"]]})"),
         [](const DocumentPages& p) {
             const TableContent* t = TableContent::of(p[0].nodes[0]);
             // The counts decide the table's size, not the cells list: 2 by 3 although only one
             // cell is given. The sizes are asserted because the cells are indexed below.
             ASSERT_EQ(t->rows(), 2);
             ASSERT_EQ(t->columns(), 3);
             EXPECT_EQ(t->cells[0][0], QStringLiteral("x"));
             EXPECT_EQ(t->cells[1][2], QString());
         }},
        {"cells before counts, extra rows and cells of any type ignored, null cell empty",
         withContent(
             R"({"kind":"table","id":"t","cells":[[null,"b",5],["c"],7],"rows":2,"columns":2})"),
         [](const DocumentPages& p) {
             // The cells come before the counts, so they are cut to 2 by 2 afterwards. The 5 is a
             // third cell and the 7 a third row, both outside, and their type does not matter; a
             // number inside the table fails the decode. The null keeps its place, so "b" stays in
             // column 1.
             const TableContent* t = TableContent::of(p[0].nodes[0]);
             EXPECT_EQ(t->cells[0][1], QStringLiteral("b"));
             EXPECT_EQ(t->cells[1][0], QStringLiteral("c"));
         }},
        {"odd stroke point dropped", doc(R"("nodes":[],"inkStrokes":[{"points":[1,2,3]}])"),
         [](const DocumentPages& p) {
             ASSERT_EQ(p[0].inkStrokes.size(), 1u);
             // Points are a flat list of alternating x and y: 1 and 2 make a point, and the 3 has
             // no partner. Colour and width are missing and take their defaults.
             EXPECT_EQ(p[0].inkStrokes[0].points, (std::vector<Point>{{1, 2}}));
             EXPECT_EQ(p[0].inkStrokes[0].color, 0xFF1A1A1Au);
             EXPECT_EQ(p[0].inkStrokes[0].width, 3.0);
         }},
        {"chart type by exact name",
         withContent(R"({"kind":"chart","id":"c","type":"Pie","bins":9.9})"),
         [](const DocumentPages& p) {
             const auto* c = dynamic_cast<const ChartContent*>(p[0].nodes[0].content.get());
             // Names are matched with their case, so "Pie" is not the pie type and the default bar
             // is used. The bin count 9.9 is cut to 9, not rounded to 10.
             EXPECT_EQ(c->type, ChartType::bar);
             EXPECT_EQ(c->bins, 9);
         }},
        {"shape type unknown is rectangle",
         withContent(
             R"({"kind":"diagram","id":"d","shapes":[{"id":"s","type":7,"x":1,"y":2,"width":3,"height":4}]})"),
         [](const DocumentPages& p) {
             const auto* d = dynamic_cast<const DiagramContent*>(p[0].nodes[0].content.get());
             // A type that is a number is handled like an unknown name and does not fail the
             // document, unlike a missing x, y, width or height.
             EXPECT_EQ(d->shapes[0].type, ShapeType::rectangle);
             EXPECT_EQ(d->shapes[0].stroke, 0xFF1F2937u);
         }},
        {"flashcards: id falls back, odd entries skipped, no default card",
         withContent(
             R"({"kind":"flashcards","cards":[1,{"question":"q","options":[1,true,"o"],"attachments":[3,{"path":"a.png"}],"table":"no"}]})"),
         [](const DocumentPages& p) {
             const auto* f = dynamic_cast<const FlashcardContent*>(p[0].nodes[0].content.get());
             // The content has no id and takes the block's "b", which in turn starts the id made
             // for the card without one. Only that prefix is checked, as the rest is not fixed
             // here.
             EXPECT_EQ(f->id(), QStringLiteral("b"));
             ASSERT_EQ(f->cards.size(), 1u);
             EXPECT_TRUE(f->cards[0].id.startsWith(QStringLiteral("b-card-")));
             // Options that are not texts are converted and keep their place, while an attachment
             // that is no object is skipped. A table that is no object counts as none.
             EXPECT_EQ(f->cards[0].options, (QStringList{"1", "true", "o"}));
             EXPECT_EQ(f->cards[0].attachments.size(), 1);
             EXPECT_FALSE(f->cards[0].table);
         }},
        {"empty cards stay empty", withContent(R"({"kind":"flashcards","id":"f","cards":[]})"),
         [](const DocumentPages& p) {
             // An empty list is a user's valid state and must not be refilled with a starter card
             // on reading.
             EXPECT_TRUE(
                 dynamic_cast<const FlashcardContent*>(p[0].nodes[0].content.get())->cards.empty());
         }},
        {"image paths win over the single path",
         withContent(R"({"kind":"image","id":"i","imagePath":"a","imagePaths":["b",2]})"),
         [](const DocumentPages& p) {
             // The single imagePath "a" is ignored when the list is present, and the number 2
             // becomes the text "2".
             EXPECT_EQ(ImageContent::of(p[0].nodes[0])->imagePaths, (QStringList{"b", "2"}));
         }},
        {"code language defaults", withContent(R"({"kind":"code","id":"c"})"),
         [](const DocumentPages& p) {
             EXPECT_EQ(CodeContent::of(p[0].nodes[0])->language, kDefaultCodeLanguage);
         }},
        {"mind map with text data gets a fresh map",
         withContent(R"({"kind":"mindmap","data":"x","mode":"embedded"})"),
         [](const DocumentPages& p) {
             const auto* m = dynamic_cast<const MindmapContent*>(p[0].nodes[0].content.get());
             EXPECT_EQ(m->id(), QStringLiteral("b"));
             EXPECT_EQ(m->mode, MindmapMode::embedded);
             // Data that is not an object gives a new map without a log line, and the mode beside
             // it is still read. An object with a bad field inside is logged, as a later test
             // shows.
             EXPECT_EQ(m->mapData.title, QStringLiteral("Mind Map"));
         }},
        {"page break and spacer ids fall back",
         doc(R"("nodes":[{"id":"x","content":{"kind":"pagebreak"}},{"id":"y","content":{"kind":"spacer"}}])"),
         [](const DocumentPages& p) {
             EXPECT_EQ(p[0].nodes[0].type, BlockType::pageBreak);
             EXPECT_EQ(p[0].nodes[0].content->id(), QStringLiteral("x"));
             EXPECT_EQ(dynamic_cast<const SpacerContent*>(p[0].nodes[1].content.get())->height,
                       80.0);
         }},
        {"file size via real, truncated",
         withContent(R"({"kind":"file","id":"f","sizeBytes":10.9})"),
         [](const DocumentPages& p) {
             EXPECT_EQ(dynamic_cast<const FileContent*>(p[0].nodes[0].content.get())->sizeBytes,
                       10);
         }},
        {"colours keep their low 32 bits", withContent(R"({"kind":"divider","id":"d","color":-1})"),
         [](const DocumentPages& p) {
             // -1 has all its low 32 bits set, which reads as 0xFFFFFFFF, so a colour stored as a
             // signed number still gives the right bits.
             EXPECT_EQ(dynamic_cast<const DividerContent*>(p[0].nodes[0].content.get())->color,
                       0xFFFFFFFFu);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a line logged by one case is not counted against the
        // next.
        LogCapture log;
        std::optional<DocumentPages> pages = PS::decode(c.json);
        ASSERT_TRUE(pages) << log.lines().join('\n').toStdString();
        c.check(*pages);
        // What is tolerated is tolerated silently, so a log line here means the reader took the
        // case for an error even though it returned pages.
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

// The counterpart to the lenient table: these faults yield no pages at all, not a document with
// the bad part missing, which a later save would make permanent. The last two show that a content
// of unknown kind, though kept unread, must still be valid JSON and within the depth limit.
TEST(NotesPersistence, AnyWrongTypeFailsTheWholeDecodeWithOneLogLine)
{
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"not JSON", "{"},
        {"not UTF-8", QByteArray("{\"pages\":[{\"id\":\"\xff\",\"nodes\":[]}]}")},
        {"top-level list", "[]"},
        {"no pages", R"({"version":5})"},
        {"pages not a list", R"({"pages":{}})"},
        {"page not an object", R"({"pages":[1]})"},
        {"page without nodes", R"({"pages":[{"id":"p"}]})"},
        {"page without id", R"({"pages":[{"nodes":[]}]})"},
        {"title a number", R"({"pages":[{"id":"p","title":3,"nodes":[]}]})"},
        {"child id a number", doc(R"("childPageIds":[1],"nodes":[])")},
        {"block not an object", doc(R"("nodes":[5])")},
        {"block without id", doc(R"("nodes":[{"content":{"kind":"spacer","id":"s"}}])")},
        {"content a text", withContent(R"("x")")},
        {"kind a number", withContent(R"({"kind":1,"id":"c"})")},
        {"content id missing", withContent(R"({"kind":"divider"})")},
        {"span start written 2.0",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","text":"abcd","attributions":[{"start":2.0,"end":3,"attribution":{"type":"bold"}}]}]})")},
        {"span without attribution",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","text":"abcd","attributions":[{"start":0,"end":3}]}]})")},
        {"colour value a real",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","text":"ab","attributions":[{"start":0,"end":1,"attribution":{"type":"color","value":1.5}}]}]})")},
        {"font size value missing",
         withContent(
             R"({"kind":"text","id":"t","documentNodes":[{"id":"n","text":"ab","attributions":[{"start":0,"end":1,"attribution":{"type":"fontSize"}}]}]})")},
        {"node without id",
         withContent(R"({"kind":"text","id":"t","documentNodes":[{"text":"ab"}]})")},
        {"node not an object", withContent(R"({"kind":"text","id":"t","documentNodes":["ab"]})")},
        {"heading level real", withContent(R"({"kind":"text","id":"t","headingLevel":1.5})")},
        {"font size a text", withContent(R"({"kind":"text","id":"t","fontSize":"12"})")},
        {"table without rows", withContent(R"({"kind":"table","id":"t","columns":1})")},
        {"table rows real", withContent(R"({"kind":"table","id":"t","rows":1.0,"columns":1})")},
        {"table row not a list",
         withContent(R"({"kind":"table","id":"t","rows":1,"columns":1,"cells":["x"]})")},
        {"table cell a number",
         withContent(R"({"kind":"table","id":"t","rows":1,"columns":1,"cells":[[1]]})")},
        {"quote colour real", withContent(R"({"kind":"quote","id":"q","borderColor":1.5})")},
        {"stroke colour real", doc(R"("nodes":[],"inkStrokes":[{"color":1.5,"points":[]}])")},
        {"stroke without points", doc(R"("nodes":[],"inkStrokes":[{"width":2}])")},
        {"stroke point a text", doc(R"("nodes":[],"inkStrokes":[{"points":["1",2]}])")},
        {"graph parameter a text",
         withContent(R"({"kind":"graph","id":"g","parameters":{"a":"1"}})")},
        {"graph function without id",
         withContent(R"({"kind":"graph","id":"g","functions":[{"expression":"x"}]})")},
        {"chart category a number", withContent(R"({"kind":"chart","id":"c","categories":[1]})")},
        {"chart value a text",
         withContent(R"({"kind":"chart","id":"c","series":[{"values":["1"]}]})")},
        {"shape without x",
         withContent(
             R"({"kind":"diagram","id":"d","shapes":[{"id":"s","y":1,"width":1,"height":1}]})")},
        {"drawing point without y",
         withContent(R"({"kind":"drawing","id":"d","strokes":[[{"x":1}]]})")},
        {"drawing stroke not a list", withContent(R"({"kind":"drawing","id":"d","strokes":[{}]})")},
        {"attachment of the wrong shape",
         withContent(
             R"({"kind":"flashcards","id":"f","cards":[{"id":"c","attachments":[{"path":5}]}]})")},
        {"study-site design with a wrong type", doc(R"("studySite":{"tagline":5},"nodes":[])")},
        {"SmartArt without id", withContent(R"({"kind":"smartart","layout":"basicCycle"})")},
        {"SmartArt nodes not a list", withContent(R"({"kind":"smartart","id":"s","nodes":4})")},
        {"number beyond a double", withContent(R"({"kind":"spacer","id":"s","height":1e999})")},
        {"unknown kind nested past the reader's depth",
         withContent(R"({"kind":"comet","id":"c","tail":)" + std::string(600, '[') +
                     std::string(600, ']') + "}")},
        {"unknown kind that is no JSON", withContent(R"({"kind":"comet","id":"c","tail":[1,]})")},
    };
    // Each fault of a page also fails a large document, read in parts, whose last page it is.
    QByteArray fillers;
    // Every filler ends in a comma, so the whole run can be put in front of a case's first page.
    for (int i = 0; i < kFillerPages; ++i)
        fillers += QByteArray::fromStdString(fillerPage(i)) + ',';
    // The fillers alone must decode, with the last comma chopped off; otherwise the failures below
    // could come from them and not from the fault under test.
    ASSERT_TRUE(PS::decode("{\"pages\":[" + fillers.chopped(1) + "]}"));
    const QByteArray head = R"({"pages":[)";
    for (const auto& [name, json] : cases) {
        std::vector<QByteArray> texts{json};
        // Only a case with at least one entry in its page list gets a large version, made by
        // inserting the fillers right after the opening bracket. For an empty list that would
        // leave a comma before the closing bracket and fail for the wrong reason. The size is
        // checked first so that the index is in range.
        if (json.startsWith(head) && json.size() > head.size() && json[head.size()] != ']')
            texts.push_back(head + fillers + json.mid(head.size()));
        for (const QByteArray& text : texts) {
            SCOPED_TRACE(std::string(name) + (text.size() > json.size() ? ", in a large one" : ""));
            LogCapture log;
            EXPECT_FALSE(PS::decode(text));
            // Exactly one line, also for the large text: however many parts are read, the failure
            // is reported once. It is an ASSERT because the first line is looked at next.
            ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
            EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[Persistence] Decode error: ")))
                << log.lines()[0].toStdString();
        }
    }
}

// A map whose data is an object with a wrong type inside, here a title of 7, is the exception to
// failing the whole document: the map is replaced by a new one, and the loss is logged under its
// own prefix.
TEST(NotesPersistence, UnreadableMindMapCostsOnlyTheMap)
{
    LogCapture log;
    std::optional<DocumentPages> read = PS::decode(withContent(
        R"({"kind":"mindmap","id":"m","heightOverride":300,"data":{"id":"x","title":7}})"));
    ASSERT_TRUE(read);
    const auto* map = dynamic_cast<const MindmapContent*>(read->front().nodes[0].content.get());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->mapData.title, QStringLiteral("Mind Map"));
    // The content's other fields survive the loss of the map, and the whole number 300 reads as a
    // real.
    EXPECT_EQ(map->heightOverride, 300.0);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[Persistence] Mindmap decode error: ")));
}

// A save never fails and never writes null where the reader needs a number.
TEST(NotesPersistence, NonFiniteNumbersAreReplacedWhenWritten)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("T"));
    {
        auto text = std::make_unique<TextContent>(QStringLiteral("t"), QStringLiteral("ab"));
        text->fontSize = nan;
        text->lineHeight = inf;
        // This value sits inside an attribution, where a font size that is missing on reading
        // fails the whole document. It must therefore be written as a number.
        text->document.nodes()[0].text.addAttribution(FontSizeAttribution{-inf}, 0, 1);
        page.nodes.emplace_back(QStringLiteral("t"), std::move(text));
        page.nodes.back().position = Point{nan, 3};
        page.nodes.back().freeWidth = inf;
    }
    {
        auto diagram = std::make_unique<DiagramContent>(QStringLiteral("d"));
        // In order these are x, y, width and height, then no fill, a stroke colour of 0 and the
        // stroke width. Coordinates and the width of the line are replaced by different rules, as
        // the checks below show.
        diagram->shapes.push_back(
            {"s", ShapeType::line, nan, inf, -inf, 1, std::nullopt, 0, nan, ""});
        page.nodes.emplace_back(QStringLiteral("d"), std::move(diagram));
    }
    {
        auto graph = std::make_unique<GraphContent>(QStringLiteral("g"));
        graph->xMin = -inf;
        graph->tangentX = nan;
        graph->parameters.insert(QStringLiteral("a"), nan);
        graph->dataSeries.push_back({"s", "S", 1, {{nan, inf}}});
        page.nodes.emplace_back(QStringLiteral("g"), std::move(graph));
    }
    page.inkStrokes.push_back({{{inf, nan}}, 1, nan, false});
    const QByteArray json = PS::encode(onePage(std::move(page)));
    // Catches a point written as {"x":null,"y":...}, which the reader would refuse. The two checks
    // after it look for the bare words a number formatter may print, and work only while no id,
    // key or text on this page contains them.
    EXPECT_FALSE(json.contains("null,\"y\"")) << json.toStdString();
    EXPECT_FALSE(json.contains("nan"));
    EXPECT_FALSE(json.contains("inf"));
    LogCapture log;
    std::optional<DocumentPages> read = PS::decode(json);
    ASSERT_TRUE(read) << log.lines().join('\n').toStdString();
    const DocumentPageData& back = read->front();
    // Where a field has a default, the replacement is that default and not 0: 12.0 for the font
    // size, 1.4 for the line height, and below that -10.0 for xMin, 2.0 and 3.0 for the stroke
    // widths.
    EXPECT_EQ(TextContent::of(back.nodes[0])->fontSize, 12.0);
    EXPECT_EQ(TextContent::of(back.nodes[0])->lineHeight, 1.4);
    // Only the bad half is replaced: Point{nan, 3} comes back as 0 and 3. An optional real such as
    // freeWidth or tangentX comes back unset instead.
    EXPECT_EQ(back.nodes[0].position, (Point{0, 3}));
    EXPECT_FALSE(back.nodes[0].freeWidth);
    const auto* diagram = dynamic_cast<const DiagramContent*>(back.nodes[1].content.get());
    EXPECT_EQ(diagram->shapes[0].x, 0.0);
    EXPECT_EQ(diagram->shapes[0].strokeWidth, 2.0);
    const auto* graph = dynamic_cast<const GraphContent*>(back.nodes[2].content.get());
    EXPECT_EQ(graph->xMin, -10.0);
    EXPECT_FALSE(graph->tangentX);
    EXPECT_EQ(graph->parameters.value(QStringLiteral("a")), 0.0);
    EXPECT_EQ(back.inkStrokes[0].width, 3.0);
}

// Small texts that ask for a great deal: table counts are clamped and the document is kept, while
// too much nesting or too many pages refuses it.
TEST(NotesPersistence, HostileSizesAreCappedOrRefused)
{
    // Counts far beyond the cap are clamped, not allocated.
    {
        std::optional<DocumentPages> read =
            PS::decode(withContent(R"({"kind":"table","id":"t","rows":1000000000,"columns":-4})"));
        ASSERT_TRUE(read);
        // The billion rows become kMaxRows and the -4 columns become 0, so a negative count cannot
        // reach an allocation either.
        EXPECT_EQ(TableContent::of(read->front().nodes[0])->rows(), TableContent::kMaxRows);
        EXPECT_EQ(TableContent::of(read->front().nodes[0])->columns(), 0);
        read =
            PS::decode(withContent(R"({"kind":"table","id":"t","rows":3,"columns":99999999999})"));
        ASSERT_TRUE(read);
        // 99999999999 is more than 32 bits can hold, and it is still treated as a large count and
        // capped, not refused.
        EXPECT_EQ(TableContent::of(read->front().nodes[0])->columns(), TableContent::kMaxColumns);
    }
    // Nesting deeper than the reader's limit, in a key the reader does not even use.
    {
        LogCapture log;
        // 100,000 lists opened and not closed. A reader that recursed for each one without a limit
        // could run out of stack, so returning at all is part of what is tested, and so is logging
        // once and not once per level.
        const std::string deep(100'000, '[');
        EXPECT_FALSE(PS::decode(doc(R"("nodes":[],"extra":)" + deep)));
        EXPECT_EQ(log.lines().size(), 1);
    }
    // More pages than a document may hold.
    {
        std::string json = R"({"pages":[)";
        // The loop runs to kMaxPages inclusive, which makes one page more than allowed.
        for (int i = 0; i <= DecodeLimits::kMaxPages; ++i)
            json += std::string(i ? "," : "") + R"({"id":"p","nodes":[]})";
        json += "]}";
        LogCapture log;
        EXPECT_FALSE(PS::decode(QByteArray::fromStdString(json)));
        // The reason is checked as well, since these pages all share the id "p" and a refusal on
        // some other ground would otherwise pass as well.
        EXPECT_TRUE(log.contains(QStringLiteral("too many entries")));
    }
}

// Goes through the legacy file's states in order in one temporary folder: missing, written,
// overwritten with an empty document, and damaged. Later steps need the file left by earlier ones.
TEST(NotesPersistence, LegacyWorkspaceFileIsWrittenAndReadInTheDocumentsDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(PS::legacyWorkspacePath(dir.path()), dir.filePath("pages_studio_workspace.json"));
    EXPECT_FALSE(PS::loadLegacyWorkspace(dir.path())); // no file yet

    DocumentPageData page(QStringLiteral("p"), QStringLiteral("Legacy"));
    addText(page, QStringLiteral("b"), QStringLiteral("kept"));
    ASSERT_TRUE(PS::saveLegacyWorkspace(dir.path(), onePage(std::move(page))));
    std::optional<DocumentPages> read = PS::loadLegacyWorkspace(dir.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->front().title, QStringLiteral("Legacy"));
    EXPECT_EQ(TextContent::of(read->front().nodes[0])->plainText(), QStringLiteral("kept"));

    // Saving replaces the whole file.
    ASSERT_TRUE(PS::saveLegacyWorkspace(dir.path(), {}));
    // No pages and no result are different answers: after saving an empty document the optional
    // holds an empty list, whereas a missing or unreadable file gives none.
    EXPECT_TRUE(PS::loadLegacyWorkspace(dir.path())->empty());

    LogCapture log;
    // A missing folder is not created on saving; the call reports failure. A null folder name is
    // refused in the same way.
    EXPECT_FALSE(PS::saveLegacyWorkspace(dir.filePath("missing/dir"), {}));
    EXPECT_FALSE(PS::saveLegacyWorkspace(QString(), {}));
    // One line for each failed save. The count is taken before the damaged file below is loaded,
    // since that attempt may log a line too.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[Persistence] Save error: ")));
    EXPECT_TRUE(log.lines()[1].startsWith(QStringLiteral("[Persistence] Save error: ")));

    QFile broken(PS::legacyWorkspacePath(dir.path()));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Valid JSON of the wrong shape, so the failure comes from reading the document and not from
    // opening the file.
    broken.write("{\"pages\":7}");
    // QFile buffers what is written, so the file has to be closed before loading or the reader
    // might not see these bytes.
    broken.close();
    EXPECT_FALSE(PS::loadLegacyWorkspace(dir.path()));
}

} // namespace
} // namespace tavora::notes
