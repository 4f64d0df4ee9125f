// Each grid puzzle's daily board generated for the 365 days from 15 December 2026, at each
// size and difficulty. Goal: every board at most 50 ms, the median at most 5 ms.
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

#include "src/features/games/games/queens/queens_puzzle.h"
#include "src/features/games/games/sudoku/sudoku_puzzle.h"
#include "src/features/games/games/tango/tango_puzzle.h"
#include "src/features/games/games/zip/zip_puzzle.h"
#include "src/features/games/model/daily_seed.h"

namespace {

using namespace tavora::games;

// Times every board of a year separately and reports how those times are spread. Each puzzle
// function gives runYear() a seed key and a lambda that makes one board from a seed; runYear()
// turns key and day into the seed, so a fixed key and day range ask for the same series of boards
// in each run. The framework's own time is for the whole year, and only the counters speak about
// single boards.
constexpr int kFirstDay = 20802;
constexpr int kDays = 365;

// The seed is worked out before the clock starts, so only make() is timed. The list is cleared at
// the start of each iteration, so the counters describe the last one.
void runYear(benchmark::State& state, const QString& key, const std::function<void(int)>& make)
{
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int day = kFirstDay; day < kFirstDay + kDays; ++day) {
            const int seed = DailySeed::seedFor(key, day);
            const auto start = std::chrono::steady_clock::now();
            make(seed);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    // The counters read positions in the sorted list, which must not be empty. With 365 times the
    // median is index 182, and p99 is index 365 × 99 / 100 = 361, with three slower boards after
    // it.
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["max_ms"] = times.back();
    state.counters["over_50ms"] =
        static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 50; }));
}

void sudoku(benchmark::State& state)
{
    runYear(state, QStringLiteral("sudoku"),
            [](int seed) { benchmark::DoNotOptimize(SudokuPuzzle::daily(seed, 3, 32)); });
}

void miniSudoku(benchmark::State& state)
{
    runYear(state, QStringLiteral("mini_sudoku"),
            [](int seed) { benchmark::DoNotOptimize(SudokuPuzzle::daily(seed, 2, 10)); });
}

void tango(benchmark::State& state)
{
    runYear(state, QStringLiteral("tango"),
            [](int seed) { benchmark::DoNotOptimize(TangoPuzzle::daily(seed)); });
}

// Indexed by the benchmark argument, so it needs an entry for each value in the DenseRange() calls
// below. The words also become part of the seed key, as in "queens_easy".
const char* const kDifficulty[] = {"easy", "medium", "hard"};

void queens(benchmark::State& state)
{
    const auto level = static_cast<int>(state.range(0));
    // Levels 0, 1 and 2 give sizes 5, 7 and 9.
    const int size = 5 + 2 * level;
    runYear(state, QStringLiteral("queens_") + QLatin1String(kDifficulty[level]),
            [size](int seed) { benchmark::DoNotOptimize(QueensPuzzle::daily(size, seed)); });
}

void zip(benchmark::State& state)
{
    const auto level = static_cast<int>(state.range(0));
    // Levels 0, 1 and 2 give sizes 4, 5 and 6.
    const int size = 4 + level;
    runYear(state, QStringLiteral("zip_") + QLatin1String(kDifficulty[level]),
            [size](int seed) { benchmark::DoNotOptimize(ZipPuzzle::daily(size, seed)); });
}

// One iteration is already a full year of boards, so the count is fixed at 1 and the framework
// does not repeat it to fill its minimum time.
BENCHMARK(sudoku)->Name("GridPuzzles/Sudoku9x9")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(miniSudoku)->Name("GridPuzzles/MiniSudoku6x6")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(tango)->Name("GridPuzzles/Tango")->Unit(benchmark::kMillisecond)->Iterations(1);
// DenseRange() includes both ends, which gives one run for each of the three difficulties.
BENCHMARK(queens)->Name("GridPuzzles/Queens")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(zip)->Name("GridPuzzles/Zip")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
