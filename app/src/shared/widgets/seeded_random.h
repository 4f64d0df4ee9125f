#pragma once

#include <cstdint>

namespace tavora {

// A small seeded generator (splitmix64) for decorative layouts: the same seed gives the same
// sequence on every platform and library, which std's distributions do not promise.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E37'79B9'7F4A'7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double nextDouble() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Uniform in [0, bound); bound must be positive.
    int nextInt(int bound) { return static_cast<int>(nextDouble() * static_cast<double>(bound)); }

private:
    std::uint64_t m_state;
};

} // namespace tavora
