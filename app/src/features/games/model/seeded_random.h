#pragma once

#include <cstdint>
#include <utility>

namespace tavora::games {

// The deterministic generator every daily puzzle draws from. Its sequence is part of the
// puzzles: changing one step changes every board on every device.
class SeededRandom {
public:
    explicit SeededRandom(std::int64_t seed) : m_state((seed & 0x7FFFFFFF) | 1) {}

    std::int64_t state() const { return m_state; }

    // n must be at least 1.
    int nextInt(int n)
    {
        advance();
        return static_cast<int>(m_state % (n < 1 ? 1 : n));
    }

    // Fisher-Yates from the back: a list of length L consumes L - 1 numbers.
    template <typename List>
    void shuffle(List& list)
    {
        for (auto i = static_cast<std::int64_t>(list.size()) - 1; i >= 1; --i) {
            advance();
            const auto j = m_state % (i + 1);
            using std::swap;
            swap(list[i], list[j]);
        }
    }

    // A shuffled copy cut to `count` elements; the given list keeps its order.
    template <typename List>
    List pick(const List& items, std::int64_t count)
    {
        List copy = items;
        shuffle(copy);
        if (count < 0)
            count = 0;
        if (static_cast<std::int64_t>(copy.size()) > count)
            copy.resize(static_cast<decltype(copy.size())>(count));
        return copy;
    }

private:
    void advance() { m_state = (m_state * 1103515245 + 12345) & 0x7FFFFFFF; }

    std::int64_t m_state;
};

} // namespace tavora::games
