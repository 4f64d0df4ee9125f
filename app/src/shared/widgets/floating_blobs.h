#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <variant>

#include "src/shared/widgets/aurora_ribbon.h"
#include "src/shared/widgets/blob.h"

namespace tavora {

// One shape of the composition and where it goes, measured from the edges of the area (one
// horizontal and one vertical edge each; offsets may be negative).
struct FloatingShape {
    std::variant<AuroraRibbon, Blob> shape;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;

    QSizeF size() const;
    // The shape's unturned box in an area of `area`.
    QRectF boxIn(QSizeF area) const;
};

// The five shapes, back to front, of the light or the dark variant.
QList<FloatingShape> floatingBlobShapes(bool dark);

// Two ribbons and three glows laid behind a page. Fixed sizes and offsets whatever the size
// of the area, so on a small window the shapes are cut by its edges; it never animates and
// takes no input.
class FloatingBlobs : public QWidget {
    Q_OBJECT
public:
    explicit FloatingBlobs(bool dark, QWidget* parent = nullptr);

    bool dark() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark;
    QList<FloatingShape> m_shapes;
};

} // namespace tavora
