/*
 * Feeds hand-written Word XML through the parser and the converter and compares the blocks that
 * come out. The string helpers nest: text goes into runs, runs into paragraphs or cells, and the
 * result is handed to convert, which wraps it in a document and reads it with a fresh importer.
 * Relationships, styles and numberings that the strings refer to by id come from one shared sample
 * set, so changing an entry there can shift the outcome of several tests. The style chain and
 * colour tests call the importer's static helpers directly instead.
 */
#include <gtest/gtest.h>

#include "docx_body_converter.h"
#include "docx_xml.h"
#include "tests/support/test_support.h"

namespace tavora::notes::importing {
namespace {

// A fixed time stamp in microseconds, so that the drawing test can compare complete ids.
constexpr std::int64_t kStamp = 1700000000000000;

// Wraps the XML in a document whose section properties hold a paragraph reading "hidden". The
// block counts in the tests hold only if parseBody passes over that paragraph. The body is
// returned as a copy because the tree it belongs to ends with this function.
XmlNode bodyOf(const QString& inner)
{
    const QString xml =
        QStringLiteral("<w:document xmlns:w=\"urn:w\" xmlns:a=\"urn:a\" xmlns:r=\"urn:r\">"
                       "<w:body>%1<w:sectPr><w:p><w:r><w:t>hidden</w:t></w:r></w:p></w:sectPr>"
                       "</w:body></w:document>")
            .arg(inner);
    XmlNode root = parseXml(xml.toUtf8());
    return *root.child(u"body");
}

// The ids here are the vocabulary of the tests. An id left out on purpose, such as numbering "99"
// or relationship "rIdNone", stands for a reference that leads nowhere.
DocxTables sampleTables()
{
    DocxTables tables;
    tables.styles.insert("Title", {QStringLiteral("Title"), std::nullopt, std::nullopt, {}});
    tables.styles.insert("H3", {QStringLiteral("heading 3"), std::nullopt, std::nullopt, {}});
    // "Fancy" is no heading name, so the level can come only through basedOn. The parent "H1" is
    // inserted one line later, which does no harm: the link is an id that is followed at lookup
    // time.
    tables.styles.insert("Plain", {QStringLiteral("Fancy"), QStringLiteral("H1"), {}, {}});
    tables.styles.insert("H1", {QStringLiteral("heading 1"), std::nullopt, std::nullopt, {}});
    // Numbering "7" is reached through this style alone; no test paragraph names it directly.
    tables.styles.insert("ListStyle", {QStringLiteral("List"), std::nullopt, {}, "7"});
    tables.numbering.insert("1", {{"0", "bullet"}, {"1", "decimal"}});
    tables.numbering.insert("2", {{"0", "decimal"}});
    tables.numbering.insert("3", {{"0", "none"}});
    tables.numbering.insert("7", {{"0", "bullet"}});
    tables.relationships.insert("rIdImg", "word/media/image1.png");
    tables.relationships.insert("rIdWeb", "https://example.com/a.png");
    tables.relationships.insert("rIdGone", "word/media/missing.png");
    return tables;
}

// Makes a new importer for each call, so the id counter starts at 0 again and a test can foretell
// the numbers in its ids.
std::vector<BlockNode> convert(const QString& inner, DocxTables tables = sampleTables())
{
    DocxImporter importer(
        [](const QString& target) -> std::optional<QString> {
            // The answer differs from the package path, which lets the drawing test see that the
            // block carries the resolver's path and not the target it asked for.
            if (target == u"word/media/image1.png")
                return QStringLiteral("/store/img_image1.png");
            return std::nullopt;
        },
        std::move(tables), kStamp);
    return importer.parseBody(bodyOf(inner));
}

// Both values go into one arg call, which fills the places in a single pass. Chained calls would
// also replace a "%1" that happened to stand in the inserted properties.
QString para(const QString& properties, const QString& runs)
{
    return QStringLiteral("<w:p><w:pPr>%1</w:pPr>%2</w:p>").arg(properties, runs);
}

// The text goes in unescaped, so it must not hold "<" or "&". The preserve mark matters for the
// tests that expect blanks at the ends to survive, such as "Before ".
QString run(const QString& text, const QString& rPr = {})
{
    return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(rPr, text);
}

// A complete run, to be placed beside the output of run() inside a paragraph, with the
// relationship id as its one argument. It declares the prefixes wp and pic itself but relies on
// bodyOf for w, a and r.
const QString kDrawing = QStringLiteral(
    "<w:r><w:drawing><wp:inline xmlns:wp=\"urn:wp\"><a:graphic><a:graphicData><pic:pic "
    "xmlns:pic=\"urn:pic\"><pic:blipFill><a:blip r:embed=\"%1\"/></pic:blipFill></pic:pic>"
    "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");

// Reads the spans of the first document node only and drops their ranges. An attribution that
// occurs in two spans is listed twice.
std::vector<Attribution> attributionsOf(const TextContent& text)
{
    std::vector<Attribution> found;
    for (const AttributionSpan& span : text.document.nodes().front().text.spans())
        found.push_back(span.attribution);
    return found;
}

// Tells that an attribution occurs somewhere in the block, not which characters it covers. Tests
// that care about the range look at the spans themselves.
bool has(const std::vector<Attribution>& list, const Attribution& wanted)
{
    return std::find(list.begin(), list.end(), wanted) != list.end();
}

TEST(DocxBodyConverter, ParagraphStylesGiveHeadingLevelsAndSizes)
{
    struct Case {
        QString properties;
        int level;
        double size;
    };
    // Headings fold into two levels: "heading 3", "heading 4" and outline level 3 all give level 2
    // at size 22. Outline levels count from zero, so 0 is the top heading and not the absence of
    // one; a paragraph with neither hint is level 0 at size 16.
    const std::vector<Case> cases = {
        {"<w:pStyle w:val=\"Title\"/>", 1, 28},
        {"<w:pStyle w:val=\"H3\"/>", 2, 22},
        {"<w:pStyle w:val=\"Plain\"/>", 1, 28},    // basedOn reaches "heading 1"
        {"<w:pStyle w:val=\"Heading1\"/>", 1, 28}, // not in the table: the id decides
        {"<w:pStyle w:val=\"heading 4\"/>", 2, 22},
        {"<w:outlineLvl w:val=\"0\"/>", 1, 28},
        {"<w:outlineLvl w:val=\"3\"/>", 2, 22},
        {"<w:pStyle w:val=\"Quote\"/>", 0, 16},
        {"", 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties.toStdString());
        const auto blocks = convert(para(c.properties, run("Words")));
        ASSERT_EQ(blocks.size(), 1u);
        const TextContent* text = TextContent::of(blocks[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->headingLevel, c.level);
        EXPECT_EQ(text->fontSize, c.size);
        EXPECT_EQ(text->plainText(), "Words");
    }
}

TEST(DocxBodyConverter, StyleChainStopsAfterTenStyles)
{
    DocxTables tables;
    // S0 -> S1 -> ... -> S10 (named "heading 1"): too far, so the id "S0" decides.
    for (int i = 0; i < 11; ++i) {
        // Eleven styles are made, S0 to S10, and only the last has a heading name. The names in
        // between must not look like headings, or the walk would end early.
        StyleInfo info;
        info.name = i == 10 ? QStringLiteral("heading 1") : QStringLiteral("Body %1").arg(i);
        if (i < 10)
            info.basedOn = QStringLiteral("S%1").arg(i + 1);
        tables.styles.insert(QStringLiteral("S%1").arg(i), info);
    }
    // From S0 the ten styles looked at are S0 to S9, one short of the heading. From S1 they are S1
    // to S10, so the same heading is found on the tenth step.
    EXPECT_EQ(DocxImporter::styleHeadingLevel("S0", tables.styles), 0);
    EXPECT_EQ(DocxImporter::styleHeadingLevel("S1", tables.styles), 1);
    // A cycle ends too.
    tables.styles["S3"].basedOn = QStringLiteral("S2");
    tables.styles["S2"].basedOn = QStringLiteral("S3");
    // S2 and S3 now point at each other and neither name is a heading. The walk has to end by its
    // step limit, after which the id "S2" gives no level either.
    EXPECT_EQ(DocxImporter::styleHeadingLevel("S2", tables.styles), 0);
}

TEST(DocxBodyConverter, NumberingGivesListTypes)
{
    struct Case {
        QString properties;
        TextBlockType type;
        int level;
    };
    // The parameters are id and then level, while the XML has the level first, hence the swapped
    // order in the arg call.
    auto numPr = [](const QString& id, const QString& ilvl) {
        return QStringLiteral("<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>")
            .arg(ilvl, id);
    };
    // The first four rows look up the level's format. Format "none" and numbering id 0, which in
    // Word switches numbering off, leave plain body text, whereas an id that the table lacks still
    // counts as a numbered list. In the last row the paragraph is both a heading and a list item,
    // and the heading wins.
    const std::vector<Case> cases = {
        {numPr("1", "0"), TextBlockType::bulletList, 0},
        {numPr("1", "1"), TextBlockType::numberedList, 0},
        {numPr("1", "5"), TextBlockType::bulletList, 0}, // unknown level: the first level
        {numPr("2", "0"), TextBlockType::numberedList, 0},
        {numPr("3", "0"), TextBlockType::body, 0},
        {numPr("0", "0"), TextBlockType::body, 0},
        {numPr("99", "0"), TextBlockType::numberedList, 0}, // missing from the table
        {"<w:pStyle w:val=\"ListStyle\"/>", TextBlockType::bulletList, 0},
        {"<w:pStyle w:val=\"Title\"/>" + numPr("1", "0"), TextBlockType::body, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties.toStdString());
        const auto blocks = convert(para(c.properties, run("Item")));
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(TextContent::of(blocks[0])->blockType, c.type);
        EXPECT_EQ(TextContent::of(blocks[0])->headingLevel, c.level);
    }
}

TEST(DocxBodyConverter, AlignmentFollowsJustification)
{
    // Several Word values share one result: "end" is read as right, and "distribute" becomes
    // justified text just as "both" does.
    const std::vector<std::pair<QString, TextAlign>> cases = {
        {"center", TextAlign::center},      {"right", TextAlign::right},
        {"end", TextAlign::right},          {"both", TextAlign::justify},
        {"distribute", TextAlign::justify}, {"start", TextAlign::left},
    };
    for (const auto& [value, align] : cases) {
        const auto blocks =
            convert(para(QStringLiteral("<w:jc w:val=\"%1\"/>").arg(value), run("x")));
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(TextContent::of(blocks[0])->align, align) << value.toStdString();
    }
}

TEST(DocxBodyConverter, RunPropertiesBecomeAttributions)
{
    struct Case {
        QString rPr;
        std::vector<Attribution> present;
        std::vector<Attribution> absent;
    };
    const NamedAttribution bold{kBold};
    const NamedAttribution underline{kUnderline};
    // A switch such as w:b is on when it has no value and off for "false" or "0"; underline is off
    // for "none". Sizes are in half points, so 23 gives 11.5. Colours gain a full alpha byte, so
    // FF0000 becomes 0xFFFF0000, and an unknown highlight name falls back to yellow.
    const std::vector<Case> cases = {
        {"<w:b/><w:i w:val=\"1\"/><w:u w:val=\"single\"/>",
         {bold, NamedAttribution{kItalics}, underline},
         {}},
        {"<w:b w:val=\"false\"/><w:u w:val=\"none\"/><w:i w:val=\"0\"/>",
         {},
         {bold, underline, NamedAttribution{kItalics}}},
        {"<w:dstrike/>", {NamedAttribution{kStrikethrough}}, {}},
        {"<w:sz w:val=\"23\"/>", {FontSizeAttribution{11.5}}, {}},
        {"<w:color w:val=\"FF0000\"/>", {ColorAttribution{0xFFFF0000u}}, {}},
        {"<w:highlight w:val=\"darkRed\"/>", {HighlightAttribution{0xFF800000u}}, {}},
        {"<w:highlight w:val=\"sparkly\"/>", {HighlightAttribution{0xFFFFFF00u}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rPr.toStdString());
        const auto blocks = convert(para({}, run("Styled", c.rPr)));
        ASSERT_EQ(blocks.size(), 1u);
        const auto found = attributionsOf(*TextContent::of(blocks[0]));
        for (const Attribution& wanted : c.present)
            EXPECT_TRUE(has(found, wanted)) << attributionId(wanted).toStdString();
        for (const Attribution& unwanted : c.absent)
            EXPECT_FALSE(has(found, unwanted)) << attributionId(unwanted).toStdString();
    }
    // Values that name nothing give nothing.
    for (const QString rPr :
         {"<w:color w:val=\"auto\"/>", "<w:color w:val=\"GG0000\"/>",
          "<w:highlight w:val=\"none\"/>", "<w:sz w:val=\"nan\"/>", "<w:sz w:val=\"-4\"/>"}) {
        // The run properties are unusable but the text must still arrive, so there is a block to
        // look at and its span list has to be empty.
        const auto blocks = convert(para({}, run("Plain", rPr)));
        EXPECT_TRUE(attributionsOf(*TextContent::of(blocks[0])).empty()) << rPr.toStdString();
    }
}

TEST(DocxBodyConverter, HyperlinkRunsAreUnderlinedOnceAndColouredBlue)
{
    // The relationship "rId9" is not in the sample tables: a run gets the link look for standing
    // inside the hyperlink element, whether or not its target is known.
    const auto blocks = convert(para({}, "<w:hyperlink r:id=\"rId9\">" +
                                             run("Own", "<w:u/><w:color w:val=\"00FF00\"/>") +
                                             run("Link") + "</w:hyperlink>"));
    ASSERT_EQ(blocks.size(), 1u);
    const auto& spans = TextContent::of(blocks[0])->document.nodes().front().text.spans();
    int underlines = 0;
    for (const AttributionSpan& span : spans) {
        // "Own" has an underline of its own and the link adds another, yet one span must remain.
        // It covers both runs: 3 + 4 = 7 characters, and as the end is inclusive it runs from 0 to
        // 6.
        if (span.attribution == Attribution(NamedAttribution{kUnderline})) {
            ++underlines;
            EXPECT_EQ(span.start, 0);
            EXPECT_EQ(span.end, 6);
        }
    }
    EXPECT_EQ(underlines, 1);
    const auto found = attributionsOf(*TextContent::of(blocks[0]));
    EXPECT_TRUE(has(found, ColorAttribution{0xFF00FF00u}));
    EXPECT_TRUE(has(found, ColorAttribution{0xFF1A56DBu}));
}

TEST(DocxBodyConverter, WhiteSpaceParagraphsAndBreaks)
{
    // Blanks alone give no block, but the same blanks in bold do, because the run then carries
    // formatting.
    EXPECT_TRUE(convert(para({}, run("   "))).empty());
    const auto bold = convert(para({}, run("   ", "<w:b/>")));
    ASSERT_EQ(bold.size(), 1u);
    EXPECT_EQ(TextContent::of(bold[0])->plainText(), "   ");

    const auto broken =
        convert(para({}, "<w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:tab/><w:t>b</w:t></w:r>"
                         "<w:ins><w:r><w:t>tracked</w:t></w:r></w:ins>"));
    ASSERT_EQ(broken.size(), 1u);
    // The page break is read as an ordinary line break and the tab stays a tab. The run inside
    // w:ins leaves no trace in the text.
    EXPECT_EQ(TextContent::of(broken[0])->plainText(), "a\n\tb");
}

TEST(DocxBodyConverter, DrawingSplitsItsParagraph)
{
    const auto blocks = convert(
        para("<w:jc w:val=\"center\"/>", run("Before ") + kDrawing.arg("rIdImg") + run("after")));
    // The picture closes the text collected so far and the rest starts a new block, which must
    // keep the paragraph's centring.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(TextContent::of(blocks[0])->plainText(), "Before ");
    ASSERT_NE(ImageContent::of(blocks[1]), nullptr);
    EXPECT_EQ(ImageContent::of(blocks[1])->imagePath(), "/store/img_image1.png");
    EXPECT_EQ(ImageContent::of(blocks[1])->width, 0.8);
    EXPECT_EQ(ImageContent::of(blocks[1])->height, 150);
    EXPECT_EQ(TextContent::of(blocks[2])->plainText(), "after");
    EXPECT_EQ(TextContent::of(blocks[2])->align, TextAlign::center);

    // Ids share one stamp and one counter, block id before content id; the picture is made
    // before the text ahead of it is closed.
    const QString stamp = QString::number(kStamp);
    EXPECT_EQ(blocks[1].id, "import-image-" + stamp + "-0");
    EXPECT_EQ(blocks[1].content->id(), "import-imagedata-" + stamp + "-1");
    EXPECT_EQ(blocks[0].id, "import-text-" + stamp + "-2");
    EXPECT_EQ(blocks[0].content->id(), "import-textdata-" + stamp + "-3");
    // The picture took numbers 0 and 1 and the text before it 2 and 3, which leaves 4 for the text
    // after it.
    EXPECT_EQ(blocks[2].id, "import-text-" + stamp + "-4");

    // Linked, unknown or unstored pictures give nothing, and the text stays one block.
    for (const QString id : {"rIdWeb", "rIdGone", "rIdNone"}) {
        // The three ids fail for different reasons: a web address, a package path the resolver
        // does not have, and an id with no relationship. Text may be closed off only once a
        // picture is certain; closing it on sight of the drawing would leave two blocks here.
        const auto joined = convert(para({}, run("Before ") + kDrawing.arg(id) + run("after")));
        ASSERT_EQ(joined.size(), 1u) << id.toStdString();
        EXPECT_EQ(TextContent::of(joined[0])->plainText(), "Before after");
    }
}

// Empty text gives a paragraph without runs, not a run with an empty string, so such a cell still
// exists and counts towards the grid.
QString cell(const QString& text, const QString& tcPr = {})
{
    return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr><w:p>%2</w:p></w:tc>")
        .arg(tcPr, text.isEmpty() ? QString() : run(text));
}

TEST(DocxBodyConverter, TablesTakeTheWidestRow)
{
    const auto blocks = convert("<w:tbl><w:tr>" + cell("a") + cell("b") + "</w:tr><w:tr>" +
                                cell("c") + cell("d") + cell("e") + "</w:tr><w:tr>" +
                                cell("wide", "<w:gridSpan w:val=\"3\"/>") + "</w:tr></w:tbl>");
    ASSERT_EQ(blocks.size(), 1u);
    const TableContent* table = TableContent::of(blocks[0]);
    ASSERT_NE(table, nullptr);
    // The rows claim 2, 3 and 3 columns, the last through one cell that spans three. The widest
    // sets the grid; the short row is padded, and a spanning cell puts its text in its first
    // column and leaves the others empty.
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->cells[0], (std::vector<QString>{"a", "b", ""}));
    EXPECT_EQ(table->cells[1], (std::vector<QString>{"c", "d", "e"}));
    EXPECT_EQ(table->cells[2], (std::vector<QString>{"wide", "", ""}));
    EXPECT_EQ(table->widthFraction, 0.9);
    EXPECT_EQ(table->height, 200);
    // The table's content id is drawn before its block id.
    EXPECT_TRUE(table->id().endsWith("-0"));
    EXPECT_TRUE(blocks[0].id.endsWith("-1"));

    // A cell's paragraphs are lines; the whole is trimmed.
    const auto lines = convert("<w:tbl><w:tr><w:tc><w:p>" + run(" one") + "</w:p><w:p>" +
                               run("two ") + "</w:p></w:tc>" + cell("x") + "</w:tr></w:tbl>");
    // The second cell "x" is needed here: with a single column the table would turn into a
    // callout.
    EXPECT_EQ(TableContent::of(lines[0])->cells[0][0], "one\ntwo");

    // Without a row, or with rows that hold no cell, there is no grid to show and so no block.
    EXPECT_TRUE(convert("<w:tbl></w:tbl>").empty());
    EXPECT_TRUE(convert("<w:tbl><w:tr></w:tr></w:tbl>").empty());
}

TEST(DocxBodyConverter, HostileSpansAndRowCountsAreCapped)
{
    QString rows;
    // The first span is the largest 32-bit integer, so adding the second to it unlimited would
    // overflow. Each span must be cut down before it enters the column sum. The 20 extra rows go
    // past the row limit in the same way.
    for (int i = 0; i < DocxImporter::kMaxRows + 20; ++i)
        rows += "<w:tr>" + cell("x", "<w:gridSpan w:val=\"2147483647\"/>") +
                cell("y", "<w:gridSpan w:val=\"999999\"/>") + "</w:tr>";
    const auto blocks = convert("<w:tbl>" + rows + "</w:tbl>");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(TableContent::of(blocks[0])->columns(), DocxImporter::kMaxColumns);
    EXPECT_EQ(TableContent::of(blocks[0])->rows(), DocxImporter::kMaxRows);
    EXPECT_EQ(TableContent::of(blocks[0])->cells[0][0], "x");
}

TEST(DocxBodyConverter, SingleColumnTablesBecomeCallouts)
{
    // One row: no title.
    const auto single =
        convert("<w:tbl><w:tr>" + cell("Note", "<w:shd w:fill=\"FFF4CC\"/>") + "</w:tr></w:tbl>");
    // One column makes the table a text block with a background instead of a grid.
    ASSERT_EQ(single.size(), 1u);
    const TextContent* note = TextContent::of(single[0]);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->plainText(), "Note");
    EXPECT_TRUE(attributionsOf(*note).empty());
    EXPECT_EQ(note->background, Argb(0xFFFFF4CCu));
    EXPECT_EQ(note->fontSize, 16);

    // Two rows on a dark fill: the first row is bold, the text white, the accent derived.
    const auto dark = convert("<w:tbl><w:tr>" + cell("Title", "<w:shd w:fill=\"1F3864\"/>") +
                              "</w:tr><w:tr><w:tc><w:p>" + run("Body") +
                              "<w:r><w:tab/><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
    ASSERT_EQ(dark.size(), 1u);
    const TextContent* callout = TextContent::of(dark[0]);
    // Inside a callout a tab becomes two blanks, unlike in a normal paragraph. The text is
    // therefore 13 characters long: "Title" is 0 to 4, the line break 5, "Body" 6 to 9, the blanks
    // 10 and 11, and "x" 12. The spans checked below use these positions.
    EXPECT_EQ(callout->plainText(), "Title\nBody  x");
    const auto& spans = callout->document.nodes().front().text.spans();
    EXPECT_TRUE(std::find(spans.begin(), spans.end(),
                          AttributionSpan{NamedAttribution{kBold}, 0, 4}) != spans.end());
    EXPECT_TRUE(std::find(spans.begin(), spans.end(),
                          AttributionSpan{ColorAttribution{0xFFFFFFFFu}, 0, 12}) != spans.end());
    // Only the first row has a fill, yet it serves as the background of the whole callout.
    EXPECT_EQ(callout->background, Argb(0xFF1F3864u));
    EXPECT_EQ(callout->accentColor, DocxImporter::accentFor(0xFF1F3864u));

    // A run's own colour keeps the text from turning white; a white fill is no background.
    const auto coloured = convert(
        "<w:tbl><w:tr>" + cell("A", "<w:shd w:fill=\"1F3864\"/>") + "</w:tr><w:tr><w:tc><w:p>" +
        run("B", "<w:color w:val=\"FF0000\"/>") + "</w:p></w:tc></w:tr></w:tbl>");
    // One coloured run is enough to hold back the white for the entire text, the uncoloured title
    // included.
    EXPECT_FALSE(has(attributionsOf(*TextContent::of(coloured[0])), ColorAttribution{0xFFFFFFFFu}));
    const auto white =
        convert("<w:tbl><w:tr>" + cell("A", "<w:shd w:fill=\"ffffff\"/>") + "</w:tr></w:tbl>");
    EXPECT_EQ(TextContent::of(white[0])->background, std::nullopt);
    EXPECT_EQ(TextContent::of(white[0])->accentColor, std::nullopt);

    // Empty cells only: a one-column table.
    const auto empty =
        convert("<w:tbl><w:tr>" + cell("") + "</w:tr><w:tr>" + cell("") + "</w:tr></w:tbl>");
    // With no text there is nothing to put in a callout, so the table is kept as a grid with its
    // two empty rows.
    ASSERT_EQ(empty.size(), 1u);
    ASSERT_NE(TableContent::of(empty[0]), nullptr);
    EXPECT_EQ(TableContent::of(empty[0])->columns(), 1);
    EXPECT_EQ(TableContent::of(empty[0])->rows(), 2);
}

TEST(DocxBodyConverter, ColourHelpers)
{
    EXPECT_TRUE(DocxImporter::isDark(0xFF1F3864u));
    EXPECT_FALSE(DocxImporter::isDark(0xFFFFF4CCu));
    // hsl(0, 100%, 50%) -> lightness 0.18 (clamped), saturation 1.
    EXPECT_EQ(DocxImporter::accentFor(0xFFFF0000u), Argb(0xFF5C0000u));
    // Grey keeps hue 0 and gains saturation 0.25; lightness 0.5 - 0.35 = 0.15 -> 0.18.
    EXPECT_EQ(DocxImporter::accentFor(0xFF808080u), Argb(0xFF392222u));
}

TEST(DocxBodyConverter, ManyDifferentlyColouredRunsKeepAtMostTheSpanLimit)
{
    QString runs;
    // Neighbouring runs differ in colour, so their spans cannot be joined and the 20000 runs ask
    // for five times the limit of 4000.
    for (int i = 0; i < 20000; ++i)
        runs +=
            run("ab", QStringLiteral("<w:color w:val=\"%1\"/>").arg(i % 2 ? "FF0000" : "00FF00"));
    const auto blocks = convert(para({}, runs));
    ASSERT_EQ(blocks.size(), 1u);
    // The limit costs formatting only: 20000 runs of two characters must still give all 40000.
    EXPECT_EQ(TextContent::of(blocks[0])->plainText().size(), 40000);
    EXPECT_LE(TextContent::of(blocks[0])->document.nodes().front().text.spans().size(),
              std::size_t(DocxImporter::kMaxSpansPerBlock));
}

} // namespace
} // namespace tavora::notes::importing
