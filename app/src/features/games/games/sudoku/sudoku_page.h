#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "shell/game_context.h"
#include "sudoku_game.h"

class QLabel;
class QPushButton;

namespace tavora {
class IconButton;
} // namespace tavora

namespace tavora::games {

class GameShell;
class PuzzleClock;
class SudokuBoard;

struct SudokuPageConfig {
    const char* id;
    const char* title;
    int givens;
    int boxRows;
    const char* label;

    static SudokuPageConfig sudoku() { return {"sudoku", "Sudoku", 32, 3, "Medium"}; }
    static SudokuPageConfig mini() { return {"mini_sudoku", "Mini Sudoku", 10, 2, "Easy"}; }
};

// Sudoku (9×9) and Mini Sudoku (6×6): the day's board, cells chosen by pointer or arrow keys,
// digits from the pad or the keyboard, notes, hints and clashes; a win is recorded.
class SudokuPage : public QWidget {
    Q_OBJECT
public:
    SudokuPage(GameContext context, SudokuPageConfig config, QWidget* parent = nullptr);
    ~SudokuPage() override;

    const SudokuGame& game() const { return *m_game; }
    bool isPractice() const { return m_practice; }
    SudokuBoard* board() const { return m_board; }
    QLabel* timeLabel() const { return m_time; }
    QPushButton* notesButton() const { return m_notes; }
    IconButton* hintButton() const { return m_hint; }
    QList<QPushButton*> padButtons() const { return m_pad; }
    GameShell* shell() const { return m_shell; }

    void select(int index);
    void input(int digit);
    void useHint();
    void toggleNotes();
    void startPractice();
    // "Medium · 7:42 · 2 hints · Best: 6:15" without the best part when none is stored.
    static QString detailLine(const QString& label, qint64 seconds, int hints,
                              std::optional<int> best);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setup();
    void sync();
    void afterMove(SudokuGame::Effect effect);
    void finish();

    GameContext m_context;
    SudokuPageConfig m_config;
    std::unique_ptr<SudokuGame> m_game;
    std::unique_ptr<PuzzleClock> m_clock;
    GameShell* m_shell = nullptr;
    SudokuBoard* m_board = nullptr;
    QLabel* m_time = nullptr;
    QPushButton* m_notes = nullptr;
    IconButton* m_hint = nullptr;
    QList<QPushButton*> m_pad;
    bool m_practice = false;
    bool m_shown = false;
    bool m_finished = false;
};

} // namespace tavora::games
