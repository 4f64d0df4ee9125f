#pragma once

#include <QColor>
#include <QLineF>
#include <vector>

#include "src/features/notes/canvas/simple_block_views.h"

namespace tavora::notes::canvas {

// The dashes of a line `width` long: 5 long, 4 apart, the first at 0; the last one may run
// past the end by up to 5.
std::vector<QLineF> dashSegments(double width);

class DashedLine : public QWidget {
    Q_OBJECT
public:
    explicit DashedLine(QColor color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    // Answers whether the line has to be drawn again.
    bool setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A dashed line with "Page break" in its middle.
class PageBreakBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    PageBreakBlockView(Inputs inputs, QWidget* parent = nullptr);

    QColor inkColor() const;
    QLabel* textLabel() const { return m_text; }
    DashedLine* leftLine() const { return m_left; }
    DashedLine* rightLine() const { return m_right; }

protected:
    void selectionChanged() override;

private:
    DashedLine* m_left = nullptr;
    DashedLine* m_right = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace tavora::notes::canvas
