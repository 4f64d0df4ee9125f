#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

class QVariantAnimation;

namespace tavora::games {

class SudokuGame;

// The Sudoku grid: the selection and its row, column, box and same digits highlighted,
// clashes in red, notes in a mini-grid, thick lines between boxes.
class SudokuBoard : public QWidget {
    Q_OBJECT
public:
    explicit SudokuBoard(QWidget* parent = nullptr);

    void setGame(const SudokuGame* game);
    // Repaints after a change of the game; cell backgrounds move to their new colour over 200 ms.
    void refresh();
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
    QColor targetBackground(int index) const;
    QColor shownBackground(int index) const;

    const SudokuGame* m_game = nullptr;
    std::vector<QColor> m_from;
    std::vector<QColor> m_to;
    qreal m_progress = 1.0;
    QVariantAnimation* m_fade;
};

} // namespace tavora::games
