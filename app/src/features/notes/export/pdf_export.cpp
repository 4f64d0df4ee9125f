/*
 * Turns document pages into the bytes of one PDF. buildPdfDocument looks up rasters first, then
 * paints the pages in order through a single painter: a flow page becomes a list of items spread
 * over as many sheets as it needs, while a free-layout page is scaled onto one sheet. The contents
 * list is gathered from the whole document and travels with the first flow page. Once the writer
 * has closed, the bytes are patched twice, first the page boxes in place, then the document
 * information at the end; a patch that cannot be applied leaves them as they were.
 */
#include "pdf_export.h"
#include "pdf_export_steps.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "pdf_block_layout.h"
#include "pdf_look.h"

namespace tavora::notes::exporting {

namespace {

// Sizes, gaps and widths here are in points, the unit that PdfPointsScope sets up for painting.
constexpr double kTitleSize = 22;
constexpr double kTitleGap = 12;
constexpr double kContentsTitleSize = 15;
constexpr double kContentsTitleGap = 4;
constexpr double kContentsEntrySize = 11;
constexpr double kContentsIndent = 16;
constexpr double kContentsEntryGap = 2;
constexpr double kContentsRuleBand = 16;
constexpr double kContentsRuleWidth = 1;
constexpr double kContentsGap = 6;
constexpr double kInkGap = 8;
constexpr double kInkCaptionSize = 9;
constexpr double kInkCaptionGap = 2;
constexpr double kInkWidth = 400;
// Like every other picture, the ink fits a page with a line to spare.
constexpr double kMaxInkHeight = kContentHeight - 40;
constexpr double kBaseTextSize = 12;

// A contents line always keeps this much of the width for its text, however deep the level.
constexpr double kContentsMinTextWidth = 120;
// Hostile documents: a title beyond this is not written into the document information, and
// a contents line beyond this is cut.
constexpr int kMaxInfoTitleChars = 1000;
constexpr int kMaxContentsChars = 1000;
// Free-layout coordinates beyond these are brought back; a width outside them as well.
constexpr double kMaxFreeCoordinate = 100000;
constexpr double kMinFreeWidth = 12;
constexpr double kMaxFreeWidth = 20000;

// fromRgba keeps the alpha byte, which the plain QColor constructor for a QRgb would ignore.
QColor pdfExportColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

PdfElementPtr titleElement(const QString& title, const PdfTheme& theme)
{
    return pdfLabel(title, theme.sans(kTitleSize, true), theme, kContentWidth);
}

// An element moved right by `indent`, cut where the element itself may be cut.
PdfElementPtr indented(PdfElementPtr element, double indent)
{
    // Size, cut points and the keep-together flag are read before the element is moved into the
    // child list, since the pointer is null afterwards. The cuts need no adjusting because the
    // shift is horizontal only.
    const QSizeF size(indent + element->width(), element->height());
    std::vector<double> cuts = element->cutPoints();
    const bool keep = element->keepTogether();
    std::vector<PdfGroup::Child> children;
    children.push_back({std::move(element), QPointF(indent, 0)});
    return std::make_unique<PdfGroup>(size, std::move(children), std::move(cuts), keep);
}

PdfElementPtr contentsRule()
{
    return std::make_unique<PdfPainted>(
        QSizeF(kContentWidth, kContentsRuleBand), [](QPainter& painter, const QRectF& rect) {
            // A filled rectangle without a pen gives the rule its exact thickness. In the 16-point
            // band the centre lies at 8, so the 1-point rule runs from 7.5 to 8.5.
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(pdfExportColor(look::kPdfInk));
            painter.drawRect(QRectF(rect.left(), rect.center().y() - kContentsRuleWidth / 2,
                                    rect.width(), kContentsRuleWidth));
            painter.restore();
        });
}

// std::clamp lets NaN through, so values have to pass here before they are clamped.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The free-layout box of the block at `index`: its own position and width where it has them.
QRectF freeBox(const BlockNode& block, int index)
{
    // Blocks without a position are stepped down the page by their index, so they do not all start
    // at the same height. The box leaves here with height 0; buildFreePage fills it in.
    double x = kFreeDefaultX;
    double y = kFreeDefaultTop + kFreeDefaultStep * index;
    if (block.position) {
        x = finiteOr(block.position->x, x);
        y = finiteOr(block.position->y, y);
    }
    double w = kFreeDefaultWidth;
    if (block.freeWidth && std::isfinite(*block.freeWidth))
        w = *block.freeWidth;
    return QRectF(std::clamp(x, -kMaxFreeCoordinate, kMaxFreeCoordinate),
                  std::clamp(y, -kMaxFreeCoordinate, kMaxFreeCoordinate),
                  std::clamp(w, kMinFreeWidth, kMaxFreeWidth), 0);
}

// The writer's sheets in order and the one painter that draws all of them.
class PdfPageWriter {
public:
    // Reads the page layout at once, so the page size must be set on the writer before this is
    // built. For A4 the sheet is 842 points high and the page box 841.8898, which makes the offset
    // 0.1102.
    PdfPageWriter(QPdfWriter& writer, const QSizeF& pageBox) : m_writer(writer)
    {
        // The writer measures from the top of a sheet of whole points; the exact page box
        // written afterwards shares its bottom edge, so its top lies a fraction lower.
        m_top = m_writer.pageLayout().fullRectPoints().height() - pageBox.height();
    }

    bool begin()
    {
        if (!m_painter.begin(&m_writer))
            return false;
        // Device dots per point: at 1200 dots per inch this is 16.67. It is set only once the
        // painter has started, so begin must succeed before scale is used.
        m_scale = m_writer.resolution() / 72.0;
        return true;
    }
    // Every page but the first starts with a new sheet.
    bool nextPage()
    {
        // Starting the painter already opens the first sheet; asking for a new one here would
        // leave a blank page in front.
        if (m_pages++ == 0)
            return true;
        return m_writer.newPage();
    }
    QPainter& painter() { return m_painter; }
    double scale() const { return m_scale; }
    // Where the page box's top edge lies in the writer's points, a fraction of a point.
    double top() const { return m_top; }
    // Ending the painter completes the PDF, so the bytes are not whole until this has returned
    // true.
    bool end() { return m_painter.end(); }

private:
    QPdfWriter& m_writer;
    QPainter m_painter;
    double m_scale = 1;
    double m_top = 0;
    int m_pages = 0;
};

// Painting in points from the page box's top-left corner.
class PdfPointsScope {
public:
    explicit PdfPointsScope(PdfPageWriter& out) : m_painter(out.painter())
    {
        // The scale comes first, so the translation that follows is measured in points and not in
        // device dots.
        m_painter.save();
        m_painter.scale(out.scale(), out.scale());
        m_painter.translate(0, out.top());
    }
    // Restoring in the destructor covers early returns too, and puts the painter back to device
    // dots before the next sheet is begun.
    ~PdfPointsScope() { m_painter.restore(); }
    PdfPointsScope(const PdfPointsScope&) = delete;
    PdfPointsScope& operator=(const PdfPointsScope&) = delete;

private:
    QPainter& m_painter;
};

void paintEmptyDocument(PdfPageWriter& out, const PdfTheme& theme)
{
    const PdfPointsScope points(out);
    pdfDrawLabel(out.painter(), theme, theme.sans(kBaseTextSize), kPdfEmptyDocument,
                 QRectF(0, 0, kA4Width, kA4Height), Qt::AlignCenter, pdfExportColor(look::kPdfInk));
}

bool paintFlowSection(PdfPageWriter& out, const std::vector<PdfFlowItem>& items)
{
    const std::vector<PdfPlacement> placements = paginateFlow(items, kContentHeight);
    // A page of nothing still shows up as a page of its own.
    const int count = std::max(1, flowPageCount(placements));
    for (int page = 0; page < count; ++page) {
        if (!out.nextPage())
            return false;
        // Created anew for each sheet, after nextPage, so that its transform does not pile up from
        // one sheet to the next.
        const PdfPointsScope points(out);
        paintFlowPage(out.painter(), items, placements, page, QPointF(kPageMargin, kPageMargin));
    }
    return true;
}

bool paintFreePage(PdfPageWriter& out, const DocumentPageData& page, const PdfTheme& theme,
                   const PdfRasterMap& rasters)
{
    if (!out.nextPage())
        return false;
    const PdfFreeCanvas canvas = buildFreePage(page, theme, rasters);
    QPainter& painter = out.painter();
    const PdfPointsScope points(out);

    const PdfElementPtr title = titleElement(page.title, theme);
    // A title of many lines leaves half the page to the canvas.
    const double titleHeight = std::min(title->height(), kContentHeight / 2);
    painter.save();
    // The clip holds a title that is taller than its share to the band reserved for it, so its
    // remaining lines do not run into the canvas below.
    painter.setClipRect(QRectF(kPageMargin, kPageMargin, kContentWidth, titleHeight));
    title->paintBand(painter, QPointF(kPageMargin, kPageMargin), 0, titleHeight);
    painter.restore();

    const double top = kPageMargin + titleHeight + kTitleGap;
    const double areaHeight = kContentHeight - titleHeight - kTitleGap;
    // The smaller ratio keeps the proportions and fits both directions. A canvas twice as wide as
    // the content area is halved, and one smaller than the area in both directions is enlarged.
    const double scale =
        std::min(kContentWidth / canvas.size.width(), areaHeight / canvas.size.height());
    // With no usable scale the sheet keeps its title alone and still counts as written, so the
    // export goes on.
    if (!(scale > 0) || !std::isfinite(scale))
        return true;
    painter.save();
    painter.translate(kPageMargin, top);
    painter.scale(scale, scale);
    // Set in canvas units, after the scaling. The canvas starts at 0, 0, so parts of blocks at
    // negative coordinates are cut off here.
    painter.setClipRect(QRectF(QPointF(0, 0), canvas.size));
    // Children are painted in the order of the page's nodes, so a later block covers an earlier
    // one where they overlap.
    for (const PdfFreeChild& child : canvas.children)
        child.element->paint(painter, child.box.topLeft());
    painter.restore();
    return true;
}

QString xmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Whole surrogate pairs are copied first, so that the surrogate test below meets only lone
        // halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean.append(c);
            clean.append(text.at(++i));
            continue;
        }
        // What XML cannot carry: control characters, lone surrogates, U+FFFE and U+FFFF.
        if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF ||
            (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')))
            continue;
        clean.append(c);
    }
    // Escaping comes last and turns markup characters in a title into entities, so they cannot
    // break the XML around them.
    return clean.toHtmlEscaped();
}

QByteArray xmpMetadata(const QString& title, const QString& author, const QString& producer,
                       const QDateTime& created)
{
    // Converted to UTC so that the ISO text ends in Z and agrees with the date that pdfDate
    // writes.
    const QString date = created.toUTC().toString(Qt::ISODate);
    // The four values go in through one arg call, which replaces all markers in a single pass.
    // With chained calls, a title containing a marker such as %2 would itself be filled in. The
    // author serves twice, as creator and as creator tool.
    const QString xml =
        QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "  <rdf:Description rdf:about=\"\"\n"
                       "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                       "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
                       "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                       "   <dc:format>application/pdf</dc:format>\n"
                       "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li>"
                       "</rdf:Alt></dc:title>\n"
                       "   <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "   <pdf:Producer>%3</pdf:Producer>\n"
                       "   <xmp:CreatorTool>%2</xmp:CreatorTool>\n"
                       "   <xmp:CreateDate>%4</xmp:CreateDate>\n"
                       "  </rdf:Description>\n"
                       " </rdf:RDF>\n"
                       "</x:xmpmeta>\n"
                       "<?xpacket end=\"w\"?>")
            .arg(xmlText(title), xmlText(author), xmlText(producer), date);
    return xml.toUtf8();
}

// A PDF text string of any characters: UTF-16BE with its byte-order mark, as hexadecimal.
QByteArray pdfTextString(const QString& text)
{
    // The length is given explicitly for the two mark bytes. The letter A comes out as FEFF0041
    // between angle brackets; hexadecimal needs no escaping of parentheses or backslashes.
    QByteArray utf16("\xFE\xFF", 2);
    utf16.reserve(2 + text.size() * 2);
    // Goes by UTF-16 unit, high byte first, so a character outside the basic plane is written as
    // its two surrogates.
    for (const QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray pdfDate(const QDateTime& created)
{
    return "(D:" + created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
}

// The writer's title, the XMP packet and the appended information all take the title through this
// cut, so they stay in agreement.
QString infoTitle(const QString& title)
{
    return title.left(kMaxInfoTitleChars);
}

} // namespace

// Collects headings from flow and free-layout pages alike, in document order; page titles are not
// among them. Reminders and texts that link to a page are passed over.
std::vector<PdfContentsEntry> contentsEntries(const DocumentPages& pages)
{
    std::vector<PdfContentsEntry> entries;
    for (const DocumentPageData& page : pages) {
        for (const BlockNode& block : page.nodes) {
            const TextContent* text = TextContent::of(block);
            if (!text || text->isReminder || text->linkPageId)
                continue;
            const AttributedText& first = text->paragraphNode().text;
            // An explicit heading level wins; only without one is the level taken from the
            // paragraph's own formatting. Zero or less means no heading.
            const int level =
                text->headingLevel > 0 ? text->headingLevel : wholeParagraphHeading(first);
            if (level <= 0)
                continue;
            const QString heading = first.text().trimmed();
            if (heading.isEmpty())
                continue;
            entries.push_back({level, heading.left(kMaxContentsChars)});
        }
    }
    return entries;
}

std::vector<PdfFlowItem> tocWidgets(const DocumentPages& pages, const PdfTheme& theme)
{
    const std::vector<PdfContentsEntry> entries = contentsEntries(pages);
    std::vector<PdfFlowItem> items;
    // A list with a single heading would help nobody find their way, so it needs at least two;
    // otherwise the result is empty and adds nothing to the page.
    if (entries.size() < 2)
        return items;
    items.push_back(
        {{},
         pdfLabel(kPdfContentsTitle, theme.sans(kContentsTitleSize, true), theme, kContentWidth),
         kContentsTitleGap,
         false});
    const QFont entryFont = theme.sans(kContentsEntrySize);
    // Level 1 starts at the left edge and level 3 at 32 points. The cap leaves at least 120 points
    // for the label, whose width shrinks by the same amount as the indent grows.
    const double maxIndent = kContentWidth - kContentsMinTextWidth;
    for (const PdfContentsEntry& entry : entries) {
        const double indent = std::min(maxIndent, (entry.level - 1.0) * kContentsIndent);
        items.push_back(
            {{},
             indented(pdfLabel(entry.text, entryFont, theme, kContentWidth - indent), indent),
             kContentsEntryGap,
             false});
    }
    items.push_back({{}, contentsRule(), kContentsGap, false});
    return items;
}

// Builds the items in reading order: title, contents, blocks, ink. Contents are taken by value
// because their elements are moved into the result; an empty list adds nothing.
std::vector<PdfFlowItem> buildPageWidgets(const DocumentPageData& page, const PdfTheme& theme,
                                          const PdfRasterMap& rasters,
                                          std::vector<PdfFlowItem> contents)
{
    std::vector<PdfFlowItem> items;
    items.push_back({{}, titleElement(page.title, theme), kTitleGap, false});
    for (PdfFlowItem& item : contents)
        items.push_back(std::move(item));
    const PdfBlockLayout layout(theme, rasters);
    for (PdfFlowItem& item : layout.pageItems(page))
        items.push_back(std::move(item));

    const auto ink = rasters.constFind(inkKey(page.id));
    // The size is checked before the divisions below, since a picture without width or height has
    // no ratio to keep.
    if (ink != rasters.constEnd() && !ink->isNull() && ink->width() > 0 && ink->height() > 0) {
        double width = kInkWidth;
        // An 800 by 600 picture becomes 400 by 300. If the height passes the limit, it is set to
        // the limit and the width is worked out again from it, so the proportions hold.
        double height = width * ink->height() / ink->width();
        if (height > kMaxInkHeight) {
            height = kMaxInkHeight;
            width = height * ink->width() / ink->height();
        }
        // Caption and picture form one column that is kept together. The title was pushed first,
        // so there is always a last item to carry the extra gap in front of it.
        std::vector<PdfElementPtr> column;
        column.push_back(pdfLabel(kPdfInkCaption, theme.sans(kInkCaptionSize, false, true), theme,
                                  kContentWidth, pdfExportColor(look::kPdfCaption)));
        column.push_back(std::make_unique<PdfPicture>(*ink, QSizeF(width, height)));
        // The gap in front of the caption follows whatever came last, wherever it ends.
        items.back().spaceAfter += kInkGap;
        // The caption stays with its picture.
        items.push_back(
            {{}, pdfColumn(std::move(column), 0, PdfAlign::left, kInkCaptionGap, true), 0, false});
    }
    return items;
}

// Null means that the block has no place on the canvas: either the layout gave no element or the
// element is a page break.
PdfElementPtr freeChild(const BlockNode& block, const DocumentPageData& page, const PdfTheme& theme,
                        const PdfRasterMap& rasters, double width)
{
    const PdfBlockLayout layout(theme, rasters, width, PdfLayoutMode::freeCanvas);
    PdfElementPtr element = layout.blockElement(block, page);
    // A page break means nothing on a canvas.
    if (element && element->breaksPage())
        return nullptr;
    return element;
}

PdfFreeCanvas buildFreePage(const DocumentPageData& page, const PdfTheme& theme,
                            const PdfRasterMap& rasters)
{
    PdfFreeCanvas canvas;
    // Starting at 1 by 1 keeps the canvas from being empty, so the ratios in paintFreePage do not
    // divide by zero, even for a page without blocks.
    double right = 1;
    double bottom = 1;
    for (int i = 0; i < int(page.nodes.size()); ++i) {
        const BlockNode& block = page.nodes[std::size_t(i)];
        // The index also counts blocks that are skipped below, so a default position depends on
        // the place in the page's node list.
        QRectF box = freeBox(block, i);
        PdfElementPtr element = freeChild(block, page, theme, rasters, box.width());
        if (!element)
            continue;
        // The height is an estimate from the block, not the height of the laid-out element, and it
        // decides how far down the canvas reaches.
        box.setHeight(estimateBlockHeight(block, rasters, box.width()));
        right = std::max(right, box.right());
        bottom = std::max(bottom, box.bottom());
        canvas.children.push_back({block.id, box, std::move(element)});
    }
    canvas.size = QSizeF(right, bottom);
    return canvas;
}

// Works from the size's own definition instead of Qt's whole points. A4 is defined as 210 by 297
// millimetres, which gives 595.2756 by 841.8898 points.
QSizeF pdfPageBox(const QPageSize& size)
{
    double perUnit = 1;
    switch (size.definitionUnits()) {
    case QPageSize::Millimeter:
        perUnit = 72 / 25.4;
        break;
    case QPageSize::Inch:
        perUnit = 72;
        break;
    case QPageSize::Pica:
        perUnit = 12;
        break;
    case QPageSize::Didot:
        perUnit = 1.07;
        break;
    case QPageSize::Cicero:
        perUnit = 12.84;
        break;
    case QPageSize::Point:
        break;
    }
    const QSizeF defined = size.definitionSize();
    // Rounded to four decimals, the same precision that withPageBox writes, so the drawing offset
    // and the stored box agree.
    const auto points = [perUnit](double value) { return std::round(value * perUnit * 1e4) / 1e4; };
    return QSizeF(points(defined.width()), points(defined.height()));
}

// Replaces each page box by the exact size without changing the length of the file, because the
// cross-reference table holds byte offsets. Gives nothing if the size is unusable, no box was
// found or one has too little room.
std::optional<QByteArray> withPageBox(const QByteArray& pdf, const QSizeF& points)
{
    if (!(points.width() > 0) || !(points.height() > 0) || !std::isfinite(points.width()) ||
        !std::isfinite(points.height()))
        return std::nullopt;
    const QByteArray box = "0 0 " + QByteArray::number(points.width(), 'f', 4) + ' ' +
                           QByteArray::number(points.height(), 'f', 4);
    // The writer puts each page's box on a line of its own.
    static const QByteArray opening = "\n/MediaBox [";
    // The work is done on a copy, so giving up halfway leaves the caller's bytes without a partial
    // change.
    QByteArray out = pdf;
    int rewritten = 0;
    for (qsizetype at = out.indexOf(opening); at >= 0; at = out.indexOf(opening, at + 1)) {
        const qsizetype from = at + opening.size();
        const qsizetype close = out.indexOf(']', from);
        // A bracket this far away, or none, means that the match is not a box of the expected
        // form; the search goes on behind it.
        if (close < 0 || close - from > 64)
            continue;
        const qsizetype room = close - from;
        // Only a box of two plain numbers from the origin is replaced, so other data that happens
        // to contain the opening is left alone.
        static const QRegularExpression writers(QStringLiteral("^0 0 [0-9.]+ [0-9.]+ *$"));
        if (!writers.match(QString::fromLatin1(out.mid(from, room))).hasMatch())
            continue;
        // For A4 the new text is 21 characters long. In a space of 25 it is followed by four
        // blanks; in a space of 20 the whole rewrite is given up.
        if (box.size() > room)
            return std::nullopt;
        // Padded with spaces, so that no offset after it moves.
        out.replace(from, room, box + QByteArray(room - box.size(), ' '));
        ++rewritten;
    }
    if (rewritten == 0)
        return std::nullopt;
    return out;
}

// Appends an incremental update: a new copy of the information object under its old number, a
// cross-reference section for it and a trailer that points back to the earlier table. Readers take
// the newest entry for an object, so this one replaces the writer's, and no earlier byte changes.
std::optional<QByteArray> withDocumentInformation(const QByteArray& pdf, const QString& title,
                                                  const QString& author, const QString& producer,
                                                  const QDateTime& created)
{
    // The writer's own trailer is the last one in the file.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    // The order test also covers a missing startxref, whose position is -1. The required line end
    // lets the appended object start on a line of its own.
    if (trailerAt < 0 || startAt < trailerAt || !pdf.endsWith("%%EOF\n"))
        return std::nullopt;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt));
    static const QRegularExpression sizePattern(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression infoPattern(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R"));
    static const QRegularExpression rootPattern(QStringLiteral("/Root\\s+(\\d+)\\s+(\\d+)\\s+R"));
    static const QRegularExpression idPattern(QStringLiteral("/ID\\s*\\[[^\\]]*\\]"));
    static const QRegularExpression startPattern(QStringLiteral("startxref\\s+(\\d+)"));
    const QRegularExpressionMatch size = sizePattern.match(trailer);
    const QRegularExpressionMatch info = infoPattern.match(trailer);
    const QRegularExpressionMatch root = rootPattern.match(trailer);
    const QRegularExpressionMatch start = startPattern.match(trailer);
    if (!size.hasMatch() || !info.hasMatch() || !root.hasMatch() || !start.hasMatch())
        return std::nullopt;
    // The file identifier is optional: it is carried over when present and does not stop the
    // update when absent.
    const QRegularExpressionMatch id = idPattern.match(trailer);

    QByteArray out = pdf;
    // Offsets in the cross-reference table count from the start of the file, so the size before
    // appending is where the new object begins.
    const qsizetype objectAt = out.size();
    const QByteArray infoRef = info.captured(1).toLatin1() + ' ' + info.captured(2).toLatin1();
    out += infoRef + " obj\n<<\n/Title " + pdfTextString(infoTitle(title)) + "\n/Author " +
           pdfTextString(author) + "\n/Creator " + pdfTextString(author) + "\n/Producer " +
           pdfTextString(producer) + "\n/CreationDate " + pdfDate(created) + "\n>>\nendobj\n";
    const qsizetype xrefAt = out.size();
    // One subsection with one entry. An entry must be exactly 20 bytes: ten digits of offset, five
    // of generation, the letter n, the blanks and the line end, hence the zero padding and the
    // blank before the line break.
    out += "xref\n" + info.captured(1).toLatin1() + " 1\n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + ' ' +
           info.captured(2).toLatin1().rightJustified(5, '0') + " n \n";
    // The size stays as it was because no new object number is used. Prev takes the old startxref
    // value, through which the other objects are still found.
    out += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Info " + infoRef +
           " R\n/Root " + root.captured(1).toLatin1() + ' ' + root.captured(2).toLatin1() +
           " R\n/Prev " + start.captured(1).toLatin1() + '\n';
    if (id.hasMatch())
        out += id.captured(0).toLatin1() + '\n';
    out += ">>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

PdfExportResult buildPdfDocument(const DocumentPages& pages, const QString& title,
                                 const PdfTheme& theme, const PdfRasterSources& sources)
{
    try {
        const PdfRasterMap rasters = prerenderRasters(pages, sources);
        // Taken once, so that the XMP packet and the information dictionary carry the same
        // creation time.
        const QDateTime created = QDateTime::currentDateTimeUtc();
        const QString producer = QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
        const QPageSize pageSize(QPageSize::A4);
        const QSizeF pageBox = pdfPageBox(pageSize);

        QByteArray bytes;
        {
            // The order of declaration matters: the page writer goes first, then the PDF writer,
            // then the buffer, so on an early return or exception nothing outlives what it writes
            // to. The block closes before the bytes are read.
            QBuffer buffer(&bytes);
            if (!buffer.open(QIODevice::WriteOnly))
                return {{}, QStringLiteral("the PDF could not be held in memory")};
            QPdfWriter writer(&buffer);
            writer.setPageSize(pageSize);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setTitle(infoTitle(title));
            writer.setCreator(kPdfAuthor);
            writer.setDocumentXmpMetadata(
                xmpMetadata(infoTitle(title), kPdfAuthor, producer, created));
            PdfPageWriter out(writer, pageBox);
            if (!out.begin())
                return {{}, QStringLiteral("the PDF writer could not start")};
            bool written = true;
            if (pages.empty()) {
                written = out.nextPage();
                if (written)
                    paintEmptyDocument(out, theme);
            } else {
                // Built from all pages before any is painted. If the document has only free-layout
                // pages, the list is not placed anywhere.
                std::vector<PdfFlowItem> contents = tocWidgets(pages, theme);
                bool contentsPlaced = false;
                for (const DocumentPageData& page : pages) {
                    if (page.freeLayout) {
                        written = paintFreePage(out, page, theme, rasters);
                    } else {
                        std::vector<PdfFlowItem> own;
                        // The first flow page takes the contents, even when free pages come before
                        // it; later ones get an empty list, since the items have been moved out.
                        if (!contentsPlaced) {
                            own = std::move(contents);
                            contentsPlaced = true;
                        }
                        written = paintFlowSection(
                            out, buildPageWidgets(page, theme, rasters, std::move(own)));
                    }
                    if (!written)
                        break;
                }
            }
            // end is called first, so the painter is closed even when a page has already failed.
            if (!out.end() || !written)
                return {{}, QStringLiteral("the PDF writer failed")};
        }
        if (!bytes.startsWith("%PDF"))
            return {{}, QStringLiteral("the PDF writer gave no document")};
        // Both patches are optional. If either finds a form it does not know, the writer's
        // document is returned without it and the export still succeeds.
        if (std::optional<QByteArray> boxed = withPageBox(bytes, pageBox))
            bytes = std::move(*boxed);
        if (std::optional<QByteArray> named =
                withDocumentInformation(bytes, title, kPdfAuthor, producer, created))
            bytes = std::move(*named);
        return {std::move(bytes), {}};
    } catch (const std::bad_alloc&) {
        // Exceptions from layout or painting end here as an error text with no bytes, so a caller
        // does not receive half a document.
        return {{}, QStringLiteral("out of memory")};
    } catch (const std::exception& error) {
        return {{}, QString::fromUtf8(error.what())};
    } catch (...) {
        return {{}, QStringLiteral("unknown error")};
    }
}

} // namespace tavora::notes::exporting
