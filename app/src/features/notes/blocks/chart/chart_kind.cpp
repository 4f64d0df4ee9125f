/*
 * Turns charts into JSON and back, copies them and gives typed access to them, through one shared
 * ChartKind object. encode writes the fields in a fixed order; decode takes them in whatever order
 * they come, filling a scratch chart first and the returned one at the end. A field added to
 * ChartContent needs a line in encode, in duplicate, in decode's key loop and in decode's final
 * copy, or its value is dropped on saving, copying or loading.
 */
#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/chart/chart_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

// Reads one series. The cursor must stand at an object, which decode checks with requireObject
// before calling; the key loop then runs to that object's end.
ChartSeries readChartSeries(BlockReader& in)
{
    ChartSeries s;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "name")
            s.name = in.text("name", QStringLiteral("Series"));
        else if (key == "color")
            s.color = in.color("color", 0xFF2563EBu);
        else if (key == "values") {
            // A repeated "values" key replaces the earlier list instead of adding to it.
            s.values.clear();
            if (in.list("values")) {
                while (in.cursor().nextItem()) {
                    // Runs before the append, so the count passed is that of the numbers already
                    // held: 0 for the first one.
                    in.countEntry(s.values.size(), DecodeLimits::kMaxListEntries, "values");
                    // Peeks at the type before number() reads the value, so a string or null in
                    // the list is reported as a type error.
                    if (in.cursor().peek() != JsonCursor::Type::number)
                        BlockReader::typeError("values", "a list of numbers");
                    s.values.push_back(BlockReader::toDouble(in.cursor().number()));
                }
            }
        } else
            in.cursor().skip();
    }
    return s;
}

} // namespace

const ChartKind& ChartKind::get()
{
    // Built on the first call and kept until the program ends, so the address that
    // ChartContent::kind() hands out stays valid and is the same for all charts.
    static const ChartKind kind;
    return kind;
}

const BlockKind* ChartContent::kind() const
{
    return &ChartKind::get();
}

BlockType ChartKind::blockType(const BlockContent&) const
{
    return BlockType::chart;
}

// The cast is unchecked, so the content has to be a chart. The pieces join up by hand: head leaves
// the object open, the following raw keys bring their own leading comma, and the last "]}" closes
// both the series list and the object.
void ChartKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto& c = static_cast<const ChartContent&>(content);
    out.head("chart", c);
    out.raw(R"(,"height":)");
    out.real(c.height, 300);
    out.raw(R"(,"title":)");
    out.string(c.title);
    out.raw(R"(,"type":)");
    out.string(chartTypeName(c.type));
    out.raw(R"(,"categories":)");
    out.textList(c.categories);
    out.raw(R"(,"linkedTableId":)");
    out.optionalText(c.linkedTableId);
    out.raw(R"(,"showLegend":)");
    out.boolean(c.showLegend);
    out.raw(R"(,"bins":)");
    out.integer(c.bins);
    out.raw(R"(,"showMean":)");
    out.boolean(c.showMean);
    out.raw(R"(,"showMedian":)");
    out.boolean(c.showMedian);
    out.raw(R"(,"series":[)");
    bool first = true;
    for (const ChartSeries& s : c.series) {
        if (!first)
            out.raw(',');
        first = false;
        out.raw(R"({"name":)");
        out.string(s.name);
        out.raw(R"(,"color":)");
        out.color(s.color);
        out.raw(R"(,"values":[)");
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            if (i)
                out.raw(',');
            out.real(s.values[i]);
        }
        out.raw("]}");
    }
    out.raw("]}");
}

// Estimates the length from counts alone: 320 for the chart, 96 per series and 32 per value. Two
// series of ten values give 320 + 2 * (96 + 320) = 1152.
std::size_t ChartKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const ChartContent*>(&content);
    std::size_t total = 0;
    total += 320;
    for (const ChartSeries& series : c->series)
        total += 96 + series.values.size() * 32;
    return total;
}

std::unique_ptr<BlockContent> ChartKind::duplicate(const BlockContent& content,
                                                   const QString& newId) const
{
    const auto* s = static_cast<const ChartContent*>(&content);
    // The constructor takes four of the fields; the rest are copied one by one below.
    // linkedTableId is kept as it is, so the copy points to the same table as its source.
    auto c = std::make_unique<ChartContent>(newId, s->type, s->categories, s->series);
    c->height = s->height;
    c->title = s->title;
    c->linkedTableId = s->linkedTableId;
    c->showLegend = s->showLegend;
    c->bins = s->bins;
    c->showMean = s->showMean;
    c->showMedian = s->showMedian;
    return c;
}

std::unique_ptr<BlockContent> ChartKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    // Scratch chart with an empty id, since the id may come after other keys. Fields whose key is
    // absent keep the values ChartContent starts with; the fallbacks passed to the readers below
    // play a part only when the key is there.
    auto chart = std::make_unique<ChartContent>(QString(), ChartType::bar, QStringList(),
                                                std::vector<ChartSeries>());
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "height")
            chart->height = in.real("height", 300);
        else if (key == "title")
            chart->title = in.text("title", QString());
        else if (key == "type")
            chart->type = chartTypeFromStored(in.enumName());
        else if (key == "categories")
            chart->categories = in.textList("categories");
        else if (key == "linkedTableId")
            chart->linkedTableId = in.text("linkedTableId");
        else if (key == "showLegend")
            chart->showLegend = in.boolean("showLegend", true);
        else if (key == "bins")
            chart->bins = BlockReader::truncateReal(in.real("bins", 8));
        else if (key == "showMean")
            chart->showMean = in.boolean("showMean", false);
        else if (key == "showMedian")
            chart->showMedian = in.boolean("showMedian", false);
        else if (key == "series") {
            // As with "values", a second "series" key starts over, so the last one wins.
            chart->series.clear();
            if (in.list("series")) {
                while (in.cursor().nextItem()) {
                    in.countEntry(chart->series.size(), DecodeLimits::kMaxListEntries, key);
                    in.requireObject("series");
                    chart->series.push_back(readChartSeries(in));
                }
            }
        } else
            in.cursor().skip();
    }
    // The real chart is made here, once the id is settled by contentId, which also gets the case
    // of no stored id as an empty optional. Texts and lists are moved, so the scratch chart is
    // spent afterwards.
    auto out = std::make_unique<ChartContent>(
        in.contentId(id), chart->type, std::move(chart->categories), std::move(chart->series));
    out->height = chart->height;
    out->title = std::move(chart->title);
    out->linkedTableId = std::move(chart->linkedTableId);
    out->showLegend = chart->showLegend;
    out->bins = chart->bins;
    out->showMean = chart->showMean;
    out->showMedian = chart->showMedian;
    return out;
}

// A chart yields no plain text, not even its title.
QString ChartKind::plainText(const BlockContent&) const
{
    return {};
}

// Null for no content and for content of another kind; content_of_test.cpp checks this for both
// overloads.
const ChartContent* ChartContent::of(const BlockContent* content)
{
    return contentOfKind<ChartContent>(content, ChartKind::get());
}

ChartContent* ChartContent::of(BlockContent* content)
{
    return contentOfKind<ChartContent>(content, ChartKind::get());
}

} // namespace tavora::notes
