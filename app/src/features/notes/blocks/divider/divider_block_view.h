#pragma once

#include "src/features/notes/canvas/simple_block_views.h"

namespace tavora::notes::canvas {

// A horizontal rule of the stored thickness and colour.
class DividerBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    static constexpr int kSpace = 8;

    DividerBlockView(DividerContent* content, Inputs inputs, QWidget* parent = nullptr);

    // The bar in the view's coordinates.
    QRectF barRect() const;
    QColor barColor() const;
    QSize sizeHint() const override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double thickness() const;
    DividerContent* m_content;
};

} // namespace tavora::notes::canvas
