#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;
class QTextLayout;

namespace tavora::notes::exporting {

class PdfTheme;

// One laid-out piece of a PDF page: its size is fixed when it is built (in points) and it
// paints itself at any position, whole or a horizontal band of it, so that the flow can
// continue it on the next page.
class PdfElement {
public:
    explicit PdfElement(QSizeF size) : m_size(size) {}
    virtual ~PdfElement() = default;
    PdfElement(const PdfElement&) = delete;
    PdfElement& operator=(const PdfElement&) = delete;

    QSizeF size() const { return m_size; }
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }

    void paint(QPainter& painter, const QPointF& topLeft) const
    {
        paintBand(painter, topLeft, 0, height());
    }
    // Paints what lies between fromY and toY (element offsets); the caller clips to that band.
    // Text outside the band is not emitted, so a continued element's text appears once.
    virtual void paintBand(QPainter& painter, const QPointF& topLeft, double fromY,
                           double toY) const = 0;

    // Offsets from the top, ascending and strictly inside the element, where it may be cut
    // between pages: between lines, rows or stacked children.
    virtual std::vector<double> cutPoints() const { return {}; }
    // A kept element moves whole to the next page when it does not fit; it is only cut when
    // it is taller than a page.
    virtual bool keepTogether() const { return true; }
    // The flow starts a new page where this element stands; it paints nothing itself.
    virtual bool breaksPage() const { return false; }

protected:
    QSizeF m_size;
};

using PdfElementPtr = std::unique_ptr<PdfElement>;

class PdfSpace final : public PdfElement {
public:
    PdfSpace(double width, double height) : PdfElement(QSizeF(width, height)) {}
    void paintBand(QPainter&, const QPointF&, double, double) const override {}
};

// Where a page break block ends the page.
class PdfPageBreak final : public PdfElement {
public:
    PdfPageBreak() : PdfElement(QSizeF()) {}
    void paintBand(QPainter&, const QPointF&, double, double) const override {}
    bool breaksPage() const override { return true; }
};

// Drawn by a function given the painter and the element's rectangle.
class PdfPainted final : public PdfElement {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PdfPainted(QSizeF size, Painter painter) : PdfElement(size), m_painter(std::move(painter)) {}
    void paintBand(QPainter& painter, const QPointF& topLeft, double, double) const override;

private:
    Painter m_painter;
};

class PdfPicture final : public PdfElement {
public:
    PdfPicture(QImage image, QSizeF size) : PdfElement(size), m_image(std::move(image)) {}
    void paintBand(QPainter& painter, const QPointF& topLeft, double, double) const override;
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

// The frame around a paragraph: fill, borders, corner radius, padding and outer margins.
struct PdfBox {
    double marginTop = 0, marginBottom = 0;
    double padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
    std::optional<QColor> fill;
    std::optional<QColor> leftBorder;
    double leftBorderWidth = 0;
    std::optional<QColor> border;
    double borderWidth = 0;
    double radius = 0;
    // As wide as the flow; otherwise as wide as the text needs.
    bool fullWidth = false;
    // The text centred in a full-width box.
    bool centred = false;
};

// Rich text laid out to a width, in an optional box. Cut between lines.
class PdfText final : public PdfElement {
public:
    PdfText(std::unique_ptr<QTextDocument> document, const PdfTheme& theme, double width,
            const PdfBox& box = {});
    ~PdfText() override;
    void paintBand(QPainter& painter, const QPointF& topLeft, double fromY,
                   double toY) const override;
    std::vector<double> cutPoints() const override { return m_cuts; }

    const QTextDocument& document() const { return *m_document; }
    QString plainText() const;

private:
    std::unique_ptr<QTextDocument> m_document;
    std::shared_ptr<const void> m_metrics; // keeps the layout device alive
    PdfBox m_box;
    QPointF m_textOrigin;
    std::vector<double> m_cuts;
};

// Children at fixed positions; the cut points are chosen by whoever builds it.
class PdfGroup final : public PdfElement {
public:
    struct Child {
        PdfElementPtr element;
        QPointF position;
    };
    PdfGroup(QSizeF size, std::vector<Child> children, std::vector<double> cuts, bool keep);
    void paintBand(QPainter& painter, const QPointF& topLeft, double fromY,
                   double toY) const override;
    std::vector<double> cutPoints() const override { return m_cuts; }
    bool keepTogether() const override { return m_keep; }
    const std::vector<Child>& children() const { return m_children; }

private:
    std::vector<Child> m_children;
    std::vector<double> m_cuts;
    bool m_keep;
};

enum class PdfAlign { left, centre };

// Children stacked top to bottom with `gap` between them, each aligned in `width` (the widest
// child's width when 0). The column may be cut between children and inside any child that
// may be cut; a kept column only when it is taller than a page (a chart stays with its title).
PdfElementPtr pdfColumn(std::vector<PdfElementPtr> children, double width, PdfAlign align,
                        double gap = 0, bool keepTogether = false);

// A grid of cells with plain text or a picture, cut between rows.
class PdfTable final : public PdfElement {
public:
    struct Cell {
        QString text;
        QImage image;     // shown instead of the text when not null
        QSizeF imageSize; // points
    };
    struct Style {
        QFont headerFont;
        QFont bodyFont;
        QColor lineColor = Qt::black;
        double lineWidth = 0.5;
        double padH = 6, padV = 4;
        bool centreImages = true;
        // Columns share the whole width in proportion to their widest cell; otherwise each
        // column is as wide as its widest cell, shrunk in proportion when too wide.
        bool fillWidth = true;
    };
    PdfTable(std::vector<std::vector<Cell>> rows, const Style& style, const PdfTheme& theme,
             double width);
    ~PdfTable() override;
    void paintBand(QPainter& painter, const QPointF& topLeft, double fromY,
                   double toY) const override;
    std::vector<double> cutPoints() const override;
    bool keepTogether() const override { return false; }

    const std::vector<double>& columnWidths() const { return m_columnWidths; }
    const std::vector<double>& rowHeights() const { return m_rowHeights; }
    QString cellText(int row, int column) const;

private:
    struct LaidCell;
    std::vector<std::vector<LaidCell>> m_cells;
    std::vector<double> m_columnWidths;
    std::vector<double> m_rowHeights;
    Style m_style;
};

// Plain text in one face, as wide as it needs up to `maxWidth`, wrapped beyond.
PdfElementPtr pdfLabel(const QString& text, const QFont& font, const PdfTheme& theme,
                       double maxWidth, const QColor& color = Qt::black);

// Width of a single line of text in points.
double pdfTextWidth(const QString& text, const QFont& font, const PdfTheme& theme);
// Draws one line of plain text in `rect` (elided when too wide), aligned as asked.
void pdfDrawLabel(QPainter& painter, const PdfTheme& theme, const QFont& font, const QString& text,
                  const QRectF& rect, Qt::Alignment align, const QColor& color = Qt::black);

// A document whose fonts measure in points; the theme's layout device is set on it.
std::unique_ptr<QTextDocument> newPdfDocument(const PdfTheme& theme);

} // namespace tavora::notes::exporting
