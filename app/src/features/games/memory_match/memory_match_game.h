#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tavora::games {

// One tile of the board.
struct MatchTile {
    int pairId = 0; // the index of its item among those dealt; a pair shares it
    QString text;   // an emoji, a flag or a country name; empty for a picture
    QString image;  // a picture's resource path
    bool matched = false;
};

// The rules of a memory game without widgets or time: the deal, the turned tiles, the flips
// and the run of matches. The page waits between a judged pair and its outcome (resolve).
class MemoryMatchGame {
public:
    enum class Tap {
        ignored, // locked, finished, matched or already up: nothing changes, nothing sounds
        first,   // the attempt's first tile is up
        match,   // the second tile matches; resolve() after the pause keeps the pair
        mismatch // the second tile differs; resolve() after the pause turns both back
    };

    // The deck of a seed: the seed's deck in practice, the day's otherwise.
    static int deckIndexFor(int seed, int dayNumber, bool practice);
    // Deals `pairCount` pairs (within 2 … the deck's items) of the deck from the seed.
    void deal(int seed, int deckIndex, int pairCount);

    Tap tap(int index);
    // Ends the attempt being judged. True when the last pair was kept (the game is won).
    bool resolve();

    bool isFaceUp(int index) const;
    const QList<MatchTile>& tiles() const { return m_tiles; }
    int flips() const { return m_flips; }
    int combo() const { return m_combo; }
    bool isLocked() const { return m_locked; }
    bool isFinished() const { return m_finished; }
    bool allMatched() const;
    const QString& deckTitle() const { return m_deckTitle; }
    int pairCount() const { return int(m_tiles.size() / 2); }

    static constexpr int kDecks = 12;

private:
    QList<MatchTile> m_tiles;
    std::optional<int> m_first;
    std::optional<int> m_second;
    int m_flips = 0;
    int m_combo = 0;
    bool m_locked = false;
    bool m_finished = false;
    QString m_deckTitle;
};

} // namespace tavora::games
