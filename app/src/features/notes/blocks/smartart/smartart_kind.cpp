/*
 * Saves, loads and copies SmartArt blocks, leaving the JSON itself to SmartArtParser. kind() hands
 * out the one shared SmartArtKind, and the typed of() functions compare against that same object.
 * encode, encodedSizeHint and duplicate cast their content unchecked, so they must be given a
 * SmartArtContent.
 */
#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/smartart/smartart_content.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/smartart/smartart_parser.h"

namespace tavora::notes {

const SmartArtKind& SmartArtKind::get()
{
    static const SmartArtKind kind;
    return kind;
}

const BlockKind* SmartArtContent::kind() const
{
    return &SmartArtKind::get();
}

BlockType SmartArtKind::blockType(const BlockContent&) const
{
    return BlockType::smartart;
}

void SmartArtKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const SmartArtContent*>(&content);
    Json object = smartart::SmartArtParser::toJson(c->data);
    object["id"] = content.id().toStdString(); // the block content's id is the one kept
    out.embedded(object);
}

std::size_t SmartArtKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const SmartArtContent*>(&content);
    std::size_t total = 0;
    // A flat 512 plus 512 for each entry in nodes, so three nodes give 2048.
    total += 512 + c->data.nodes.size() * 512;
    return total;
}

std::unique_ptr<BlockContent> SmartArtKind::duplicate(const BlockContent& content,
                                                      const QString& newId) const
{
    const auto* s = static_cast<const SmartArtContent*>(&content);
    std::vector<smartart::SmartArtNode> nodes;
    nodes.reserve(s->data.nodes.size());
    for (const smartart::SmartArtNode& node : s->data.nodes)
        nodes.push_back(node.clone());
    // Layout, theme and height override carry over and the nodes are the clones made above; newId
    // takes the place of the source's id.
    return std::make_unique<SmartArtContent>(smartart::SmartArtContent(
        newId, s->data.layout, s->data.themeId, std::move(nodes), s->data.heightOverride));
}

std::unique_ptr<BlockContent> SmartArtKind::decode(BlockReader& in, const QString&) const
{
    // The block id passed in is not used: the id is the one fromJson puts in the diagram, and the
    // constructor gives it to the base too.
    return std::make_unique<SmartArtContent>(smartart::SmartArtParser::fromJson(in.wholeContent()));
}

QString SmartArtKind::plainText(const BlockContent&) const
{
    return {};
}

const SmartArtContent* SmartArtContent::of(const BlockContent* content)
{
    return contentOfKind<SmartArtContent>(content, SmartArtKind::get());
}

SmartArtContent* SmartArtContent::of(BlockContent* content)
{
    return contentOfKind<SmartArtContent>(content, SmartArtKind::get());
}

} // namespace tavora::notes
