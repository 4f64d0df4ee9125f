// The find-the-country world map over the shipped outlines (179 countries, 1:50m):
//
//   tavora_country_map_bench
//
// CountryMap/Load: the asset parsed into countries, once per window.
// CountryMap/Project: every country's outline projected into the paths of one paint of a
// 1000 × 500 map.
// CountryMap/Tap: one click answered: the tap turned into a point, every country tried in
// asset order until one holds it, and the round's answer with its map marks. The taps walk
// a 60 × 30 grid over the whole map, land and sea, so the mean covers both; `slowest_us`
// is the grid's slowest spot (the median of seven taps there). Goal: at most 1 ms a click.

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <chrono>

#include "src/features/games/games/find_country/find_country_round.h"
#include "src/features/games/games/find_country/world_map_projection.h"

namespace tavora::games {
namespace {

const GeoData& shippedMap()
{
    static const GeoData data(GeoData::readAsset());
    return data;
}

void Load(benchmark::State& state)
{
    const QByteArray bytes = GeoData::readAsset();
    for (auto _ : state) {
        GeoData data(bytes);
        benchmark::DoNotOptimize(data.countries().size());
    }
    state.counters["countries"] = static_cast<double>(GeoData(bytes).countries().size());
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Project(benchmark::State& state)
{
    const GeoData& data = shippedMap();
    const QSizeF area(1000, 500);
    std::size_t points = 0;
    for (const GeoCountry& country : data.countries())
        for (const GeoRing& ring : country.rings())
            points += ring.size();
    for (auto _ : state)
        for (const GeoCountry& country : data.countries())
            benchmark::DoNotOptimize(countryMapPath(country, area).elementCount());
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(Project)->Unit(benchmark::kMillisecond);

void Tap(benchmark::State& state)
{
    const GeoData& data = shippedMap();
    const QSizeF area(1000, 500);
    FindCountryRound round(data, 1);
    round.setView(MapView::MapFind);
    round.setup(1);
    std::vector<QPointF> taps;
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 60; ++column)
            taps.emplace_back((column + 0.5) * area.width() / 60, (row + 0.5) * area.height() / 30);
    auto answer = [&](const QPointF& tap) {
        FindCountryRound open = round; // the question still open
        open.mapTap(countryAtTap(data, tap, area));
        benchmark::DoNotOptimize(open.mapMarks().size());
    };
    std::size_t next = 0;
    for (auto _ : state)
        answer(taps[next++ % taps.size()]);
    // The slowest spot of the grid: each tap's median of 7, so a preempted run does not count.
    double slowest = 0;
    for (const QPointF& tap : taps) {
        std::array<double, 7> times{};
        for (double& t : times) {
            const auto start = std::chrono::steady_clock::now();
            answer(tap);
            t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        std::nth_element(times.begin(), times.begin() + 3, times.end());
        slowest = std::max(slowest, times[3]);
    }
    state.counters["slowest_us"] = slowest;
}
BENCHMARK(Tap)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tavora::games

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
