#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>

#include "ink_gestures.h"

class QTabletEvent;

namespace tavora::notes::canvas {

// The page's ink drawn over the whole sheet, above the blocks. It never takes pointers
// itself: InkInput does, so that on a handwritten page the blocks below keep theirs.
class InkSurface : public QWidget {
public:
    InkSurface(const InkGestures& gestures, QWidget* sheet);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const InkGestures& m_gestures;
};

// Turns mouse, tablet and touch input on the sheet into ink gestures. Transparent while ink
// is inactive; on a handwritten page written on without pen or lasso it covers only the sheet
// outside the blocks.
class InkInput : public QWidget {
public:
    InkInput(InkGestures& gestures, QWidget* sheet);

    // Called after the page, the tools or the blocks' places changed. `blockAreas` are the
    // places (in sheet coordinates) where blocks keep their pointers.
    void sync(const QRegion& blockAreas);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;

private:
    void press(QPointF at);
    void move(QPointF at);
    void release();

    InkGestures& m_gestures;
    bool m_dragging = false;
    QPointF m_last;
    int m_primaryTouch = -1;
};

} // namespace tavora::notes::canvas
