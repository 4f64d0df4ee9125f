/*
 * Shows a text document with its dollar-delimited formulas typeset in place. rebuild() finds the
 * formulas in the source, clones it, and in the clone swaps each one the typesetter accepts for a
 * single object character whose format carries an index into m_formulas. While laying out and
 * painting, the document calls InlineMathObject, which follows that index to the box. Width and
 * height depend on each other: a new width rewraps the text, after which the widget's height has
 * to be fitted again.
 */
#include "inline_math_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "table_math_look.h"

namespace tavora::notes::canvas {

namespace {

// The layout picks its handler by this number, so the type registered and the type set on the
// characters must be the same.
constexpr int kInlineMathObjectType = QTextFormat::UserObject + 41;
// Well clear of the properties the document's own formats carry.
constexpr int kInlineMathIndexProperty = QTextFormat::UserProperty + 141;

struct InlineMathMatch {
    int start = 0;
    int end = 0; // one past the closing dollar sign
    QString formula;
};

// Offsets count from the start of the text, dollar signs included, while the formula leaves them
// out and is trimmed: "a $ x $ b" gives start 2, end 7 and "x".
std::vector<InlineMathMatch> inlineMathMatches(const QString& text)
{
    std::vector<InlineMathMatch> found;
    auto it = inlineMathPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        found.push_back(
            {int(match.capturedStart()), int(match.capturedEnd()), match.captured(1).trimmed()});
    }
    return found;
}

// Sets only typeface and colour, so merging it keeps the text's own size and weight.
QTextCharFormat rejectedFormulaFormat()
{
    QTextCharFormat format;
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    format.setFontFamilies(QStringList{mono.family()});
    format.setFontStyleHint(QFont::Monospace);
    format.setFontFixedPitch(true);
    format.setForeground(QColor::fromRgba(kMathErrorRed));
    return format;
}

} // namespace

const QRegularExpression& inlineMathPattern()
{
    // Immutable once made; matching on it is safe from any thread.
    static const QRegularExpression pattern(QStringLiteral("\\$([^\\$\\n]+?)\\$"));
    return pattern;
}

// ---- InlineMathObject

InlineMathObject::InlineMathObject(const std::vector<Formula>* formulas, QObject* parent)
    : QObject(parent), m_formulas(formulas)
{
}

// Null when the format carries no index or one outside the list; the callers then reserve no space
// and draw nothing.
const InlineMathObject::Formula* InlineMathObject::formulaOf(const QTextFormat& format) const
{
    if (!format.hasProperty(kInlineMathIndexProperty))
        return nullptr;
    const int index = format.intProperty(kInlineMathIndexProperty);
    if (index < 0 || index >= int(m_formulas->size()))
        return nullptr;
    return &(*m_formulas)[std::size_t(index)];
}

QSizeF InlineMathObject::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const Formula* formula = formulaOf(format);
    return formula ? QSizeF(formula->box.width(), formula->box.ascent() + formula->box.descent())
                   : QSizeF();
}

void InlineMathObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                  const QTextFormat& format)
{
    // The layout gives the top of the rectangle, whereas the box is drawn from a point lower by
    // its ascent.
    if (const Formula* formula = formulaOf(format))
        formula->box.draw(*painter, QPointF(rect.left(), rect.top() + formula->box.ascent()),
                          formula->ink);
}

// ---- InlineMathPreview

InlineMathPreview::InlineMathPreview(const math::MathTypesetter* typesetter, QWidget* parent)
    : QWidget(parent), m_typesetter(typesetter)
{
    setObjectName(QStringLiteral("inline-math-preview"));
    // A tap goes to the block, which then shows its editor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The handler keeps the address of m_formulas, so rebuild() must refill that same vector; it
    // may clear it but not put another in its place.
    m_handler = new InlineMathObject(&m_formulas, this);
}

InlineMathPreview::~InlineMathPreview() = default;

bool InlineMathPreview::rebuild(const QTextDocument& source, const Source& style)
{
    // The old document goes first, as its characters hold indexes into the list cleared next.
    m_document.reset();
    m_formulas.clear();
    m_order.clear();
    m_rejected = 0;

    std::vector<std::vector<InlineMathMatch>> matches;
    bool any = false;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        matches.push_back(inlineMathMatches(block.text()));
        any = any || !matches.back().empty();
    }
    // Without formulas there is no document: painting does nothing, the height falls back to one
    // line of the widget's font, and false tells the caller so.
    if (!any) {
        fitHeight();
        update();
        return false;
    }

    auto document = std::unique_ptr<QTextDocument>(source.clone());
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(source.documentMargin());
    document->setDefaultFont(source.defaultFont());
    document->setDefaultTextOption(source.defaultTextOption());
    // Handlers belong to a document's layout, so the clone needs its own registration, made before
    // anything asks for its size.
    document->documentLayout()->registerHandler(kInlineMathObjectType, m_handler);
    m_ink = style.ink;

    // The edits below stay within a block and add or remove none, so index b means the same block
    // in blocks, matches and style.alignments.
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        blocks.push_back(block);
    const QTextCharFormat rejected = rejectedFormulaFormat();
    // Back to front, so that replacing a formula leaves the positions before it alone.
    for (std::size_t b = blocks.size(); b-- > 0;) {
        const QTextBlock& block = blocks[b];
        // A list that is too short, or an empty entry, leaves the block's alignment as it was.
        if (b < style.alignments.size() && style.alignments[b]) {
            QTextBlockFormat aligned;
            aligned.setAlignment(*style.alignments[b]);
            QTextCursor(block).mergeBlockFormat(aligned);
        }
        if (style.overlay) {
            // Collected first and merged afterwards, because a merge can split or join the
            // fragments being walked. Formats do not change the text's length, so the match
            // offsets still hold.
            std::vector<std::pair<QTextCursor, QTextCharFormat>> overlays;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat extra = style.overlay(fragment.charFormat());
                if (extra.properties().isEmpty())
                    continue;
                QTextCursor range(document.get());
                range.setPosition(fragment.position());
                range.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                overlays.emplace_back(range, extra);
            }
            for (auto& [range, extra] : overlays)
                range.mergeCharFormat(extra);
        }
        if (b >= matches.size())
            continue;
        const std::vector<InlineMathMatch>& found = matches[b];
        // In "$a$ + $b$" the second formula, 6 to 9, is replaced first. Starting with the first
        // would shrink 3 characters to 1 and shift the second to 4 to 7.
        for (auto m = found.rbegin(); m != found.rend(); ++m) {
            QTextCursor range(document.get());
            range.setPosition(block.position() + m->start);
            range.setPosition(block.position() + m->end, QTextCursor::KeepAnchor);
            // The opening dollar sign's look: its size sets the formula's, its colour inks it.
            QTextCursor opening(document.get());
            // charFormat() describes the character before the cursor, hence one past the dollar
            // sign.
            opening.setPosition(block.position() + m->start + 1);
            const QTextCharFormat format = opening.charFormat();
            const QFont font = format.font().resolve(document->defaultFont());
            // A font set in points has no pixel size, so it is converted: 12 points at 96 dpi give
            // 16 pixels. If neither size is set the result is not positive, and the check below
            // turns the formula down.
            const qreal pixels =
                font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * style.dpi / 72;
            std::optional<math::MathBox> box;
            if (m_typesetter && std::isfinite(pixels) && pixels > 0)
                box = m_typesetter->typeset(m->formula, pixels, false);
            if (!box) {
                // The source text stays readable, dollar signs and all, and takes no slot in
                // m_formulas.
                range.mergeCharFormat(rejected);
                ++m_rejected;
                continue;
            }
            const bool inked = format.hasProperty(QTextFormat::ForegroundBrush) &&
                               format.foreground().style() != Qt::NoBrush;
            QTextCharFormat object = format;
            object.setObjectType(kInlineMathObjectType);
            // The index is the slot that the push_back below fills, so the two must stay in step.
            object.setProperty(kInlineMathIndexProperty, int(m_formulas.size()));
            object.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            range.insertText(QString(QChar::ObjectReplacementCharacter), object);
            // The text's own colour wins if it has one; otherwise the formula takes the general
            // ink.
            m_formulas.push_back({*box, inked ? format.foreground().color() : style.ink});
        }
    }
    // The formulas were stored back to front, so m_order restores reading order, pairing each
    // index with its position. "$a$ $b$" gives (1, 0) and then (0, 2).
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() == kInlineMathObjectType)
                for (int i = 0; i < it.fragment().length(); ++i)
                    m_order.emplace_back(format.intProperty(kInlineMathIndexProperty),
                                         it.fragment().position() + i);
        }

    m_document = std::move(document);
    // A hidden preview has no width of its own yet: it takes the editor's until shown.
    const qreal width = isVisible() ? qreal(this->width()) : style.width;
    // With no usable width the text stays unwrapped until a resize or a paint sets one.
    if (width > 0)
        m_document->setTextWidth(width);
    fitHeight();
    update();
    return true;
}

const math::MathBox& InlineMathPreview::formula(int index) const
{
    // The index counts in reading order and goes through m_order to the box. An index out of range
    // throws, unlike formulaRect(), which returns an empty rectangle.
    return m_formulas.at(std::size_t(m_order.at(std::size_t(index)).first)).box;
}

QRectF InlineMathPreview::formulaRect(int index) const
{
    if (!m_document || index < 0 || index >= formulaCount())
        return {};
    const int position = m_order[std::size_t(index)].second;
    const QTextBlock block = m_document->findBlock(position);
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    // Text lines count from the start of their block: position 12 in a block starting at 10
    // becomes 2.
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const QPointF origin =
        m_document->documentLayout()->blockBoundingRect(block).topLeft() + layout->position();
    const math::MathBox& box = formula(index);
    return QRectF(origin.x() + line.cursorToX(inBlock), origin.y() + line.y(), box.width(),
                  line.height());
}

QSize InlineMathPreview::sizeHint() const
{
    // Rounded up so that the last line is not cut: 41.2 becomes 42.
    const int h = m_document ? int(std::ceil(m_document->size().height())) : 0;
    return QSize(200, std::max(h, fontMetrics().height()));
}

QSize InlineMathPreview::minimumSizeHint() const
{
    return QSize(40, sizeHint().height());
}

void InlineMathPreview::fitHeight()
{
    setFixedHeight(sizeHint().height());
}

void InlineMathPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // fitHeight() can bring on another resize; its width is unchanged, so this check ends the
    // cycle.
    if (m_document && width() > 0 && !qFuzzyCompare(m_document->textWidth(), qreal(width()))) {
        m_document->setTextWidth(width());
        fitHeight();
    }
}

void InlineMathPreview::paintEvent(QPaintEvent* event)
{
    if (!m_document)
        return;
    // Covers a document whose wrap width does not yet match the widget, such as one built while
    // hidden with the editor's width.
    if (width() > 0 && !qFuzzyCompare(m_document->textWidth(), qreal(width())))
        m_document->setTextWidth(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text without a colour of its own is painted in the palette's text colour, so this gives it
    // the same ink as the formulas.
    context.palette.setColor(QPalette::Text, m_ink);
    context.clip = QRectF(event->rect());
    m_document->documentLayout()->draw(&painter, context);
}

} // namespace tavora::notes::canvas
