#pragma once

#include <QWidget>
#include <memory>

#include "shell/game_context.h"
#include "zip_game.h"

class QLabel;

namespace tavora::games {

class DifficultyPicker;
class PuzzleClock;
class ZipBoard;

// Zip at three difficulties, each with its own daily board: one path dragged from 1 through
// every cell and every number in order, taken back by dragging over the previous cell.
class ZipPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kGameId = "zip";
    enum class Difficulty { easy, medium, hard };
    static int sizeOf(Difficulty difficulty) { return 4 + static_cast<int>(difficulty); }

    explicit ZipPage(GameContext context, QWidget* parent = nullptr);
    ~ZipPage() override;

    const ZipGame& game() const { return *m_game; }
    Difficulty difficulty() const { return m_difficulty; }
    bool isPractice() const { return m_practice; }
    ZipBoard* board() const { return m_board; }
    DifficultyPicker* picker() const { return m_picker; }
    QLabel* progressLabel() const { return m_progress; }

    void setDifficulty(Difficulty difficulty);
    void tryContinuePath(int cell);
    void restart();
    void startPractice();
    // "1/16 cells · 0:00 · Fill all cells — 15 still empty"
    static QString progressText(int pathLength, int cells, qint64 seconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup();
    void sync();
    void finish();

    GameContext m_context;
    Difficulty m_difficulty = Difficulty::easy;
    std::unique_ptr<ZipGame> m_game;
    std::unique_ptr<PuzzleClock> m_clock;
    ZipBoard* m_board = nullptr;
    DifficultyPicker* m_picker = nullptr;
    QLabel* m_instruction = nullptr;
    QLabel* m_progress = nullptr;
    bool m_practice = false;
    bool m_shown = false;
    bool m_finished = false;
};

} // namespace tavora::games
