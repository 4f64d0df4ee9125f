#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"
#include "src/shared/models/rich_text.h"

namespace tavora::notes {

enum class TextBlockType { body, quote, code, bulletList, numberedList };
QString textBlockTypeName(TextBlockType type);
TextBlockType textBlockTypeFromStored(QStringView name); // unknown gives body

// Rich text of text and reminder blocks. The editor's text document, focus handle and key hooks
// are not part of the model; its views own them.
struct BlockNode;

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
    TextContent(QString id, AttributedText text)
        : TextContent(std::move(id), std::move(text), Style{})
    {
    }
    TextContent(QString id, const QString& plainText, Style style)
        : TextContent(std::move(id), AttributedText(plainText), std::move(style))
    {
    }
    explicit TextContent(QString id, const QString& plainText = {})
        : TextContent(std::move(id), AttributedText(plainText), Style{})
    {
    }
    // The given nodes as the document; none gives one empty paragraph `<id>-paragraph`.
    TextContent(QString id, std::vector<DocNode> nodes, Style style);
    ~TextContent() override;

    const char* typeName() const override { return "TextContent"; }
    const BlockKind* kind() const override;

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

    Style style() const;

    // The first node that is a paragraph itself, or a detached empty paragraph named
    // `<id>-paragraph` when there is none.
    DocNode paragraphNode() const;
    // Replaces the text of paragraphNode() (spans dropped, id and metadata kept); nothing
    // happens when that paragraph is not in the document.
    void setText(const QString& plainText);
    // Texts of the text nodes, joined by new lines.
    QString plainText() const;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const TextContent* of(const BlockContent* content);
    static TextContent* of(BlockContent* content);
    // The block's content when it is of this kind, else null.
    static TextContent* of(const BlockNode& block);
};

} // namespace tavora::notes
