#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "cards_look.h"

class QSlider;

namespace tavora::cards {

// The written PNG of a drawing.
struct DrawingExport {
    QString path;
    QString fileName;
};

// "drawing_<microseconds>.png".
QString drawingFileName(qint64 microsSinceEpoch);
// Renders `area`, background included, at `pixelRatio` and writes it as PNG into `directory`
// (made when missing); none on any failure.
std::optional<DrawingExport> exportDrawing(QWidget* area, qreal pixelRatio,
                                           const QString& directory, qint64 microsSinceEpoch);

// The freehand surface: one pen, every stroke drawn in the pen's current colour and width.
class DrawingArea : public QWidget {
    Q_OBJECT
public:
    explicit DrawingArea(QWidget* parent = nullptr);

    // A missing point ends a stroke.
    const QList<std::optional<QPointF>>& points() const { return m_points; }
    QColor penColor() const { return m_color; }
    double penWidth() const { return m_width; }
    void setPenColor(const QColor& color);
    void setPenWidth(double width);
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<std::optional<QPointF>> m_points;
    QColor m_color = QColor::fromRgba(kDefaultPenColour);
    double m_width = 3.0;
    bool m_dragging = false;
};

// A full page to draw on; `onDone` receives the export after a save, nothing after back.
class DrawingCanvasPage : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<DrawingExport>)>;
    DrawingCanvasPage(std::function<qint64()> microsNow, Done onDone, QWidget* parent = nullptr);

    DrawingArea* area() const { return m_area; }
    QSlider* widthSlider() const { return m_slider; }
    // The check button: saves and closes, or reports the failure and stays.
    void save();
    void back();
    QCoro::Task<> pickColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<qint64()> m_microsNow;
    Done m_onDone;
    DrawingArea* m_area;
    QSlider* m_slider;
};

// The ten pen colours, black first.
QList<QColor> penSwatches();

} // namespace tavora::cards
