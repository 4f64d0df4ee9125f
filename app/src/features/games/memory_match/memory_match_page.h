#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "memory_match_game.h"
#include "shell/game_context.h"
#include "src/core/clock.h"
#include "src/core/timestamp.h"

class QLabel;

namespace tavora::games {

class FlipTile;
class GameShell;

// Memory match: the day's themed deck dealt from the day's seed, two tiles turned at a time
// until every pair is found; flips and time are counted. The pair count (8 from 600 px wide,
// else 6) is fixed when the page first shows: resizing never deals again.
class MemoryMatchPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kGameId = "memory_match";
    static constexpr int kMatchPauseMs = 320;
    static constexpr int kMismatchPauseMs = 750;

    explicit MemoryMatchPage(GameContext context, QWidget* parent = nullptr);
    ~MemoryMatchPage() override;

    const MemoryMatchGame& game() const { return m_game; }
    bool isPractice() const { return m_practice; }
    int pairCount() const { return m_pairCount; }
    QLabel* statusLabel() const { return m_status; }
    QList<FlipTile*> tileViews() const { return m_views; }
    GameShell* shell() const { return m_shell; }

    void tapTile(int index);
    // Deals the current deck again: the same layout, flips and clock at zero.
    void restart();
    // A random deck and deal from the clock.
    void startPractice();
    qint64 elapsedSeconds() const;
    // "m:ss · N flips"
    static QString statusText(qint64 seconds, int flips);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup();
    void layoutBoard();
    void sync();
    void tick();
    void finish();

    GameContext m_context;
    MemoryMatchGame m_game;
    GameShell* m_shell;
    QWidget* m_board;
    QLabel* m_status;
    QLabel* m_deckTitle;
    QList<FlipTile*> m_views;
    bool m_practice = false;
    int m_practiceSeed = 0;
    int m_pairCount = 6;
    bool m_shown = false;
    Timestamp m_started;
    std::optional<qint64> m_finalMicros;
    std::optional<Clock::TimerId> m_ticker;
    std::optional<Clock::TimerId> m_pause;
};

} // namespace tavora::games
