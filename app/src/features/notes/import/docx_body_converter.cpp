/*
 * Turns the parsed XML of a Word document's body into note blocks: text, images, tables and
 * callouts. parseBody walks the body in document order. A paragraph gathers its runs into one
 * buffer with formatting spans, and flush turns that buffer into a block, early when an image
 * interrupts the text. A table becomes a grid, or a coloured text block when it is one column wide
 * and holds text. Styles, numbering and relationships are looked up in the tables given to the
 * constructor, and block and content ids come from one shared counter. Span ends are inclusive
 * throughout, so a span over n characters ends at start + n - 1.
 */
#include "docx_body_converter.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "docx_import_look.h"
#include "docx_xml.h"

namespace tavora::notes::importing {

namespace {

// Word counts font sizes in half-points and allows at most 1638 points.
constexpr double kDocxMaxFontSize = 1638;

// Null passes through here and in docxChildOf, so lookups can be chained over optional elements
// and the result tested once at the end.
const QString* docxAttrOf(const XmlNode* node, QStringView name)
{
    return node == nullptr ? nullptr : node->attribute(name);
}

const XmlNode* docxChildOf(const XmlNode* node, QStringView name)
{
    return node == nullptr ? nullptr : node->child(name);
}

// Gives no value for a missing attribute as well as for text that is not a whole number, so
// callers handle both in the same way. White space around the number is accepted.
std::optional<int> docxInteger(const QString* text)
{
    if (text == nullptr)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Level 0 is body text; the importer's headings have level 1 or 2.
double docxFontSize(int level)
{
    return level == 1 ? 28 : level == 2 ? 22 : 16;
}

// The spans that fit the text, merged where equal attributions touch, so that the text's
// own merging (which scans every span it holds) sees few of them.
AttributedText docxAttributed(const QString& text, const std::vector<AttrSpan>& spans)
{
    const int length = int(text.size());
    std::vector<AttrSpan> merged;
    // Maps each attribution to the index of its latest span in `merged`. An index stays valid when
    // the vector grows, where a pointer would not.
    QHash<Attribution, std::size_t> lastOf;
    for (const AttrSpan& span : spans) {
        // The end is inclusive, so a span ending at `length` is already outside the text. In an
        // empty text every span is dropped.
        if (span.start < 0 || span.end < span.start || span.end >= length)
            continue;
        auto it = lastOf.constFind(span.attribution);
        if (it != lastOf.constEnd()) {
            AttrSpan& last = merged[*it];
            // Overlapping and directly adjacent spans both merge: 0-3 and 4-6 become 0-6, while
            // 0-3 and 5-6 stay apart because character 4 lies between them.
            if (span.start <= last.end + 1 && span.end + 1 >= last.start) {
                last.start = std::min(last.start, span.start);
                last.end = std::max(last.end, span.end);
                continue;
            }
        }
        // Past the limit new spans are dropped, but later ones can still widen a span already
        // kept, so the loop goes on instead of stopping.
        if (int(merged.size()) >= DocxImporter::kMaxSpansPerBlock)
            continue;
        lastOf.insert(span.attribution, merged.size());
        merged.push_back(span);
    }
    AttributedText attributed(text);
    for (const AttrSpan& span : merged)
        attributed.addAttribution(span.attribution, span.start, span.end);
    return attributed;
}

// Adds one span per attribution, all over the same range. The callers skip empty text, for which
// the inclusive end would fall before the start.
void docxAddSpans(std::vector<AttrSpan>& spans, const std::vector<Attribution>& attributions,
                  int start, int end)
{
    for (const Attribution& attribution : attributions)
        spans.push_back({start, end, attribution});
}

// An empty text counts as white space; flush relies on this to drop empty paragraphs.
bool docxIsWhiteSpace(const QString& text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// One channel of the usual HSL to RGB conversion, where p and q are the lowest and highest channel
// values and t is the hue as a fraction of a full turn.
double docxHueToRgb(double p, double q, double t)
{
    // The callers shift the hue by a third of a turn either way, so a single wrap brings t back
    // into 0 to 1.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

// The paragraph being read. Level, alignment and list type hold for the whole paragraph and
// survive a flush, so the text before and after an image gets the same look. The spans are offsets
// into the buffer, so the two must be cleared together.
struct DocxImporter::Paragraph {
    int level = 0;
    TextAlign align = TextAlign::left;
    ListType list = ListType::none;
    QString buffer;
    std::vector<AttrSpan> spans;
};

// The resolver and tables are moved into the importer, which keeps its own copies for as long as
// it parses.
DocxImporter::DocxImporter(AssetResolver assets, DocxTables tables, std::int64_t timeStampMicros)
    : m_assets(std::move(assets)), m_tables(std::move(tables)), m_timeStamp(timeStampMicros)
{
}

// The counter is shared by every kind and goes up on each call, so two ids from one importer never
// end in the same number. The time stamp tells apart importers created with different stamps.
QString DocxImporter::nextId(const QString& kind)
{
    return QStringLiteral("import-%1-%2-%3").arg(kind).arg(m_timeStamp).arg(m_counter++);
}

// Looks at direct children alone and passes over elements other than paragraphs and tables. One
// paragraph may add no block or several, so it appends to the list itself, while a table yields at
// most one block.
std::vector<BlockNode> DocxImporter::parseBody(const XmlNode& body)
{
    std::vector<BlockNode> blocks;
    for (const XmlNode& child : body.children) {
        if (child.isText)
            continue;
        if (child.name == u"p") {
            parseParagraph(child, blocks);
        } else if (child.name == u"tbl") {
            if (auto table = parseTable(child))
                blocks.push_back(std::move(*table));
        }
    }
    return blocks;
}

void DocxImporter::parseParagraph(const XmlNode& paragraph, std::vector<BlockNode>& out)
{
    const XmlNode* properties = paragraph.child(u"pPr");
    Paragraph state;
    // The look is settled before the runs are read, because an image among them makes flush build
    // a text block at once.
    state.level = headingLevel(properties, m_tables.styles);
    state.align = alignment(properties);
    // A heading is never a list item.
    state.list = state.level == 0 ? listType(properties) : ListType::none;
    for (const XmlNode& child : paragraph.children) {
        if (child.isText)
            continue;
        if (child.name == u"r") {
            processRun(child, false, state, out);
        } else if (child.name == u"hyperlink") {
            // A hyperlink wraps its runs one level deeper; they go into the same buffer, so a link
            // stays inside the paragraph's text.
            for (const XmlNode& run : child.children) {
                if (!run.isText && run.name == u"r")
                    processRun(run, true, state, out);
            }
        }
    }
    // Writes what follows the last image, or the whole paragraph when it has none.
    flush(state, out);
}

// Appends the run's text to the paragraph and records its formatting at the offsets where the text
// landed. The attributions are worked out once, since they hold for all the run's children.
void DocxImporter::processRun(const XmlNode& run, bool link, Paragraph& state,
                              std::vector<BlockNode>& out)
{
    const std::vector<Attribution> attributions = runAttributions(run, link);
    for (const XmlNode& child : run.children) {
        if (child.isText)
            continue;
        if (child.name == u"t") {
            const QString text = child.allText();
            // Read anew for each piece of text, because an image earlier in the same run empties
            // the buffer and offsets start again at 0.
            const int before = int(state.buffer.size());
            state.buffer += text;
            if (!text.isEmpty())
                docxAddSpans(state.spans, attributions, before, int(state.buffer.size()) - 1);
        } else if (child.name == u"br") {
            // Line breaks and tabs take a place in the buffer but get no span. In a bold run "a",
            // tab, "b" the bold spans are 0-0 and 2-2.
            state.buffer += u'\n';
        } else if (child.name == u"tab") {
            state.buffer += u'\t';
        } else if (child.name == u"drawing") {
            if (auto image = imageFromDrawing(child)) {
                // The text so far must go out before the image to keep the document's order. This
                // happens after the image has resolved, so a drawing that gives no image does not
                // split the paragraph.
                flush(state, out);
                out.push_back(std::move(*image));
            }
        }
    }
}

void DocxImporter::flush(Paragraph& state, std::vector<BlockNode>& out)
{
    // White space without formatting makes no block, which covers empty paragraphs and the gap
    // between two images. Formatted white space is kept.
    if (!(docxIsWhiteSpace(state.buffer) && state.spans.empty()))
        out.push_back(textBlock(state.buffer, state.spans, state.level, state.align, state.list));
    state.buffer.clear();
    state.spans.clear();
}

BlockNode DocxImporter::textBlock(const QString& text, const std::vector<AttrSpan>& spans,
                                  int level, TextAlign align, ListType list)
{
    TextContent::Style style;
    style.blockType = list == ListType::numbered ? TextBlockType::numberedList
                      : list == ListType::bullet ? TextBlockType::bulletList
                                                 : TextBlockType::body;
    style.fontSize = docxFontSize(level);
    style.headingLevel = level;
    style.align = align;
    // The block and its content have separate ids, taken in this order from the shared counter.
    const QString blockId = nextId(QStringLiteral("text"));
    const QString contentId = nextId(QStringLiteral("textdata"));
    return BlockNode(blockId, std::make_unique<TextContent>(contentId, docxAttributed(text, spans),
                                                            std::move(style)));
}

// The paragraph's style decides first; its own outline level is consulted when the style gives no
// heading.
int DocxImporter::headingLevel(const XmlNode* properties, const QHash<QString, StyleInfo>& styles)
{
    if (properties == nullptr)
        return 0;
    if (const QString* style = docxAttrOf(properties->child(u"pStyle"), u"val")) {
        const int level = styleHeadingLevel(*style, styles);
        if (level > 0)
            return level;
    }
    if (const auto outline = docxInteger(docxAttrOf(properties->child(u"outlineLvl"), u"val")))
        return *outline == 0 ? 1 : 2;
    return 0;
}

// Follows the chain of parent styles until one tells the heading level, so a custom style based on
// "heading 1" is a level 1 heading too. Titles and first headings give 1, deeper headings such as
// "heading 3" give 2, and 0 means no heading.
int DocxImporter::styleHeadingLevel(const QString& styleId, const QHash<QString, StyleInfo>& styles)
{
    std::optional<QString> current = styleId;
    // The limit of ten styles also ends the walk when styles are based on each other in a circle.
    for (int walked = 0; walked < 10 && current; ++walked) {
        const auto it = styles.constFind(*current);
        if (it == styles.constEnd())
            break;
        // Within one style the name outranks the outline level, and the nearest style with an
        // answer outranks its parents.
        if (it->name) {
            const QString name = it->name->toLower();
            if (name == u"title" || name == u"heading 1")
                return 1;
            if (name.startsWith(u"heading"))
                return 2;
        }
        if (it->outlineLevel)
            return *it->outlineLevel == 0 ? 1 : 2;
        current = it->basedOn;
    }
    // With no answer from the table, the id itself is tried. Spaces are removed, so "Heading 1"
    // and "Heading1" both match.
    QString id = styleId.toLower();
    id.remove(u' ');
    if (id == u"title" || id == u"heading1")
        return 1;
    if (id.startsWith(u"heading"))
        return 2;
    return 0;
}

// Numbering set on the paragraph replaces that of its style: once a numPr element is present the
// style is not consulted, even if numPr names no numbering.
ListType DocxImporter::listType(const XmlNode* properties) const
{
    if (properties == nullptr)
        return ListType::none;
    std::optional<QString> numberingId;
    std::optional<QString> level;
    if (const XmlNode* numPr = properties->child(u"numPr")) {
        if (const QString* id = docxAttrOf(numPr->child(u"numId"), u"val"))
            numberingId = *id;
        if (const QString* ilvl = docxAttrOf(numPr->child(u"ilvl"), u"val"))
            level = *ilvl;
    } else if (const QString* style = docxAttrOf(properties->child(u"pStyle"), u"val")) {
        const auto it = m_tables.styles.constFind(*style);
        if (it != m_tables.styles.constEnd())
            numberingId = it->numberingId;
    }
    // Numbering id 0 is Word's way of switching off a list that the style would bring.
    if (!numberingId || *numberingId == u"0")
        return ListType::none;
    std::optional<QString> format;
    const auto levels = m_tables.numbering.constFind(*numberingId);
    if (levels != m_tables.numbering.constEnd()) {
        // Without a level of its own the item counts as level 0, the outermost. This is also the
        // case when the numbering comes from the style.
        const QString wanted = level.value_or(QStringLiteral("0"));
        for (const auto& [key, value] : *levels) {
            if (key == wanted) {
                format = value;
                break;
            }
        }
        // A level the numbering does not define borrows the format of the first one listed.
        if (!format && !levels->empty())
            format = levels->front().second;
    }
    if (format == u"bullet")
        return ListType::bullet;
    if (format == u"none")
        return ListType::none;
    // Everything else is numbered, including an id missing from the numbering table, since an
    // empty format equals neither text above.
    return ListType::numbered;
}

// Missing properties, a missing jc element and unlisted values all give left.
TextAlign DocxImporter::alignment(const XmlNode* properties)
{
    const QString* value = docxAttrOf(docxChildOf(properties, u"jc"), u"val");
    if (value == nullptr)
        return TextAlign::left;
    if (*value == u"center")
        return TextAlign::center;
    if (*value == u"right" || *value == u"end")
        return TextAlign::right;
    if (*value == u"both" || *value == u"distribute")
        return TextAlign::justify;
    return TextAlign::left;
}

// In Word's XML the bare element means on, so a missing value is true and a missing element false.
// The "none" value matters for underline, where values such as "single" name a line style and
// count as on.
bool DocxImporter::toggle(const XmlNode& rPr, QStringView name)
{
    const XmlNode* flag = rPr.child(name);
    if (flag == nullptr)
        return false;
    const QString* value = flag->attribute(u"val");
    if (value == nullptr)
        return true;
    return !(*value == u"false" || *value == u"0" || *value == u"none");
}

// Collects the run's formatting in a fixed order, followed by the link's underline and colour. The
// list is empty for a plain run.
std::vector<Attribution> DocxImporter::runAttributions(const XmlNode& run, bool link)
{
    std::vector<Attribution> attributions;
    bool underline = false;
    if (const XmlNode* rPr = run.child(u"rPr")) {
        if (toggle(*rPr, u"b"))
            attributions.push_back(NamedAttribution{kBold});
        if (toggle(*rPr, u"i"))
            attributions.push_back(NamedAttribution{kItalics});
        if (toggle(*rPr, u"u")) {
            attributions.push_back(NamedAttribution{kUnderline});
            underline = true;
        }
        if (toggle(*rPr, u"strike") || toggle(*rPr, u"dstrike"))
            attributions.push_back(NamedAttribution{kStrikethrough});
        if (const auto color = hexColor(docxAttrOf(rPr->child(u"color"), u"val")))
            attributions.push_back(ColorAttribution{*color});
        if (const QString* size = docxAttrOf(rPr->child(u"sz"), u"val")) {
            bool ok = false;
            const double halfPoints = size->trimmed().toDouble(&ok);
            // Parsing also accepts texts like "inf" and "nan", hence the finite check. A size of
            // 24 half-points gives 12 points, and 4000 is held at 1638.
            if (ok && std::isfinite(halfPoints) && halfPoints > 0)
                attributions.push_back(
                    FontSizeAttribution{std::min(halfPoints / 2, kDocxMaxFontSize)});
        }
        if (const auto highlight = highlightColor(docxAttrOf(rPr->child(u"highlight"), u"val")))
            attributions.push_back(HighlightAttribution{*highlight});
    }
    if (link) {
        // An underlined run already has this attribution, so it is not added twice.
        if (!underline)
            attributions.push_back(NamedAttribution{kUnderline});
        attributions.push_back(ColorAttribution{kDocxLinkColor});
    }
    return attributions;
}

// Accepts exactly six hex digits and makes the colour opaque: "FF8000" gives 0xFFFF8000. Word's
// "auto" fails on its length and gives no colour.
std::optional<Argb> DocxImporter::hexColor(const QString* text)
{
    if (text == nullptr || text->size() != 6)
        return std::nullopt;
    // Checked digit by digit because the number parser is more lenient and would take a sign or a
    // "0x" prefix.
    for (QChar c : *text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex)
            return std::nullopt;
    }
    return (Argb(0xFFu) << 24) | Argb(text->toUInt(nullptr, 16));
}

// An unknown name still gets the default colour, so the text remains highlighted.
std::optional<Argb> DocxImporter::highlightColor(const QString* name)
{
    if (name == nullptr || *name == u"none")
        return std::nullopt;
    for (const DocxHighlight& entry : kDocxHighlights) {
        if (*name == QStringView(entry.name))
            return entry.color;
    }
    return kDocxDefaultHighlight;
}

// Follows the drawing's picture reference through the relationship table to a target, which the
// resolver turns into the stored asset. A break anywhere along the way gives no image.
std::optional<BlockNode> DocxImporter::imageFromDrawing(const XmlNode& drawing)
{
    const XmlNode* blip = drawing.firstDescendant(u"blip");
    if (blip == nullptr)
        return std::nullopt;
    const QString* relationship = nullptr;
    for (const XmlAttribute& attribute : blip->attributes) {
        // The first of the two attributes in document order wins. Matching on the local name
        // leaves the namespace prefix out of it.
        if (attribute.localName == u"embed" || attribute.localName == u"link") {
            relationship = &attribute.value;
            break;
        }
    }
    if (relationship == nullptr)
        return std::nullopt;
    const auto target = m_tables.relationships.constFind(*relationship);
    // Targets on the web are left out, so the resolver is not asked for them.
    if (target == m_tables.relationships.constEnd() || target->startsWith(u"http"))
        return std::nullopt;
    const std::optional<QString> stored = m_assets ? m_assets(*target) : std::nullopt;
    if (!stored)
        return std::nullopt;
    // Ids are taken once the image is certain, so a failed drawing uses up no numbers.
    const QString blockId = nextId(QStringLiteral("image"));
    const QString contentId = nextId(QStringLiteral("imagedata"));
    return BlockNode(blockId, std::make_unique<ImageContent>(contentId, *stored));
}

namespace {

// The cells of a row, each with its span (1 to the span limit).
std::vector<std::pair<const XmlNode*, int>> docxCellsOf(const XmlNode& row)
{
    std::vector<std::pair<const XmlNode*, int>> cells;
    for (const XmlNode& cell : row.children) {
        if (cell.isText || cell.name != u"tc")
            continue;
        const auto span =
            docxInteger(docxAttrOf(docxChildOf(cell.child(u"tcPr"), u"gridSpan"), u"val"));
        // A missing or unreadable span counts as 1, and so do zero and negative ones. With at
        // least 1 per cell, parseTable's column moves forward at each step.
        cells.emplace_back(&cell, std::clamp(span.value_or(1), 1, DocxImporter::kMaxSpan));
    }
    return cells;
}

// Plain text, one line per paragraph. Searching all descendants also finds the text inside
// hyperlinks.
QString docxCellText(const XmlNode& cell)
{
    QStringList paragraphs;
    for (const XmlNode& paragraph : cell.children) {
        if (paragraph.isText || paragraph.name != u"p")
            continue;
        QString text;
        for (const XmlNode* t : paragraph.descendants(u"t"))
            text += t->allText();
        paragraphs << text;
    }
    return paragraphs.join(u'\n').trimmed();
}

} // namespace

// The widest row sets the number of columns, with spans counted. Cells are then placed by their
// starting column, and the columns a wide cell covers stay as the new table made them.
std::optional<BlockNode> DocxImporter::parseTable(const XmlNode& table)
{
    std::vector<const XmlNode*> rows;
    for (const XmlNode& row : table.children) {
        if (!row.isText && row.name == u"tr" && int(rows.size()) < kMaxRows)
            rows.push_back(&row);
    }
    if (rows.empty())
        return std::nullopt;
    std::vector<std::vector<std::pair<const XmlNode*, int>>> cellsByRow;
    cellsByRow.reserve(rows.size());
    int columns = 0;
    for (const XmlNode* row : rows) {
        cellsByRow.push_back(docxCellsOf(*row));
        int sum = 0;
        for (const auto& [cell, span] : cellsByRow.back()) {
            // Capping at each step keeps the sum small however many cells a row has.
            sum = std::min(sum + span, kMaxColumns);
            if (sum == kMaxColumns)
                break;
        }
        columns = std::max(columns, sum);
    }
    if (columns == 0)
        return std::nullopt;
    if (columns == 1) {
        // A single column without text gives no callout and goes on as an ordinary table.
        if (auto callout = calloutBlock(rows))
            return callout;
    }
    const QString contentId = nextId(QStringLiteral("tabledata"));
    auto content = std::make_unique<TableContent>(contentId, int(rows.size()), columns);
    for (std::size_t r = 0; r < cellsByRow.size() && r < content->cells.size(); ++r) {
        std::vector<QString>& target = content->cells[r];
        std::size_t column = 0;
        for (const auto& [cell, span] : cellsByRow[r]) {
            // A row may hold more cells than the column limit allows; the surplus is dropped here.
            if (column >= target.size())
                break;
            target[column] = docxCellText(*cell);
            // Cells with spans 2 and 1 put their texts in columns 0 and 2.
            column += std::size_t(span);
        }
    }
    const QString blockId = nextId(QStringLiteral("table"));
    return BlockNode(blockId, std::move(content));
}

// Joins the rows into one text block, a line break between them, with the cell shading as its
// background. For rows "Note" and "Read this" the text is "Note\nRead this", the second row starts
// at 5 and the title's bold span is 0-3.
std::optional<BlockNode> DocxImporter::calloutBlock(const std::vector<const XmlNode*>& rows)
{
    QString buffer;
    std::vector<AttrSpan> spans;
    bool hasText = false;
    std::optional<Argb> color;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // The caller comes here when no row is wider than one column, so the first cell is the
        // row's only one. A row may also have none.
        const XmlNode* cell = rows[index]->child(u"tc");
        if (cell == nullptr)
            continue;
        // The first row with a usable fill colours the whole callout.
        if (!color)
            color = cellShadingColor(*cell);
        if (!buffer.isEmpty())
            buffer += u'\n';
        const int start = int(buffer.size());
        // The cell's rich text: its paragraphs one per line, trailing white space dropped.
        QString rich;
        std::vector<AttrSpan> cellSpans;
        for (const XmlNode& paragraph : cell->children) {
            if (paragraph.isText || paragraph.name != u"p")
                continue;
            if (!rich.isEmpty())
                rich += u'\n';
            for (const XmlNode& child : paragraph.children) {
                if (child.isText)
                    continue;
                if (child.name == u"r") {
                    appendRun(child, rich, cellSpans, false);
                } else if (child.name == u"hyperlink") {
                    for (const XmlNode& run : child.children) {
                        if (!run.isText && run.name == u"r")
                            appendRun(run, rich, cellSpans, true);
                    }
                }
            }
        }
        qsizetype keep = rich.size();
        while (keep > 0 && rich.at(keep - 1).isSpace())
            --keep;
        rich.truncate(keep);
        buffer += rich;
        if (buffer.size() > start)
            hasText = true;
        for (AttrSpan span : cellSpans) {
            // The cell's spans count from the cell's own start. In a cell starting at 5, a span
            // 0-3 becomes 5-8.
            span.start += start;
            span.end += start;
            spans.push_back(std::move(span));
        }
        // With two rows or more the first is the callout's title.
        if (rows.size() >= 2 && index == 0 && buffer.size() > start)
            spans.push_back({start, int(buffer.size()) - 1, NamedAttribution{kBold}});
    }
    if (!hasText)
        return std::nullopt;
    if (color && isDark(*color)) {
        // Light text is added when no run brought a colour of its own. A link counts as coloured,
        // because runAttributions gives it the link colour.
        const bool coloured = std::any_of(spans.begin(), spans.end(), [](const AttrSpan& span) {
            return std::holds_alternative<ColorAttribution>(span.attribution);
        });
        if (!coloured)
            spans.push_back({0, int(buffer.size()) - 1, ColorAttribution{kDocxCalloutLightText}});
    }
    TextContent::Style style;
    style.fontSize = 16;
    style.background = color;
    // The accent is derived from the background, so an unshaded callout has neither.
    if (color)
        style.accentColor = accentFor(*color);
    const QString blockId = nextId(QStringLiteral("text"));
    const QString contentId = nextId(QStringLiteral("textdata"));
    return BlockNode(blockId, std::make_unique<TextContent>(
                                  contentId, docxAttributed(buffer, spans), std::move(style)));
}

// The callout's counterpart of processRun: it writes to a plain buffer, turns a tab into two
// spaces and passes over drawings.
void DocxImporter::appendRun(const XmlNode& run, QString& buffer, std::vector<AttrSpan>& spans,
                             bool link)
{
    const std::vector<Attribution> attributions = runAttributions(run, link);
    for (const XmlNode& child : run.children) {
        if (child.isText)
            continue;
        if (child.name == u"t") {
            const QString text = child.allText();
            const int before = int(buffer.size());
            buffer += text;
            if (!text.isEmpty())
                docxAddSpans(spans, attributions, before, int(buffer.size()) - 1);
        } else if (child.name == u"br") {
            buffer += u'\n';
        } else if (child.name == u"tab") {
            buffer += QStringLiteral("  ");
        }
    }
}

// Automatic and white fills count as no shading, so such a callout gets no background.
std::optional<Argb> DocxImporter::cellShadingColor(const XmlNode& cell)
{
    const QString* fill = docxAttrOf(docxChildOf(cell.child(u"tcPr"), u"shd"), u"fill");
    if (fill == nullptr)
        return std::nullopt;
    const QString upper = fill->toUpper();
    if (upper == u"AUTO" || upper == u"FFFFFF")
        return std::nullopt;
    return hexColor(fill);
}

bool DocxImporter::isDark(Argb color)
{
    const double red = ((color >> 16) & 0xFF) / 255.0;
    const double green = ((color >> 8) & 0xFF) / 255.0;
    const double blue = (color & 0xFF) / 255.0;
    return 0.299 * red + 0.587 * green + 0.114 * blue < 0.5;
}

Argb DocxImporter::accentFor(Argb color)
{
    const double red = ((color >> 16) & 0xFF) / 255.0;
    const double green = ((color >> 8) & 0xFF) / 255.0;
    const double blue = (color & 0xFF) / 255.0;
    const double high = std::max({red, green, blue});
    const double low = std::min({red, green, blue});
    double hue = 0;
    double saturation = 0;
    double lightness = (high + low) / 2;
    const double delta = high - low;
    // Greys have no hue, and black or white would divide by zero below.
    if (delta > 0) {
        saturation = lightness > 0.5 ? delta / (2 - high - low) : delta / (high + low);
        // Exact comparison works because `high` is a copy of one of the three. Adding 6 keeps the
        // hue from going negative when blue exceeds green.
        if (high == red)
            hue = (green - blue) / delta + (green < blue ? 6 : 0);
        else if (high == green)
            hue = (blue - red) / delta + 2;
        else
            hue = (red - green) / delta + 4;
        hue /= 6;
    }
    // The lower bound keeps dark backgrounds from giving a black accent; the upper one holds for
    // very light ones, where white's 1.0 would give 0.65.
    lightness = std::clamp(lightness - 0.35, 0.18, 0.6);
    saturation = std::clamp(saturation + 0.25, 0.0, 1.0);
    double r = lightness;
    double g = lightness;
    double b = lightness;
    if (saturation > 0) {
        const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                         : lightness + saturation - lightness * saturation;
        const double p = 2 * lightness - q;
        r = docxHueToRgb(p, q, hue + 1.0 / 3);
        g = docxHueToRgb(p, q, hue);
        b = docxHueToRgb(p, q, hue - 1.0 / 3);
    }
    auto channel = [](double value) {
        // Clamping before rounding keeps each channel within 0 to 255, so it cannot spill into its
        // neighbour when shifted.
        return Argb(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    };
    return (Argb(0xFFu) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace tavora::notes::importing
