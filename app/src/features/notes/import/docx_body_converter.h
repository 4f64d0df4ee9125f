#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::importing {

struct XmlNode;

struct StyleInfo {
    std::optional<QString> name;
    std::optional<QString> basedOn;
    std::optional<int> outlineLevel;
    std::optional<QString> numberingId;
};

// Level ("0", "1", ...) to number format ("bullet", "decimal", ...), in the order read.
using LevelTable = std::vector<std::pair<QString, QString>>;

struct DocxTables {
    QHash<QString, QString> relationships; // id -> package path, or an unchanged URL
    QHash<QString, StyleInfo> styles;
    QHash<QString, LevelTable> numbering; // numbering id -> levels
};

enum class ListType { none, bullet, numbered };

struct AttrSpan {
    int start = 0;
    int end = 0; // inclusive
    Attribution attribution;
};

// Where a picture of the package ends up: the stored copy's path, or none. Called when a
// drawing is met, so that only pictures the note shows are copied.
using AssetResolver = std::function<std::optional<QString>(const QString& target)>;

// Turns the body of one Word document into notes blocks. One per import: its ids share a
// time stamp and one counter.
class DocxImporter {
public:
    // Tables are limited so that a hostile file cannot ask for a huge grid.
    static constexpr int kMaxSpan = TableContent::kMaxColumns;
    static constexpr int kMaxColumns = TableContent::kMaxColumns;
    static constexpr int kMaxRows = TableContent::kMaxRows;
    // Spans kept per text block; each addition scans the block's spans.
    static constexpr int kMaxSpansPerBlock = 4000;

    DocxImporter(AssetResolver assets, DocxTables tables, std::int64_t timeStampMicros);

    QString nextId(const QString& kind);
    std::vector<BlockNode> parseBody(const XmlNode& body);

    // Exposed for their own tests.
    static int headingLevel(const XmlNode* properties, const QHash<QString, StyleInfo>& styles);
    static int styleHeadingLevel(const QString& styleId, const QHash<QString, StyleInfo>& styles);
    static std::optional<Argb> hexColor(const QString* text);
    static std::optional<Argb> highlightColor(const QString* name);
    static bool isDark(Argb color);
    static Argb accentFor(Argb color);

private:
    struct Paragraph;

    void parseParagraph(const XmlNode& paragraph, std::vector<BlockNode>& out);
    void processRun(const XmlNode& run, bool link, Paragraph& state, std::vector<BlockNode>& out);
    void flush(Paragraph& state, std::vector<BlockNode>& out);
    ListType listType(const XmlNode* properties) const;
    static TextAlign alignment(const XmlNode* properties);
    static std::vector<Attribution> runAttributions(const XmlNode& run, bool link);
    static bool toggle(const XmlNode& rPr, QStringView name);
    BlockNode textBlock(const QString& text, const std::vector<AttrSpan>& spans, int level,
                        TextAlign align, ListType list);
    std::optional<BlockNode> imageFromDrawing(const XmlNode& drawing);
    std::optional<BlockNode> parseTable(const XmlNode& table);
    std::optional<BlockNode> calloutBlock(const std::vector<const XmlNode*>& rows);
    static void appendRun(const XmlNode& run, QString& buffer, std::vector<AttrSpan>& spans,
                          bool link);
    static std::optional<Argb> cellShadingColor(const XmlNode& cell);

    AssetResolver m_assets;
    DocxTables m_tables;
    std::int64_t m_timeStamp;
    std::int64_t m_counter = 0;
};

} // namespace tavora::notes::importing
