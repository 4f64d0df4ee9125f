#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace tavora::games {

class SeededRandom;

// A Zip board built from a size and one seed: numbered cells and walls such that exactly
// one path starts on 1, visits every cell once, crosses no wall, meets the numbers in
// ascending order and ends on the highest number.
class ZipPuzzle {
public:
    // A side of 1 has no room for four numbers; larger sides than 7 make counting slow.
    static constexpr int kMinSize = 2;
    static constexpr int kMaxSize = 7;

    static ZipPuzzle daily(int size, int seed);
    // A board as given, for boards made elsewhere; the highest number is the count of numbers.
    static ZipPuzzle fromParts(int size, std::map<int, int> numbers, std::set<int> walls)
    {
        const int count = static_cast<int>(numbers.size());
        return ZipPuzzle(size, std::move(numbers), count, std::move(walls));
    }

    // Solution paths: 0, 1, or 2 for two or more.
    static int countSolutions(int size, const std::map<int, int>& numbers, int maxNumber,
                              const std::set<int>& walls);
    static int edgeKey(int a, int b, int size);
    static std::vector<int> neighbours(int cell, int size); // up, down, left, right
    static std::vector<int> randomHamiltonian(SeededRandom& random, int size);

    int size() const { return m_size; }
    // Cell to number, keyed by cell; the numbers run 1..maxNumber.
    const std::map<int, int>& numbers() const { return m_numbers; }
    int maxNumber() const { return m_maxNumber; }
    const std::set<int>& walls() const { return m_walls; }

    bool wallBetween(int a, int b) const;
    // The cell holding `number`, or -1.
    int cellOf(int number) const;
    // The number on a cell, 0 for none.
    int numberAt(int cell) const;

private:
    ZipPuzzle(int size, std::map<int, int> numbers, int maxNumber, std::set<int> walls)
        : m_size(size), m_numbers(std::move(numbers)), m_maxNumber(maxNumber),
          m_walls(std::move(walls))
    {
    }

    int m_size;
    std::map<int, int> m_numbers;
    int m_maxNumber;
    std::set<int> m_walls;
};

} // namespace tavora::games
