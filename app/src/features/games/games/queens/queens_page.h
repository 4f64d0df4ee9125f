/*
 * Declares the widget that joins one QueensGame to its board view, difficulty picker, undo button
 * and time label. The page owns the game and the clock through unique_ptr, while the widgets are
 * kept as raw pointers that start out null.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "queens_game.h"
#include "shell/game_context.h"

class QLabel;

namespace tavora {
class IconButton;
} // namespace tavora

namespace tavora::games {

class DifficultyPicker;
class PuzzleClock;
class QueensBoard;

// Queens at three difficulties, each with its own daily board: cells cycle empty, crown and
// cross; clashing crowns turn red; undo, clear and a copyable result.
class QueensPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kGameId = "queens";
    enum class Difficulty { easy, medium, hard };
    // The enumerators count from 0, so easy gives 5 + 2 * 0 = 5, medium 7 and hard 9; reordering
    // or inserting one changes the board sides.
    static int sizeOf(Difficulty difficulty) { return 5 + 2 * static_cast<int>(difficulty); }

    explicit QueensPage(GameContext context, QWidget* parent = nullptr);
    // Has no body here because PuzzleClock is only forward declared, and unique_ptr needs the
    // complete type to delete it.
    ~QueensPage() override;

    // Dereferences m_game, so a game must have been created before the call.
    const QueensGame& game() const { return *m_game; }
    Difficulty difficulty() const { return m_difficulty; }
    bool isPractice() const { return m_practice; }
    QueensBoard* board() const { return m_board; }
    DifficultyPicker* picker() const { return m_picker; }
    IconButton* undoButton() const { return m_undo; }
    QLabel* timeLabel() const { return m_time; }

    void setDifficulty(Difficulty difficulty);
    void tap(int row, int column);
    void undo();
    void clear();
    void startPractice();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void newPuzzle();
    void sync();
    void finish();

    GameContext m_context;
    Difficulty m_difficulty = Difficulty::easy;
    std::unique_ptr<QueensGame> m_game;
    std::unique_ptr<PuzzleClock> m_clock;
    QueensBoard* m_board = nullptr;
    DifficultyPicker* m_picker = nullptr;
    QLabel* m_time = nullptr;
    IconButton* m_undo = nullptr;
    int m_dayNumber = 0;
    bool m_practice = false;
    bool m_shown = false;
    bool m_finished = false;
};

} // namespace tavora::games
