/*
 * Builds fonts and character formats for node labels and paints a label as centred, wrapped lines.
 * paintRichLabel() turns spans into format ranges, lays the text out with layOut(), and when that
 * needs too many lines shortens the last one and lays out again. The same runFormat() serves the
 * in-place editor, so a change to it shows in both places. Span offsets count characters of the
 * full text, which stays valid because text is only ever cut at its end.
 */
#include "label_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "src/shared/models/rich_text.h"

namespace tavora::mindmaps {

QFont labelFont(const mindmap::NodeStyle& style, double pixelSize)
{
    QFont font;
    // Qt wants a pixel size above zero, so a size of 0.3, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(style.isBold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.isItalic);
    font.setUnderline(style.isUnderline);
    font.setStrikeOut(style.isStrikethrough);
    return font;
}

QTextCharFormat runFormat(const QStringList& attrs)
{
    // The notes editor's adapter owns the mapping of attributions to character formats.
    std::vector<notes::Attribution> attributions;
    if (attrs.contains(kSpanBold))
        attributions.emplace_back(notes::NamedAttribution{notes::kBold});
    if (attrs.contains(kSpanItalic))
        attributions.emplace_back(notes::NamedAttribution{notes::kItalics});
    QTextCharFormat format = notes::QtTextAdapter::formatFor(attributions);
    const bool underline = attrs.contains(kSpanUnderline);
    const bool strike = attrs.contains(kSpanStrike);
    // Both lines are set as soon as one is present, because a merged format changes only the
    // properties it holds. Over an underlined base, a run with just the strike attribute thus
    // shows the strike and no underline; a run with neither keeps the base's lines.
    if (underline || strike) {
        format.setFontUnderline(underline);
        format.setFontStrikeOut(strike);
    }
    return format;
}

namespace {

QList<QTextLayout::FormatRange> formatRanges(int length, const TextSpans& spans)
{
    QList<QTextLayout::FormatRange> ranges;
    for (const TextRun& run : textRuns(length, spans)) {
        if (run.attrs.isEmpty())
            continue;
        // Runs give start and end, format ranges start and length: a run from 3 to 7 becomes {3,
        // 4}.
        ranges.append({run.start, run.end - run.start, runFormat(run.attrs)});
    }
    return ranges;
}

// Lays the text out in lines of the rect's width; the number of lines it needs.
int layOut(QTextLayout& layout, double width, int maxLines)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    double y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        ++count;
        // The count returned is then maxLines + 1, which is how the caller learns that the text
        // did not fit.
        if (count > maxLines) {
            // One line past the limit is enough to know the text is cut.
            line.setNumColumns(0);
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return count;
}

} // namespace

void paintRichLabel(QPainter* painter, const QRectF& rect, const QString& fullText,
                    const TextSpans& spans, const QFont& font, QColor color, int maxLines)
{
    if (fullText.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    QString text = fullText.left(kMaxLaidOutLabelChars);
    QTextLayout layout(text, font);
    layout.setFormats(formatRanges(int(text.size()), spans));
    int lines = layOut(layout, rect.width(), maxLines);
    if (lines > maxLines) {
        // Lines before the last allowed one keep their breaks. All text from that line's start on
        // is squeezed into one line's width; with three lines, the cut is where lineAt(2) starts.
        const int cut = layout.lineAt(maxLines - 1).textStart();
        const QString elided =
            QFontMetricsF(font).elidedText(text.mid(cut), Qt::ElideRight, rect.width());
        text = text.left(cut) + elided;
        layout.setText(text);
        // The layout's text is new and has another length, so the ranges are made again to fit it.
        layout.setFormats(formatRanges(int(text.size()), spans));
        // The ellipsis was measured in the plain font, and bold runs can be wider, so the last
        // line may wrap once more. The cap keeps such an extra line out of the height.
        lines = std::min(layOut(layout, rect.width(), maxLines), maxLines);
    }
    double height = 0;
    for (int i = 0; i < std::min(lines, layout.lineCount()); ++i)
        height += layout.lineAt(i).height();
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setPen(color);
    // A label lower than the rect is centred, 30 in 40 starting 5 down. A taller one starts at the
    // top edge, so the clip cuts its end and not its first line.
    const double top = rect.top() + std::max(0.0, (rect.height() - height) / 2);
    layout.draw(painter, QPointF(rect.left(), top));
    painter->restore();
}

} // namespace tavora::mindmaps
