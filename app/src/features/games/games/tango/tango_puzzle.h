#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace tavora::games {

class SeededRandom;

// A mark between two neighbouring cells: = when `equal`, x otherwise. cellB is the right
// neighbour (cellA + 1) or the cell below (cellA + 6).
struct TangoConstraint {
    int cellA = 0;
    int cellB = 0;
    bool equal = true;

    bool operator==(const TangoConstraint&) const = default;
};

// A 6x6 sun-and-moon board built from one seed: one given cell and the = and x marks that
// leave exactly one filling. Values: 0 sun, 1 moon, -1 empty in working grids.
class TangoPuzzle {
public:
    static constexpr int kSize = 6;
    static constexpr int kCells = kSize * kSize;
    using Givens = std::vector<std::optional<int>>;

    static TangoPuzzle daily(int seed);
    static TangoPuzzle fromParts(Givens givens, std::vector<TangoConstraint> constraints)
    {
        givens.resize(static_cast<size_t>(kCells));
        return TangoPuzzle(std::move(givens), std::move(constraints));
    }

    // A complete grid obeying the rules. The value order of each cell comes from a high bit
    // of the generator: its lowest bit only alternates, which would give every seed one grid.
    static std::vector<int> generateSolution(SeededRandom& random);
    // Fillings that obey the rules, the givens and the marks: 0, 1, or 2 for two or more.
    static int countSolutions(const Givens& givens, const std::vector<TangoConstraint>& marks);

    int size() const { return kSize; }
    const Givens& givens() const { return m_givens; }
    const std::vector<TangoConstraint>& constraints() const { return m_constraints; }

private:
    TangoPuzzle(Givens givens, std::vector<TangoConstraint> constraints)
        : m_givens(std::move(givens)), m_constraints(std::move(constraints))
    {
    }

    Givens m_givens;
    std::vector<TangoConstraint> m_constraints;
};

} // namespace tavora::games
