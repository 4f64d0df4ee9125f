#include "pdf_block_layout.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "pdf_charts.h"
#include "pdf_emoji.h"
#include "pdf_look.h"
#include "src/features/notes/model/table_formula.h"

namespace tavora::notes::exporting {

namespace {

constexpr double kBlockGap = 6;
constexpr double kSinglePictureWidth = 400;
constexpr double kGroupPictureWidth = 190;
constexpr double kRasterBlockWidth = 420;
constexpr double kMaxFormulaWidth = 480;
constexpr double kInlineFormulaScale = 1.15;
constexpr double kCellFormulaHeight = 15;
constexpr double kTableTitleSize = 14;
constexpr double kTableTitleGap = 6;
// A picture is never taller than this, so that it fits a page with a line to spare.
constexpr double kMaxPictureHeight = kContentHeight - 40;
constexpr int kMaxFileNameChars = 1000;

const QRegularExpression& pdfInlineMathPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\$([^\\$\\n]+?)\\$"));
    return pattern;
}

QColor layoutColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

// `size` shrunk, aspect kept, to fit `maxWidth` x `maxHeight`.
QSizeF fitPdfPicture(const QImage& image, double width, double maxHeight)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    double w = width;
    double h = w * image.height() / image.width();
    if (h > maxHeight) {
        h = maxHeight;
        w = h * image.width() / image.height();
    }
    return QSizeF(w, h);
}

Qt::Alignment pdfBlockAlignment(TextAlign align)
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

QTextCharFormat pdfRunFormat(const QTextCharFormat& root,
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
            format.setForeground(layoutColor(color->value));
        } else if (const auto* size = std::get_if<FontSizeAttribution>(attribution)) {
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
void appendPdfRuns(QTextCursor& cursor, const AttributedText& text, int start, int end,
                   const QTextCharFormat& root, PdfEmojiPictures& emoji)
{
    end = std::min(end, text.length());
    if (start >= end)
        return;
    std::vector<const AttributionSpan*> spans;
    for (const AttributionSpan& span : text.spans()) {
        if (int(spans.size()) >= kMaxPdfSpans)
            break;
        if (span.end >= start && span.start < end)
            spans.push_back(&span);
    }
    std::vector<int> bounds{start, end};
    for (const AttributionSpan* span : spans) {
        if (span->start > start)
            bounds.push_back(span->start);
        if (span->end < end - 1)
            bounds.push_back(span->end + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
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
            active.insert(std::upper_bound(active.begin(), active.end(), byStart[next]),
                          byStart[next]);
            ++next;
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](std::size_t i) { return spans[i]->end < from; }),
                     active.end());
        std::vector<const Attribution*> set;
        set.reserve(active.size());
        for (std::size_t i : active)
            set.push_back(&spans[i]->attribution);
        emoji.insertText(cursor, text.text().mid(from, to - from), pdfRunFormat(root, set));
    }
}

PdfBox pdfParagraphBox(const TextContent& text)
{
    PdfBox box;
    // As wide as the flow, so that centred, right and justified lines line up with the page.
    box.fullWidth = true;
    if (!text.background && !text.accentColor)
        return box;
    box.marginTop = box.marginBottom = 2;
    box.padLeft = box.padRight = 10;
    box.padTop = box.padBottom = 8;
    if (text.background)
        box.fill = layoutColor(*text.background);
    if (text.accentColor) {
        box.leftBorder = layoutColor(*text.accentColor);
        box.leftBorderWidth = 4;
    }
    return box;
}

} // namespace

double effectiveFontSize(const TextContent& text)
{
    if (text.headingLevel == 1)
        return 20;
    if (text.headingLevel == 2)
        return 16;
    return std::isfinite(text.fontSize) ? std::clamp(text.fontSize, 8.0, 36.0) : 12;
}

double estimateBlockHeight(const BlockNode& block, const PdfRasterMap& rasters, double width)
{
    const BlockContent* content = block.content.get();
    const auto clampFinite = [](double v, double lo, double hi) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    };
    const auto fromRaster = [&](const QString& key) -> std::optional<double> {
        const auto it = rasters.constFind(key);
        if (it == rasters.constEnd() || it->width() <= 0)
            return std::nullopt;
        return width * it->height() / it->width();
    };
    if (const auto* spacer = dynamic_cast<const SpacerContent*>(content))
        return clampFinite(spacer->height, 0, 100000);
    if (dynamic_cast<const FileContent*>(content))
        return 56;
    if (dynamic_cast<const DividerContent*>(content))
        return 16;
    if (const auto* chart = dynamic_cast<const ChartContent*>(content))
        return clampFinite(chart->height, 120, 2000);
    if (const auto* graph = dynamic_cast<const GraphContent*>(content))
        return clampFinite(graph->height, 120, 2000);
    if (const auto* image = dynamic_cast<const ImageContent*>(content))
        return clampFinite(image->height, 40, 2000);
    if (const auto* table = dynamic_cast<const TableContent*>(content))
        return (table->rows() + 1) * 28.0 + 8;
    if (dynamic_cast<const DiagramContent*>(content))
        return fromRaster(diagramKey(content->id())).value_or(80);
    if (dynamic_cast<const DrawingContent*>(content))
        return fromRaster(drawingKey(content->id())).value_or(80);
    if (dynamic_cast<const MindmapContent*>(content))
        return fromRaster(mindmapKey(content->id())).value_or(80);
    if (dynamic_cast<const SmartArtContent*>(content))
        return fromRaster(smartArtKey(content->id())).value_or(80);
    if (dynamic_cast<const MathContent*>(content))
        return fromRaster(mathKey(content->id())).value_or(48);
    if (const auto* text = dynamic_cast<const TextContent*>(content)) {
        const double fs = text->fontSize > 0 && std::isfinite(text->fontSize) ? text->fontSize : 12;
        const double perLine = std::max(1.0, std::floor(width / (0.55 * fs)));
        const QString first = text->paragraphNode().text.text();
        const double n = first.isEmpty() ? 1 : double(first.size());
        const double lines =
            std::clamp(std::ceil(n / perLine) + double(first.count(QLatin1Char('\n'))), 1.0, 400.0);
        const double lh =
            text->lineHeight > 0 && std::isfinite(text->lineHeight) ? text->lineHeight : 1.4;
        return lines * fs * lh + 12;
    }
    return 80;
}

PdfBlockLayout::PdfBlockLayout(const PdfTheme& theme, const PdfRasterMap& rasters, double width)
    : m_theme(theme), m_rasters(rasters),
      m_width(std::isfinite(width) && width > 10 ? width : kContentWidth)
{
}

PdfElementPtr PdfBlockLayout::blockElement(const BlockNode& block,
                                           const DocumentPageData& page) const
{
    const BlockContent* content = block.content.get();
    if (!content)
        return nullptr;
    if (const auto* text = dynamic_cast<const TextContent*>(content))
        return textElement(*text);
    if (const auto* table = dynamic_cast<const TableContent*>(content))
        return tableElement(*table);
    if (const auto* image = dynamic_cast<const ImageContent*>(content))
        return imageElement(*image);
    if (const auto* math = dynamic_cast<const MathContent*>(content))
        return mathElement(*math);
    if (const auto* quote = dynamic_cast<const QuoteContent*>(content))
        return quoteElement(*quote);
    if (const auto* code = dynamic_cast<const CodeContent*>(content))
        return codeElement(*code);
    if (const auto* file = dynamic_cast<const FileContent*>(content))
        return fileElement(*file);
    if (const auto* divider = dynamic_cast<const DividerContent*>(content))
        return dividerElement(*divider);
    if (const auto* spacer = dynamic_cast<const SpacerContent*>(content))
        return spacerElement(*spacer);
    if (const auto* chart = dynamic_cast<const ChartContent*>(content))
        return chartElement(*chart, page, m_theme, m_width);
    if (const auto* graph = dynamic_cast<const GraphContent*>(content))
        return graphElement(*graph, m_theme, m_width);
    if (dynamic_cast<const MindmapContent*>(content))
        return rasterElement(mindmapKey(content->id()));
    if (dynamic_cast<const DrawingContent*>(content))
        return rasterElement(drawingKey(content->id()));
    if (dynamic_cast<const DiagramContent*>(content))
        return rasterElement(diagramKey(content->id()));
    if (dynamic_cast<const SmartArtContent*>(content))
        return rasterElement(smartArtKey(content->id()));
    // Page breaks are flow markers; flashcards do not reach the PDF.
    return nullptr;
}

std::vector<PdfFlowItem> PdfBlockLayout::pageItems(const DocumentPageData& page) const
{
    std::vector<PdfFlowItem> items;
    for (const BlockNode& block : page.nodes) {
        if (dynamic_cast<const PageBreakContent*>(block.content.get())) {
            items.push_back({block.id, nullptr, 0, true});
            continue;
        }
        PdfElementPtr element = blockElement(block, page);
        if (element)
            items.push_back({block.id, std::move(element), kBlockGap, false});
    }
    return items;
}

PdfElementPtr PdfBlockLayout::textElement(const TextContent& text) const
{
    const double size = effectiveFontSize(text);
    const bool bold = text.headingLevel >= 1;
    auto document = newPdfDocument(m_theme);
    QTextCursor cursor(document.get());
    // One layout at the end rather than one per inserted run.
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(pdfBlockAlignment(text.align));
    cursor.setBlockFormat(blockFormat);

    QTextCharFormat root;
    root.setFont(m_theme.sans(size, bold), QTextCharFormat::FontPropertiesAll);
    root.setForeground(layoutColor(look::kPdfInk));

    QString prefix;
    if (text.isReminder)
        prefix = text.reminderDone ? QStringLiteral("[x]  ") : QStringLiteral("[ ]  ");
    else if (text.blockType == TextBlockType::bulletList)
        prefix = QStringLiteral("•  ");
    if (!prefix.isEmpty())
        cursor.insertText(prefix, root);

    PdfEmojiPictures emoji(m_theme);
    int formula = 0;
    int budget = kMaxPdfTextChars;
    bool first = true;
    for (const DocNode& node : text.document.nodes()) {
        if (!node.isTextNode())
            continue;
        if (budget <= 0)
            break;
        if (!first) {
            cursor.insertText(QString(QChar::LineSeparator), root);
            --budget;
        }
        first = false;
        const int length = std::min(node.text.length(), budget);
        budget -= length;
        const QString source = node.text.text().left(length);
        int position = 0;
        auto matches = pdfInlineMathPattern().globalMatch(source);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            appendPdfRuns(cursor, node.text, position, int(match.capturedStart()), root, emoji);
            const QString key = inlineMathKey(text.id(), formula++);
            const auto raster = m_rasters.constFind(key);
            if (raster != m_rasters.constEnd() && !raster->isNull() && raster->height() > 0) {
                const QString name = QStringLiteral("pdf-formula:%1").arg(formula - 1);
                document->addResource(QTextDocument::ImageResource, QUrl(name), *raster);
                QTextImageFormat image;
                image.setName(name);
                const double h = kInlineFormulaScale * size;
                image.setHeight(h);
                image.setWidth(h * raster->width() / raster->height());
                cursor.insertImage(image);
            } else {
                cursor.insertText(match.captured(0), root);
            }
            position = int(match.capturedEnd());
        }
        appendPdfRuns(cursor, node.text, position, length, root, emoji);
    }
    cursor.endEditBlock();
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, pdfParagraphBox(text));
}

PdfElementPtr PdfBlockLayout::tableElement(const TableContent& table) const
{
    const int rows = table.rows();
    const int columns = table.columns();
    if (rows == 0 || columns == 0)
        return std::make_unique<PdfSpace>(0, 0);
    std::vector<std::vector<PdfTable::Cell>> cells(static_cast<std::size_t>(rows));
    // Formula cells print their values, as the editor shows them.
    const TableGrid shown = TableFormula::displayAll(table.cells);
    for (int r = 0; r < rows; ++r) {
        const auto& stored = shown[std::size_t(r)];
        for (int c = 0; c < columns; ++c) {
            PdfTable::Cell cell;
            const auto raster = m_rasters.constFind(tableMathKey(table.id(), r, c));
            if (raster != m_rasters.constEnd() && !raster->isNull() && raster->height() > 0) {
                cell.image = *raster;
                cell.imageSize = QSizeF(kCellFormulaHeight * raster->width() / raster->height(),
                                        kCellFormulaHeight);
            } else if (std::size_t(c) < stored.size()) {
                cell.text = stored[std::size_t(c)];
            }
            cells[std::size_t(r)].push_back(std::move(cell));
        }
    }
    PdfTable::Style style;
    style.headerFont = m_theme.sans(11, true);
    style.bodyFont = m_theme.sans(10);
    auto grid = std::make_unique<PdfTable>(std::move(cells), style, m_theme, m_width);
    const QString title = table.title.trimmed();
    if (title.isEmpty())
        return grid;
    // The title above the grid, as the editor shows it; it moves on with the grid's first row.
    PdfElementPtr label =
        pdfLabel(title.left(kMaxPdfTextChars), m_theme.sans(kTableTitleSize, true), m_theme,
                 m_width, layoutColor(look::kPdfTableTitle));
    const double top = label->height() + kTableTitleGap;
    std::vector<double> cuts;
    for (const double cut : grid->cutPoints())
        cuts.push_back(top + cut);
    const QSizeF size(std::max(label->width(), grid->width()), top + grid->height());
    std::vector<PdfGroup::Child> children;
    children.push_back({std::move(label), QPointF(0, 0)});
    children.push_back({std::move(grid), QPointF(0, top)});
    return std::make_unique<PdfGroup>(size, std::move(children), std::move(cuts), false);
}

PdfElementPtr PdfBlockLayout::imageElement(const ImageContent& image) const
{
    try {
        return imageGroup(image);
    } catch (const std::exception&) {
        return pdfLabel(kImageError, m_theme.sans(10), m_theme, m_width);
    }
}

PdfElementPtr PdfBlockLayout::imageGroup(const ImageContent& image) const
{
    std::vector<QImage> pictures;
    for (const QString& path : image.imagePaths) {
        const auto raster = m_rasters.constFind(imageKey(path));
        if (raster != m_rasters.constEnd() && !raster->isNull())
            pictures.push_back(*raster);
    }
    if (pictures.empty())
        return pdfLabel(kImageNotFound, m_theme.sans(10), m_theme, m_width);

    const double pictureWidth = pictures.size() == 1 ? kSinglePictureWidth : kGroupPictureWidth;
    std::vector<PdfElementPtr> rows;
    std::vector<PdfElementPtr> row;
    double x = 0;
    const auto closeRow = [&] {
        if (row.empty())
            return;
        std::vector<PdfGroup::Child> children;
        double rowX = 0, rowH = 0;
        for (auto& picture : row) {
            if (rowX > 0)
                rowX += 6;
            rowH = std::max(rowH, picture->height());
            const double w = picture->width();
            children.push_back({std::move(picture), QPointF(rowX, 0)});
            rowX += w;
        }
        // Bottoms aligned within a row.
        for (auto& child : children)
            child.position.setY(rowH - child.element->height());
        rows.push_back(std::make_unique<PdfGroup>(QSizeF(rowX, rowH), std::move(children),
                                                  std::vector<double>{}, true));
        row.clear();
        x = 0;
    };
    for (const QImage& picture : pictures) {
        const QSizeF size =
            fitPdfPicture(picture, std::min(pictureWidth, m_width), kMaxPictureHeight);
        if (size.isEmpty())
            continue;
        if (x > 0 && x + 6 + size.width() > m_width)
            closeRow();
        x += (x > 0 ? 6 : 0) + size.width();
        row.push_back(std::make_unique<PdfPicture>(picture, size));
    }
    closeRow();
    if (rows.empty())
        return pdfLabel(kImageNotFound, m_theme.sans(10), m_theme, m_width);

    std::vector<PdfElementPtr> parts;
    parts.push_back(pdfColumn(std::move(rows), 0, PdfAlign::centre, 6));
    if (!image.caption.isEmpty()) {
        auto document = newPdfDocument(m_theme);
        QTextCursor cursor(document.get());
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat format;
        format.setFont(m_theme.sans(9, false, true), QTextCharFormat::FontPropertiesAll);
        format.setForeground(layoutColor(look::kPdfInk));
        PdfEmojiPictures(m_theme).insertText(cursor, image.caption.left(kMaxPdfTextChars), format);
        parts.push_back(std::make_unique<PdfText>(std::move(document), m_theme, m_width));
    }
    return pdfColumn(std::move(parts), 0, PdfAlign::centre, 4, true);
}

PdfElementPtr PdfBlockLayout::mathElement(const MathContent& math) const
{
    const QString latex = math.latex.trimmed();
    if (latex.isEmpty())
        return std::make_unique<PdfSpace>(0, 0);
    const auto raster = m_rasters.constFind(mathKey(math.id()));
    if (raster == m_rasters.constEnd() || raster->isNull() || raster->width() <= 0) {
        auto document = newPdfDocument(m_theme);
        document->setDefaultFont(m_theme.mono(13));
        QTextCursor cursor(document.get());
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat format;
        format.setFont(m_theme.mono(13), QTextCharFormat::FontPropertiesAll);
        format.setForeground(layoutColor(look::kPdfInk));
        cursor.insertText(latex.left(kMaxPdfTextChars), format);
        PdfBox box;
        box.fullWidth = true;
        box.padTop = box.padBottom = 8;
        return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
    }
    const double natural = std::min({raster->width() / 3.0, kMaxFormulaWidth, m_width});
    const QSizeF size = fitPdfPicture(*raster, natural, kMaxPictureHeight);
    const double x = math.displayMode ? (m_width - size.width()) / 2 : 0;
    std::vector<PdfGroup::Child> children;
    children.push_back({std::make_unique<PdfPicture>(*raster, size), QPointF(x, 8)});
    return std::make_unique<PdfGroup>(QSizeF(m_width, size.height() + 16), std::move(children),
                                      std::vector<double>{}, true);
}

PdfElementPtr PdfBlockLayout::quoteElement(const QuoteContent& quote) const
{
    auto document = newPdfDocument(m_theme);
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(m_theme.sans(11, false, true), QTextCharFormat::FontPropertiesAll);
    format.setForeground(layoutColor(look::kPdfInk));
    PdfEmojiPictures(m_theme).insertText(
        cursor, QLatin1Char('"') + quote.text.left(kMaxPdfTextChars) + QLatin1Char('"'), format);
    PdfBox box;
    box.padLeft = 12;
    box.padTop = box.padRight = box.padBottom = 8;
    box.fill = layoutColor(look::kQuoteFill);
    box.leftBorder = layoutColor(look::kQuoteBorder);
    box.leftBorderWidth = 3;
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
}

PdfElementPtr PdfBlockLayout::codeElement(const CodeContent& code) const
{
    auto document = newPdfDocument(m_theme);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setDefaultFont(m_theme.mono(10));
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(m_theme.mono(10), QTextCharFormat::FontPropertiesAll);
    format.setForeground(layoutColor(look::kPdfInk));
    PdfEmojiPictures(m_theme).insertText(cursor, code.code.left(kMaxPdfTextChars), format);
    PdfBox box;
    box.padLeft = box.padTop = box.padRight = box.padBottom = 8;
    box.fill = layoutColor(look::kCodeFill);
    box.radius = 4;
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
}

PdfElementPtr PdfBlockLayout::fileElement(const FileContent& file) const
{
    QString text = QStringLiteral("Attachment: ") + file.fileName.left(kMaxFileNameChars);
    if (file.sizeBytes >= 1)
        text += QStringLiteral(" · ") +
                QString::number(std::llround(double(file.sizeBytes) / 1024)) +
                QStringLiteral(" KB");
    auto document = newPdfDocument(m_theme);
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(m_theme.sans(11), QTextCharFormat::FontPropertiesAll);
    format.setForeground(layoutColor(look::kPdfInk));
    PdfEmojiPictures(m_theme).insertText(cursor, text, format);
    PdfBox box;
    box.padLeft = box.padTop = box.padRight = box.padBottom = 8;
    box.fill = layoutColor(look::kFileFill);
    box.border = layoutColor(look::kFileBorder);
    box.borderWidth = 0.5;
    box.radius = 4;
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
}

PdfElementPtr PdfBlockLayout::dividerElement(const DividerContent& divider) const
{
    const double thickness =
        std::isfinite(divider.thickness) ? std::clamp(divider.thickness, 0.0, 16.0) : 1;
    return std::make_unique<PdfPainted>(
        QSizeF(m_width, 16), [thickness](QPainter& painter, const QRectF& rect) {
            if (thickness <= 0)
                return;
            painter.fillRect(
                QRectF(rect.left(), rect.center().y() - thickness / 2, rect.width(), thickness),
                layoutColor(look::kPdfInk));
        });
}

PdfElementPtr PdfBlockLayout::spacerElement(const SpacerContent& spacer) const
{
    // A spacer taller than a page would only push empty pages.
    const double height =
        std::isfinite(spacer.height) ? std::clamp(spacer.height, 0.0, kContentHeight) : 0;
    return std::make_unique<PdfSpace>(m_width, height);
}

PdfElementPtr PdfBlockLayout::rasterElement(const QString& key) const
{
    const auto raster = m_rasters.constFind(key);
    if (raster == m_rasters.constEnd() || raster->isNull())
        return nullptr;
    const QSizeF size =
        fitPdfPicture(*raster, std::min(kRasterBlockWidth, m_width), kMaxPictureHeight);
    if (size.isEmpty())
        return nullptr;
    return std::make_unique<PdfPicture>(*raster, size);
}

} // namespace tavora::notes::exporting
