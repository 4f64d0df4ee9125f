#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QTextCharFormat;
class QTextDocument;

namespace tavora::notes {

using Argb = std::uint32_t;

enum class TextAlign { left, right, center, justify, start, end };
QString textAlignName(TextAlign align);
// "center", "right" and "justify" give those; every other text gives left.
TextAlign textAlignFromStored(QStringView name);

// The editor's own attributions ("bold", "italics", "underline", "strikethrough") and any
// other attribution known only by its id.
struct NamedAttribution {
    QString name;
    bool operator==(const NamedAttribution&) const = default;
};
struct ColorAttribution {
    Argb value = 0;
    bool operator==(const ColorAttribution&) const = default;
};
struct HighlightAttribution {
    Argb value = 0;
    bool operator==(const HighlightAttribution&) const = default;
};
struct FontSizeAttribution {
    double value = 0; // ordinary equality: a NaN size equals nothing
    bool operator==(const FontSizeAttribution&) const = default;
};
struct FontFamilyAttribution {
    QString value;
    bool operator==(const FontFamilyAttribution&) const = default;
};
struct LineHeightAttribution {
    double value = 0;
    bool operator==(const LineHeightAttribution&) const = default;
};
struct HeadingAttribution {
    int value = 0;
    bool operator==(const HeadingAttribution&) const = default;
};
struct AlignmentAttribution {
    TextAlign value = TextAlign::left;
    bool operator==(const AlignmentAttribution&) const = default;
};

using Attribution =
    std::variant<NamedAttribution, ColorAttribution, HighlightAttribution, FontSizeAttribution,
                 FontFamilyAttribution, LineHeightAttribution, HeadingAttribution, AlignmentAttribution>;

inline const QString kBold = QStringLiteral("bold");
inline const QString kItalics = QStringLiteral("italics");
inline const QString kUnderline = QStringLiteral("underline");
inline const QString kStrikethrough = QStringLiteral("strikethrough");

// "color_ffff0000", "font_size_14.00", "bold", ...
QString attributionId(const Attribution& attribution);
// Same class and equal value.
bool canMergeWith(const Attribution& a, const Attribution& b);
std::size_t qHash(const Attribution& attribution, std::size_t seed = 0);

// One attribution over the characters start..end, both included (UTF-16 units).
struct AttributionSpan {
    Attribution attribution;
    int start = 0;
    int end = 0;
    bool operator==(const AttributionSpan&) const = default;
};

// A plain text with attribution spans. Spans of equal attributions that touch or overlap are
// kept merged into one.
class AttributedText {
public:
    AttributedText() = default;
    explicit AttributedText(QString text) : m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    const std::vector<AttributionSpan>& spans() const { return m_spans; }

    // The spans that cover any character of start..end, in stored order.
    std::vector<AttributionSpan> spansInRange(int start, int end) const;

    // Adds `attribution` over start..end (clamped to the text), merging it with equal spans
    // that touch or overlap. Where a different attribution with the same id already covers
    // part of the range, the existing span wins and nothing is added (never overwritten).
    // Returns whether the attribution was added.
    bool addAttribution(const Attribution& attribution, int start, int end);
    void removeAttribution(const Attribution& attribution, int start, int end);
    bool hasAttributionAt(int offset, const Attribution& attribution) const;

    bool operator==(const AttributedText&) const = default;

private:
    QString m_text;
    std::vector<AttributionSpan> m_spans;
};

// A node of a block's rich-text document. Paragraphs are the text nodes that the document
// model understands; list items and other editor nodes carry text too and are kept as they
// are until the block is stored.
struct DocNode {
    enum class Kind { paragraph, listItem, task, other };

    QString id;
    Kind kind = Kind::paragraph;
    AttributedText text;
    int indent = 0;
    // The paragraph style sits under "blockType"; new paragraphs get "paragraph".
    QVariantMap metadata = defaultMetadata();

    bool isParagraph() const { return kind == Kind::paragraph; }
    // Everything but `other` carries text.
    bool isTextNode() const { return kind != Kind::other; }

    static DocNode paragraph(QString id, AttributedText text = {});
    // {"blockType": "paragraph"}, one shared constant.
    static const QVariantMap& defaultMetadata();
    bool operator==(const DocNode&) const = default;
};

// The ordered nodes of one text block, with the editor's transaction-end notification.
class RichTextDocument {
public:
    using Listener = std::function<void()>;

    RichTextDocument() = default;
    // Listeners watch one document: a copy or a move takes the nodes only, and the source
    // keeps its listeners.
    RichTextDocument(const RichTextDocument& other) : m_nodes(other.m_nodes) {}
    RichTextDocument(RichTextDocument&& other) noexcept : m_nodes(std::move(other.m_nodes)) {}
    RichTextDocument& operator=(const RichTextDocument& other);
    RichTextDocument& operator=(RichTextDocument&& other) noexcept;
    ~RichTextDocument();

    const std::vector<DocNode>& nodes() const { return m_nodes; }
    std::vector<DocNode>& nodes() { return m_nodes; }
    int size() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }

    int indexOf(const QString& id) const; // -1 when absent
    const DocNode* nodeById(const QString& id) const;
    void insert(int index, DocNode node);
    void remove(int index);
    void replace(int index, DocNode node);
    void append(DocNode node) { m_nodes.push_back(std::move(node)); }

    // Tells the listeners that an edit has ended.
    void endTransaction();
    // `gone` runs when the document is destroyed, for a watcher that outlives it; the handle
    // is spent then.
    int addListener(Listener listener, Listener gone = {});
    void removeListener(int handle);

private:
    struct Watch {
        int handle;
        Listener edited;
        Listener gone;
    };
    std::vector<DocNode> m_nodes;
    std::vector<Watch> m_listeners;
    int m_nextListener = 1;
};

// Keeps a QTextDocument in step with a RichTextDocument for the editor: one QTextBlock per
// node, attributions as character formats. Built on first use only.
class QtTextAdapter {
public:
    explicit QtTextAdapter(RichTextDocument& model);
    ~QtTextAdapter();
    QtTextAdapter(const QtTextAdapter&) = delete;
    QtTextAdapter& operator=(const QtTextAdapter&) = delete;

    QTextDocument* document() const { return m_document.get(); }
    // Model -> QTextDocument, replacing its whole content.
    void pull();
    // QTextDocument -> model: node ids by block, texts and spans from the character formats.
    void push();
    // The character format that text with these attributions gets; push() reads the same
    // attributions back from it.
    static QTextCharFormat formatFor(const std::vector<Attribution>& attributions);

private:
    RichTextDocument& m_model;
    std::unique_ptr<QTextDocument> m_document;
};

} // namespace tavora::notes
