#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace tavora::games {

// A capsule around a row of content, tinted with a colour.
class GlassPill : public QWidget {
    Q_OBJECT
public:
    explicit GlassPill(const QColor& tint, QWidget* parent = nullptr);

    QHBoxLayout* contentLayout() const { return m_layout; }
    const QColor& tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    QHBoxLayout* m_layout;
};

} // namespace tavora::games
