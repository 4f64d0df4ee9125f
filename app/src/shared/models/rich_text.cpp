/*
 * Holds a rich text model and carries it to and from a QTextDocument. A text is a string with
 * attribution spans whose ends are inclusive; a document is an ordered list of nodes found by id,
 * and its listeners hear of edits when endTransaction is called. The adapter's pull rebuilds the
 * Qt document from the nodes, keeping node identity in block properties and attributions in
 * character formats; push reads the blocks back and replaces the node list. applyAttribution and
 * attributionsOf mirror each other, so a change to one needs the matching change in the other.
 */
#include "src/shared/models/rich_text.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>
#include <algorithm>

namespace tavora::notes {

QString textAlignName(TextAlign align)
{
    switch (align) {
    case TextAlign::left: return QStringLiteral("left");
    case TextAlign::right: return QStringLiteral("right");
    case TextAlign::center: return QStringLiteral("center");
    case TextAlign::justify: return QStringLiteral("justify");
    case TextAlign::start: return QStringLiteral("start");
    case TextAlign::end: return QStringLiteral("end");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return QStringLiteral("left");
}

TextAlign textAlignFromStored(QStringView name)
{
    if (name == u"center")
        return TextAlign::center;
    if (name == u"right")
        return TextAlign::right;
    if (name == u"justify")
        return TextAlign::justify;
    // Any other name reads as left, including an empty one and the "start" and "end" that
    // textAlignName can write.
    return TextAlign::left;
}

namespace {

// Joins several lambdas into one callable, so that std::visit picks the one for the attribution's
// type. The visits here have no catch-all, so a new kind of attribution fails to compile until
// each of them handles it.
template <class... F> struct Overload : F... {
    using F::operator()...;
};
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

QString attributionId(const Attribution& attribution)
{
    // Colours are written as hex, and sizes and line heights are rounded to two decimals. Font
    // sizes 12.001 and 12.004 both give "font_size_12.00", though they compare unequal.
    return std::visit(
        Overload{
            [](const NamedAttribution& a) { return a.name; },
            [](const ColorAttribution& a) {
                return QStringLiteral("color_") + QString::number(a.value, 16);
            },
            [](const HighlightAttribution& a) {
                return QStringLiteral("highlight_") + QString::number(a.value, 16);
            },
            [](const FontSizeAttribution& a) {
                return QStringLiteral("font_size_") + QString::number(a.value, 'f', 2);
            },
            [](const FontFamilyAttribution& a) { return QStringLiteral("font_family_") + a.value; },
            [](const LineHeightAttribution& a) {
                return QStringLiteral("line_height_") + QString::number(a.value, 'f', 2);
            },
            [](const HeadingAttribution& a) {
                return QStringLiteral("heading_") + QString::number(a.value);
            },
            [](const AlignmentAttribution& a) {
                return QStringLiteral("alignment_") + textAlignName(a.value);
            },
        },
        attribution);
}

bool canMergeWith(const Attribution& a, const Attribution& b)
{
    // Goes by value rather than id, so two font sizes that round to the same id still do not
    // merge.
    return a == b;
}

std::size_t qHash(const Attribution& attribution, std::size_t seed)
{
    // Equal attributions have the same id and index, as a hash needs. The index separates kinds
    // whose ids read alike, such as a NamedAttribution "heading_2" and HeadingAttribution{2}.
    return ::qHash(attributionId(attribution), seed) ^ attribution.index();
}

// ---- AttributedText

namespace {

// Whether two unequal attributions can have the same id, without building the ids: only
// rounded reals (font size, line height) and free names can.
bool mayShareId(const Attribution& a, const Attribution& b)
{
    const auto rounded = [](const Attribution& x) {
        return std::holds_alternative<FontSizeAttribution>(x)
               || std::holds_alternative<LineHeightAttribution>(x);
    };
    // A free name can spell the id of another kind, so it has to be compared in full.
    if (std::holds_alternative<NamedAttribution>(a) || std::holds_alternative<NamedAttribution>(b))
        return true;
    // Apart from free names, each kind has its own prefix, so ids can only meet within one kind.
    return a.index() == b.index() && rounded(a);
}

} // namespace

std::vector<AttributionSpan> AttributedText::spansInRange(int start, int end) const
{
    std::vector<AttributionSpan> out;
    for (const AttributionSpan& span : m_spans) {
        if (span.start <= end && span.end >= start)
            out.push_back(span);
    }
    return out;
}

// Returns false, with the spans untouched, when the range is empty after clamping or a conflict is
// found. The conflict check therefore has to finish before the merge below changes anything.
bool AttributedText::addAttribution(const Attribution& attribution, int start, int end)
{
    // For an empty text this is -1, so no range passes the check below.
    const int last = length() - 1;
    start = std::max(start, 0);
    end = std::min(end, last);
    if (start > end)
        return false;
    // A different value under the same id is a conflict; the span already there stays.
    QString id;
    for (const AttributionSpan& span : m_spans) {
        if (span.start > end || span.end < start || span.attribution == attribution
            || !mayShareId(span.attribution, attribution))
            continue;
        // The id is built only once a span might really conflict, then reused for the remaining
        // spans.
        if (id.isNull())
            id = attributionId(attribution);
        if (attributionId(span.attribution) == id)
            return false;
    }
    auto first = m_spans.end();
    for (auto it = m_spans.begin(); it != m_spans.end();) {
        // The + 1 also joins spans that merely touch: bold on 0..2 and then on 3..5 becomes one
        // span 0..5. The first match is kept as the place for the result, later ones are erased,
        // and start and end widen to cover them all.
        if (it->attribution == attribution && it->start <= end + 1 && it->end + 1 >= start) {
            start = std::min(start, it->start);
            end = std::max(end, it->end);
            if (first == m_spans.end()) {
                first = it;
                ++it;
            } else {
                it = m_spans.erase(it);
            }
        } else {
            ++it;
        }
    }
    if (first != m_spans.end()) {
        first->start = start;
        first->end = end;
    } else {
        if (m_spans.empty())
            m_spans.reserve(4); // texts with spans mostly have a few
        m_spans.push_back({attribution, start, end});
    }
    return true;
}

void AttributedText::removeAttribution(const Attribution& attribution, int start, int end)
{
    std::vector<AttributionSpan> kept;
    kept.reserve(m_spans.size() + 1);
    for (const AttributionSpan& span : m_spans) {
        // Only the exact value is removed; a font size of 14 survives the removal of 12.
        if (!(span.attribution == attribution) || span.end < start || span.start > end) {
            kept.push_back(span);
            continue;
        }
        // What sticks out on either side is kept: removing 3..5 from a span 0..9 leaves 0..2 and
        // 6..9.
        if (span.start < start)
            kept.push_back({span.attribution, span.start, start - 1});
        if (span.end > end)
            kept.push_back({span.attribution, end + 1, span.end});
    }
    m_spans = std::move(kept);
}

bool AttributedText::hasAttributionAt(int offset, const Attribution& attribution) const
{
    return std::any_of(m_spans.begin(), m_spans.end(), [&](const AttributionSpan& span) {
        return span.attribution == attribution && span.start <= offset && offset <= span.end;
    });
}

const QVariantMap& DocNode::defaultMetadata()
{
    // Built at the first call and shared by later ones, so callers get a reference to the same
    // map.
    static const QVariantMap metadata{{QStringLiteral("blockType"), QStringLiteral("paragraph")}};
    return metadata;
}

DocNode DocNode::paragraph(QString id, AttributedText text)
{
    // Kind, metadata and indent stay at DocNode's own defaults.
    DocNode node;
    node.id = std::move(id);
    node.text = std::move(text);
    return node;
}

// ---- RichTextDocument

int RichTextDocument::indexOf(const QString& id) const
{
    // A linear search; with duplicate ids the first node wins.
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].id == id)
            return int(i);
    }
    return -1;
}

const DocNode* RichTextDocument::nodeById(const QString& id) const
{
    const int index = indexOf(id);
    // The pointer leads into the node list, so do not keep it across an insert, a removal or a
    // push, which can move or replace the nodes.
    return index < 0 ? nullptr : &m_nodes[std::size_t(index)];
}

void RichTextDocument::insert(int index, DocNode node)
{
    // An index out of range is moved to the nearest end, whereas remove and replace ignore it.
    index = std::clamp(index, 0, size());
    m_nodes.insert(m_nodes.begin() + index, std::move(node));
}

void RichTextDocument::remove(int index)
{
    if (index >= 0 && index < size())
        m_nodes.erase(m_nodes.begin() + index);
}

void RichTextDocument::replace(int index, DocNode node)
{
    if (index >= 0 && index < size())
        m_nodes[std::size_t(index)] = std::move(node);
}

RichTextDocument& RichTextDocument::operator=(const RichTextDocument& other)
{
    // Only the nodes are taken over. Listeners belong to the object they were added to, so this
    // document keeps its own, and they are not told of the assignment.
    m_nodes = other.m_nodes;
    return *this;
}

RichTextDocument& RichTextDocument::operator=(RichTextDocument&& other) noexcept
{
    // As with copying, the other document's listeners stay with it.
    m_nodes = std::move(other.m_nodes);
    return *this;
}

RichTextDocument::~RichTextDocument()
{
    // Taken out of the member first, so that a callback calling removeListener does not change the
    // list being walked.
    const auto listeners = std::move(m_listeners);
    for (const Watch& watch : listeners)
        if (watch.gone)
            watch.gone();
}

void RichTextDocument::endTransaction()
{
    // A listener may remove itself, or another one, while being told.
    const auto listeners = m_listeners;
    // The copy is walked but the live list decides: a listener removed earlier in this round is
    // skipped, and one added during it first hears of the next.
    for (const Watch& watch : listeners)
        if (std::any_of(m_listeners.begin(), m_listeners.end(),
                        [&](const Watch& w) { return w.handle == watch.handle; }) &&
            watch.edited)
            watch.edited();
}

int RichTextDocument::addListener(Listener listener, Listener gone)
{
    // Handles count up and are not reused after a removal, so an old handle cannot hit a newer
    // listener.
    const int handle = m_nextListener++;
    m_listeners.push_back(Watch{handle, std::move(listener), std::move(gone)});
    return handle;
}

void RichTextDocument::removeListener(int handle)
{
    std::erase_if(m_listeners, [handle](const Watch& entry) { return entry.handle == handle; });
}

// ---- QtTextAdapter

namespace {

// Block properties: the node's identity; character properties: the attributions that have
// no QTextCharFormat field of their own.
constexpr int kNodeIdProperty = QTextFormat::UserProperty + 1;
constexpr int kNodeKindProperty = QTextFormat::UserProperty + 2;
constexpr int kNodeMetadataProperty = QTextFormat::UserProperty + 3;
constexpr int kLineHeightProperty = QTextFormat::UserProperty + 10;
constexpr int kHeadingProperty = QTextFormat::UserProperty + 11;
constexpr int kAlignmentProperty = QTextFormat::UserProperty + 12;
constexpr int kOtherNamesProperty = QTextFormat::UserProperty + 13;

void applyAttribution(QTextCharFormat& format, const Attribution& attribution)
{
    std::visit(Overload{
                   [&](const NamedAttribution& a) {
                       if (a.name == kBold)
                           format.setFontWeight(QFont::Bold);
                       else if (a.name == kItalics)
                           format.setFontItalic(true);
                       else if (a.name == kUnderline)
                           format.setFontUnderline(true);
                       else if (a.name == kStrikethrough)
                           format.setFontStrikeOut(true);
                       else {
                           // A property holds one value, so names without a format field of their
                           // own are gathered in a list; setting each directly would keep only the
                           // last.
                           QStringList names = format.property(kOtherNamesProperty).toStringList();
                           names.append(a.name);
                           format.setProperty(kOtherNamesProperty, names);
                       }
                   },
                   [&](const ColorAttribution& a) { format.setForeground(QColor::fromRgba(a.value)); },
                   [&](const HighlightAttribution& a) {
                       format.setBackground(QColor::fromRgba(a.value));
                   },
                   [&](const FontSizeAttribution& a) { format.setFontPointSize(a.value); },
                   [&](const FontFamilyAttribution& a) { format.setFontFamilies({a.value}); },
                   [&](const LineHeightAttribution& a) { format.setProperty(kLineHeightProperty, a.value); },
                   [&](const HeadingAttribution& a) { format.setProperty(kHeadingProperty, a.value); },
                   [&](const AlignmentAttribution& a) {
                       format.setProperty(kAlignmentProperty, int(a.value));
                   },
               },
               attribution);
}

std::vector<Attribution> attributionsOf(const QTextCharFormat& format)
{
    std::vector<Attribution> out;
    // Weights above bold also come back as kBold, since there is no attribution for them here.
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::Bold)
        out.emplace_back(NamedAttribution{kBold});
    if (format.fontItalic())
        out.emplace_back(NamedAttribution{kItalics});
    if (format.fontUnderline())
        out.emplace_back(NamedAttribution{kUnderline});
    if (format.fontStrikeOut())
        out.emplace_back(NamedAttribution{kStrikethrough});
    // A brush without a style paints nothing, so it yields no colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush)
        && format.foreground().style() != Qt::NoBrush)
        out.emplace_back(ColorAttribution{format.foreground().color().rgba()});
    if (format.hasProperty(QTextFormat::BackgroundBrush)
        && format.background().style() != Qt::NoBrush)
        out.emplace_back(HighlightAttribution{format.background().color().rgba()});
    if (format.hasProperty(QTextFormat::FontPointSize))
        out.emplace_back(FontSizeAttribution{format.fontPointSize()});
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        // One family is read back, just as applyAttribution sets one; further fallback families
        // are dropped.
        if (!families.isEmpty())
            out.emplace_back(FontFamilyAttribution{families.first()});
    }
    if (format.hasProperty(kLineHeightProperty))
        out.emplace_back(LineHeightAttribution{format.doubleProperty(kLineHeightProperty)});
    if (format.hasProperty(kHeadingProperty))
        out.emplace_back(HeadingAttribution{format.intProperty(kHeadingProperty)});
    if (format.hasProperty(kAlignmentProperty)) {
        // Clamped so that the cast below gives a valid TextAlign whatever integer the format
        // holds.
        const int align = std::clamp(format.intProperty(kAlignmentProperty), 0, int(TextAlign::end));
        out.emplace_back(AlignmentAttribution{TextAlign(align)});
    }
    for (const QString& name : format.property(kOtherNamesProperty).toStringList())
        out.emplace_back(NamedAttribution{name});
    return out;
}

} // namespace

QtTextAdapter::QtTextAdapter(RichTextDocument& model)
    : m_model(model), m_document(std::make_unique<QTextDocument>())
{
    // Fills the Qt document at once, so it matches the model before anyone edits it.
    pull();
}

QtTextAdapter::~QtTextAdapter() = default;

QTextCharFormat QtTextAdapter::formatFor(const std::vector<Attribution>& attributions)
{
    // Applied in order: of two font sizes the later one wins, while names without a format field
    // add up.
    QTextCharFormat format;
    for (const Attribution& attribution : attributions)
        applyAttribution(format, attribution);
    return format;
}

void QtTextAdapter::pull()
{
    // A cleared document still has one empty block, which the first node takes over below. With no
    // nodes that block remains, and the next push makes a node of it.
    m_document->clear();
    QTextCursor cursor(m_document.get());
    // Groups the rebuild into a single edit; it must be closed by endEditBlock after the last
    // node.
    cursor.beginEditBlock();
    bool first = true;
    for (const DocNode& node : m_model.nodes()) {
        QTextBlockFormat blockFormat;
        blockFormat.setProperty(kNodeIdProperty, node.id);
        blockFormat.setProperty(kNodeKindProperty, int(node.kind));
        blockFormat.setProperty(kNodeMetadataProperty, node.metadata);
        blockFormat.setIndent(node.indent);
        if (first) {
            cursor.setBlockFormat(blockFormat);
            first = false;
        } else {
            // The empty character format keeps the previous paragraph's formatting from running on
            // into this one.
            cursor.insertBlock(blockFormat, QTextCharFormat());
        }
        // Cut the text where any span starts or ends; each piece carries the attributions that
        // cover it.
        const QString& text = node.text.text();
        // Ends are inclusive, hence the + 1 below. A text of 5 characters with a span 1..3 is cut
        // at 0, 1, 4 and 5, giving the pieces 0..0, 1..3 and 4..4. An empty text leaves the single
        // cut 0 and so no piece.
        std::vector<int> cuts{0, int(text.size())};
        for (const AttributionSpan& span : node.text.spans()) {
            cuts.push_back(span.start);
            cuts.push_back(span.end + 1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int from = cuts[i];
            const int to = cuts[i + 1];
            // Drops pieces outside the text, which arise when a span reaches past its end.
            if (from < 0 || to > text.size() || from >= to)
                continue;
            QTextCharFormat format;
            for (const AttributionSpan& span : node.text.spans()) {
                // No span starts or ends inside a piece, so each covers it entirely or not at all.
                if (span.start <= from && span.end >= to - 1)
                    applyAttribution(format, span.attribution);
            }
            cursor.insertText(text.mid(from, to - from), format);
        }
    }
    cursor.endEditBlock();
}

void QtTextAdapter::push()
{
    std::vector<DocNode> nodes;
    QSet<QString> seen;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        DocNode node;
        node.id = blockFormat.stringProperty(kNodeIdProperty);
        // Enter in the editor copies the block format, and with it the id. The new id goes
        // back onto the block, so that the paragraph keeps it at the next push and a caret
        // reported by it still names it.
        if (node.id.isEmpty() || seen.contains(node.id)) {
            // Also reached for a block that never had an id, such as the one left in an empty
            // document. Of two blocks with the same id, the earlier keeps it.
            node.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QTextBlockFormat named = blockFormat;
            named.setProperty(kNodeIdProperty, node.id);
            QTextCursor(block).setBlockFormat(named);
        }
        seen.insert(node.id);
        // A block without the property keeps DocNode's default kind; a number out of range is
        // brought to the nearest valid one.
        if (blockFormat.hasProperty(kNodeKindProperty))
            node.kind = DocNode::Kind(std::clamp(blockFormat.intProperty(kNodeKindProperty), 0,
                                                 int(DocNode::Kind::other)));
        if (blockFormat.hasProperty(kNodeMetadataProperty))
            node.metadata = blockFormat.property(kNodeMetadataProperty).toMap();
        node.indent = blockFormat.indent();
        node.text = AttributedText(block.text());
        const int base = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0)
                continue;
            // Qt gives fragment positions within the whole document, while spans count from the
            // start of their own text.
            const int start = fragment.position() - base;
            const int end = start + fragment.length() - 1;
            // Qt splits fragments at each change of format, and addAttribution joins them again:
            // bold on 0..2 followed by bold italic on 3..5 gives one bold span 0..5 and an italic
            // one 3..5.
            for (const Attribution& attribution : attributionsOf(fragment.charFormat()))
                node.text.addAttribution(attribution, start, end);
        }
        nodes.push_back(std::move(node));
    }
    // Swapped in only after all blocks are read. This function does not call endTransaction, so it
    // tells no listeners itself.
    m_model.nodes() = std::move(nodes);
}

} // namespace tavora::notes
