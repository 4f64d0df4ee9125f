#pragma once

#include <QWidget>

namespace tavora::games {

class QueensGame;

// The Queens board: regions by colour, crowns and crosses, clashing queens in red.
class QueensBoard : public QWidget {
    Q_OBJECT
public:
    explicit QueensBoard(QWidget* parent = nullptr);

    void setGame(const QueensGame* game);
    QRectF cellRect(int row, int column) const;
    QSize sizeHint() const override { return {360, 360}; }

signals:
    void cellTapped(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF square() const;

    const QueensGame* m_game = nullptr;
};

} // namespace tavora::games
