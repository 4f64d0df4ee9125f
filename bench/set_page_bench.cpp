// Opening the set page on a set of 5,000 cards, offscreen:
//
//   tavora_set_page_bench
//
// SetPage/FirstPaint: wall time from constructing the page to the end of its grid's first
// paint, mean of the rounds. SetPage/ScrollToEnd: a jump to the last row and its paint.
// SetPage/Memory: the resident memory the open page adds (added_MB) and the peak while it
// opens (peak_MB), in a fresh process of its own.

#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <malloc.h>

#include "bench/peak_memory.h"
#include "src/core/keyboard/palette_context.h"
#include "src/features/sets/card_grid_view.h"
#include "src/features/sets/set_detail_page.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/file_chooser.h"

namespace tavora {
namespace {

constexpr int kCards = 5'000;
// Passed by memory() to a second run of this same executable, where main() answers it with
// runMemoryCase() instead of the benchmarks.
constexpr char kMemoryCase[] = "--memory-case";

// Answers every request at once with nothing chosen, so no dialog can hold up a run.
class NoFiles : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFile(QWidget*, QString, QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<QStringList> chooseFiles(QWidget*, QString, QString) override { co_return {}; }
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, QString) override
    {
        co_return std::nullopt;
    }
};

double seconds(const timespec& start, const timespec& end)
{
    // The nanosecond part may be negative and still sums correctly: from 1.9 s to 2.1 s gives 1 +
    // (-0.8) = 0.2.
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
}

timespec now()
{
    timespec at{};
    // The monotonic clock does not jump when the system time is set.
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at;
}

// Members are destroyed in reverse order, so the window and the picker go before the home state
// and the engine, and the temporary folder goes last. A page from open() is handed several of
// these members and has to be destroyed before the fixture.
struct Fixture {
    Fixture()
    {
        paths = AppPaths::under(dir.path());
        paths.ensureExist();
        engine = std::make_unique<test::RepoEngine>(QStringLiteral("bench"), paths, process);
        // Order matters: the home state is made once the repository is initialised, and the set is
        // created once the home state reports ready.
        test::await(engine->repo().ensureInitialized());
        home = test::makeHomeState(engine->context);
        test::runUntil([&] { return home->isReady(); });
        setId = home->createSet(QStringLiteral("Vocabulary"))->id;
        QList<CardRecord> records;
        records.reserve(kCards);
        for (int index = 0; index < kCards; ++index)
            records.append(
                {.question = QStringLiteral("Word number %1 in a longer question").arg(index),
                 .answer = QStringLiteral("Its meaning, with a second clause %1").arg(index)});
        engine->repo().addCardsToSet(records, setId);
        // Waits for the repository to settle, so that adding the cards does not run on into a
        // timed opening.
        test::await(engine->repo().settled());
        window.resize(1280, 800);
        // Shown here, so that the window's own first showing is not part of a page's time.
        window.show();
    }

    ~Fixture()
    {
        // Runs while the engine and the other members still exist, and the events left over are
        // delivered before they go.
        home->dispose();
        test::drainEvents();
    }

    // Opens the page and waits for its grid's first paint; the page is the caller's.
    std::unique_ptr<sets::SetDetailPage> open()
    {
        auto page = std::make_unique<sets::SetDetailPage>(
            setId,
            sets::SetDetailPage::Services{*home, engine->repo(), palette, picker, nullptr, {}},
            [](ScreenRequest) {}, [] {}, &window);
        page->resize(window.size());
        page->show();
        // The grid is tested for null before it is asked for its cells, and a paint that drew no
        // cells does not end the wait.
        test::runUntil([&] {
            return page->state() == sets::SetDetailPage::State::ready && page->grid() &&
                   page->grid()->lastPaintedCells() > 0;
        });
        return page;
    }

    QTemporaryDir dir;
    AppPaths paths;
    std::shared_ptr<ProcessServices> process = std::make_shared<ProcessServices>();
    std::unique_ptr<test::RepoEngine> engine;
    std::unique_ptr<HomeState> home;
    QString setId;
    PaletteContextService palette;
    NoFiles picker;
    QWidget window;
};

void firstPaint(benchmark::State& state, Fixture& fixture)
{
    int painted = 0;
    for (auto _ : state) {
        const timespec start = now();
        auto page = fixture.open();
        const timespec end = now();
        state.SetIterationTime(seconds(start, end));
        painted = page->grid() ? page->grid()->lastPaintedCells() : 0;
        if (painted == 0)
            state.SkipWithError("the grid never painted");
        // Closing the page and handling its leftover events falls after the end time, so neither
        // counts in this round or slips into the next.
        page.reset();
        test::drainEvents();
    }
    state.counters["cards"] = kCards;
    state.counters["painted"] = painted;
}

void scrollToEnd(benchmark::State& state, Fixture& fixture)
{
    auto page = fixture.open();
    sets::CardGridView* grid = page->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(0);
        // Paints the top of the grid before the clock starts, so each round times the same jump
        // from an already painted first row.
        grid->viewport()->repaint();
        const timespec start = now();
        bar->setValue(bar->maximum());
        // repaint() paints before it returns, whereas update() would only schedule the paint and
        // leave it out of the time.
        grid->viewport()->repaint();
        state.SetIterationTime(seconds(start, now()));
    }
    state.counters["painted"] = grid->lastPaintedCells();
}

int runMemoryCase()
{
    Fixture fixture;
    // Hands the heap's free pages back to the system; otherwise the page could reuse memory
    // already counted in the baseline and seem to add less. The peak is then reset so that it
    // leaves out the fixture's set-up.
    malloc_trim(0);
    resetPeak();
    const long before = statusKilobytes("VmRSS:");
    auto page = fixture.open();
    const long after = statusKilobytes("VmRSS:");
    const long peak = statusKilobytes("VmHWM:");
    // Two numbers in kilobytes with one space between them, the form memory() splits. Any other
    // output on stdout would break that count.
    std::printf("%ld %ld\n", after - before, peak - before);
    return page->state() == sets::SetDetailPage::State::ready ? 0 : 1;
}

void memory(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kMemoryCase)});
        // -1 waits without a time limit. The exit code is 1 when the page did not end up ready.
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the memory case failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the memory case printed no figures");
            return;
        }
        // Kilobytes of 1,024 bytes become megabytes of a million: 50,000 gives 51.2.
        state.counters["added_MB"] = double(figures[0].toLong()) * 1024.0 / 1e6;
        state.counters["peak_MB"] = double(figures[1].toLong()) * 1024.0 / 1e6;
    }
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    // Set before the QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked before the benchmark library sees the arguments, as it would reject this one, and
    // before the fixture below, since the memory case builds its own.
    if (argc == 2 && std::strcmp(argv[1], kMemoryCase) == 0)
        return runMemoryCase();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Outlives the benchmark runs, whose lambdas hold it by reference, and is destroyed before the
    // QApplication its widgets need.
    Fixture fixture;
    benchmark::RegisterBenchmark(
        "SetPage/FirstPaint", [&fixture](benchmark::State& state) { firstPaint(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark(
        "SetPage/ScrollToEnd", [&fixture](benchmark::State& state) { scrollToEnd(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("SetPage/Memory", memory)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
