#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "model/game_catalog.h"

class QLabel;
class QVBoxLayout;

namespace tavora {
class Preferences;
} // namespace tavora

namespace tavora::games {

class DailyPlay;
class GameTile;
class GamesBackdrop;

// "Mind Games": the ten daily games as tiles, those that suit the user's stated intent first,
// under a header with the best running streak. Students warm up with a flashcard once a day
// before their first game. Tiles redraw whenever progress changes and whenever the hub shows
// again, so a game's "Done" and streak are current when its page closes.
class GamesHubPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        DailyPlay& play;
        const Preferences& preferences; // the stored intent
        // Opens the game's page over the hub.
        std::function<void(const GameMeta& game)> openGame;
        // Closes the hub; empty where it cannot be closed.
        std::function<void()> close;
    };

    explicit GamesHubPage(Services services, QWidget* parent = nullptr);

    std::optional<auth::UserIntent> intent() const { return m_intent; }
    QList<GameTile*> tiles() const { return m_tiles; }
    QLabel* streakLabel() const { return m_streak; }
    QLabel* subtitleLabel() const { return m_subtitle; }

    // Opens a game, through the warm-up gate for a student who has not warmed up today.
    QCoro::Task<> openGame(GameMeta game);
    void refresh();

    static QString subtitleFor(std::optional<auth::UserIntent> intent);
    // "Best streak: N days", or "Start a streak today" for 0.
    static QString bestStreakText(int longest);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Services m_services;
    std::optional<auth::UserIntent> m_intent;
    GamesBackdrop* m_backdrop;
    QLabel* m_subtitle;
    QLabel* m_streak;
    QVBoxLayout* m_tileColumn;
    QList<GameTile*> m_tiles;
    bool m_opening = false;
};

// The student's warm-up gate: true for "Done — let's play" (the warm-up is recorded), false
// for "Maybe later" or any other way of closing it.
QCoro::Task<bool> showWarmUpGate(QWidget* context, DailyPlay& play);

} // namespace tavora::games
