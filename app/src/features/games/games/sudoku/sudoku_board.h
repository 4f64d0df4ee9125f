#pragma once

#include <QWidget>

namespace tavora::games {

class SudokuGame;

// The Sudoku grid: the selection and its row, column, box and same digits highlighted,
// clashes in red, notes in a mini-grid, thick lines between boxes.
class SudokuBoard : public QWidget {
    Q_OBJECT
public:
    explicit SudokuBoard(QWidget* parent = nullptr);

    void setGame(const SudokuGame* game);
    QRectF cellRect(int index) const;
    QSize sizeHint() const override { return {360, 360}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

signals:
    void cellTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF square() const;

    const SudokuGame* m_game = nullptr;
};

} // namespace tavora::games
