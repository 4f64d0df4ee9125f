#pragma once

#include <QWidget>
#include <cstdint>

namespace tavora::library {

// The six accent colours as circles; the chosen one ringed in black.
class AccentSwatches : public QWidget {
    Q_OBJECT
public:
    explicit AccentSwatches(std::uint32_t chosen, QWidget* parent = nullptr);

    std::uint32_t chosen() const { return m_chosen; }
    void choose(std::uint32_t color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF swatch(int index) const;

    std::uint32_t m_chosen;
};

} // namespace tavora::library
