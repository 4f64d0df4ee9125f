#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "src/core/json.h"
#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/features/notes/model/smartart/smartart_models.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/models/rich_text.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::notes {

// A content class without a kind, or one that cannot be duplicated.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

enum class BlockType {
    text, reminder, table, flashcards, image, file, code, quote, divider, math, graph, chart,
    diagram, drawing, mindmap, smartart, spacer, pageBreak
};
QString blockTypeName(BlockType type);
std::optional<BlockType> blockTypeFromName(QStringView name);

enum class TextBlockType { body, quote, code, bulletList, numberedList };
QString textBlockTypeName(TextBlockType type);
TextBlockType textBlockTypeFromStored(QStringView name); // unknown gives body

enum class ShapeType { rectangle, ellipse, line, arrow, text };
enum class ChartType { bar, line, pie, scatter, histogram, box };
enum class MindmapMode { diagram, embedded };
QString shapeTypeName(ShapeType type);
QString chartTypeName(ChartType type);
QString mindmapModeName(MindmapMode mode);
ShapeType shapeTypeFromStored(QStringView name);     // exact name, else rectangle
ChartType chartTypeFromStored(QStringView name);     // exact name, else bar
MindmapMode mindmapModeFromStored(QStringView name); // exact name, else diagram

// Language of new code blocks and of stored ones without a language.
inline const QString kDefaultCodeLanguage = QStringLiteral("python");

class BlockContent {
public:
    explicit BlockContent(QString id) : m_id(std::move(id)) {}
    virtual ~BlockContent() = default;
    BlockContent(const BlockContent&) = delete;
    BlockContent& operator=(const BlockContent&) = delete;

    const QString& id() const { return m_id; }
    // Releases what the content holds for the editor; the data stays.
    virtual void dispose() {}
    // The class name, for error texts.
    virtual const char* typeName() const = 0;

private:
    QString m_id;
};

// Rich text of text and reminder blocks. The editor's focus handle and composer are not part of
// the model; the editor owns them.
class TextContent final : public BlockContent {
public:
    struct Style {
        double fontSize = 12;
        TextAlign align = TextAlign::left;
        double lineHeight = 1.4;
        int headingLevel = 0;
        TextBlockType blockType = TextBlockType::body;
        bool isReminder = false;
        bool reminderDone = false;
        std::optional<QString> linkPageId;
        std::optional<QString> linkTargetBlockId;
        std::optional<Argb> background;
        std::optional<Argb> accentColor;
    };

    TextContent(QString id, AttributedText text, Style style);
    TextContent(QString id, AttributedText text) : TextContent(std::move(id), std::move(text), Style{}) {}
    TextContent(QString id, const QString& plainText, Style style)
        : TextContent(std::move(id), AttributedText(plainText), std::move(style)) {}
    explicit TextContent(QString id, const QString& plainText = {})
        : TextContent(std::move(id), AttributedText(plainText), Style{}) {}
    // The given nodes as the document; none gives one empty paragraph `<id>-paragraph`.
    TextContent(QString id, std::vector<DocNode> nodes, Style style);
    ~TextContent() override;

    const char* typeName() const override { return "TextContent"; }
    void dispose() override;

    RichTextDocument document;

    double fontSize = 12;
    TextAlign align = TextAlign::left;
    double lineHeight = 1.4;
    int headingLevel = 0;
    TextBlockType blockType = TextBlockType::body;
    bool isReminder = false;
    bool reminderDone = false;
    std::optional<QString> linkPageId;
    std::optional<QString> linkTargetBlockId;
    std::optional<Argb> background;
    std::optional<Argb> accentColor;

    // Set by the editor shell; copies and freshly read blocks have none.
    std::function<void()> onEnter;
    std::function<void()> onBackspaceAtEmpty;
    std::function<void(const QString& blockId, const QString& typed)> onSlash;

    Style style() const;

    // The first node that is a paragraph itself, or a detached empty paragraph named
    // `<id>-paragraph` when there is none.
    DocNode paragraphNode() const;
    // Replaces the text of paragraphNode() (spans dropped, id and metadata kept); nothing
    // happens when that paragraph is not in the document.
    void setText(const QString& plainText);
    // Texts of the text nodes, joined by new lines.
    QString plainText() const;

    // The document as a QTextDocument for the editor, built on first call and kept in step
    // with `document` through the adapter (pull() after model edits, push() after editor
    // edits).
    QtTextAdapter& qtAdapter();
    bool hasQtAdapter() const { return m_adapter != nullptr; }

private:
    std::unique_ptr<QtTextAdapter> m_adapter;
};

class TableContent final : public BlockContent {
public:
    // Rows and columns are clamped to 0..kMaxRows / 0..kMaxColumns.
    static constexpr int kMaxRows = 500;
    static constexpr int kMaxColumns = 100;

    TableContent(QString id, int rows, int columns);
    const char* typeName() const override { return "TableContent"; }

    int rows() const { return int(cells.size()); }
    int columns() const { return m_columns; }
    // Keep the invariant: every row holds columns() cells.
    void insertRow(int at);
    void removeRow(int at);
    void insertColumn(int at);
    void removeColumn(int at);

    std::vector<std::vector<QString>> cells; // cells[row][column]
    QString title;
    double widthFraction = 0.9;
    double height = 200;
    std::optional<Argb> background;

private:
    int m_columns = 0;
};

// "<prefix>-card-<microseconds since the epoch>": a card made without an id.
QString newCardId(const QString& prefix);

struct NoteFlashcard {
    QString id;
    QString question;
    QString answer;
    std::optional<QString> linkedId;
    QStringList options;
    QList<CardAttachment> attachments;
    std::optional<FlashTable> table;
};

class FlashcardContent final : public BlockContent {
public:
    // Without cards: one empty card "<id>-card-<microseconds>".
    explicit FlashcardContent(QString id);
    FlashcardContent(QString id, std::vector<NoteFlashcard> cards);
    const char* typeName() const override { return "FlashcardContent"; }

    QString title = QStringLiteral("Flashcards");
    std::optional<QString> linkedSetId;
    std::vector<NoteFlashcard> cards;
};

class ImageContent final : public BlockContent {
public:
    // A non-empty `imagePaths` wins; else `imagePath` alone when not empty.
    ImageContent(QString id, const QString& imagePath, const QStringList& imagePaths = {});
    const char* typeName() const override { return "ImageContent"; }

    QString imagePath() const { return imagePaths.isEmpty() ? QString() : imagePaths.first(); }
    void setImagePath(const QString& path);

    QStringList imagePaths;
    QString caption;
    double width = 0.8;
    double height = 150;
};

class FileContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "FileContent"; }
    QString filePath;
    QString fileName = QStringLiteral("File");
    std::int64_t sizeBytes = 0;
};

class CodeContent final : public BlockContent {
public:
    CodeContent(QString id, QString code, QString language)
        : BlockContent(std::move(id)), code(std::move(code)), language(std::move(language)) {}
    const char* typeName() const override { return "CodeContent"; }
    QString code;
    QString language;
};

class QuoteContent final : public BlockContent {
public:
    QuoteContent(QString id, QString text) : BlockContent(std::move(id)), text(std::move(text)) {}
    const char* typeName() const override { return "QuoteContent"; }
    QString text;
    Argb backgroundColor = 0xFFF3F4F6u;
    Argb borderColor = 0xFF9CA3AFu;
};

class DividerContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "DividerContent"; }
    double thickness = 1;
    Argb color = 0xFFE5E7EBu;
};

class SpacerContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "SpacerContent"; }
    double height = 80;
};

class PageBreakContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "PageBreakContent"; }
};

class MathContent final : public BlockContent {
public:
    MathContent(QString id, QString latex, bool displayMode = true)
        : BlockContent(std::move(id)), latex(std::move(latex)), displayMode(displayMode) {}
    const char* typeName() const override { return "MathContent"; }
    QString latex;
    bool displayMode = true;
};

struct PlotFunction {
    QString id;
    QString expression;
    Argb color = 0xFF2563EBu;
    bool visible = true;
    bool operator==(const PlotFunction&) const = default;
};

struct GraphSeries {
    QString id;
    QString name = QStringLiteral("Data");
    Argb color = 0xFFDC2626u;
    std::vector<Point> points;
    bool showLine = false;
    bool showDots = true;
    bool fit = false;
    std::optional<QString> linkedTableId;
    bool operator==(const GraphSeries&) const = default;
};

class GraphContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "GraphContent"; }
    double height = 320;
    std::vector<PlotFunction> functions;
    double xMin = -10, xMax = 10;
    double yMin = -7, yMax = 7;
    bool degrees = false;
    bool showGrid = true;
    std::vector<GraphSeries> dataSeries;
    QMap<QString, double> parameters;
    bool showRoots = false;
    bool showIntersections = false;
    std::optional<double> tangentX;
    std::optional<double> areaFrom, areaTo;
};

struct ChartSeries {
    QString name = QStringLiteral("Series");
    Argb color = 0xFF2563EBu;
    std::vector<double> values;
    bool operator==(const ChartSeries&) const = default;
};

class ChartContent final : public BlockContent {
public:
    ChartContent(QString id, ChartType type, QStringList categories, std::vector<ChartSeries> series)
        : BlockContent(std::move(id)), type(type), categories(std::move(categories)),
          series(std::move(series)) {}
    const char* typeName() const override { return "ChartContent"; }
    double height = 300;
    QString title;
    ChartType type = ChartType::bar;
    QStringList categories;
    std::vector<ChartSeries> series;
    std::optional<QString> linkedTableId;
    bool showLegend = true;
    std::int64_t bins = 8;
    bool showMean = false;
    bool showMedian = false;
};

struct DiagramShape {
    QString id;
    ShapeType type = ShapeType::rectangle;
    double x = 0, y = 0, width = 0, height = 0;
    std::optional<Argb> fill;
    Argb stroke = 0xFF1F2937u;
    double strokeWidth = 2;
    QString text;
    bool operator==(const DiagramShape&) const = default;
};

class DiagramContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "DiagramContent"; }
    std::vector<DiagramShape> shapes;
    double height = 300;
};

class DrawingContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "DrawingContent"; }
    void dispose() override { strokes.clear(); }
    std::vector<std::vector<Point>> strokes;
};

class MindmapContent final : public BlockContent {
public:
    // A new map titled "Mind Map".
    explicit MindmapContent(QString id);
    MindmapContent(QString id, mindmap::MindMapData mapData);
    const char* typeName() const override { return "MindmapContent"; }
    MindmapMode mode = MindmapMode::diagram;
    mindmap::MindMapData mapData;
    std::optional<double> heightOverride;
    // Set by the editor on a block it has just inserted, so that the block's first view
    // seeds the starter branches; never stored, so a map emptied on purpose stays empty.
    bool seedOnFirstShow = false;
};

// The block of a SmartArt diagram. `data` is the diagram itself; its `id` follows the block
// content's id (the writer uses id()).
class SmartArtContent final : public BlockContent {
public:
    explicit SmartArtContent(QString id,
                             smartart::SmartArtLayout layout = smartart::SmartArtLayout::basicProcess);
    explicit SmartArtContent(smartart::SmartArtContent data);
    const char* typeName() const override { return "SmartArtContent"; }
    smartart::SmartArtContent data;
};

struct BlockNode {
    // The kind inferred from the content's class; throws ModelError
    // ("Unknown block content type: ...") for a class outside the table.
    BlockNode(QString id, std::unique_ptr<BlockContent> content);
    BlockNode(QString id, std::unique_ptr<BlockContent> content, BlockType type);
    BlockNode(BlockNode&&) noexcept = default;
    BlockNode& operator=(BlockNode&&) noexcept = default;

    static BlockType inferBlockType(const BlockContent& content);

    QString id;
    std::unique_ptr<BlockContent> content;
    BlockType type;
    std::optional<Point> position;
    std::optional<double> freeWidth;

    // The content when it is exactly of that class, else null.
    TextContent* text() const { return dynamic_cast<TextContent*>(content.get()); }
    TableContent* table() const { return dynamic_cast<TableContent*>(content.get()); }
    ImageContent* image() const { return dynamic_cast<ImageContent*>(content.get()); }
    MathContent* math() const { return dynamic_cast<MathContent*>(content.get()); }
    QuoteContent* quote() const { return dynamic_cast<QuoteContent*>(content.get()); }
    CodeContent* code() const { return dynamic_cast<CodeContent*>(content.get()); }

    void dispose() { content->dispose(); }
};

struct InkStroke {
    std::vector<Point> points;
    Argb color = 0xFF1A1A1Au;
    double width = 3;
    bool highlight = false;
    bool operator==(const InkStroke&) const = default;
};

struct DocumentPageData {
    DocumentPageData(QString id, QString title, std::vector<BlockNode> nodes = {})
        : id(std::move(id)), title(std::move(title)), nodes(std::move(nodes)) {}
    DocumentPageData(DocumentPageData&&) noexcept = default;
    DocumentPageData& operator=(DocumentPageData&&) noexcept = default;

    QString id;
    QString title;
    std::vector<BlockNode> nodes;
    std::optional<Argb> backgroundColor;
    std::vector<InkStroke> inkStrokes;
    bool handwritten = false;
    bool freeLayout = false;
    std::optional<studysite::StudySiteConfig> studySite;
    std::optional<QString> parentPageId;
    std::optional<QString> sourceBlockId;
    QStringList childPageIds;

    void dispose();
};

using DocumentPages = std::vector<DocumentPageData>;

// An independent copy of `node` with new block and content ids (card ids get the new content
// id in front, paragraphs get new ids); no position or free width. Throws ModelError
// ("Cannot duplicate content of type ...") for a content class it does not know.
BlockNode duplicateBlockNode(const BlockNode& node, const QString& newBlockId,
                             const QString& newContentId);

} // namespace tavora::notes
