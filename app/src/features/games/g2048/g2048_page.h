#pragma once

#include <QWidget>
#include <random>

#include "g2048_game.h"
#include "shell/game_context.h"

class QFrame;
class QLabel;
class QPushButton;

namespace tavora::games {

class G2048Board;
class GameShell;

// 2048: an endless game, not daily. Only the best score is kept, raised during play.
class G2048Page : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kGameId = "2048";

    // Without a random source the page draws from an unseeded platform generator.
    explicit G2048Page(GameContext context, G2048Game::Random random = {},
                       QWidget* parent = nullptr);

    G2048Game& game() { return m_game; }
    G2048Board* board() const { return m_board; }
    QLabel* scoreLabel() const { return m_score; }
    QLabel* bestLabel() const { return m_best; }
    QFrame* wonBanner() const { return m_wonBanner; }
    QFrame* overBanner() const { return m_overBanner; }
    GameShell* shell() const { return m_shell; }

    void handleDirection(int rowStep, int columnStep);
    void newGame();
    // Refreshes the labels, the board and the banners from the game.
    void sync();

protected:
    void showEvent(QShowEvent* event) override;

private:
    GameContext m_context;
    std::mt19937 m_engine;
    G2048Game m_game;
    GameShell* m_shell;
    G2048Board* m_board;
    QLabel* m_score;
    QLabel* m_best;
    QFrame* m_wonBanner;
    QFrame* m_overBanner;
};

} // namespace tavora::games
