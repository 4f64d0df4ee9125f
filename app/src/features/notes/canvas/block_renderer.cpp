#include "block_renderer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "../library/image_store.h"
#include "../notes_look.h"
#include "chart_block_view.h"
#include "file_block_views.h"
#include "image_block_view.h"
#include "math_block_view.h"
#include "mindmap_block.h"
#include "table_block_view.h"
#include "diagram_block_view.h"
#include "graph_block_view.h"
#include "flashcard_block_view.h"
#include "reminder_block_view.h"
#include "simple_block_views.h"
#include "smartart_block_view.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {

PlaceholderBlockView::PlaceholderBlockView(const QString& title, const QString& note,
                                           QWidget* parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholder-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(2);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    if (!note.isEmpty()) {
        auto* text = new QLabel(note, this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgba(kPlaceholderText));
        text->setPalette(p);
        layout->addWidget(text);
    }
}

void PlaceholderBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPlaceholderBox(painter, QRectF(rect()));
}

QString placeholderTitle(BlockType type)
{
    switch (type) {
    case BlockType::text: return QStringLiteral("Text block");
    case BlockType::reminder: return QStringLiteral("Reminder block");
    case BlockType::table: return QStringLiteral("Table block");
    case BlockType::flashcards: return QStringLiteral("Flashcards block");
    case BlockType::image: return QStringLiteral("Image block");
    case BlockType::file: return QStringLiteral("File block");
    case BlockType::code: return QStringLiteral("Code block");
    case BlockType::quote: return QStringLiteral("Quote block");
    case BlockType::divider: return QStringLiteral("Divider block");
    case BlockType::math: return QStringLiteral("Math block");
    case BlockType::graph: return QStringLiteral("Function graph block");
    case BlockType::chart: return QStringLiteral("Chart block");
    case BlockType::diagram: return QStringLiteral("Diagram block");
    case BlockType::drawing: return QStringLiteral("Drawing");
    case BlockType::mindmap: return QStringLiteral("Mind map block");
    case BlockType::smartart: return QStringLiteral("SmartArt block");
    case BlockType::spacer: return QStringLiteral("Spacer block");
    case BlockType::pageBreak: return QStringLiteral("Page break block");
    case BlockType::other: break;
    }
    return QStringLiteral("Unknown block type");
}

namespace {

const QString kNotAvailable = QStringLiteral("This kind of block is not available yet.");

} // namespace

QWidget* makeBlockView(BlockNode& block, BlockViewInputs inputs, QWidget* parent)
{
    BlockContent* content = block.content.get();
    if (!content)
        return new PlaceholderBlockView(QStringLiteral("Unknown block type"), QString(), parent);
    if (TextContent* text = block.text()) {
        TextBlockView::Inputs in;
        in.content = text;
        in.blockId = block.id;
        in.isSelected = inputs.isSelected;
        in.listNumber = inputs.listNumber;
        in.onSelect = std::move(inputs.onSelect);
        in.onSelectionChanged = std::move(inputs.onSelectionChanged);
        in.onNavigateToPage = std::move(inputs.onNavigateToPage);
        in.onChanged = std::move(inputs.onChanged);
        in.onImagesDropped = std::move(inputs.onImagesDropped);
        in.mathTypesetter = inputs.mathTypesetter;
        in.onEnter = std::move(inputs.onTextEnter);
        in.onBackspaceAtEmpty = std::move(inputs.onBackspaceAtEmpty);
        in.onSlash = std::move(inputs.onSlash);
        if (text->isReminder)
            return new ReminderBlockView(std::move(in), std::move(inputs.onInlineCommand), parent);
        return new TextBlockView(std::move(in), parent);
    }
    ImageStore* imageStore = inputs.imageStore;
    QNetworkAccessManager* network = inputs.network;
    SimpleBlockView::Inputs simple;
    simple.blockId = block.id;
    simple.isSelected = inputs.isSelected;
    simple.onSelect = std::move(inputs.onSelect);
    simple.onChanged = std::move(inputs.onChanged);
    if (auto* code = dynamic_cast<CodeContent*>(content))
        return new CodeBlockView(code, std::move(simple), parent);
    if (auto* quote = dynamic_cast<QuoteContent*>(content))
        return new QuoteBlockView(quote, std::move(simple), parent);
    if (auto* divider = dynamic_cast<DividerContent*>(content))
        return new DividerBlockView(divider, std::move(simple), parent);
    if (auto* spacer = dynamic_cast<SpacerContent*>(content))
        return new SpacerBlockView(spacer, std::move(simple), parent);
    if (auto* image = dynamic_cast<ImageContent*>(content)) {
        ImageBlockView::Services services;
        services.store = imageStore;
        services.network = network;
        return new ImageBlockView(image, std::move(simple), std::move(services), parent);
    }
    if (auto* file = dynamic_cast<FileContent*>(content)) {
        if (isAudioExtension(fileExtension(file->fileName)))
            return new AudioPlayerBar(file, std::move(simple), parent);
        FileBlockServices services;
        if (imageStore)
            services.dataFolder = imageStore->assetsDir();
        return new FileBlockView(file, std::move(simple), std::move(services), parent);
    }
    if (auto* cards = dynamic_cast<FlashcardContent*>(content))
        return new FlashcardBlockView(cards, std::move(simple), inputs.flashRepository, parent);
    if (auto* diagram = dynamic_cast<DiagramContent*>(content))
        return new DiagramBlockView(diagram, std::move(simple), parent);
    if (auto* table = dynamic_cast<TableContent*>(content)) {
        TableBlockView::Services services;
        services.typesetter = inputs.mathTypesetter;
        services.onResize = std::move(inputs.onTableResize);
        return new TableBlockView(table, std::move(simple), std::move(services), parent);
    }
    if (auto* math = dynamic_cast<MathContent*>(content))
        return new MathBlockView(math, std::move(simple), inputs.mathTypesetter, parent);
    if (auto* chart = dynamic_cast<ChartContent*>(content))
        return new ChartBlockView(chart, std::move(simple), std::move(inputs.tableBlocks), parent);
    if (auto* graph = dynamic_cast<GraphContent*>(content))
        return new GraphBlockView(graph, std::move(simple), parent);
    if (auto* smartArt = dynamic_cast<SmartArtContent*>(content)) {
        SmartArtBlockView::Services services;
        services.store = imageStore;
        services.network = network;
        return new SmartArtBlockView(smartArt, std::move(simple), std::move(services), parent);
    }
    if (auto* map = dynamic_cast<MindmapContent*>(content))
        return new MindmapBlock(map, std::move(simple), parent);
    if (dynamic_cast<PageBreakContent*>(content))
        return new PageBreakBlockView(std::move(simple), parent);
    BlockType type;
    try {
        type = BlockNode::inferBlockType(*content);
    } catch (const ModelError&) {
        return new PlaceholderBlockView(QStringLiteral("Unknown block type"), QString(), parent);
    }
    // A drawing has no view of its own: the box is all there is.
    if (type == BlockType::drawing)
        return new PlaceholderBlockView(placeholderTitle(type), QString(), parent);
    return new PlaceholderBlockView(placeholderTitle(type), kNotAvailable, parent);
}

} // namespace tavora::notes::canvas
