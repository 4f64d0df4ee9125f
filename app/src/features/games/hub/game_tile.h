#pragma once

#include <functional>

#include "model/game_catalog.h"
#include "shell/glass_card.h"

class QLabel;

namespace tavora::games {

class DailyPlay;

// A game of the hub: its picture (or icon) in a tinted square, the title with the streak from
// 2 days, the subtitle, and "Done" when solved today, else a play mark. The whole card opens
// the game.
class GameTile : public GlassCard {
    Q_OBJECT
public:
    GameTile(const GameMeta& game, const DailyPlay& play, std::function<void()> onOpen,
             QWidget* parent = nullptr);

    const QString& gameId() const { return m_id; }
    bool showsDone() const { return m_done; }
    // False when the tile fell back to the game's icon.
    bool showsPicture() const { return m_picture; }
    // Empty when the streak is not shown.
    QString streakText() const;

private:
    QString m_id;
    bool m_done = false;
    bool m_picture = false;
    QLabel* m_streak = nullptr;
};

} // namespace tavora::games
