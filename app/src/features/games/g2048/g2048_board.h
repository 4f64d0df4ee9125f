#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QWidget>
#include <optional>

#include "g2048_game.h"

class QVariantAnimation;

namespace tavora::games {

// The 2048 board, drawn in one piece: cells change colour over 200 ms. Arrow keys and fast
// drags ask for a direction; every size down to zero draws safely.
class G2048Board : public QWidget {
    Q_OBJECT
public:
    explicit G2048Board(QWidget* parent = nullptr);

    void setGrid(const G2048Game::Grid& grid);
    const G2048Game::Grid& grid() const { return m_grid; }

    // The direction of a drag's end velocity in px/s, none below 100 px/s. Equal speeds move
    // vertically.
    static std::optional<std::pair<int, int>> swipeDirection(qreal vx, qreal vy);
    QSize sizeHint() const override { return {360, 360}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

signals:
    void direction(int rowStep, int columnStep);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    G2048Game::Grid m_grid{};
    G2048Game::Grid m_previous{};
    qreal m_blend = 1;
    QVariantAnimation* m_fade;
    QPointF m_pressAt;
    QElapsedTimer m_pressTime;
};

} // namespace tavora::games
