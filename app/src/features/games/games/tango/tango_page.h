#pragma once

#include <QWidget>
#include <memory>

#include "shell/game_context.h"
#include "tango_game.h"

class QLabel;

namespace tavora {
class IconButton;
} // namespace tavora

namespace tavora::games {

class GameShell;
class PuzzleClock;
class TangoBoard;

// Tango: the day's 6×6 board of suns and moons, tapped into place, with undo and clear;
// clashes show as they happen and the win is judged by the rules.
class TangoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kGameId = "tango";

    explicit TangoPage(GameContext context, QWidget* parent = nullptr);
    ~TangoPage() override;

    const TangoGame& game() const { return *m_game; }
    bool isPractice() const { return m_practice; }
    TangoBoard* board() const { return m_board; }
    IconButton* undoButton() const { return m_undo; }
    IconButton* clearButton() const { return m_clear; }
    QLabel* timeLabel() const { return m_time; }

    void tap(int index);
    void undo();
    void clear();
    void startPractice();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup();
    void sync();
    void finish();

    GameContext m_context;
    std::unique_ptr<TangoGame> m_game;
    std::unique_ptr<PuzzleClock> m_clock;
    TangoBoard* m_board = nullptr;
    QLabel* m_time = nullptr;
    IconButton* m_undo = nullptr;
    IconButton* m_clear = nullptr;
    bool m_practice = false;
    bool m_shown = false;
    bool m_finished = false;
};

} // namespace tavora::games
