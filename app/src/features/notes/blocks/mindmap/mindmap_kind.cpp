/*
 * Writes a mind map block to the stored document, reads it back and copies it. encode() and
 * decode() have to agree on the keys "mode", "heightOverride" and "data", with the map itself
 * nested as JSON under "data". Reading is lenient: unknown keys are skipped, and a missing or
 * unreadable map becomes a new one under the block's id. The kind holds no data, so one shared
 * instance serves all contents.
 */
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/core/log.h"
#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/mindmap/mindmap_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

// fromJson() reports bad data by throwing. The error is logged and a new map titled "Mind Map"
// takes its place, so one broken map does not stop the rest of the document from loading.
std::unique_ptr<MindmapContent> decodeMindmap(const QString& id, const Json& data)
{
    try {
        return std::make_unique<MindmapContent>(id, mindmap::MindMapData::fromJson(data));
    } catch (const std::exception& e) {
        logTagged(u"Persistence",
                  QStringLiteral("Mindmap decode error: ") + QString::fromUtf8(e.what()));
        return std::make_unique<MindmapContent>(id);
    }
}

} // namespace

const MindmapKind& MindmapKind::get()
{
    static const MindmapKind kind;
    return kind;
}

const BlockKind* MindmapContent::kind() const
{
    return &MindmapKind::get();
}

BlockType MindmapKind::blockType(const BlockContent&) const
{
    return BlockType::mindmap;
}

void MindmapKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const MindmapContent*>(&content);
    out.head("mindmap", content);
    // Each piece brings its own leading comma, as head() has already begun the object; the last
    // raw() closes it.
    out.raw(R"(,"mode":)");
    out.string(mindmapModeName(c->mode));
    out.raw(R"(,"heightOverride":)");
    out.optionalReal(c->heightOverride);
    out.raw(R"(,"data":)");
    out.embedded(c->mapData.toJson());
    out.raw('}');
}

std::size_t MindmapKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const MindmapContent*>(&content);
    std::size_t total = 0;
    // An estimate only: a root with ten branches gives 2048 + 11 * 1024 = 13312. The count is
    // widened first so that the product is computed as size_t.
    total += 2048 + std::size_t(c->mapData.nodeCount()) * 1024;
    return total;
}

std::unique_ptr<BlockContent> MindmapKind::duplicate(const BlockContent& content,
                                                     const QString& newId) const
{
    const auto* s = static_cast<const MindmapContent*>(&content);
    // The copy gets its own map. seedOnFirstShow is left false, so duplicating a block does not
    // add starter branches.
    auto c = std::make_unique<MindmapContent>(newId, s->mapData.deepCopy());
    c->mode = s->mode;
    c->heightOverride = s->heightOverride;
    return c;
}

std::unique_ptr<BlockContent> MindmapKind::decode(BlockReader& in, const QString& blockId) const
{
    // The keys may come in any order, so their values are gathered here and the content is built
    // after the loop.
    std::optional<QString> id;
    MindmapMode mode = MindmapMode::diagram;
    std::optional<double> heightOverride;
    std::optional<Json> data;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "mode")
            mode =
                in.shortText("mode") == "embedded" ? MindmapMode::embedded : MindmapMode::diagram;
        else if (key == "heightOverride")
            heightOverride = in.real("heightOverride");
        else if (key == "data") {
            // If the key is repeated the last one decides, even when it is not an object. Such a
            // value still has to be skipped to bring the cursor to the next key.
            data.reset();
            if (in.cursor().peek() == JsonCursor::Type::object)
                data = in.embedded("data");
            else
                in.cursor().skip();
        } else
            in.cursor().skip();
    }
    auto content = data ? decodeMindmap(in.contentId(id, &blockId), *data)
                        : std::make_unique<MindmapContent>(in.contentId(id, &blockId));
    // Set on whichever content was built, so mode and height survive a map that could not be read.
    content->mode = mode;
    content->heightOverride = heightOverride;
    return content;
}

QString MindmapKind::plainText(const BlockContent&) const
{
    return {};
}

const MindmapContent* MindmapContent::of(const BlockContent* content)
{
    return contentOfKind<MindmapContent>(content, MindmapKind::get());
}

MindmapContent* MindmapContent::of(BlockContent* content)
{
    return contentOfKind<MindmapContent>(content, MindmapKind::get());
}

} // namespace tavora::notes
