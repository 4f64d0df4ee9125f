/*
 * Stores, reads and copies drawings, each a list of strokes that are themselves lists of points.
 * encode nests them in JSON in that shape, and decode walks the same nesting and throws on a
 * malformed point. The content object is created only once everything has been read. One shared
 * kind object serves all drawings, and DrawingContent::of uses it to tell a drawing from other
 * content.
 */
#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/drawing/drawing_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const DrawingKind& DrawingKind::get()
{
    static const DrawingKind kind;
    return kind;
}

const BlockKind* DrawingContent::kind() const
{
    return &DrawingKind::get();
}

BlockType DrawingKind::blockType(const BlockContent&) const
{
    return BlockType::drawing;
}

void DrawingKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const DrawingContent*>(&content);
    out.head("drawing", content);
    out.raw(R"(,"strokes":[)");
    // Commas go before each item but the first, so empty lists stay valid JSON. A one-point stroke
    // and an empty one give [[{"x":0.5,"y":1.5}],[]].
    for (std::size_t i = 0; i < c->strokes.size(); ++i) {
        if (i)
            out.raw(',');
        out.raw('[');
        for (std::size_t j = 0; j < c->strokes[i].size(); ++j) {
            if (j)
                out.raw(',');
            out.raw(R"({"x":)");
            out.real(c->strokes[i][j].x);
            out.raw(R"(,"y":)");
            out.real(c->strokes[i][j].y);
            out.raw('}');
        }
        out.raw(']');
    }
    out.raw("]}");
}

// A rough size from the counts alone, without formatting any number: 8 for each stroke and 64 for
// each point, so one stroke of 10 points counts as 648.
std::size_t DrawingKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const DrawingContent*>(&content);
    std::size_t total = 0;
    for (const auto& stroke : c->strokes)
        total += 8 + stroke.size() * 64;
    return total;
}

std::unique_ptr<BlockContent> DrawingKind::duplicate(const BlockContent& content,
                                                     const QString& newId) const
{
    const auto* s = static_cast<const DrawingContent*>(&content);
    auto c = std::make_unique<DrawingContent>(newId);
    // Copies the nested vectors in full, so later edits to one drawing do not reach the other.
    c->strokes = s->strokes;
    return c;
}

std::unique_ptr<BlockContent> DrawingKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    std::vector<std::vector<Point>> strokes;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id") {
            id = in.text("id");
        } else if (key == "strokes") {
            // A repeated "strokes" key starts over, so the last list wins instead of being joined
            // to the first.
            strokes.clear();
            // On false the drawing is left without strokes and reading goes on with the next key.
            if (!in.list("strokes"))
                continue;
            // Runs on across strokes, so the limit holds for the points of all strokes together:
            // two strokes of 3 points pass 0 to 5 to countEntry.
            std::size_t total = 0;
            while (in.cursor().nextItem()) {
                if (in.cursor().peek() != JsonCursor::Type::array)
                    BlockReader::typeError("strokes", "a list of lists");
                in.cursor().enterArray();
                // The reference stays valid while this stroke fills, as strokes does not grow
                // again before the next outer item.
                std::vector<Point>& stroke = strokes.emplace_back();
                while (in.cursor().nextItem()) {
                    in.countEntry(total++, DecodeLimits::kMaxListEntries, "strokes");
                    in.requireObject("strokes");
                    in.cursor().enterObject();
                    // Optionals tell a missing coordinate from a stored 0.
                    std::optional<double> x, y;
                    std::string_view coordinate;
                    while (in.cursor().nextKey(coordinate)) {
                        if (coordinate == "x")
                            x = in.real("x");
                        else if (coordinate == "y")
                            y = in.real("y");
                        else
                            in.cursor().skip();
                    }
                    // One incomplete point fails the whole decode; it is neither dropped nor
                    // filled with a default.
                    if (!x || !y)
                        throw JsonTypeError("a point needs \"x\" and \"y\"");
                    stroke.push_back({*x, *y});
                }
            }
        } else {
            in.cursor().skip();
        }
    }
    auto drawing = std::make_unique<DrawingContent>(in.contentId(id));
    drawing->strokes = std::move(strokes);
    return drawing;
}

QString DrawingKind::plainText(const BlockContent&) const
{
    return {};
}

const DrawingContent* DrawingContent::of(const BlockContent* content)
{
    return contentOfKind<DrawingContent>(content, DrawingKind::get());
}

DrawingContent* DrawingContent::of(BlockContent* content)
{
    return contentOfKind<DrawingContent>(content, DrawingKind::get());
}

} // namespace tavora::notes
