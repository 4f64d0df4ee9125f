#pragma once

// Everything of a notes document that the PDF writer cannot draw itself, made into images
// before any layout: typeset formulas, mind-map previews, drawings, diagrams, SmartArt, page
// ink, and
// the pictures of image blocks.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSizeF>
#include <functional>
#include <optional>

#include "pdf_raster_map.h"
#include "src/features/notes/model/document_model.h"

class QPainter;

namespace tavora::notes::math {
class MathTypesetter;
}

namespace tavora::notes {
class ImageStore;
}

namespace tavora::notes::exporting {

struct PdfRasterSources {
    // Reads the picture files of image blocks; without it no picture is in the map.
    const ImageStore* imageStore = nullptr;
    // Without it (or without its font) every formula shows its source as text.
    const math::MathTypesetter* typesetter = nullptr;
    // Paints a map's preview on white in logical pixels; without it mind-map blocks have no
    // picture.
    std::function<void(QPainter&, const mindmap::MindMapData&, const QSizeF&)> paintMindMap;
};

// Logical size of a mind-map block's picture.
inline constexpr QSizeF kMindMapRasterSize{760, 460};
// Pictures of image blocks are decoded at most this many pixels on their longer side (about
// 280 dots per inch across the whole width of an A4 page); once the pictures of one export hold
// kExportPicturePixels, later ones are decoded at most kExportPictureSmallSide, so that a note
// of many photos cannot exhaust memory.
inline constexpr int kExportPictureSide = 2048;
inline constexpr int kExportPictureSmallSide = 1024;
inline constexpr qint64 kExportPicturePixels = 60'000'000;
// Formula pictures of one export beyond this many are left out (their blocks fall back to the
// source); identical formulas at one size are made once.
inline constexpr int kMaxFormulaRasters = 2000;

// The raster map of one export, made one picture at a time in document order: each page's
// blocks in order, then the page's ink. A key is absent when nothing could be made: an empty
// formula, a picture that is missing, remote or not decodable, a drawing without points or a
// diagram without shapes. Picture files in any format Qt reads (GIF, WebP, ...) are decoded,
// so the PDF writer never meets bytes it cannot embed.
PdfRasterMap prerenderRasters(const DocumentPages& pages, const PdfRasterSources& sources);

// Makes one export's raster map page by page: each block's kind puts its pictures in through
// pdfRasters(), so that the export's budgets and its shared formulas hold across all kinds.
class PdfRasterCollector {
public:
    explicit PdfRasterCollector(const PdfRasterSources& sources) : m_sources(sources) {}

    const PdfRasterSources& sources() const { return m_sources; }
    void collectPage(const DocumentPageData& page);
    PdfRasterMap take() { return std::move(m_map); }

    // Nothing goes in for no image or a null one.
    void put(const QString& key, std::optional<QImage> image);
    // One formula picture of the export's kMaxFormulaRasters: false once they are spent.
    bool takeFormulaSlot();
    // An inline or cell formula at `size`; equal formulas at one size share one picture.
    void putFormula(const QString& key, const QString& latex, double size);
    // An image block's picture file under imageKey(path), decoded within the export's pixels.
    void putPicture(const QString& path);

private:
    const PdfRasterSources& m_sources;
    PdfRasterMap m_map;
    QHash<QString, std::optional<QImage>> m_formulas;
    QSet<QString> m_triedPictures;
    int m_formulaRasters = 0;
    qint64 m_picturePixels = 0;
};

// A formula block: display style at 22 with 6 logical pixels around it, at most 1400 wide, on
// white; none for blank LaTeX.
std::optional<QImage> rasterMath(const MathContent& math, const math::MathTypesetter* typesetter);
// An inline or cell formula: text style at `size`, at most 2000 wide, on `background`; none
// for blank LaTeX.
std::optional<QImage> rasterLatex(const QString& latex, double size,
                                  const math::MathTypesetter* typesetter,
                                  const QColor& background = Qt::transparent);

// A mind-map block's preview at kMindMapRasterSize on white; none without a painter.
std::optional<QImage> rasterMindMap(const MindmapContent& content, const PdfRasterSources& sources);

// Logical width a SmartArt diagram is laid out at for the exports (wider when its layout needs
// room): at the PDF's 420 points or at its natural size in Word, its 13-pixel text stays legible.
inline constexpr double kSmartArtRasterWidth = 560;
// Node pictures of one diagram drawn at most, each decoded at most this many pixels on its
// longer side; further slots show their badge, as a picture that cannot be read does.
inline constexpr int kMaxSmartArtPictures = 64;
inline constexpr int kSmartArtPictureSide = 768;
// A SmartArt block's diagram as the block draws it, on white, with the pictures of its nodes
// that the image store holds; none when it has nothing to draw.
std::optional<QImage> rasterSmartArt(const SmartArtContent& content,
                                     const PdfRasterSources& sources);

// The text size of a text block in the PDF: 20 for heading level 1, 16 for level 2, else its
// font size within 8 to 36.
double pdfTextSize(const TextContent& text);

} // namespace tavora::notes::exporting
