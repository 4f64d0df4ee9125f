/*
 * Lays out a text block for the PDF export and estimates its height on a canvas. Formula images
 * are requested by pdfRasters under a key made of the block id and a running number, and
 * textElement looks them up under the same keys. textElement writes all paragraphs into one
 * document block, alternating styled text with formula images. Styled text is split by
 * appendTextPdfRuns, which has textPdfRunFormat build the format of each run.
 */
#include "src/features/notes/blocks/text/text_kind.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "src/features/notes/canvas/inline_math_preview.h"
#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_emoji.h"
#include "src/features/notes/export/pdf_look.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
TextKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                     const exporting::PdfBlockLayout& layout) const
{
    return layout.textElement(static_cast<const TextContent&>(*block.content));
}

// The number n must follow the order in which textElement meets the formulas, because the position
// is part of the key; a different order would put the wrong picture in the text.
void TextKind::pdfRasters(const BlockContent& content, exporting::PdfRasterCollector& rasters) const
{
    const auto& text = static_cast<const TextContent&>(content);
    const QStringList formulas = exporting::inlineFormulas(text);
    const double size = exporting::pdfTextSize(text);
    for (qsizetype n = 0; n < formulas.size(); ++n)
        rasters.putFormula(exporting::inlineMathKey(text.id(), int(n)), formulas.at(n), size);
}

double TextKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>&,
                                 double width) const
{
    // About as many lines as the first paragraph fills at an average glyph width.
    const auto& text = static_cast<const TextContent&>(*block.content);
    // Zero, negative, infinite and NaN sizes fall back to 12. With width 500 that gives floor(500
    // / 6.6) = 75 characters per line, so 200 characters take 3 lines, and at line height 1.4 the
    // result is 3 * 12 * 1.4 + 12 = 62.4.
    const double fs = text.fontSize > 0 && std::isfinite(text.fontSize) ? text.fontSize : 12;
    // At least one character per line, so a very narrow width cannot lead to a division by zero
    // below.
    const double perLine = std::max(1.0, std::floor(width / (0.55 * fs)));
    const QString first = text.paragraphNode().text.text();
    const double n = first.isEmpty() ? 1 : double(first.size());
    const double lines =
        std::clamp(std::ceil(n / perLine) + double(first.count(QLatin1Char('\n'))), 1.0, 400.0);
    const double lh = text.lineHeight > 0 && std::isfinite(text.lineHeight) ? text.lineHeight : 1.4;
    return lines * fs * lh + 12;
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

namespace {

// Height of a formula image relative to the text size: 13.8 for 12 point text.
constexpr double kTextPdfFormulaScale = 1.15;

Qt::Alignment textPdfAlignment(TextAlign align)
{
    switch (align) {
    case TextAlign::center:
        return Qt::AlignHCenter;
    case TextAlign::right:
        return Qt::AlignRight;
    case TextAlign::justify:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// Starts from the block's root format and lays the attributions over it in the given order, so the
// last colour or valid size wins. Underline, strike-through and heading are only noted in the loop
// and applied after it, since they depend on one another and on whether the run has a size.
QTextCharFormat textPdfRunFormat(const QTextCharFormat& root,
                                 const std::vector<const Attribution*>& attributions)
{
    QTextCharFormat format = root;
    bool underline = false;
    bool strike = false;
    int heading = 0;
    bool ownSize = false;
    for (const Attribution* attribution : attributions) {
        if (const auto* level = std::get_if<HeadingAttribution>(attribution))
            heading = level->value;
        else if (std::holds_alternative<FontSizeAttribution>(*attribution))
            ownSize = true;
        if (const auto* named = std::get_if<NamedAttribution>(attribution)) {
            if (named->name == kBold)
                format.setFontWeight(QFont::Bold);
            else if (named->name == kItalics)
                format.setFontItalic(true);
            else if (named->name == kUnderline)
                underline = true;
            else if (named->name == kStrikethrough)
                strike = true;
        } else if (const auto* color = std::get_if<ColorAttribution>(attribution)) {
            format.setForeground(QColor::fromRgba(color->value));
        } else if (const auto* size = std::get_if<FontSizeAttribution>(attribution)) {
            // A size that is not finite or not positive leaves the format's size as it was; others
            // are held between 1 and 144 points.
            if (std::isfinite(size->value) && size->value > 0)
                format.setFontPointSize(std::clamp(size->value, 1.0, 144.0));
        }
    }
    // Headings set inside a paragraph print as the editor shows them: level 1 at 20 points
    // bold, level 2 at 16 points underlined; a size of the run's own stays.
    if (heading == 1) {
        format.setFontWeight(QFont::Bold);
        if (!ownSize)
            format.setFontPointSize(20);
    } else if (heading == 2) {
        underline = true;
        if (!ownSize)
            format.setFontPointSize(16);
    }
    // One decoration per run: underline wins over strike-through.
    if (underline)
        format.setFontUnderline(true);
    else if (strike)
        format.setFontStrikeOut(true);
    return format;
}

// Runs of equal attribution sets over start..end (end exclusive), by a sweep over the span
// boundaries so that many spans stay linear in the runs they make.
void appendTextPdfRuns(QTextCursor& cursor, const AttributedText& text, int start, int end,
                       const QTextCharFormat& root, PdfEmojiPictures& emoji)
{
    end = std::min(end, text.length());
    if (start >= end)
        return;
    std::vector<const AttributionSpan*> spans;
    for (const AttributionSpan& span : text.spans()) {
        if (int(spans.size()) >= kMaxPdfSpans)
            break;
        // A span's end is inclusive while the range's end is exclusive, hence >= on one side and <
        // on the other. Spans outside the range do not count towards the cap.
        if (span.end >= start && span.start < end)
            spans.push_back(&span);
    }
    // Every place where the attribution set can change. For the range 0..10 and a span 2..4 the
    // bounds are 0, 2, 5, 10, giving the runs 0..2, 2..5 and 5..10.
    std::vector<int> bounds{start, end};
    for (const AttributionSpan* span : spans) {
        if (span->start > start)
            bounds.push_back(span->start);
        if (span->end < end - 1)
            bounds.push_back(span->end + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    // Spans that share a boundary would otherwise make empty runs.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // Span indices ordered by start, so each span is let in once as the sweep moves forward.
    std::vector<std::size_t> byStart(spans.size());
    for (std::size_t i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::sort(byStart.begin(), byStart.end(),
              [&](std::size_t a, std::size_t b) { return spans[a]->start < spans[b]->start; });
    std::vector<std::size_t> active; // indices into spans, in stored order
    std::size_t next = 0;
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
        const int from = bounds[b];
        const int to = bounds[b + 1];
        while (next < byStart.size() && spans[byStart[next]]->start <= from) {
            // Inserted by index rather than by start: textPdfRunFormat lets later attributions
            // win, so the set has to stay in stored order.
            active.insert(std::upper_bound(active.begin(), active.end(), byStart[next]),
                          byStart[next]);
            ++next;
        }
        // Checking against the run's first character is enough, since a span that ends inside the
        // range has a bound right after its end and cannot stop in the middle of a run.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](std::size_t i) { return spans[i]->end < from; }),
                     active.end());
        std::vector<const Attribution*> set;
        set.reserve(active.size());
        for (std::size_t i : active)
            set.push_back(&spans[i]->attribution);
        emoji.insertText(cursor, text.text().mid(from, to - from), textPdfRunFormat(root, set));
    }
}

PdfBox textPdfParagraphBox(const TextContent& text)
{
    PdfBox box;
    // As wide as the flow, so that centred, right and justified lines line up with the page.
    box.fullWidth = true;
    // Without a background or accent the paragraph gets no margins or padding, only the full
    // width.
    if (!text.background && !text.accentColor)
        return box;
    box.marginTop = box.marginBottom = 2;
    box.padLeft = box.padRight = 10;
    box.padTop = box.padBottom = 8;
    if (text.background)
        box.fill = QColor::fromRgba(*text.background);
    if (text.accentColor) {
        box.leftBorder = QColor::fromRgba(*text.accentColor);
        box.leftBorderWidth = 4;
    }
    return box;
}

} // namespace

PdfElementPtr PdfBlockLayout::textElement(const TextContent& text) const
{
    const double size = pdfTextSize(text);
    const bool bold = text.headingLevel >= 1;
    auto document = newPdfDocument(m_theme);
    QTextCursor cursor(document.get());
    // One layout at the end rather than one per inserted run.
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(textPdfAlignment(text.align));
    cursor.setBlockFormat(blockFormat);

    QTextCharFormat root;
    root.setFont(m_theme.sans(size, bold), QTextCharFormat::FontPropertiesAll);
    root.setForeground(QColor::fromRgba(look::kPdfInk));

    // Written once, before the first paragraph. The reminder mark takes precedence over the
    // bullet.
    QString prefix;
    if (text.isReminder)
        prefix = text.reminderDone ? QStringLiteral("[x]  ") : QStringLiteral("[ ]  ");
    else if (text.blockType == TextBlockType::bulletList)
        prefix = QStringLiteral("•  ");
    if (!prefix.isEmpty())
        cursor.insertText(prefix, root);

    PdfEmojiPictures emoji(m_theme);
    int formula = 0;
    // Shared by all paragraphs of the block, line separators included; once it is used up, the
    // remaining text is left out.
    int budget = kMaxPdfTextChars;
    bool first = true;
    for (const DocNode& node : text.document.nodes()) {
        if (!node.isTextNode())
            continue;
        if (budget <= 0)
            break;
        if (!first) {
            // A line separator instead of a new block keeps the paragraphs in the one block that
            // carries the alignment set above.
            cursor.insertText(QString(QChar::LineSeparator), root);
            --budget;
        }
        first = false;
        const int length = std::min(node.text.length(), budget);
        budget -= length;
        // Formulas are searched in the shortened text, so one that crosses the cut does not match
        // and its beginning prints as ordinary text.
        const QString source = node.text.text().left(length);
        int position = 0;
        auto matches = canvas::inlineMathPattern().globalMatch(source);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            appendTextPdfRuns(cursor, node.text, position, int(match.capturedStart()), root, emoji);
            // The number advances even when no image is found, otherwise every later formula would
            // look up its neighbour's key.
            const QString key = inlineMathKey(text.id(), formula++);
            const auto raster = m_rasters.constFind(key);
            if (raster != m_rasters.constEnd() && !raster->isNull() && raster->height() > 0) {
                const QString name = QStringLiteral("pdf-formula:%1").arg(formula - 1);
                document->addResource(QTextDocument::ImageResource, QUrl(name), *raster);
                QTextImageFormat image;
                image.setName(name);
                // The width follows the image's proportions: a 300 by 100 raster in 12 point text
                // becomes 41.4 by 13.8. The height test above keeps this division from meeting
                // zero.
                const double h = kTextPdfFormulaScale * size;
                image.setHeight(h);
                image.setWidth(h * raster->width() / raster->height());
                cursor.insertImage(image);
            } else {
                // Without a usable image the formula's source is printed, delimiters and all that
                // matched, in the root format.
                cursor.insertText(match.captured(0), root);
            }
            position = int(match.capturedEnd());
        }
        // The text after the last formula, or the whole paragraph when it has none.
        appendTextPdfRuns(cursor, node.text, position, length, root, emoji);
    }
    cursor.endEditBlock();
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width,
                                     textPdfParagraphBox(text));
}

} // namespace tavora::notes::exporting
