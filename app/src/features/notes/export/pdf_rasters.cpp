/*
 * Turns the pages of a document into a map from keys to images, ahead of layout. The collector
 * walks a page's blocks, hands itself to each block's kind so that the kind can put pictures in,
 * then adds the page's ink; the free raster functions make one image each and keep no state.
 * Whatever cannot be made is left out of the map and not reported. One collector has to serve the
 * whole export, because its formula cache, tried paths and budgets run across pages.
 */
#include "pdf_rasters.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "../canvas/smartart_painter.h"
#include "../library/image_store.h"
#include "export_keys.h"
#include "export_look.h"
#include "export_painters.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/notes/blocks/block_kind.h"
#include "src/features/notes/blocks/image/image_block_view.h"
#include "src/features/notes/math/math_typesetter.h"
#include "widget_raster_service.h"

namespace tavora::notes::exporting {

namespace {

constexpr double kPdfMathBlockPixelSize = 22;
constexpr double kPdfMathBlockPadding = 6;
constexpr double kPdfMathBlockMaxWidth = 1400;
constexpr double kPdfMathBlockFallbackSize = 14;
constexpr double kPdfInlineMaxWidth = 2000;
constexpr double kPdfInlineFallbackScale = 0.9;
// The typesetter refuses longer sources; a fallback text is cut there too.
constexpr int kPdfMaxFormulaSource = 4000;

// Carries both forms of a formula. The box wins when present, and the source and fallback fields
// matter just when it is not.
struct PdfFormula {
    std::optional<math::MathBox> box;
    QString source; // shown as text when there is no box
    QFont fallbackFont;
    QColor fallbackInk;
    double padding = 0;
};

// Shared by measuring and drawing: different flags would wrap the text differently and cut it off
// or leave gaps.
constexpr int kPdfFormulaFallbackFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The formula's picture: typeset when the typesetter takes it, else its source as plain text,
// wrapped within the width limit. A typeset formula wider than the limit is scaled down to it.
std::optional<QImage> rasterPdfFormula(const PdfFormula& formula, double maxWidth,
                                       const QColor& background)
{
    const double pad = formula.padding;
    PaintedView view;
    if (formula.box) {
        const math::MathBox box = *formula.box;
        // The size includes the padding on both sides. A box 2788 wide with padding 6 comes to
        // 2800; at a limit of 1400 both width and height are halved.
        view.naturalSize = [box, pad](qreal limit) {
            const QSizeF natural(box.width() + 2 * pad, box.size().height() + 2 * pad);
            if (natural.width() <= limit || natural.width() <= 0)
                return natural;
            return natural * (limit / natural.width());
        };
        view.paint = [box, pad](QPainter& painter, const QSizeF& size) {
            // Derives the same factor as naturalSize from the size it is given. Scaling comes
            // before the box is placed, so the padding shrinks with the formula. The box is drawn
            // from its baseline, hence the ascent added to the top padding.
            const double naturalWidth = box.width() + 2 * pad;
            if (naturalWidth > size.width() && naturalWidth > 0)
                painter.scale(size.width() / naturalWidth, size.width() / naturalWidth);
            box.draw(painter, QPointF(pad, pad + box.ascent()), QColor(Qt::black));
        };
    } else {
        const QString text = formula.source;
        const QFont font = formula.fallbackFont;
        const QColor ink = formula.fallbackInk;
        // The height of 1e6 leaves the text free to wrap by width alone, and the lower bound of 1
        // keeps the wrapping width positive when the padding eats up the limit.
        view.naturalSize = [text, font, pad](qreal limit) {
            const QRectF bounds = QFontMetricsF(font).boundingRect(
                QRectF(0, 0, std::max(1.0, limit - 2 * pad), 1e6), kPdfFormulaFallbackFlags, text);
            return QSizeF(bounds.width() + 2 * pad, bounds.height() + 2 * pad);
        };
        view.paint = [text, font, ink, pad](QPainter& painter, const QSizeF& size) {
            painter.setFont(font);
            painter.setPen(ink);
            // Plain text: a source from a document is never read as markup.
            painter.drawText(QRectF(pad, pad, size.width() - 2 * pad, size.height() - 2 * pad),
                             kPdfFormulaFallbackFlags, text);
        };
    }
    return WidgetRasterService::toImage(view, {.maxWidth = maxWidth, .background = background});
}

// Qt accepts just whole pixel sizes above zero, so the size is rounded and held at 1 or more.
QFont pdfFormulaFallbackFont(double pixelSize)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

// Must run before std::clamp, which lets a NaN through unchanged.
double finiteOrPdfDefault(double value, double otherwise)
{
    return std::isfinite(value) ? value : otherwise;
}

} // namespace

// Heading levels 1 and 2 override the font size. Other text is clamped: 50 gives 36, and a size
// that is not finite gives 12.
double pdfTextSize(const TextContent& text)
{
    if (text.headingLevel == 1)
        return 20;
    if (text.headingLevel == 2)
        return 16;
    return std::clamp(finiteOrPdfDefault(text.fontSize, 12), 8.0, 36.0);
}

std::optional<QImage> rasterMath(const MathContent& math, const math::MathTypesetter* typesetter)
{
    const QString latex = math.latex.trimmed();
    if (latex.isEmpty())
        return std::nullopt;
    PdfFormula formula;
    // With no typesetter, or when it returns no box, the box stays empty and rasterPdfFormula
    // draws the source as text.
    if (typesetter)
        formula.box = typesetter->typeset(latex, kPdfMathBlockPixelSize, true);
    formula.source = latex.left(kPdfMaxFormulaSource);
    formula.fallbackFont = pdfFormulaFallbackFont(kPdfMathBlockFallbackSize);
    formula.fallbackInk = QColor::fromRgba(kExportFormulaInk);
    formula.padding = kPdfMathBlockPadding;
    return rasterPdfFormula(formula, kPdfMathBlockMaxWidth, Qt::white);
}

std::optional<QImage> rasterLatex(const QString& latex, double size,
                                  const math::MathTypesetter* typesetter, const QColor& background)
{
    const QString source = latex.trimmed();
    if (source.isEmpty())
        return std::nullopt;
    // The bounds keep a damaged size from producing a huge picture. The fallback text is a little
    // smaller than the formula: size 12 gives 10.8, which becomes an 11-pixel font.
    const double pixelSize = std::clamp(finiteOrPdfDefault(size, 12), 1.0, 200.0);
    PdfFormula formula;
    if (typesetter)
        formula.box = typesetter->typeset(source, pixelSize, false);
    formula.source = source.left(kPdfMaxFormulaSource);
    formula.fallbackFont = pdfFormulaFallbackFont(pixelSize * kPdfInlineFallbackScale);
    formula.fallbackInk = QColor::fromRgba(kExportFormulaError);
    return rasterPdfFormula(formula, kPdfInlineMaxWidth, background);
}

std::optional<QImage> rasterMindMap(const MindmapContent& content, const PdfRasterSources& sources)
{
    if (!sources.paintMindMap)
        return std::nullopt;
    // A service over the block's own map puts a root without a position at (0, 0).
    const mindmap::MindMapService service(content.mapData,
                                          mindmap::MindMapService::UndoRecording::off);
    // The painting lambda holds references to this callback and to the service's data, so it must
    // not outlive this call.
    const auto& paint = sources.paintMindMap;
    const mindmap::MindMapData& data = service.data();
    return WidgetRasterService::toImage(
        PaintedView{{}, [&](QPainter& painter, const QSizeF& size) { paint(painter, data, size); }},
        {.logicalSize = kMindMapRasterSize, .background = Qt::white});
}

std::optional<QImage> rasterSmartArt(const SmartArtContent& content,
                                     const PdfRasterSources& sources)
{
    const double width = smartart::smartArtRenderWidth(content.data, kSmartArtRasterWidth);
    smartart::SaLayoutResult result = smartart::buildSmartArt(content.data, width);
    // Copied now because the result is moved into the painter below, yet the size is still needed
    // for the image.
    const QSizeF size = result.size;
    if (result.elements.isEmpty() || !(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    const canvas::SmartArtPainter painter(std::move(result));
    // The diagram is painted first and the node pictures over it. Without an image store the
    // diagram goes out alone.
    const auto paint = [&](QPainter& p, const QSizeF&) {
        painter.paint(p);
        if (!sources.imageStore)
            return;
        // A node's picture covers its slot, clipped to the slot's shape, as the block shows it.
        int drawn = 0;
        for (const smartart::SaElement& element : painter.result().elements) {
            // The limit counts pictures actually drawn, so nodes whose picture cannot be read use
            // none of it.
            if (!element.imageIndex || element.rect.isEmpty() || drawn >= kMaxSmartArtPictures)
                continue;
            const std::size_t index = std::size_t(*element.imageIndex);
            // The index comes from the layout and is checked against the nodes before use; a
            // negative one becomes huge in the cast and fails here as well.
            if (index >= content.data.nodes.size() || !content.data.nodes[index].imageRef)
                continue;
            const std::optional<QByteArray> bytes =
                sources.imageStore->readBytes(*content.data.nodes[index].imageRef);
            const QImage picture =
                bytes ? canvas::decodeScaled(*bytes, kSmartArtPictureSide) : QImage();
            if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
                continue;
            ++drawn;
            QPainterPath clip;
            if (element.shape == smartart::SaShapeKind::circle)
                clip.addEllipse(element.rect);
            else
                clip.addRoundedRect(element.rect, 8, 8);
            // The larger ratio makes the picture cover the slot, and the clip removes the excess.
            // A 200 by 100 picture in a 50 by 50 slot takes 0.5 over 0.25, is drawn 100 by 50, and
            // loses 25 on each side.
            const double scale = std::max(element.rect.width() / picture.width(),
                                          element.rect.height() / picture.height());
            const QSizeF shown(picture.width() * scale, picture.height() * scale);
            p.save();
            p.setClipPath(clip);
            p.drawImage(
                QRectF(element.rect.center() - QPointF(shown.width(), shown.height()) / 2, shown),
                picture);
            p.restore();
        }
    };
    return WidgetRasterService::toImage(PaintedView{{}, paint},
                                        {.logicalSize = size, .background = Qt::white});
}

// Nodes without content or without a known kind are passed over and add nothing to the map.
void PdfRasterCollector::collectPage(const DocumentPageData& page)
{
    for (const BlockNode& node : page.nodes)
        if (const BlockKind* kind = node.content ? node.content->kind() : nullptr)
            kind->pdfRasters(*node.content, *this);
    if (!page.inkStrokes.empty())
        put(inkKey(page.id), rasterInk(page));
}

// A second image under the same key replaces the first, so keys have to be unique within an
// export.
void PdfRasterCollector::put(const QString& key, std::optional<QImage> image)
{
    if (image && !image->isNull())
        m_map.insert(key, std::move(*image));
}

// Slots are not given back: one is spent even if the formula then yields no image.
bool PdfRasterCollector::takeFormulaSlot()
{
    if (m_formulaRasters >= kMaxFormulaRasters)
        return false;
    ++m_formulaRasters;
    return true;
}

// Looks in the cache before taking a slot, so a repeated formula costs nothing and is still served
// once the slots are spent. The same picture is then stored under each block's own key.
void PdfRasterCollector::putFormula(const QString& key, const QString& latex, double size)
{
    // Trimmed as rasterLatex trims, so outer blanks make no second picture. Size 12 with x^2 gives
    // "12|x^2"; a number holds no bar, so size and source cannot run together.
    const QString cacheKey = QString::number(size) + u'|' + latex.trimmed();
    if (const auto found = m_formulas.constFind(cacheKey); found != m_formulas.cend()) {
        put(key, *found);
        return;
    }
    if (!takeFormulaSlot())
        return;
    std::optional<QImage> image = rasterLatex(latex, size, m_sources.typesetter);
    // Failures are cached too, so a formula without an image is not tried again. The cache takes
    // its copy before the image is moved into the map.
    m_formulas.insert(cacheKey, image);
    put(key, std::move(image));
}

void PdfRasterCollector::putPicture(const QString& path)
{
    const QString key = imageKey(path);
    // Paths are marked before reading, so a missing or undecodable file is tried once and a
    // repeated picture counts once against the pixel budget.
    if (m_triedPictures.contains(key))
        return;
    m_triedPictures.insert(key);
    if (!m_sources.imageStore)
        return;
    const std::optional<QByteArray> bytes = m_sources.imageStore->readBytes(path);
    if (!bytes || bytes->isEmpty())
        return;
    // Decoded whatever the format, so that the writer embeds every picture Qt can read;
    // undecodable bytes leave the key absent and the layout shows its placeholder.
    const int side =
        m_picturePixels < kExportPicturePixels ? kExportPictureSide : kExportPictureSmallSide;
    QImage image = canvas::decodeScaled(*bytes, side);
    if (image.isNull())
        return;
    m_picturePixels += qint64(image.width()) * image.height();
    m_map.insert(key, std::move(image));
}

// The collector keeps a reference to the sources, which must stay alive until it is done. Taking
// the map moves it out, so that comes last.
PdfRasterMap prerenderRasters(const DocumentPages& pages, const PdfRasterSources& sources)
{
    PdfRasterCollector collector(sources);
    for (const DocumentPageData& page : pages)
        collector.collectPage(page);
    return collector.take();
}

} // namespace tavora::notes::exporting
