#pragma once

#include <array>
#include <functional>

namespace tavora::games {

// The rules of 2048 without widgets: a 4 × 4 board, slides, merges, spawns, the score and the
// won and over states. Random draws come from the given source (the page's unseeded one).
class G2048Game {
public:
    using Grid = std::array<std::array<int, 4>, 4>;
    using Line = std::array<int, 4>;
    // A number in 0 … n - 1.
    using Random = std::function<int(int n)>;

    struct Merge {
        Line line{};
        int points = 0;
    };
    struct MoveResult {
        bool merged = false;
        bool moved = false;
    };
    enum class Feedback { none, tap, correct, win };
    struct Turn {
        MoveResult move;
        Feedback feedback = Feedback::none;
        bool becameOver = false;
    };

    explicit G2048Game(Random random, int best = 0);

    // Front first (the edge the tiles move towards): 2 2 2 2 gives 4 4 0 0 and 8 points.
    static Merge mergeLine(const Line& line);

    void newGame();
    // A direction: up (-1, 0), down (1, 0), left (0, -1), right (0, 1). Ignored when over, or
    // when won and the player has not chosen to keep going.
    Turn handleDirection(int rowStep, int columnStep);
    MoveResult move(int rowStep, int columnStep);
    void keepGoing() { m_keepGoing = true; }

    bool hasWon() const;
    bool isOver() const;
    const Grid& grid() const { return m_grid; }
    void setGrid(const Grid& grid) { m_grid = grid; }
    int score() const { return m_score; }
    int best() const { return m_best; }
    bool won() const { return m_won; }
    bool over() const { return m_over; }
    bool keepingGoing() const { return m_keepGoing; }
    // Called with the new best whenever the score passes it.
    void setOnBest(std::function<void(int)> onBest) { m_onBest = std::move(onBest); }

private:
    void addRandom();
    Line extractLine(int index, int rowStep, int columnStep) const;
    void placeLine(const Line& line, int index, int rowStep, int columnStep);

    Random m_random;
    std::function<void(int)> m_onBest;
    Grid m_grid{};
    int m_score = 0;
    int m_best = 0;
    bool m_won = false;
    bool m_over = false;
    bool m_keepGoing = false;
};

} // namespace tavora::games
