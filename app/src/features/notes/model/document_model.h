#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "src/core/json.h"

#include "src/features/notes/blocks/block_content.h"
// The content classes live with their kinds; included here while code still reaches them
// through the document's header.
#include "src/features/notes/blocks/chart/chart_content.h"
#include "src/features/notes/blocks/code/code_content.h"
#include "src/features/notes/blocks/diagram/diagram_content.h"
#include "src/features/notes/blocks/divider/divider_content.h"
#include "src/features/notes/blocks/drawing/drawing_content.h"
#include "src/features/notes/blocks/file/file_content.h"
#include "src/features/notes/blocks/flashcards/flashcards_content.h"
#include "src/features/notes/blocks/graph/graph_content.h"
#include "src/features/notes/blocks/image/image_content.h"
#include "src/features/notes/blocks/math/math_content.h"
#include "src/features/notes/blocks/mindmap/mindmap_content.h"
#include "src/features/notes/blocks/page_break/page_break_content.h"
#include "src/features/notes/blocks/quote/quote_content.h"
#include "src/features/notes/blocks/smartart/smartart_content.h"
#include "src/features/notes/blocks/spacer/spacer_content.h"
#include "src/features/notes/blocks/table/table_content.h"
#include "src/features/notes/blocks/text/text_content.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::notes {

// The built-in kinds' block types; `other` is a kind outside that table, whose kind names its
// stored type.
enum class BlockType {
    text,
    reminder,
    table,
    flashcards,
    image,
    file,
    code,
    quote,
    divider,
    math,
    graph,
    chart,
    diagram,
    drawing,
    mindmap,
    smartart,
    spacer,
    pageBreak,
    other
};
QString blockTypeName(BlockType type); // empty for other
std::optional<BlockType> blockTypeFromName(QStringView name);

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

    void dispose() { content->dispose(); }
};

// What search, find and the assistant read of the block, and what a note's preview takes from
// it, through its kind; empty for a block without one.
QString blockPlainText(const BlockNode& block);
QString blockPreviewText(const BlockNode& block);

struct InkStroke {
    std::vector<Point> points;
    Argb color = 0xFF1A1A1Au;
    double width = 3;
    bool highlight = false;
    bool operator==(const InkStroke&) const = default;
};

struct DocumentPageData {
    DocumentPageData(QString id, QString title, std::vector<BlockNode> nodes = {})
        : id(std::move(id)), title(std::move(title)), nodes(std::move(nodes))
    {
    }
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
