/*
 * Stores text and reminder blocks as JSON, reads them back and copies them. Writing goes from
 * writeText to writeAttribution for each span; reading goes from TextKind::decode through
 * readParagraph and readSpan to readAttribution. The reading functions share one cursor, so each
 * must consume exactly its own value before it returns. Span ends are inclusive throughout: a span
 * over all of a five-character text runs from 0 to 4. Values of a wrong type go to typeError,
 * while unknown attributions and spans that do not fit the text are dropped.
 */
#include "src/features/notes/blocks/text/text_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/text/text_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

// A span as read, not yet checked against its text. The bounds are 64 bits wide so that applySpan
// can refuse a huge stored number before narrowing it to int.
struct StoredSpan {
    Attribution attribution;
    std::int64_t start;
    std::int64_t end;
};

// Writes one attribution as an object with its type and, where it has one, its value. The type
// names must match those in readAttribution. A new alternative needs a branch in both functions;
// without one here, nothing would follow the "attribution": that writeText has already put out.
void writeAttribution(const Attribution& attribution, BlockWriter& out)
{
    if (const auto* a = std::get_if<NamedAttribution>(&attribution)) {
        if (a->name == kBold)
            out.raw(R"({"type":"bold"})");
        else if (a->name == kItalics)
            out.raw(R"({"type":"italic"})");
        else if (a->name == kUnderline)
            out.raw(R"({"type":"underline"})");
        else if (a->name == kStrikethrough)
            out.raw(R"({"type":"strikethrough"})");
        else {
            // Keeps the name of any other attribution in the output. readAttribution has no case
            // for "unknown", so such a span is dropped on reading.
            out.raw(R"({"type":"unknown","id":)");
            out.string(a->name);
            out.raw('}');
        }
    } else if (const auto* a = std::get_if<ColorAttribution>(&attribution)) {
        out.raw(R"({"type":"color","value":)");
        out.color(a->value);
        out.raw('}');
    } else if (const auto* a = std::get_if<HighlightAttribution>(&attribution)) {
        out.raw(R"({"type":"highlight","value":)");
        out.color(a->value);
        out.raw('}');
    } else if (const auto* a = std::get_if<FontSizeAttribution>(&attribution)) {
        out.raw(R"({"type":"fontSize","value":)");
        out.real(a->value, 12);
        out.raw('}');
    } else if (const auto* a = std::get_if<FontFamilyAttribution>(&attribution)) {
        out.raw(R"({"type":"fontFamily","value":)");
        out.string(a->value);
        out.raw('}');
    } else if (const auto* a = std::get_if<LineHeightAttribution>(&attribution)) {
        out.raw(R"({"type":"lineHeight","value":)");
        out.real(a->value, 1.4);
        out.raw('}');
    } else if (const auto* a = std::get_if<HeadingAttribution>(&attribution)) {
        out.raw(R"({"type":"heading","value":)");
        out.integer(a->value);
        out.raw('}');
    } else if (const auto* a = std::get_if<AlignmentAttribution>(&attribution)) {
        out.raw(R"({"type":"alignment","value":)");
        out.string(textAlignName(a->value));
        out.raw('}');
    }
}

// Reminders are written by the same function and under the same "text" head; only the isReminder
// flag tells them apart when read.
void writeText(const TextContent& c, BlockWriter& out)
{
    out.head("text", c);
    out.raw(R"(,"fontSize":)");
    out.real(c.fontSize, 12);
    out.raw(R"(,"align":)");
    out.string(textAlignName(c.align));
    out.raw(R"(,"lineHeight":)");
    out.real(c.lineHeight, 1.4);
    out.raw(R"(,"headingLevel":)");
    out.integer(c.headingLevel);
    out.raw(R"(,"blockType":)");
    out.string(textBlockTypeName(c.blockType));
    out.raw(c.isReminder ? R"(,"isReminder":true)" : R"(,"isReminder":false)");
    out.raw(c.reminderDone ? R"(,"reminderDone":true)" : R"(,"reminderDone":false)");
    out.raw(R"(,"linkPageId":)");
    out.optionalText(c.linkPageId);
    out.raw(R"(,"linkTargetBlockId":)");
    out.optionalText(c.linkTargetBlockId);
    out.raw(R"(,"background":)");
    out.optionalColor(c.background);
    // This key is left out when no colour is set, unlike the background, whose key is written in
    // either case.
    if (c.accentColor) {
        out.raw(R"(,"accentColor":)");
        out.color(*c.accentColor);
    }
    out.raw(R"(,"documentNodes":[)");
    bool first = true;
    for (const DocNode& node : c.document.nodes()) {
        if (!first)
            out.raw(',');
        first = false;
        out.raw(R"({"id":)");
        out.string(node.id);
        // A node without text stores just its id. Its object is closed here, so the loop must go
        // on without reaching the shared closing below.
        if (!node.isTextNode()) {
            out.raw(R"(,"type":"unknown"})");
            continue;
        }
        // The text has to come before its attributions: readParagraph can then check each span
        // against the text at once instead of holding it back.
        out.raw(R"(,"type":"paragraph","text":)");
        out.string(node.text.text());
        out.raw(R"(,"attributions":[)");
        // The range end is inclusive, so an empty text would ask for 0 to -1; it gets an empty
        // list instead. Bold on the first two letters of "hello" is written as start 0, end 1.
        if (node.text.length() > 0) {
            bool firstSpan = true;
            for (const AttributionSpan& span : node.text.spansInRange(0, node.text.length() - 1)) {
                if (!firstSpan)
                    out.raw(',');
                firstSpan = false;
                out.raw(R"({"start":)");
                out.integer(span.start);
                out.raw(R"(,"end":)");
                out.integer(span.end);
                out.raw(R"(,"attribution":)");
                writeAttribution(span.attribution, out);
                out.raw('}');
            }
        }
        out.raw("]}");
    }
    out.raw("]}");
}

// Rebuilds the text from its characters and spans. The early return avoids the range 0 to -1 for
// an empty text.
AttributedText cloneAttributed(const AttributedText& text)
{
    AttributedText copy(text.text());
    if (text.text().isEmpty())
        return copy;
    for (const AttributionSpan& span : text.spansInRange(0, text.length() - 1))
        copy.addAttribution(span.attribution, span.start, span.end);
    return copy;
}

// Copies the paragraphs and the style; nodes of other kinds are left out. The paragraphs get new
// ids made from newId: for "b" and three paragraphs they are b-paragraph, b-paragraph-1 and
// b-paragraph-2. A source without paragraphs gives one empty paragraph.
std::unique_ptr<TextContent> copyTextContent(const TextContent& source, const QString& newId)
{
    // These point into the source document, which must not change while they are in use.
    std::vector<const DocNode*> paragraphs;
    for (const DocNode& node : source.document.nodes()) {
        if (node.isParagraph())
            paragraphs.push_back(&node);
    }
    AttributedText first =
        paragraphs.empty() ? AttributedText() : cloneAttributed(paragraphs[0]->text);
    auto copy = std::make_unique<TextContent>(newId, std::move(first), source.style());
    // Starts at 1 because the constructor has already placed the first paragraph at index 0; each
    // further one is then inserted at the end.
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        copy->document.insert(
            int(i), DocNode::paragraph(newId + QStringLiteral("-paragraph-") + QString::number(i),
                                       cloneAttributed(paragraphs[i]->text)));
    }
    return copy;
}

// An unknown name gives left, which is also the default of Style.
TextAlign alignFrom(std::string_view name)
{
    if (name == "center")
        return TextAlign::center;
    if (name == "right")
        return TextAlign::right;
    if (name == "justify")
        return TextAlign::justify;
    return TextAlign::left;
}

// An unknown name gives body. writeText stores the result of textBlockTypeName(), so a new block
// type needs its stored name here too, or it would be read back as body.
TextBlockType styleFrom(std::string_view name)
{
    if (name == "quote")
        return TextBlockType::quote;
    if (name == "code")
        return TextBlockType::code;
    if (name == "bulletList")
        return TextBlockType::bulletList;
    if (name == "numberedList")
        return TextBlockType::numberedList;
    return TextBlockType::body;
}

// Adds the span only if it lies wholly within the text; one that does not is dropped, not
// shortened. For a text of length 5, 0 to 4 is accepted and 3 to 5 is not, and an empty text
// accepts none. The casts to int come after the check, which keeps them in range.
void applySpan(AttributedText& text, const StoredSpan& span)
{
    if (0 <= span.start && span.start <= span.end && span.end < text.length())
        text.addAttribution(span.attribution, int(span.start), int(span.end));
}

// The value's meaning depends on the type, and the two keys may come in either order, so the value
// is held as pending until the object has been read. An unknown type gives nothing, and readSpan
// then drops the span.
std::optional<Attribution> readAttribution(BlockReader& in)
{
    std::string type; // a short name: no allocation
    BlockReader::Pending value;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "type")
            type = in.shortText("type");
        else if (key == "value")
            value = in.pending();
        else
            in.cursor().skip();
    }
    if (type == "bold")
        return NamedAttribution{kBold};
    if (type == "italic")
        return NamedAttribution{kItalics};
    if (type == "underline")
        return NamedAttribution{kUnderline};
    if (type == "strikethrough")
        return NamedAttribution{kStrikethrough};
    // Takes a number held as signed or unsigned integer and refuses one held as real. Like
    // realValue, it runs only for the types that need it, so a missing value does no harm to
    // "bold".
    const auto strictInteger = [&]() -> std::int64_t {
        if (!value.present || value.type != JsonCursor::Type::number ||
            value.number.kind == JsonNumber::Kind::real)
            BlockReader::typeError("value", "an integer");
        return value.number.kind == JsonNumber::Kind::integer
                   ? value.number.integer
                   : std::int64_t(value.number.unsignedInteger);
    };
    const auto realValue = [&]() -> double {
        if (!value.present || value.type != JsonCursor::Type::number)
            BlockReader::typeError("value", "a number");
        return BlockReader::toDouble(value.number);
    };
    // Only the low 32 bits count, so a colour stored as a negative number works too: -1 becomes
    // 0xFFFFFFFF.
    if (type == "color")
        return ColorAttribution{Argb(std::uint64_t(strictInteger()) & 0xFFFFFFFFu)};
    if (type == "highlight")
        return HighlightAttribution{Argb(std::uint64_t(strictInteger()) & 0xFFFFFFFFu)};
    if (type == "fontSize")
        return FontSizeAttribution{realValue()};
    if (type == "lineHeight")
        return LineHeightAttribution{realValue()};
    // Limited while still 64 bits wide, so the cast cannot overflow: 5000 becomes 1000.
    if (type == "heading")
        return HeadingAttribution{int(std::clamp<std::int64_t>(strictInteger(), -1000, 1000))};
    if (type == "fontFamily") {
        if (!value.present || value.type != JsonCursor::Type::string)
            BlockReader::typeError("value", "a text");
        return FontFamilyAttribution{value.text};
    }
    if (type == "alignment") {
        // Unlike the font family, a missing value is accepted here; the pending value's unset text
        // then goes to textAlignFromStored().
        if (value.present && value.type != JsonCursor::Type::string)
            BlockReader::typeError("value", "a text");
        return AlignmentAttribution{textAlignFromStored(value.text)};
    }
    return std::nullopt;
}

std::optional<StoredSpan> readSpan(BlockReader& in)
{
    std::optional<std::int64_t> start, end;
    std::optional<Attribution> attribution;
    // Tells a missing attribution, which is an error, from one that was present but of an unknown
    // type, which only drops the span.
    bool hasAttribution = false;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "start") {
            start = in.integer("start");
        } else if (key == "end") {
            end = in.integer("end");
        } else if (key == "attribution") {
            // readAttribution enters the object straight away, so the type has to be checked
            // before the call.
            if (in.cursor().peek() != JsonCursor::Type::object)
                BlockReader::typeError("attribution", "an object");
            hasAttribution = true;
            attribution = readAttribution(in);
        } else {
            in.cursor().skip();
        }
    }
    // start and end are dereferenced below without another check, so typeError must not return.
    if (!start)
        BlockReader::typeError("start", "an integer");
    if (!end)
        BlockReader::typeError("end", "an integer");
    if (!hasAttribution)
        BlockReader::typeError("attribution", "an object");
    if (!attribution)
        return std::nullopt;
    return StoredSpan{std::move(*attribution), *start, *end};
}

// Reads one node whatever the order of its keys. The "type" key is skipped like any unknown one,
// so a node's stored type plays no part here.
DocNode readParagraph(BlockReader& in)
{
    std::optional<QString> id;
    QString body;
    bool haveBody = false;
    DocNode node;
    // Stored files have the text before its spans, which then go straight onto it
    // (`applied`); spans met before the text wait in `spans`.
    bool applied = false;
    std::vector<StoredSpan> spans;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id") {
            id = in.text("id");
        } else if (key == "text") {
            body = in.text("text", QString());
            haveBody = true;
            // A second text has come after the spans were put on the first. They go back into the
            // waiting list and are checked against the new text at the end: a span from 0 to 4 on
            // "hello" no longer fits "hi" and is dropped.
            if (applied) {
                for (const AttributionSpan& span : node.text.spans())
                    spans.push_back({span.attribution, span.start, span.end});
                applied = false;
            }
        } else if (key == "attributions") {
            // A repeated list replaces the earlier one, so both the waiting spans and those
            // already on the text are thrown away.
            spans.clear();
            applied = haveBody;
            node.text = AttributedText(body);
            if (!in.list("attributions"))
                continue;
            std::size_t count = 0;
            while (in.cursor().nextItem()) {
                // Entries that are later dropped count as well, so the limit applies to what is
                // read, not to what is kept.
                in.countEntry(count++, DecodeLimits::kMaxListEntries, key);
                in.requireObject("attributions");
                std::optional<StoredSpan> span = readSpan(in);
                // readSpan has consumed the whole entry by now, so the loop can go on with the
                // next one.
                if (!span)
                    continue;
                if (applied)
                    applySpan(node.text, *span);
                else
                    spans.push_back(std::move(*span));
            }
        } else {
            in.cursor().skip();
        }
    }
    node.id = in.contentId(id);
    // Reached when there was no attribution list, when it came before the text, or when the text
    // was repeated. Only now is the final text known, so the waiting spans can be checked against
    // it.
    if (!applied) {
        node.text = AttributedText(body);
        for (const StoredSpan& span : spans)
            applySpan(node.text, span);
    }
    return node;
}

} // namespace

// The single instance, built on the first call. TextContent::kind() returns its address and
// TextContent::of() passes it to contentOfKind(), so both refer to the same object.
const TextKind& TextKind::get()
{
    static const TextKind kind;
    return kind;
}

const BlockKind* TextContent::kind() const
{
    return &TextKind::get();
}

BlockType TextKind::blockType(const BlockContent& content) const
{
    return static_cast<const TextContent&>(content).isReminder ? BlockType::reminder
                                                               : BlockType::text;
}

void TextKind::encode(const BlockContent& content, BlockWriter& out) const
{
    writeText(static_cast<const TextContent&>(content), out);
}

// An estimate made without encoding anything: 400 for the block's own fields, 96 for each node
// plus its id and text, and 112 for each span. One node with two spans gives 400 + 96 + 224 = 720
// plus the sizes of id and text. Raise the numbers when writeText gains fields.
std::size_t TextKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const TextContent*>(&content);
    std::size_t total = 0;
    total += 400;
    for (const DocNode& n : c->document.nodes())
        total += 96 + BlockWriter::textSize(n.id) + BlockWriter::textSize(n.text.text()) +
                 n.text.spans().size() * 112;
    return total;
}

std::unique_ptr<BlockContent> TextKind::duplicate(const BlockContent& content,
                                                  const QString& newId) const
{
    const auto* text = static_cast<const TextContent*>(&content);
    return copyTextContent(*text, newId);
}

// Expects the cursor to be inside the block's object already, whereas readParagraph enters its
// own. Missing keys keep the defaults of Style, unknown ones are skipped, and a repeated key
// overwrites the earlier value.
std::unique_ptr<BlockContent> TextKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    TextContent::Style style;
    std::vector<DocNode> nodes;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "fontSize")
            style.fontSize = in.real("fontSize", 12);
        else if (key == "align")
            style.align = alignFrom(in.shortText("align"));
        else if (key == "lineHeight")
            style.lineHeight = in.real("lineHeight", 1.4);
        else if (key == "headingLevel")
            style.headingLevel =
                int(std::clamp<std::int64_t>(in.integer("headingLevel").value_or(0), -1000, 1000));
        else if (key == "blockType")
            style.blockType = styleFrom(in.shortText("blockType"));
        else if (key == "isReminder")
            style.isReminder = in.boolean("isReminder", false);
        else if (key == "reminderDone")
            style.reminderDone = in.boolean("reminderDone", false);
        else if (key == "linkPageId")
            style.linkPageId = in.text("linkPageId");
        else if (key == "linkTargetBlockId")
            style.linkTargetBlockId = in.text("linkTargetBlockId");
        else if (key == "background")
            style.background = in.color("background");
        else if (key == "accentColor")
            style.accentColor = in.colorViaReal("accentColor");
        else if (key == "documentNodes") {
            // A repeated list replaces the nodes read so far instead of adding to them.
            nodes.clear();
            if (in.list("documentNodes")) {
                while (in.cursor().nextItem()) {
                    // Each entry read adds exactly one node, so the size of the list serves as the
                    // count.
                    in.countEntry(nodes.size(), DecodeLimits::kMaxListEntries, key);
                    in.requireObject("documentNodes");
                    nodes.push_back(readParagraph(in));
                }
            }
        } else
            in.cursor().skip();
    }
    // With no stored nodes the constructor adds an empty paragraph, so a decoded block has at
    // least one node.
    return std::make_unique<TextContent>(in.contentId(id), std::move(nodes), std::move(style));
}

QString TextKind::plainText(const BlockContent& content) const
{
    return static_cast<const TextContent&>(content).plainText();
}

// Shows the first paragraph only, while plainText() joins all text nodes. Without a paragraph it
// comes from the detached empty one, so the result is empty.
QString TextKind::previewText(const BlockContent& content) const
{
    return static_cast<const TextContent&>(content).paragraphNode().text.text().trimmed();
}

const TextContent* TextContent::of(const BlockContent* content)
{
    return contentOfKind<TextContent>(content, TextKind::get());
}

TextContent* TextContent::of(BlockContent* content)
{
    return contentOfKind<TextContent>(content, TextKind::get());
}

TextContent* TextContent::of(const BlockNode& block)
{
    // A const block still gives a pointer to content that can be changed, so this picks the
    // non-const overload.
    return of(block.content.get());
}

} // namespace tavora::notes
