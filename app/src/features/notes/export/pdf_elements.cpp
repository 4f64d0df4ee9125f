/*
 * Lays out text, pictures, stacks and tables once, in their constructors, and later paints
 * horizontal bands of the result. Measuring goes through the theme's layout device, so a size
 * found while building still holds when painting. Text, groups and tables pass their cut offsets
 * through pdfCleanCuts, which needs the final height, so sizes are settled first. pdfColumn shifts
 * the cuts of its children into its own coordinates, and PdfGroup::paintBand shifts a band back
 * into those of the child. Painting changes no element, so bands can be painted in any order.
 */
#include "pdf_elements.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "pdf_theme.h"

namespace tavora::notes::exporting {

namespace {

// A cell's text is cut here: a hostile cell would otherwise cost a long layout per cell.
constexpr int kMaxCellChars = 4000;
// All cells of one table together; cells past it are left empty.
constexpr int kMaxTableChars = 400000;
constexpr int kMaxLabelChars = 4000;
// Below this a cut point is not worth a page of its own.
constexpr double kCutEpsilon = 0.01;

// Sorts the cuts and drops those at an edge or too close to the one before. With height 100, the
// cuts 50, 100, 50.005 and 0 leave just 50.
std::vector<double> pdfCleanCuts(std::vector<double> cuts, double height)
{
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> out;
    for (double c : cuts) {
        if (!std::isfinite(c) || c <= kCutEpsilon || c >= height - kCutEpsilon)
            continue;
        // Compared with the last cut kept, not the last one seen: of 10, 10.006 and 10.012 the
        // first and third stay.
        if (!out.empty() && c - out.back() < kCutEpsilon)
            continue;
        out.push_back(c);
    }
    return out;
}

// QTextLayout does not stack lines by itself, so each one is placed below the last. Call this
// before pdfCellHeight, which reads the lines made here.
void layoutPdfCell(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Padding can exceed a narrow column and make the width negative; at least 1 point
        // remains.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

double pdfCellHeight(const QTextLayout& layout)
{
    return layout.lineCount() == 0 ? 0 : layout.boundingRect().height();
}

} // namespace

// The band is ignored: the function draws the whole element each time and the caller's clip hides
// the rest. The save and restore keep its pens and transforms from reaching the next element.
void PdfPainted::paintBand(QPainter& painter, const QPointF& topLeft, double, double) const
{
    painter.save();
    m_painter(painter, QRectF(topLeft, m_size));
    painter.restore();
}

void PdfPicture::paintBand(QPainter& painter, const QPointF& topLeft, double, double) const
{
    if (m_image.isNull() || m_size.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(topLeft, m_size), m_image);
    painter.restore();
}

std::unique_ptr<QTextDocument> newPdfDocument(const PdfTheme& theme)
{
    auto document = std::make_unique<QTextDocument>();
    // The document keeps a bare pointer to the device, so the device has to outlive it; PdfText
    // holds the theme's handle for that reason.
    document->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(theme.metrics()));
    // Qt's default margin would shift the text and add to the measured size.
    document->setDocumentMargin(0);
    document->setDefaultFont(theme.sans(12));
    document->setUndoRedoEnabled(false);
    return document;
}

// The base starts with an empty size because the height is known only after the text has been
// wrapped.
PdfText::PdfText(std::unique_ptr<QTextDocument> document, const PdfTheme& theme, double width,
                 const PdfBox& box)
    : PdfElement(QSizeF()), m_document(std::move(document)), m_metrics(theme.metricsHandle()),
      m_box(box)
{
    const double inner = std::max(1.0, width - box.padLeft - box.padRight - box.leftBorderWidth);
    m_document->setTextWidth(inner);
    double textWidth = inner;
    if (!box.fullWidth) {
        // Rounded up with a point to spare, so that rounding does not push the last word onto a
        // new line. An ideal width of 120.4 becomes 122.
        textWidth = std::min(inner, std::ceil(m_document->idealWidth()) + 1);
        m_document->setTextWidth(textWidth);
    }
    // Read after the last change of width above, as that can wrap the text anew.
    const double textHeight = m_document->size().height();
    const double boxWidth =
        box.fullWidth ? width : textWidth + box.padLeft + box.padRight + box.leftBorderWidth;
    m_size = QSizeF(boxWidth,
                    box.marginTop + box.padTop + textHeight + box.padBottom + box.marginBottom);
    double x = box.leftBorderWidth + box.padLeft;
    // Centres the text as one block: with 300 points inside and an ideal width of 122, it moves
    // right by 89. A box that is not full width already fits its text.
    if (box.fullWidth && box.centred) {
        const double ideal = std::min(inner, std::ceil(m_document->idealWidth()) + 1);
        m_document->setTextWidth(ideal);
        x += (inner - ideal) / 2;
    }
    m_textOrigin = QPointF(x, box.marginTop + box.padTop);

    std::vector<double> cuts;
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    // Runs after the final setTextWidth, since a new width replaces the lines. Line positions are
    // relative to their block and block positions to the document: origin 8, block top 20 and line
    // bottom 15 give a cut at 43.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        if (!lines)
            continue;
        for (int i = 0; i < lines->lineCount(); ++i)
            cuts.push_back(m_textOrigin.y() + rect.top() + lines->lineAt(i).rect().bottom());
    }
    m_cuts = pdfCleanCuts(std::move(cuts), height());
}

// Defined here because the header only forward-declares QTextDocument, and unique_ptr needs the
// full type to delete it.
PdfText::~PdfText() = default;

QString PdfText::plainText() const
{
    return m_document->toPlainText();
}

void PdfText::paintBand(QPainter& painter, const QPointF& topLeft, double fromY, double toY) const
{
    painter.save();
    painter.translate(topLeft);
    // The frame covers the whole element without its outer margins, even for a partial band; the
    // caller's clip cuts it at the page edge.
    const QRectF frame(0, m_box.marginTop, width(),
                       height() - m_box.marginTop - m_box.marginBottom);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_box.fill || m_box.border) {
        QPainterPath path;
        // A pen straddles its path, so half the border width is taken off to keep the stroke
        // inside the frame.
        const double inset = m_box.border ? m_box.borderWidth / 2 : 0;
        path.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), m_box.radius,
                            m_box.radius);
        if (m_box.fill)
            painter.fillPath(path, *m_box.fill);
        if (m_box.border) {
            painter.setPen(QPen(*m_box.border, m_box.borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
    if (m_box.leftBorder && m_box.leftBorderWidth > 0)
        painter.fillRect(QRectF(frame.left(), frame.top(), m_box.leftBorderWidth, frame.height()),
                         *m_box.leftBorder);

    painter.translate(m_textOrigin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    // Only the lines inside the band; a line on the cut belongs to the band below it.
    const double shrink = 0.05;
    // The clip is in document coordinates, hence the subtraction of the origin. With the origin at
    // 10, the band 0 .. 50 becomes -9.95 .. 39.95; the small gap at both ends keeps a line that
    // merely touches the cut from being drawn twice.
    context.clip = QRectF(-m_textOrigin.x(), fromY - m_textOrigin.y() + shrink, width(),
                          std::max(0.0, toY - fromY - 2 * shrink));
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}

PdfGroup::PdfGroup(QSizeF size, std::vector<Child> children, std::vector<double> cuts, bool keep)
    : PdfElement(size), m_children(std::move(children)),
      m_cuts(pdfCleanCuts(std::move(cuts), size.height())), m_keep(keep)
{
}

void PdfGroup::paintBand(QPainter& painter, const QPointF& topLeft, double fromY, double toY) const
{
    for (const Child& child : m_children) {
        const double top = child.position.y();
        const double bottom = top + child.element->height();
        // Touching the edge does not count as overlap, so a child that ends exactly at a cut is
        // not painted again below it.
        if (bottom <= fromY || top >= toY)
            continue;
        // The band is moved into the child's coordinates and limited to its height: for a child at
        // 100 that is 80 high, the band 120 .. 150 becomes 20 .. 50.
        child.element->paintBand(painter, topLeft + child.position, std::max(0.0, fromY - top),
                                 std::min(child.element->height(), toY - top));
    }
}

PdfElementPtr pdfColumn(std::vector<PdfElementPtr> children, double width, PdfAlign align,
                        double gap, bool keepTogether)
{
    double w = width;
    if (w <= 0)
        for (const auto& child : children)
            w = std::max(w, child->width());
    std::vector<PdfGroup::Child> placed;
    std::vector<double> cuts;
    double y = 0;
    bool keep = true;
    for (auto& child : children) {
        if (!child)
            continue;
        if (!placed.empty()) {
            // The cut comes before the gap, so the gap goes to the lower part.
            cuts.push_back(y);
            y += gap;
        }
        // A child wider than the column starts at the left edge instead of at a negative offset.
        const double x = align == PdfAlign::centre ? std::max(0.0, (w - child->width()) / 2) : 0;
        for (double c : child->cutPoints())
            cuts.push_back(y + c);
        // This value survives only when at most one child is placed; with more, the argument
        // replaces it.
        keep = keep && child->keepTogether();
        // Read before the child is moved into the list, which leaves the pointer null.
        const double h = child->height();
        placed.push_back({std::move(child), QPointF(x, y)});
        y += h;
    }
    // A column of one child is cut like that child; of several, between them.
    if (placed.size() > 1)
        keep = keepTogether;
    return std::make_unique<PdfGroup>(QSizeF(w, y), std::move(placed), std::move(cuts), keep);
}

// Holds either a text layout or an image; a cell absent from a short row has neither and shows as
// an empty box. `natural` is the width of the unwrapped content without padding.
struct PdfTable::LaidCell {
    std::unique_ptr<QTextLayout> layout;
    QImage image;
    QSizeF imageSize;
    double natural = 0;
};

// Works in three passes, as each needs the one before: natural widths of the contents, then column
// widths, then wrapping and row heights.
PdfTable::PdfTable(std::vector<std::vector<Cell>> rows, const Style& style, const PdfTheme& theme,
                   double width)
    : PdfElement(QSizeF()), m_style(style)
{
    // Rows may differ in length; the longest sets the column count.
    std::size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    if (rows.empty() || columns == 0)
        return;

    std::vector<double> natural(columns, 0);
    // Spent row by row: a hundred cells of 4000 characters use it up, and later text is cut to
    // nothing.
    qsizetype budget = kMaxTableChars;
    m_cells.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        m_cells[r].resize(columns);
        const QFont& font = r == 0 ? style.headerFont : style.bodyFont;
        const QFontMetricsF metrics(font, theme.metrics());
        for (std::size_t c = 0; c < columns; ++c) {
            LaidCell& laid = m_cells[r][c];
            if (c >= rows[r].size())
                continue;
            const Cell& cell = rows[r][c];
            if (!cell.image.isNull()) {
                laid.image = cell.image;
                laid.imageSize = cell.imageSize;
                laid.natural = cell.imageSize.width();
            } else {
                QString text = cell.text.left(std::min<qsizetype>(kMaxCellChars, budget));
                budget -= text.size();
                // QTextLayout breaks a line at the line separator, not at '\n'. The swap keeps the
                // length, and the split below then measures the widest line instead of the whole
                // text.
                text.replace(QLatin1Char('\n'), QChar::LineSeparator);
                laid.layout = std::make_unique<QTextLayout>(text, font, theme.metrics());
                for (const QString& line : text.split(QChar::LineSeparator))
                    laid.natural = std::max(laid.natural, metrics.horizontalAdvance(line));
            }
            natural[c] = std::max(natural[c], laid.natural + 2 * style.padH);
        }
    }

    double total = 0;
    for (double& n : natural) {
        // Gives empty columns some width and, with padding that is not negative, keeps the total
        // above zero for the division below.
        n = std::max(n, 2 * style.padH + 4);
        total += n;
    }
    m_columnWidths.resize(columns);
    const bool share = style.fillWidth || total > width;
    // Natural widths of 100 and 300 in a table of 300 become 75 and 225. The same formula widens
    // the columns when fillWidth is set and they need less.
    for (std::size_t c = 0; c < columns; ++c)
        m_columnWidths[c] = share ? width * natural[c] / total : natural[c];

    double height = 0;
    m_rowHeights.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        double rowHeight = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            LaidCell& laid = m_cells[r][c];
            double h = 0;
            if (laid.layout) {
                layoutPdfCell(*laid.layout, m_columnWidths[c] - 2 * style.padH);
                h = pdfCellHeight(*laid.layout);
            } else if (!laid.image.isNull()) {
                // A picture is shrunk to its column but not enlarged. At 200 by 100 in a column of
                // 106 with padding 6, it becomes 94 by 47; paintBand uses this stored size.
                const double w = std::min(laid.imageSize.width(),
                                          std::max(1.0, m_columnWidths[c] - 2 * style.padH));
                if (laid.imageSize.width() > 0)
                    laid.imageSize =
                        QSizeF(w, laid.imageSize.height() * w / laid.imageSize.width());
                h = laid.imageSize.height();
            }
            rowHeight = std::max(rowHeight, h);
        }
        m_rowHeights[r] = rowHeight + 2 * style.padV;
        height += m_rowHeights[r];
    }
    double tableWidth = 0;
    for (double w : m_columnWidths)
        tableWidth += w;
    m_size = QSizeF(tableWidth, height);
}

PdfTable::~PdfTable() = default;

// Returns the text as laid out: cut to the limits and with line separators for newlines. Pictures,
// absent cells and positions outside the table give an empty string.
QString PdfTable::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || std::size_t(row) >= m_cells.size() ||
        std::size_t(column) >= m_cells[std::size_t(row)].size())
        return {};
    const LaidCell& cell = m_cells[std::size_t(row)][std::size_t(column)];
    return cell.layout ? cell.layout->text() : QString();
}

std::vector<double> PdfTable::cutPoints() const
{
    std::vector<double> cuts;
    double y = 0;
    // Leaves out the bottom of the last row, which is the table's own edge: rows of 20, 30 and 25
    // give cuts at 20 and 50. Adding to r avoids the wrap-around that size() - 1 has on an empty
    // table.
    for (std::size_t r = 0; r + 1 < m_rowHeights.size(); ++r) {
        y += m_rowHeights[r];
        cuts.push_back(y);
    }
    return pdfCleanCuts(std::move(cuts), height());
}

void PdfTable::paintBand(QPainter& painter, const QPointF& topLeft, double fromY, double toY) const
{
    painter.save();
    painter.translate(topLeft);
    painter.setPen(QPen(m_style.lineColor, m_style.lineWidth));
    painter.setBrush(Qt::NoBrush);
    double y = 0;
    for (std::size_t r = 0; r < m_cells.size(); ++r) {
        const double h = m_rowHeights[r];
        // A row that overlaps the band is painted whole, which suits cuts that fall between rows.
        if (y + h > fromY && y < toY) {
            double x = 0;
            for (std::size_t c = 0; c < m_cells[r].size(); ++c) {
                const double w = m_columnWidths[c];
                const LaidCell& cell = m_cells[r][c];
                painter.drawRect(QRectF(x, y, w, h));
                if (cell.layout) {
                    // The layout draws with the painter's current pen, so the pen turns black for
                    // the text and goes back to the line style before the next border.
                    painter.setPen(Qt::black);
                    cell.layout->draw(&painter, QPointF(x + m_style.padH, y + m_style.padV));
                    painter.setPen(QPen(m_style.lineColor, m_style.lineWidth));
                } else if (!cell.image.isNull()) {
                    const double ix = m_style.centreImages ? x + (w - cell.imageSize.width()) / 2
                                                           : x + m_style.padH;
                    const double iy = m_style.centreImages ? y + (h - cell.imageSize.height()) / 2
                                                           : y + m_style.padV;
                    painter.drawImage(QRectF(QPointF(ix, iy), cell.imageSize), cell.image);
                }
                x += w;
            }
        }
        y += h;
    }
    painter.restore();
}

double pdfTextWidth(const QString& text, const QFont& font, const PdfTheme& theme)
{
    return QFontMetricsF(font, theme.metrics()).horizontalAdvance(text);
}

void pdfDrawLabel(QPainter& painter, const PdfTheme& theme, const QFont& font, const QString& text,
                  const QRectF& rect, Qt::Alignment align, const QColor& color)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const QFontMetricsF metrics(font, theme.metrics());
    // Shortened before measuring to bound the cost of eliding a very long label.
    QString shown = text.left(1000);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    shown = metrics.elidedText(shown, Qt::ElideRight, rect.width());
    if (shown.isEmpty())
        return;
    QTextLayout layout(shown, font, theme.metrics());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // Alignment uses the real width of the text. In a rect from 100 to 200, a text of 40 starts at
    // 130 when centred and at 160 when right-aligned; without a flag it starts at the left and
    // top.
    const double w = line.naturalTextWidth();
    double x = rect.left();
    if (align & Qt::AlignHCenter)
        x = rect.center().x() - w / 2;
    else if (align & Qt::AlignRight)
        x = rect.right() - w;
    double y = rect.top();
    if (align & Qt::AlignVCenter)
        y = rect.center().y() - line.height() / 2;
    else if (align & Qt::AlignBottom)
        y = rect.bottom() - line.height();
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, QPointF(x, y));
    painter.restore();
}

PdfElementPtr pdfLabel(const QString& text, const QFont& font, const PdfTheme& theme,
                       double maxWidth, const QColor& color)
{
    auto document = newPdfDocument(theme);
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    // Setting all font properties makes this font override the document's default completely.
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(color);
    QString plain = text.left(kMaxLabelChars);
    // A newline would start a new paragraph in the document.
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cursor.insertText(plain, format);
    // The default box is not full width, so the element shrinks to its text.
    return std::make_unique<PdfText>(std::move(document), theme, maxWidth);
}

} // namespace tavora::notes::exporting
