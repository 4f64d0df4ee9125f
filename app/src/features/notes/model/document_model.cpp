#include "src/features/notes/model/document_model.h"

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

QString newCardId(const QString& prefix)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return prefix + QStringLiteral("-card-") + QString::number(micros.count());
}

// ---- TextContent

TextContent::TextContent(QString id, AttributedText text, Style style)
    : BlockContent(std::move(id)), fontSize(style.fontSize), align(style.align),
      lineHeight(style.lineHeight), headingLevel(style.headingLevel), blockType(style.blockType),
      isReminder(style.isReminder), reminderDone(style.reminderDone),
      linkPageId(std::move(style.linkPageId)), linkTargetBlockId(std::move(style.linkTargetBlockId)),
      background(style.background), accentColor(style.accentColor)
{
    document.append(DocNode::paragraph(this->id() + QStringLiteral("-paragraph"), std::move(text)));
}

TextContent::TextContent(QString id, std::vector<DocNode> nodes, Style style)
    : BlockContent(std::move(id)), fontSize(style.fontSize), align(style.align),
      lineHeight(style.lineHeight), headingLevel(style.headingLevel), blockType(style.blockType),
      isReminder(style.isReminder), reminderDone(style.reminderDone),
      linkPageId(std::move(style.linkPageId)), linkTargetBlockId(std::move(style.linkTargetBlockId)),
      background(style.background), accentColor(style.accentColor)
{
    if (nodes.empty())
        document.append(DocNode::paragraph(this->id() + QStringLiteral("-paragraph")));
    else
        document.nodes() = std::move(nodes);
}

TextContent::~TextContent() = default;

void TextContent::dispose()
{
    m_adapter.reset();
}

TextContent::Style TextContent::style() const
{
    return Style{fontSize,     align,      lineHeight,        headingLevel, blockType, isReminder,
                 reminderDone, linkPageId, linkTargetBlockId, background,   accentColor};
}

DocNode TextContent::paragraphNode() const
{
    for (const DocNode& node : document.nodes()) {
        if (node.isParagraph())
            return node;
    }
    return DocNode::paragraph(id() + QStringLiteral("-paragraph"));
}

void TextContent::setText(const QString& plainText)
{
    DocNode node = paragraphNode();
    const int index = document.indexOf(node.id);
    if (index < 0)
        return;
    node.text = AttributedText(plainText);
    document.remove(index);
    document.insert(index, std::move(node));
    if (m_adapter)
        m_adapter->pull();
    document.endTransaction();
}

QString TextContent::plainText() const
{
    QStringList lines;
    for (const DocNode& node : document.nodes()) {
        if (node.isTextNode())
            lines.append(node.text.text());
    }
    return lines.join(QLatin1Char('\n'));
}

QtTextAdapter& TextContent::qtAdapter()
{
    if (!m_adapter)
        m_adapter = std::make_unique<QtTextAdapter>(document);
    return *m_adapter;
}

// ---- TableContent

TableContent::TableContent(QString id, int rows, int columns)
    : BlockContent(std::move(id)), m_columns(std::clamp(columns, 0, kMaxColumns))
{
    cells.assign(std::size_t(std::clamp(rows, 0, kMaxRows)),
                 std::vector<QString>(std::size_t(m_columns)));
}

void TableContent::insertRow(int at)
{
    if (rows() >= kMaxRows)
        return;
    at = std::clamp(at, 0, rows());
    cells.insert(cells.begin() + at, std::vector<QString>(std::size_t(m_columns)));
}

void TableContent::removeRow(int at)
{
    if (at >= 0 && at < rows())
        cells.erase(cells.begin() + at);
}

void TableContent::insertColumn(int at)
{
    if (m_columns >= kMaxColumns)
        return;
    at = std::clamp(at, 0, m_columns);
    for (auto& row : cells)
        row.insert(row.begin() + at, QString());
    ++m_columns;
}

void TableContent::removeColumn(int at)
{
    if (at < 0 || at >= m_columns)
        return;
    for (auto& row : cells)
        row.erase(row.begin() + at);
    --m_columns;
}

// ---- FlashcardContent, ImageContent, MindmapContent, SmartArtContent

FlashcardContent::FlashcardContent(QString id) : BlockContent(std::move(id))
{
    NoteFlashcard card;
    card.id = newCardId(this->id());
    cards.push_back(std::move(card));
}

FlashcardContent::FlashcardContent(QString id, std::vector<NoteFlashcard> cards)
    : BlockContent(std::move(id)), cards(std::move(cards))
{
}

ImageContent::ImageContent(QString id, const QString& imagePath, const QStringList& paths)
    : BlockContent(std::move(id))
{
    if (!paths.isEmpty())
        imagePaths = paths;
    else if (!imagePath.isEmpty())
        imagePaths = QStringList{imagePath};
}

void ImageContent::setImagePath(const QString& path)
{
    if (imagePaths.isEmpty())
        imagePaths.append(path);
    else
        imagePaths.first() = path;
}

MindmapContent::MindmapContent(QString id)
    : BlockContent(std::move(id)), mapData(mindmap::MindMapData::withTitle(QStringLiteral("Mind Map")))
{
}

MindmapContent::MindmapContent(QString id, mindmap::MindMapData data)
    : BlockContent(std::move(id)), mapData(std::move(data))
{
}

SmartArtContent::SmartArtContent(QString id, smartart::SmartArtLayout layout)
    : BlockContent(id), data(std::move(id), layout)
{
}

SmartArtContent::SmartArtContent(smartart::SmartArtContent value)
    : BlockContent(value.id), data(std::move(value))
{
}

// ---- BlockNode, DocumentPageData

BlockType BlockNode::inferBlockType(const BlockContent& content)
{
    if (const auto* text = dynamic_cast<const TextContent*>(&content))
        return text->isReminder ? BlockType::reminder : BlockType::text;
    if (dynamic_cast<const TableContent*>(&content))
        return BlockType::table;
    if (dynamic_cast<const FlashcardContent*>(&content))
        return BlockType::flashcards;
    if (dynamic_cast<const ImageContent*>(&content))
        return BlockType::image;
    if (dynamic_cast<const FileContent*>(&content))
        return BlockType::file;
    if (dynamic_cast<const CodeContent*>(&content))
        return BlockType::code;
    if (dynamic_cast<const QuoteContent*>(&content))
        return BlockType::quote;
    if (dynamic_cast<const DividerContent*>(&content))
        return BlockType::divider;
    if (dynamic_cast<const MathContent*>(&content))
        return BlockType::math;
    if (dynamic_cast<const GraphContent*>(&content))
        return BlockType::graph;
    if (dynamic_cast<const ChartContent*>(&content))
        return BlockType::chart;
    if (dynamic_cast<const DiagramContent*>(&content))
        return BlockType::diagram;
    if (dynamic_cast<const DrawingContent*>(&content))
        return BlockType::drawing;
    if (dynamic_cast<const MindmapContent*>(&content))
        return BlockType::mindmap;
    if (dynamic_cast<const SmartArtContent*>(&content))
        return BlockType::smartart;
    if (dynamic_cast<const SpacerContent*>(&content))
        return BlockType::spacer;
    if (dynamic_cast<const PageBreakContent*>(&content))
        return BlockType::pageBreak;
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
