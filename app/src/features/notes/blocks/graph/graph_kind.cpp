/*
 * Turns a graph's content into JSON and back, copies it, and ties GraphContent to the one
 * GraphKind instance. encode writes the keys in a fixed order, while decode accepts them in any
 * order, skips unknown ones and leaves the member defaults in place for missing ones. The defaults
 * therefore appear in the content struct, in encode and in decode, and have to agree. A new field
 * must be added to encode, to decode both where it is read and where it is handed over, and to
 * duplicate, or it is silently lost on one of these paths.
 */
#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/graph/graph_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

// Expects the cursor at the start of an object, which decode checks beforehand. Fields whose key
// is absent keep the initial values of PlotFunction.
PlotFunction readFunction(BlockReader& in)
{
    PlotFunction f;
    std::optional<QString> id;
    in.cursor().enterObject();
    std::string_view key;
    // The value of an unknown key has to be skipped, otherwise the cursor would stand on that
    // value when the next key is asked for.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "expression")
            f.expression = in.text("expression", QString());
        else if (key == "color")
            f.color = in.color("color", 0xFF2563EBu);
        else if (key == "visible")
            f.visible = in.boolean("visible", true);
        else
            in.cursor().skip();
    }
    // Settled after the loop because the id may come after other keys or be absent, in which case
    // an empty optional is passed on.
    f.id = in.contentId(id);
    return f;
}

// Works like readFunction. linkedTableId is read without a fallback, so it can stay empty, which
// means no linked table.
GraphSeries readGraphSeries(BlockReader& in)
{
    GraphSeries s;
    std::optional<QString> id;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "name")
            s.name = in.text("name", QStringLiteral("Data"));
        else if (key == "color")
            s.color = in.color("color", 0xFFDC2626u);
        else if (key == "showLine")
            s.showLine = in.boolean("showLine", false);
        else if (key == "showDots")
            s.showDots = in.boolean("showDots", true);
        else if (key == "fit")
            s.fit = in.boolean("fit", false);
        else if (key == "linkedTableId")
            s.linkedTableId = in.text("linkedTableId");
        else if (key == "points")
            s.points = in.flatPoints("points");
        else
            in.cursor().skip();
    }
    s.id = in.contentId(id);
    return s;
}

} // namespace

const GraphKind& GraphKind::get()
{
    // Built on the first call and shared from then on; the language makes this initialisation safe
    // across threads.
    static const GraphKind kind;
    return kind;
}

const BlockKind* GraphContent::kind() const
{
    return &GraphKind::get();
}

BlockType GraphKind::blockType(const BlockContent&) const
{
    return BlockType::graph;
}

// The content must be a GraphContent, as the cast is unchecked. head leaves the JSON object open,
// so each piece that follows starts with a comma and the last one closes the object.
void GraphKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto& c = static_cast<const GraphContent&>(content);
    out.head("graph", c);
    out.raw(R"(,"height":)");
    // The second argument repeats the default height of GraphContent, as the window bounds below
    // do with theirs.
    out.real(c.height, 320);
    out.raw(R"(,"xMin":)");
    out.real(c.xMin, -10);
    out.raw(R"(,"xMax":)");
    out.real(c.xMax, 10);
    out.raw(R"(,"yMin":)");
    out.real(c.yMin, -7);
    out.raw(R"(,"yMax":)");
    out.real(c.yMax, 7);
    out.raw(R"(,"degrees":)");
    out.boolean(c.degrees);
    out.raw(R"(,"showGrid":)");
    out.boolean(c.showGrid);
    out.raw(R"(,"parameters":{)");
    // Puts a comma before each entry except the first. QMap iterates in key order, so equal
    // parameters are written in the same order whatever order they were added in.
    bool first = true;
    for (auto it = c.parameters.begin(); it != c.parameters.end(); ++it) {
        if (!first)
            out.raw(',');
        first = false;
        out.string(it.key());
        out.raw(':');
        out.real(it.value());
    }
    out.raw(R"(},"showRoots":)");
    out.boolean(c.showRoots);
    out.raw(R"(,"showIntersections":)");
    out.boolean(c.showIntersections);
    out.raw(R"(,"tangentX":)");
    out.optionalReal(c.tangentX);
    out.raw(R"(,"areaFrom":)");
    out.optionalReal(c.areaFrom);
    out.raw(R"(,"areaTo":)");
    out.optionalReal(c.areaTo);
    out.raw(R"(,"functions":[)");
    // The flag is shared by the three lists and must be reset before each; otherwise a list after
    // a filled one would begin with a comma and the JSON would be invalid.
    first = true;
    for (const PlotFunction& f : c.functions) {
        if (!first)
            out.raw(',');
        first = false;
        out.raw(R"({"id":)");
        out.string(f.id);
        out.raw(R"(,"expression":)");
        out.string(f.expression);
        out.raw(R"(,"color":)");
        out.color(f.color);
        out.raw(R"(,"visible":)");
        out.boolean(f.visible);
        out.raw('}');
    }
    out.raw(R"(],"dataSeries":[)");
    first = true;
    for (const GraphSeries& s : c.dataSeries) {
        if (!first)
            out.raw(',');
        first = false;
        out.raw(R"({"id":)");
        out.string(s.id);
        out.raw(R"(,"name":)");
        out.string(s.name);
        out.raw(R"(,"color":)");
        out.color(s.color);
        out.raw(R"(,"showLine":)");
        out.boolean(s.showLine);
        out.raw(R"(,"showDots":)");
        out.boolean(s.showDots);
        out.raw(R"(,"fit":)");
        out.boolean(s.fit);
        out.raw(R"(,"linkedTableId":)");
        out.optionalText(s.linkedTableId);
        out.raw(R"(,"points":)");
        out.flatPoints(s.points);
        out.raw('}');
    }
    // Closes the data series list and then the object that head opened.
    out.raw("]}");
}

// A rough size that ignores the lengths of names and expressions, so the real text may be longer.
// Two functions and one series of three points give 512 + 256 + 192 + 192 = 1152.
std::size_t GraphKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const GraphContent*>(&content);
    std::size_t total = 0;
    total += 512 + c->functions.size() * 128;
    for (const GraphSeries& series : c->dataSeries)
        total += 192 + series.points.size() * 64;
    return total;
}

// Only the block's content gets the new id; functions and series keep theirs. The lists are copied
// by value, so later edits of one graph do not reach the other.
std::unique_ptr<BlockContent> GraphKind::duplicate(const BlockContent& content,
                                                   const QString& newId) const
{
    const auto* s = static_cast<const GraphContent*>(&content);
    auto c = std::make_unique<GraphContent>(newId);
    c->height = s->height;
    c->functions = s->functions;
    c->xMin = s->xMin;
    c->xMax = s->xMax;
    c->yMin = s->yMin;
    c->yMax = s->yMax;
    c->degrees = s->degrees;
    c->showGrid = s->showGrid;
    c->dataSeries = s->dataSeries;
    c->parameters = s->parameters;
    c->showRoots = s->showRoots;
    c->showIntersections = s->showIntersections;
    c->tangentX = s->tangentX;
    c->areaFrom = s->areaFrom;
    c->areaTo = s->areaTo;
    return c;
}

// Starts inside the object, at its first key. Values are gathered in a content without an id,
// because the id goes to the constructor and is known only after the last key.
std::unique_ptr<BlockContent> GraphKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    auto graph = std::make_unique<GraphContent>(QString());
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "height")
            graph->height = in.real("height", 320);
        else if (key == "xMin")
            graph->xMin = in.real("xMin", -10);
        else if (key == "xMax")
            graph->xMax = in.real("xMax", 10);
        else if (key == "yMin")
            graph->yMin = in.real("yMin", -7);
        else if (key == "yMax")
            graph->yMax = in.real("yMax", 7);
        else if (key == "degrees")
            graph->degrees = in.boolean("degrees", false);
        else if (key == "showGrid")
            graph->showGrid = in.boolean("showGrid", true);
        else if (key == "parameters") {
            // Clearing first makes a repeated key replace the earlier entries instead of adding to
            // them; the two lists below do the same.
            graph->parameters.clear();
            if (in.object("parameters")) {
                std::string_view name;
                while (in.cursor().nextKey(name)) {
                    // Checked before the insertion, so the limit applies before the map grows.
                    in.countEntry(std::size_t(graph->parameters.size()),
                                  DecodeLimits::kMaxListEntries, "parameters");
                    // `name` is just a view of the key, so it is converted to a string of its own
                    // before the cursor moves on to the number.
                    const QString parameter = BlockReader::fromUtf8(name);
                    if (in.cursor().peek() != JsonCursor::Type::number)
                        BlockReader::typeError("parameters", "an object of numbers");
                    // A name that occurs twice keeps its last value.
                    graph->parameters.insert(parameter,
                                             BlockReader::toDouble(in.cursor().number()));
                }
            }
        } else if (key == "showRoots")
            graph->showRoots = in.boolean("showRoots", false);
        else if (key == "showIntersections")
            graph->showIntersections = in.boolean("showIntersections", false);
        else if (key == "tangentX")
            graph->tangentX = in.real("tangentX");
        else if (key == "areaFrom")
            graph->areaFrom = in.real("areaFrom");
        else if (key == "areaTo")
            graph->areaTo = in.real("areaTo");
        else if (key == "functions") {
            graph->functions.clear();
            if (in.list("functions")) {
                while (in.cursor().nextItem()) {
                    in.countEntry(graph->functions.size(), DecodeLimits::kMaxListEntries, key);
                    // readFunction enters the object without a check of its own, so the type has
                    // to be verified here.
                    in.requireObject("functions");
                    graph->functions.push_back(readFunction(in));
                }
            }
        } else if (key == "dataSeries") {
            graph->dataSeries.clear();
            if (in.list("dataSeries")) {
                while (in.cursor().nextItem()) {
                    in.countEntry(graph->dataSeries.size(), DecodeLimits::kMaxListEntries, key);
                    in.requireObject("dataSeries");
                    graph->dataSeries.push_back(readGraphSeries(in));
                }
            }
        } else
            in.cursor().skip();
    }
    // From here on each field must be handed over by hand. The lists and parameters are moved,
    // since the temporary content is dropped on return.
    auto out = std::make_unique<GraphContent>(in.contentId(id));
    out->height = graph->height;
    out->functions = std::move(graph->functions);
    out->xMin = graph->xMin;
    out->xMax = graph->xMax;
    out->yMin = graph->yMin;
    out->yMax = graph->yMax;
    out->degrees = graph->degrees;
    out->showGrid = graph->showGrid;
    out->dataSeries = std::move(graph->dataSeries);
    out->parameters = std::move(graph->parameters);
    out->showRoots = graph->showRoots;
    out->showIntersections = graph->showIntersections;
    out->tangentX = graph->tangentX;
    out->areaFrom = graph->areaFrom;
    out->areaTo = graph->areaTo;
    return out;
}

// Empty even when there are expressions or series names: a graph contributes no plain text.
QString GraphKind::plainText(const BlockContent&) const
{
    return {};
}

const GraphContent* GraphContent::of(const BlockContent* content)
{
    return contentOfKind<GraphContent>(content, GraphKind::get());
}

GraphContent* GraphContent::of(BlockContent* content)
{
    return contentOfKind<GraphContent>(content, GraphKind::get());
}

} // namespace tavora::notes
