/*
 * Writes diagram blocks as JSON, reads them back and copies them. Both readers walk the keys in
 * whatever order they come, skip unknown ones and build the result only after the last key. Absent
 * optional values fall back to the defaults, while a shape without its full geometry is an error.
 * A key added to the writer needs a matching branch in the reader, or its value is dropped on
 * load.
 */
#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/diagram/diagram_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

DiagramShape readShape(BlockReader& in)
{
    DiagramShape s;
    std::optional<QString> id;
    // Optional so that a missing number can be told from a stored 0, which is a valid position.
    std::optional<double> x, y, width, height;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "type")
            s.type = shapeTypeFromStored(in.enumName());
        else if (key == "x")
            x = in.real("x");
        else if (key == "y")
            y = in.real("y");
        else if (key == "width")
            width = in.real("width");
        else if (key == "height")
            height = in.real("height");
        else if (key == "fill")
            s.fill = in.color("fill");
        else if (key == "stroke")
            s.stroke = in.color("stroke", 0xFF1F2937u);
        else if (key == "strokeWidth")
            s.strokeWidth = in.real("strokeWidth", 2);
        else if (key == "text")
            s.text = in.text("text", QString());
        else
            in.cursor().skip();
    }
    // Can only be checked after the loop, as the keys have no fixed order. The exception is not
    // caught in this file, so one such shape ends the decoding of the whole diagram.
    if (!x || !y || !width || !height)
        throw JsonTypeError("a shape needs \"x\", \"y\", \"width\" and \"height\"");
    s.id = in.contentId(id);
    s.x = *x;
    s.y = *y;
    s.width = *width;
    s.height = *height;
    return s;
}

} // namespace

const DiagramKind& DiagramKind::get()
{
    // Built on the first call and shared from then on, so every diagram reports the same kind
    // object.
    static const DiagramKind kind;
    return kind;
}

const BlockKind* DiagramContent::kind() const
{
    return &DiagramKind::get();
}

BlockType DiagramKind::blockType(const BlockContent&) const
{
    return BlockType::diagram;
}

void DiagramKind::encode(const BlockContent& content, BlockWriter& out) const
{
    // The cast is unchecked: callers must pass content of this kind.
    const auto* c = static_cast<const DiagramContent*>(&content);
    out.head("diagram", content);
    // Starts with a comma because the object opened by `head` is still open; the last line of this
    // method closes it.
    out.raw(R"(,"height":)");
    out.real(c->height, 300);
    out.raw(R"(,"shapes":[)");
    // Puts commas between shapes only, so a diagram without shapes gives an empty list.
    bool first = true;
    for (const DiagramShape& s : c->shapes) {
        if (!first)
            out.raw(',');
        first = false;
        out.raw(R"({"id":)");
        out.string(s.id);
        out.raw(R"(,"type":)");
        // Stored by name, so reordering the enum does not change the meaning of saved documents.
        out.string(shapeTypeName(s.type));
        out.raw(R"(,"x":)");
        out.real(s.x);
        out.raw(R"(,"y":)");
        out.real(s.y);
        out.raw(R"(,"width":)");
        out.real(s.width);
        out.raw(R"(,"height":)");
        out.real(s.height);
        out.raw(R"(,"fill":)");
        out.optionalColor(s.fill);
        out.raw(R"(,"stroke":)");
        out.color(s.stroke);
        out.raw(R"(,"strokeWidth":)");
        out.real(s.strokeWidth, 2);
        out.raw(R"(,"text":)");
        out.string(s.text);
        out.raw('}');
    }
    out.raw("]}");
}

std::size_t DiagramKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const DiagramContent*>(&content);
    std::size_t total = 0;
    // A rough estimate that ignores the length of texts: two shapes give 64 + 512 = 576.
    total += 64 + c->shapes.size() * 256;
    return total;
}

std::unique_ptr<BlockContent> DiagramKind::duplicate(const BlockContent& content,
                                                     const QString& newId) const
{
    const auto* s = static_cast<const DiagramContent*>(&content);
    auto c = std::make_unique<DiagramContent>(newId);
    // Shapes keep their ids, so the same shape id can occur in the original and in its copy; only
    // the content gets a new one.
    c->shapes = s->shapes;
    c->height = s->height;
    return c;
}

std::unique_ptr<BlockContent> DiagramKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    double height = 300;
    std::vector<DiagramShape> shapes;
    std::string_view key;
    // Unlike `readShape`, this does not enter the object, so the caller must have done so.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "height")
            height = in.real("height", 300);
        else if (key == "shapes") {
            // If the key is repeated, the last list wins instead of being appended to the first.
            shapes.clear();
            if (in.list("shapes")) {
                while (in.cursor().nextItem()) {
                    // Checked before the shape is read, so an overlong list is caught before it
                    // grows further.
                    in.countEntry(shapes.size(), DecodeLimits::kMaxListEntries, key);
                    in.requireObject("shapes");
                    shapes.push_back(readShape(in));
                }
            }
        } else
            in.cursor().skip();
    }
    auto diagram = std::make_unique<DiagramContent>(in.contentId(id));
    diagram->height = height;
    diagram->shapes = std::move(shapes);
    return diagram;
}

QString DiagramKind::plainText(const BlockContent&) const
{
    // Texts inside shapes are not part of the block's plain text.
    return {};
}

const DiagramContent* DiagramContent::of(const BlockContent* content)
{
    return contentOfKind<DiagramContent>(content, DiagramKind::get());
}

DiagramContent* DiagramContent::of(BlockContent* content)
{
    return contentOfKind<DiagramContent>(content, DiagramKind::get());
}

} // namespace tavora::notes
