#pragma once

#include <QWidget>

namespace tavora::games {

class TangoGame;

// The Tango grid with its suns and moons, shaded givens, red clashes and the = and × marks
// on the edges between cells.
class TangoBoard : public QWidget {
    Q_OBJECT
public:
    explicit TangoBoard(QWidget* parent = nullptr);

    void setGame(const TangoGame* game);
    QRectF cellRect(int index) const;
    QSize sizeHint() const override { return {360, 360}; }

signals:
    void cellTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF square() const;

    const TangoGame* m_game = nullptr;
};

} // namespace tavora::games
