#pragma once

// Draws a laid-out SmartArt diagram exactly where the layout put everything: connectors first,
// then the elements in order, each with its text fitted into its box. Used by the SmartArt
// block, study sites and exports; it makes no layout decisions of its own.

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "src/features/notes/model/smartart/smartart_layout.h"

class QPainter;

namespace tavora::notes::canvas {

class SmartArtFontSet;
class SmartArtSprites;
class SmartArtTexts;

// One drawn line of an element's text, placed relative to the top left of the text block.
struct SmartArtTextLine {
    QString text; // as drawn, with "…" when the text was cut here
    bool note = false;
    int pixelSize = 0;
    QRectF rect; // the line's box: its laid-out width and its line height
};

struct SmartArtTextBlock {
    QList<SmartArtTextLine> lines;
    QSizeF size; // the widest line and the sum of the line heights
};

class SmartArtPainter {
public:
    static constexpr int kMaxTextLines = 4;
    // Text past this is never shown in four lines of any box the layout makes; cutting it keeps
    // hostile titles from costing a full shaping pass on every paint.
    static constexpr qsizetype kMaxTextLength = 4096;

    explicit SmartArtPainter(smartart::SaLayoutResult result);

    const smartart::SaLayoutResult& result() const { return m_result; }

    // Logical pixels, the diagram's top left at the painter's origin. Nothing is clipped. Text is
    // set in the painter's font family (the app's UI font), its sizes rounded to whole pixels.
    // Identical shapes are rasterised once per paint and copied; see paintPlain. Texts are
    // fitted once for the painter's life: keep it while the result stays the same.
    void paint(QPainter& painter) const;
    // Every shape rasterised on its own: what paint must look like, up to an eighth of a pixel
    // of placement.
    void paintPlain(QPainter& painter) const;

    static QPainterPath chevronPath(const QRectF& rect);
    static QPainterPath trapezoidPath(const QRectF& rect, bool narrowTop);

    // The lines an element's text and note take in `width`, in `base`'s family: at most
    // kMaxTextLines, the last one cut with "…" when more would follow.
    static SmartArtTextBlock layOutText(const QFont& base, const QString& text,
                                        const std::optional<QString>& note, double fontSize,
                                        bool bold, smartart::SaAlign align, double width);

private:
    void paintWith(QPainter& painter, bool useSprites) const;
    void drawConnector(QPainter& painter, const smartart::SaConnector& connector) const;
    // Without sprites every shape is rasterised on its own.
    void drawElement(QPainter& painter, const smartart::SaElement& element, SmartArtTexts& texts,
                     SmartArtSprites* sprites) const;

    smartart::SaLayoutResult m_result;
    // What the texts look like, kept from paint to paint of this result; copies share it.
    mutable std::shared_ptr<SmartArtTexts> m_texts;
};

} // namespace tavora::notes::canvas
