/*
 * Maps note enums to the names they are stored under and back, and routes block operations to the
 * BlockKind that the block's content reports. Name lookup goes through fixed tables indexed by
 * enum value, so enum order and table order form one contract. Plain text, preview and duplication
 * ask content.kind() first. Without a kind, reading text gives an empty string, while inferring a
 * type or duplicating throws ModelError.
 */
#include "src/features/notes/model/document_model.h"

#include "src/features/notes/blocks/block_kind.h"

#include <QDateTime>
#include <array>
#include <chrono>
#include <string>

namespace tavora::notes {

namespace {

// Entries follow the order of BlockType, because the enum value is the index: spacer is 16 and so
// is its name. BlockType::other is 18, one past the end, and therefore has no name here. A new
// type needs its name at the same position.
constexpr std::array<const char16_t*, 18> kBlockTypeNames{
    u"text",  u"reminder", u"table",   u"flashcards", u"image",   u"file",
    u"code",  u"quote",    u"divider", u"math",       u"graph",   u"chart",
    u"diagram", u"drawing", u"mindmap", u"smartart",  u"spacer",  u"pageBreak"};
constexpr std::array<const char16_t*, 5> kShapeTypeNames{u"rectangle", u"ellipse", u"line",
                                                         u"arrow", u"text"};
constexpr std::array<const char16_t*, 6> kChartTypeNames{u"bar",     u"line",      u"pie",
                                                         u"scatter", u"histogram", u"box"};
constexpr std::array<const char16_t*, 2> kMindmapModeNames{u"diagram", u"embedded"};
constexpr std::array<const char16_t*, 5> kTextBlockTypeNames{u"body", u"quote", u"code",
                                                             u"bulletList", u"numberedList"};

// Linear, case-sensitive search; the result is cast straight to the enum, and -1 means no match.
template <std::size_t N> int indexOfName(const std::array<const char16_t*, N>& names, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QStringView(names[i]))
            return int(i);
    }
    return -1;
}

} // namespace

QString blockTypeName(BlockType type)
{
    if (std::size_t(type) >= kBlockTypeNames.size())
        return {};
    return QString::fromUtf16(kBlockTypeNames[std::size_t(type)]);
}

std::optional<BlockType> blockTypeFromName(QStringView name)
{
    const int i = indexOfName(kBlockTypeNames, name);
    if (i < 0)
        return std::nullopt;
    return BlockType(i);
}

QString textBlockTypeName(TextBlockType type)
{
    return QString::fromUtf16(kTextBlockTypeNames[std::size_t(type)]);
}

TextBlockType textBlockTypeFromStored(QStringView name)
{
    const int i = indexOfName(kTextBlockTypeNames, name);
    // An unknown stored name falls back to body instead of failing, so the caller can't tell it
    // from a real body.
    return i < 0 ? TextBlockType::body : TextBlockType(i);
}

QString shapeTypeName(ShapeType type)
{
    return QString::fromUtf16(kShapeTypeNames[std::size_t(type)]);
}
QString chartTypeName(ChartType type)
{
    return QString::fromUtf16(kChartTypeNames[std::size_t(type)]);
}
QString mindmapModeName(MindmapMode mode)
{
    return QString::fromUtf16(kMindmapModeNames[std::size_t(mode)]);
}
ShapeType shapeTypeFromStored(QStringView name)
{
    const int i = indexOfName(kShapeTypeNames, name);
    return i < 0 ? ShapeType::rectangle : ShapeType(i);
}
ChartType chartTypeFromStored(QStringView name)
{
    const int i = indexOfName(kChartTypeNames, name);
    return i < 0 ? ChartType::bar : ChartType(i);
}
MindmapMode mindmapModeFromStored(QStringView name)
{
    const int i = indexOfName(kMindmapModeNames, name);
    return i < 0 ? MindmapMode::diagram : MindmapMode(i);
}

// ---- BlockNode, DocumentPageData

BlockType BlockNode::inferBlockType(const BlockContent& content)
{
    if (const BlockKind* kind = content.kind())
        return kind->blockType(content);
    throw ModelError(std::string("Unknown block content type: ") + content.typeName());
}

// Members initialise in declaration order, so content is already moved in when the type is
// inferred. It must be read through this->content, since the parameter is empty by then, and it
// must not be null.
BlockNode::BlockNode(QString id, std::unique_ptr<BlockContent> content)
    : id(std::move(id)), content(std::move(content)), type(inferBlockType(*this->content))
{
}

BlockNode::BlockNode(QString id, std::unique_ptr<BlockContent> content, BlockType type)
    : id(std::move(id)), content(std::move(content)), type(type)
{
}

QString blockPlainText(const BlockNode& block)
{
    // Tolerates both a node without content and content without a kind.
    const BlockKind* kind = block.content ? block.content->kind() : nullptr;
    return kind ? kind->plainText(*block.content) : QString();
}

QString blockPreviewText(const BlockNode& block)
{
    const BlockKind* kind = block.content ? block.content->kind() : nullptr;
    return kind ? kind->previewText(*block.content) : QString();
}

void DocumentPageData::dispose()
{
    for (BlockNode& node : nodes)
        node.dispose();
}

BlockNode duplicateBlockNode(const BlockNode& node, const QString& newBlockId,
                             const QString& newContentId)
{
    const BlockKind* kind = node.content->kind();
    if (!kind)
        throw ModelError(std::string("Cannot duplicate content of type ") +
                         node.content->typeName());
    // The type is passed on rather than inferred again, so a block explicitly typed text stays
    // text even if its content would infer as reminder.
    return BlockNode(newBlockId, kind->duplicate(*node.content, newContentId), node.type);
}

} // namespace tavora::notes
