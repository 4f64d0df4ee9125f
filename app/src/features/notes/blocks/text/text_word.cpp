/*
 * Writes a text block as WordprocessingML paragraphs, one for each text node. Each node is cut
 * once into segments of constant attributions; wordStyledRuns then takes the stretches between
 * formulas from those segments, and wordTextRun turns each into a styled run. Formulas become
 * pictures or keep their source. The block also reports to the shared writer, which is told about
 * numbered lists and receives entries for the contents.
 */
#include "src/features/notes/blocks/text/text_kind.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

#include "src/features/notes/canvas/inline_math_preview.h"
#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_rasters.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

using exporting::WordBlockWriter;
using exporting::WordRunStyle;

// Attribution spans of one text node looked at; more (only a crafted document has them) are
// ignored so that the run split stays linear in the text.
constexpr std::size_t kMaxWordSpansPerNode = 1000;

using WordAttributionSet = std::vector<Attribution>;

// A text node cut where an attribution span begins or ends, with the set in force on each
// piece (spans in stored order).
struct WordNodeSegments {
    // Not owned: the attributed text must outlive the segments.
    const AttributedText* text = nullptr;
    std::vector<int> cuts;                // 0, ..., length
    std::vector<WordAttributionSet> sets; // sets[k] covers cuts[k] up to cuts[k + 1]

    explicit WordNodeSegments(const AttributedText& attributed) : text(&attributed)
    {
        const int length = attributed.length();
        const std::vector<AttributionSpan>& all = attributed.spans();
        const std::size_t spanCount = std::min(all.size(), kMaxWordSpansPerNode);
        // Both ends are always cuts. For empty text they collapse into a single 0 and there is no
        // segment at all.
        cuts = {0, length};
        for (std::size_t i = 0; i < spanCount; ++i) {
            if (all[i].start > 0 && all[i].start < length)
                cuts.push_back(all[i].start);
            // Span ends are inclusive, so the cut falls one past them. With length 8 and a span
            // 0..2 the cuts are 0, 3, 8, and only the first segment carries the span.
            if (all[i].end >= 0 && all[i].end + 1 < length)
                cuts.push_back(all[i].end + 1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        // Same size as cuts, so the last set stays empty and covers nothing; loops therefore stop
        // at k + 1 < cuts.size().
        sets.resize(cuts.size());
        // Testing a segment's first position is enough, because no counted span begins or ends
        // inside a segment.
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
            for (std::size_t i = 0; i < spanCount; ++i)
                if (all[i].start <= cuts[k] && cuts[k] <= all[i].end)
                    sets[k].push_back(all[i].attribution);
    }
};

// The elements are appended in the order the WordprocessingML schema lays down for paragraph
// properties: border, shading, indent, alignment. Keep that order when adding one.
QString wordParagraphProperties(const TextContent& block)
{
    QString out = QStringLiteral("<w:pPr>");
    if (block.accentColor)
        out += QLatin1String(R"(<w:pBdr><w:left w:val="single" w:sz="30" w:space="6" w:color=")") +
               WordBlockWriter::hexColor(*block.accentColor) + QLatin1String(R"("/></w:pBdr>)");
    if (block.background)
        out += QLatin1String(R"(<w:shd w:val="clear" w:color="auto" w:fill=")") +
               WordBlockWriter::hexColor(*block.background) + QLatin1String(R"("/>)");
    // Widths here are in twentieths of a point, so 360 is 18 points. A quote is indented even
    // without colours.
    if (block.blockType == TextBlockType::quote || block.accentColor || block.background)
        out += QLatin1String(R"(<w:ind w:left="360"/>)");
    switch (block.align) {
    case TextAlign::right:
        out += QLatin1String(R"(<w:jc w:val="right"/>)");
        break;
    case TextAlign::center:
        out += QLatin1String(R"(<w:jc w:val="center"/>)");
        break;
    case TextAlign::justify:
        // "both" is the WordprocessingML value for text justified at both edges.
        out += QLatin1String(R"(<w:jc w:val="both"/>)");
        break;
    default:
        break;
    }
    return out + QLatin1String("</w:pPr>");
}

// The block gives the base style and the attributions add to it. Bold, italic, underline and
// strike can only be switched on, so a run cannot undo the bold of a heading block; for colour,
// shade and size the last attribution wins.
QString wordTextRun(const QString& text, const WordAttributionSet& set, const TextContent& block)
{
    WordRunStyle style;
    style.bold = block.headingLevel > 0;
    style.italic = block.blockType == TextBlockType::quote;
    style.mono = block.blockType == TextBlockType::code;
    std::optional<double> attributedSize;
    int runHeading = 0;
    for (const Attribution& a : set) {
        if (const auto* named = std::get_if<NamedAttribution>(&a)) {
            style.bold = style.bold || named->name == kBold;
            style.italic = style.italic || named->name == kItalics;
            style.underline = style.underline || named->name == kUnderline;
            style.strike = style.strike || named->name == kStrikethrough;
        } else if (const auto* color = std::get_if<ColorAttribution>(&a)) {
            style.colorHex = WordBlockWriter::hexColor(color->value);
        } else if (const auto* shade = std::get_if<HighlightAttribution>(&a)) {
            style.shadeHex = WordBlockWriter::hexColor(shade->value);
        } else if (const auto* size = std::get_if<FontSizeAttribution>(&a)) {
            if (std::isfinite(size->value))
                attributedSize = size->value;
        } else if (const auto* heading = std::get_if<HeadingAttribution>(&a)) {
            runHeading = heading->value;
        }
    }
    // In a heading block of level 1 or 2 the fixed size beats a size set on the run. Elsewhere the
    // run's size counts, and without one the style's size stays unset.
    if (block.headingLevel == 1)
        style.sizePt = 20;
    else if (block.headingLevel == 2)
        style.sizePt = 16;
    else
        style.sizePt = attributedSize;
    // Headings set inside a paragraph look as the editor shows them: level 1 at 20 points
    // bold, level 2 at 16 points underlined; a size of the run's own stays.
    if (block.headingLevel <= 0 && runHeading == 1) {
        style.bold = true;
        style.sizePt = attributedSize.value_or(20);
    } else if (block.headingLevel <= 0 && runHeading == 2) {
        style.underline = true;
        style.sizePt = attributedSize.value_or(16);
    }
    return WordBlockWriter::run(text, style);
}

// Runs of equal attributions over start..end. The segments between span ends are worked out
// once per text node, so neither many spans nor many formulas multiply the work per character.
QString wordStyledRuns(const WordNodeSegments& node, int start, int end, const TextContent& block)
{
    end = std::min(end, node.text->length());
    if (start >= end)
        return {};
    // The segment holding `start`: the last cut at or before it.
    std::size_t k = std::size_t(std::upper_bound(node.cuts.begin(), node.cuts.end(), start) -
                                node.cuts.begin()) -
                    1;
    QString out;
    // Text of neighbouring segments with equal sets is collected here and written as one run, for
    // example where two bold spans touch.
    QString gathered;
    const WordAttributionSet* current = &node.sets[k];
    for (; k + 1 < node.cuts.size() && node.cuts[k] < end; ++k) {
        // Segments are clipped to the requested range: with cuts 0, 3, 8 and the range 2..5 the
        // pieces are 2..3 and 3..5.
        const int from = std::max(node.cuts[k], start);
        const int to = std::min(node.cuts[k + 1], end);
        if (node.sets[k] != *current) {
            if (!gathered.isEmpty())
                out += wordTextRun(gathered, *current, block);
            gathered.clear();
            current = &node.sets[k];
        }
        gathered += node.text->text().mid(from, to - from);
    }
    // The loop writes a run only when the set changes, so the last one is still waiting here.
    if (!gathered.isEmpty())
        out += wordTextRun(gathered, *current, block);
    return out;
}

// The contents list a heading block, or a paragraph made a heading as a whole, by its first
// paragraph.
void addWordContentsEntry(const TextContent& block, WordBlockWriter& word)
{
    if (block.isReminder || block.linkPageId)
        return;
    const AttributedText& first = block.paragraphNode().text;
    // The block's own level comes first; the attributions of the first paragraph are consulted
    // only when it has none.
    const int level =
        block.headingLevel > 0 ? block.headingLevel : exporting::wholeParagraphHeading(first);
    const QString heading = first.text().trimmed();
    if (level > 0 && !heading.isEmpty())
        word.addContentsEntry(level, heading);
}

} // namespace

QString TextKind::wordXml(const BlockNode& node, int listNumber,
                          exporting::WordBlockWriter& word) const
{
    const auto& block = static_cast<const TextContent&>(*node.content);
    // This and the contents entry come before the early returns, so a numbered block without text
    // still continues the list.
    if (block.blockType == TextBlockType::numberedList)
        word.continueNumberedList();
    addWordContentsEntry(block, word);
    // A page link is written as its label in italics, without a hyperlink and without the block's
    // paragraph properties.
    if (block.linkPageId) {
        const QString text = block.paragraphNode().text.text().trimmed();
        return WordBlockWriter::paragraph(WordBlockWriter::run(
            text.isEmpty() ? QStringLiteral("Untitled") : text, {.italic = true}));
    }
    std::vector<const DocNode*> nodes;
    bool anyText = false;
    for (const DocNode& doc : block.document.nodes()) {
        if (!doc.isTextNode())
            continue;
        nodes.push_back(&doc);
        anyText = anyText || !doc.text.text().trimmed().isEmpty();
    }
    // Only a block that is blank throughout is dropped. If any node has text, the blank ones still
    // become paragraphs and keep the spacing.
    if (!anyText)
        return {};

    // Repeated at the start of every paragraph of the block, all with the same number: listNumber
    // 3 puts "3.  " before each. It goes through wordTextRun with no attributions, so it takes the
    // block's own style.
    QString prefix;
    if (block.isReminder)
        prefix = block.reminderDone ? QStringLiteral("\u2611  ") : QStringLiteral("\u2610  ");
    else if (block.blockType == TextBlockType::bulletList)
        prefix = QStringLiteral("\u2022  ");
    else if (block.blockType == TextBlockType::numberedList)
        prefix = QString::number(listNumber) + QStringLiteral(".  ");

    const QString props = wordParagraphProperties(block);
    const double size = exporting::pdfTextSize(block);
    // Counts across all paragraphs, which makes the cap below one for the whole block.
    int formula = 0;
    QString out;
    for (const DocNode* doc : nodes) {
        out += QLatin1String("<w:p>") + props;
        if (!prefix.isEmpty())
            out += wordTextRun(prefix, {}, block);
        const QString& text = doc->text.text();
        // Built once per node, outside the formula loop, because every stretch between formulas
        // reads the same segments.
        const WordNodeSegments segments(doc->text);
        int at = 0;
        auto it = canvas::inlineMathPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            out += wordStyledRuns(segments, at, int(match.capturedStart(0)), block);
            // Past the cap a formula keeps its source.
            const std::optional<exporting::WordPicture> picture =
                formula < exporting::kMaxInlineFormulasPerBlock
                    ? word.formula(match.captured(1), size)
                    : std::nullopt;
            // The picture is made from the first capture group, while the fallback writes the
            // whole match, so the source keeps its delimiters.
            if (picture)
                out += word.pictureRun(*picture, size);
            else
                out += wordTextRun(match.captured(0), {}, block);
            ++formula;
            at = int(match.capturedEnd(0));
        }
        // The text after the last formula; with no formula this is the entire paragraph, and for
        // an empty node it adds nothing.
        out += wordStyledRuns(segments, at, int(text.size()), block);
        out += QLatin1String("</w:p>");
    }
    return out;
}

} // namespace tavora::notes
