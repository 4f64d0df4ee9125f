/*
 * Declares the widget of a spacer block, which shows the content's height and writes to it while
 * dragged.
 */
#pragma once

#include "src/features/notes/canvas/simple_block_views.h"

namespace tavora::notes::canvas {

// Empty space of the stored height; while selected, its bottom strip drags the height.
class SpacerBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    // Limits of the shown and dragged height; the stored one may lie outside them until a drag
    // writes it.
    static constexpr double kMinHeight = 8;
    static constexpr double kMaxHeight = 2000;
    static constexpr int kHandleHeight = 14;

    SpacerBlockView(SpacerContent* content, Inputs inputs, QWidget* parent = nullptr);

    // "Spacer · 80px"
    QString label() const;
    QRect handleRect() const;
    QSize sizeHint() const override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged() override;

private:
    int shownHeight() const;
    void fitHeight();

    // Not owned, and must outlive the view.
    SpacerContent* m_content;
    bool m_dragging = false;
    // Global y of the latest drag event; it has meaning only while m_dragging is true.
    double m_lastY = 0;
};

} // namespace tavora::notes::canvas
