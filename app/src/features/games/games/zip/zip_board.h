#pragma once

#include <QWidget>

namespace tavora::games {

class ZipGame;

// The Zip board: grid, walls, the path drawn so far and the numbers. Dragging across it
// reports every cell the pointer enters; a press that never moves reports nothing.
class ZipBoard : public QWidget {
    Q_OBJECT
public:
    explicit ZipBoard(QWidget* parent = nullptr);

    void setGame(const ZipGame* game);
    QPointF centre(int cell) const;
    QSize sizeHint() const override { return {360, 360}; }

signals:
    void dragged(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF square() const;

    const ZipGame* m_game = nullptr;
};

} // namespace tavora::games
