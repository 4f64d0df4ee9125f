#include "src/features/notes/model/document_model.h"

#include "src/features/notes/blocks/block_kind.h"

#include <QDateTime>
#include <array>
#include <chrono>
#include <string>

namespace tavora::notes {

namespace {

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

BlockNode::BlockNode(QString id, std::unique_ptr<BlockContent> content)
    : id(std::move(id)), content(std::move(content)), type(inferBlockType(*this->content))
{
}

BlockNode::BlockNode(QString id, std::unique_ptr<BlockContent> content, BlockType type)
    : id(std::move(id)), content(std::move(content)), type(type)
{
}

void DocumentPageData::dispose()
{
    for (BlockNode& node : nodes)
        node.dispose();
}

// ---- Duplication

namespace {

AttributedText cloneAttributed(const AttributedText& text)
{
    AttributedText copy(text.text());
    if (text.text().isEmpty())
        return copy;
    for (const AttributionSpan& span : text.spansInRange(0, text.length() - 1))
        copy.addAttribution(span.attribution, span.start, span.end);
    return copy;
}

std::unique_ptr<TextContent> copyTextContent(const TextContent& source, const QString& newId)
{
    std::vector<const DocNode*> paragraphs;
    for (const DocNode& node : source.document.nodes()) {
        if (node.isParagraph())
            paragraphs.push_back(&node);
    }
    AttributedText first = paragraphs.empty() ? AttributedText() : cloneAttributed(paragraphs[0]->text);
    auto copy = std::make_unique<TextContent>(newId, std::move(first), source.style());
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        copy->document.insert(int(i), DocNode::paragraph(newId + QStringLiteral("-paragraph-")
                                                             + QString::number(i),
                                                         cloneAttributed(paragraphs[i]->text)));
    }
    return copy;
}

std::unique_ptr<BlockContent> copyContent(const BlockContent& content, const QString& newId)
{
    if (const auto* text = dynamic_cast<const TextContent*>(&content))
        return copyTextContent(*text, newId);
    if (const auto* s = dynamic_cast<const TableContent*>(&content)) {
        auto c = std::make_unique<TableContent>(newId, s->rows(), s->columns());
        c->title = s->title;
        c->widthFraction = s->widthFraction;
        c->height = s->height;
        c->background = s->background;
        c->cells = s->cells;
        return c;
    }
    if (const auto* s = dynamic_cast<const FlashcardContent*>(&content)) {
        std::vector<NoteFlashcard> cards = s->cards;
        for (NoteFlashcard& card : cards)
            card.id = newId + QLatin1Char('-') + card.id;
        auto c = std::make_unique<FlashcardContent>(newId, std::move(cards));
        c->title = s->title;
        c->linkedSetId = s->linkedSetId;
        return c;
    }
    if (const auto* s = dynamic_cast<const ImageContent*>(&content)) {
        auto c = std::make_unique<ImageContent>(newId, QString(), s->imagePaths);
        c->caption = s->caption;
        c->width = s->width;
        c->height = s->height;
        return c;
    }
    if (const auto* s = dynamic_cast<const FileContent*>(&content)) {
        auto c = std::make_unique<FileContent>(newId);
        c->filePath = s->filePath;
        c->fileName = s->fileName;
        c->sizeBytes = s->sizeBytes;
        return c;
    }
    if (const auto* s = dynamic_cast<const CodeContent*>(&content))
        return std::make_unique<CodeContent>(newId, s->code, s->language);
    if (const auto* s = dynamic_cast<const QuoteContent*>(&content)) {
        auto c = std::make_unique<QuoteContent>(newId, s->text);
        c->backgroundColor = s->backgroundColor;
        c->borderColor = s->borderColor;
        return c;
    }
    if (const auto* s = dynamic_cast<const DividerContent*>(&content)) {
        auto c = std::make_unique<DividerContent>(newId);
        c->thickness = s->thickness;
        c->color = s->color;
        return c;
    }
    if (const auto* s = dynamic_cast<const MathContent*>(&content))
        return std::make_unique<MathContent>(newId, s->latex, s->displayMode);
    if (const auto* s = dynamic_cast<const GraphContent*>(&content)) {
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
    if (const auto* s = dynamic_cast<const ChartContent*>(&content)) {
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
    if (const auto* s = dynamic_cast<const DiagramContent*>(&content)) {
        auto c = std::make_unique<DiagramContent>(newId);
        c->shapes = s->shapes;
        c->height = s->height;
        return c;
    }
    if (const auto* s = dynamic_cast<const DrawingContent*>(&content)) {
        auto c = std::make_unique<DrawingContent>(newId);
        c->strokes = s->strokes;
        return c;
    }
    if (const auto* s = dynamic_cast<const MindmapContent*>(&content)) {
        auto c = std::make_unique<MindmapContent>(newId, s->mapData.deepCopy());
        c->mode = s->mode;
        c->heightOverride = s->heightOverride;
        return c;
    }
    if (const auto* s = dynamic_cast<const SmartArtContent*>(&content)) {
        std::vector<smartart::SmartArtNode> nodes;
        nodes.reserve(s->data.nodes.size());
        for (const smartart::SmartArtNode& node : s->data.nodes)
            nodes.push_back(node.clone());
        return std::make_unique<SmartArtContent>(smartart::SmartArtContent(
            newId, s->data.layout, s->data.themeId, std::move(nodes), s->data.heightOverride));
    }
    if (const auto* s = dynamic_cast<const SpacerContent*>(&content)) {
        auto c = std::make_unique<SpacerContent>(newId);
        c->height = s->height;
        return c;
    }
    if (dynamic_cast<const PageBreakContent*>(&content))
        return std::make_unique<PageBreakContent>(newId);
    throw ModelError(std::string("Cannot duplicate content of type ") + content.typeName());
}

} // namespace

BlockNode duplicateBlockNode(const BlockNode& node, const QString& newBlockId,
                             const QString& newContentId)
{
    return BlockNode(newBlockId, copyContent(*node.content, newContentId), node.type);
}

} // namespace tavora::notes
