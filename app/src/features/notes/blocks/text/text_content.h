#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"
#include "src/shared/models/rich_text.h"

namespace tavora::notes {

enum class TextBlockType { body, quote, code, bulletList, numberedList };
QString textBlockTypeName(TextBlockType type);
TextBlockType textBlockTypeFromStored(QStringView name); // unknown gives body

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

public:
    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const TextContent* of(const BlockContent* content);
    static TextContent* of(BlockContent* content);
};

} // namespace tavora::notes
