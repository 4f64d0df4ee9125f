/*
 * Plays the rules of the memory game as a small state machine with no timers of its own. deal()
 * fills the board and clears the attempt, tap() turns up a first and then a second tile, and the
 * second one locks the board. It stays locked until the caller runs resolve(), which keeps or
 * turns back the two tiles and reports a win. Tiles match by pairId and not by what they show,
 * which lets a flag match its country's name.
 */
#include "memory_match_game.h"

#include <algorithm>
#include <vector>

#include "memory_decks.h"
#include "model/seeded_random.h"

namespace tavora::games {

// The second modulo keeps a negative base in range, since % in C++ takes the sign of the dividend:
// -5 % 12 is -5, plus 12 is 7, and 7 % 12 is 7. A base of 13 gives 1.
int MemoryMatchGame::deckIndexFor(int seed, int dayNumber, bool practice)
{
    const int base = practice ? seed : dayNumber;
    return ((base % kDecks) + kDecks) % kDecks;
}

void MemoryMatchGame::deal(int seed, int deckIndex, int pairCount)
{
    const QList<MatchDeck>& decks = memoryDecks();
    const MatchDeck& deck = decks[std::clamp(deckIndex, 0, int(decks.size()) - 1)];
    m_deckTitle = deck.title;
    SeededRandom random(seed);
    const int n = std::clamp(pairCount, 2, deck.itemCount());
    m_tiles.clear();
    switch (deck.kind) {
    case MatchKind::glyph: {
        const QStringList items = random.pick(deck.glyphs, n);
        for (int i = 0; i < n; ++i)
            m_tiles << MatchTile{i, items[i], {}, false} << MatchTile{i, items[i], {}, false};
        break;
    }
    case MatchKind::image: {
        const QStringList items = random.pick(deck.images, n);
        for (int i = 0; i < n; ++i)
            m_tiles << MatchTile{i, {}, items[i], false} << MatchTile{i, {}, items[i], false};
        break;
    }
    case MatchKind::labeled: {
        const QList<MatchPair> items = random.pick(deck.pairs, n);
        for (int i = 0; i < n; ++i)
            m_tiles << MatchTile{i, items[i].face, {}, false}
                    << MatchTile{i, items[i].label, {}, false};
        break;
    }
    }
    // Continues the random sequence that pick() began, so the draws must stay in this order for a
    // seed to reproduce its board.
    random.shuffle(m_tiles);
    m_first.reset();
    m_second.reset();
    m_flips = 0;
    m_combo = 0;
    m_locked = false;
    m_finished = false;
}

MemoryMatchGame::Tap MemoryMatchGame::tap(int index)
{
    // An empty m_first compares unequal to any index, so the last test only rejects the tile that
    // is already up.
    if (m_locked || m_finished || index < 0 || index >= m_tiles.size() || m_tiles[index].matched ||
        m_first == index)
        return Tap::ignored;
    // Counts turned tiles and not attempts: six pairs found without a miss make 12 flips.
    ++m_flips;
    if (!m_first) {
        m_first = index;
        return Tap::first;
    }
    m_second = index;
    m_locked = true;
    if (m_tiles[*m_first].pairId == m_tiles[index].pairId) {
        ++m_combo;
        return Tap::match;
    }
    m_combo = 0;
    return Tap::mismatch;
}

bool MemoryMatchGame::resolve()
{
    if (!m_locked || !m_first || !m_second)
        return false;
    // Worked out before the two indices are reset, because the win check below still needs it.
    const bool kept = m_tiles[*m_first].pairId == m_tiles[*m_second].pairId;
    if (kept) {
        m_tiles[*m_first].matched = true;
        m_tiles[*m_second].matched = true;
    }
    m_first.reset();
    m_second.reset();
    m_locked = false;
    if (kept && allMatched()) {
        m_finished = true;
        return true;
    }
    return false;
}

bool MemoryMatchGame::isFaceUp(int index) const
{
    if (index < 0 || index >= m_tiles.size())
        return false;
    return m_tiles[index].matched || m_first == index || m_second == index;
}

bool MemoryMatchGame::allMatched() const
{
    return !m_tiles.isEmpty() && std::all_of(m_tiles.begin(), m_tiles.end(),
                                             [](const MatchTile& t) { return t.matched; });
}

} // namespace tavora::games
