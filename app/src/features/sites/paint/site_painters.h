#pragma once

// Read-only pictures of graph, diagram and drawing blocks on a study site. Each painter fills
// exactly the rect it is given and never draws outside it.

#include <QColor>
#include <QMap>
#include <QRectF>
#include <QString>
#include <vector>

#include "site_theme.h"
#include "src/features/notes/model/document_model.h"

class QPainter;

namespace tavora::sites {

// Caps on content made by another user; what lies beyond them is not drawn.
inline constexpr int kSitePaintMaxItems = 500;    // functions, series, shapes
inline constexpr int kSitePaintMaxPoints = 20000; // points of one series or stroke
inline constexpr int kSitePaintMaxStrokes = 5000; // strokes of a drawing
inline constexpr int kSitePaintMaxExpressionLength = 2000;
inline constexpr int kSitePaintMaxLabelLength = 2000;

class StudySiteGraphPainter {
public:
    StudySiteGraphPainter(const notes::GraphContent& graph, const StudySiteThemeSpec& theme);

    void paint(QPainter& painter, const QRectF& rect) const;
    bool shouldRepaint(const StudySiteGraphPainter&) const { return true; }

    // Area coordinates of a data value; the centre line when the range is empty.
    double mapX(double width, double x) const;
    double mapY(double height, double y) const;

    static constexpr int kSamples = 221;

private:
    double m_xMin, m_xMax, m_yMin, m_yMax;
    bool m_degrees;
    std::vector<notes::PlotFunction> m_functions;
    std::vector<notes::GraphSeries> m_series;
    QMap<QString, double> m_parameters;
    StudySiteThemeSpec m_theme;
};

class StudySiteDiagramPainter {
public:
    StudySiteDiagramPainter(std::vector<notes::DiagramShape> shapes, QColor labelColor);

    void paint(QPainter& painter, const QRectF& rect) const;
    bool shouldRepaint(const StudySiteDiagramPainter&) const { return true; }

private:
    std::vector<notes::DiagramShape> m_shapes;
    QColor m_labelColor;
};

class StudySiteDrawingPainter {
public:
    StudySiteDrawingPainter(std::vector<std::vector<notes::Point>> strokes, QColor inkColor);

    void paint(QPainter& painter, const QRectF& rect) const;
    bool shouldRepaint(const StudySiteDrawingPainter&) const { return true; }

private:
    std::vector<std::vector<notes::Point>> m_strokes;
    QColor m_inkColor;
};

} // namespace tavora::sites
