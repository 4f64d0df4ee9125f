// The home's Today and Library tabs over the benchmark library of 2,000 sets and 100,000
// cards, offscreen:
//
//   tavora_home_bench
//
// Home/FirstPaint: wall time from the loaded library to the end of the tab's first paint: the
// window's HomeState takes its first snapshots and the tab is built, laid out and painted.
// Home/Rating and Home/AddCard: one change made as the App makes it (a rating writes status
// and schedule in one repository operation; a new card), and the longest time the window's
// event loop is then kept from answering (the change's own handler, then each turn until the
// save is written and the tab repainted). `handler_ms` is the longest handler alone,
// `views_ms` the longest the tab took to follow one change of the home state, `blocks_ms` the
// sum of all turns. Library/...: the same with the Library tab shown instead, in a scrolling
// page as the home shows it.
//
// `tavora_home_bench --write-library <folder> [sets]` writes the same library (or its first
// sets) as "flash_store.json" in that folder (no user: it opens for whoever signs in), to time
// the App itself.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>

#include "bench/big_library.h"
#include "bench/library_file.h"
#include "src/core/engine_context.h"
#include "src/features/home/deck_carousel.h"
#include "src/features/home/today_dashboard.h"
#include "src/features/library/calendar_device.h"
#include "src/features/library/calendar_sync_service.h"
#include "src/features/library/folders_view.h"
#include "src/features/library/library_tile_grid.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/mindmaps/mindmaps_feature.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/repository/library_document.h"
#include "src/shared/data/storage/flash_storage.h"

namespace tavora {
namespace {

constexpr char kWriteLibrary[] = "--write-library";

double msSince(const timespec& start)
{
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

timespec monotonicNow()
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at;
}

using benchlib::writeBigLibrary;

QCoro::Task<> markSettled(FlashRepository& repo, bool& done)
{
    auto waiting = repo.settled();
    co_await waiting;
    done = true;
}

// Counts paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

enum class HomeTab { today, library };

struct Fixture {
    Fixture()
    {
        paths = AppPaths::under(dir.path());
        paths.ensureExist();
        if (!writeBigLibrary(paths.appSupport))
            qFatal("cannot write the library");
        engine = std::make_unique<test::RepoEngine>(QStringLiteral("bench"), paths, process);
        test::await(engine->repo().ensureInitialized());
        mindmaps::defineServices(engine->context);
        calendarDevice = std::make_unique<library::CalendarDevice>(
            engine->context.channels(), engine->context.clock(), paths.temp);
        calendar = std::make_unique<library::CalendarSyncService>(
            engine->repo(), engine->context.preferences(), engine->context.clock(),
            *calendarDevice);
        window.resize(1280, 900);
        window.show();
        test::drainEvents();
    }

    // Makes the window's home state over the loaded library and the tab, and returns once
    // the tab has painted its sets (the Today tab's carousel, the Library tab's first tiles).
    void openHome(HomeTab tab = HomeTab::today)
    {
        home = test::makeHomeState(engine->context);
        while (!home->isReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The tab's listeners run between these two.
        QObject::connect(home.get(), &HomeState::changed, [this] { viewsStart = monotonicNow(); });
        if (tab == HomeTab::library) {
            openLibrary();
            return;
        }
        TodayDashboard::Actions actions;
        actions.create = [] {};
        actions.join = [](const QString&) {};
        actions.openSet = [](const QString&) {};
        actions.startFocus = [] {};
        today = new home::TodayDashboard(*home, engine->context.clock(), actions, &window);
        today->resize(window.size());
        QObject::connect(home.get(), &HomeState::changed,
                         [this] { viewsMs = std::max(viewsMs, msSince(viewsStart)); });
        QAbstractScrollArea* carousel = today->recentCarousel();
        PaintCounter counter;
        carousel->viewport()->installEventFilter(&counter);
        today->show();
        while (counter.paints == 0)
            QCoreApplication::processEvents();
        carousel->viewport()->removeEventFilter(&counter);
    }

    void openLibrary()
    {
        page = new QScrollArea(&window);
        page->setWidgetResizable(true);
        page->resize(window.size());
        auto* view = new library::FoldersView(*home, {}, *calendar, {}, {});
        page->setWidget(view);
        QObject::connect(home.get(), &HomeState::changed,
                         [this] { viewsMs = std::max(viewsMs, msSince(viewsStart)); });
        PaintCounter counter;
        view->folderGrid()->installEventFilter(&counter);
        page->show();
        while (counter.paints == 0)
            QCoreApplication::processEvents();
        view->folderGrid()->removeEventFilter(&counter);
    }

    void closeHome()
    {
        delete today;
        delete page;
        home->dispose();
        home.reset();
        test::drainEvents();
    }

    using TodayDashboard = home::TodayDashboard;

    QTemporaryDir dir;
    AppPaths paths;
    std::shared_ptr<ProcessServices> process = std::make_shared<ProcessServices>();
    std::unique_ptr<test::RepoEngine> engine;
    std::unique_ptr<library::CalendarDevice> calendarDevice;
    std::unique_ptr<library::CalendarSyncService> calendar;
    std::unique_ptr<HomeState> home;
    QPointer<home::TodayDashboard> today;
    QPointer<QScrollArea> page; // the Library tab in its scrolling page
    QWidget window;
    timespec viewsStart{};
    double viewsMs = 0; // the longest the tab took to follow one change of the home state
};

void firstPaint(benchmark::State& state, Fixture& fixture, HomeTab tab)
{
    for (auto _ : state) {
        const timespec start = monotonicNow();
        fixture.openHome(tab);
        state.SetIterationTime(msSince(start) / 1e3);
        fixture.closeHome();
    }
    state.counters["sets"] = double(fixture.engine->repo().sets().size());
}

// Runs `change` inside one event, as a click's handler would, then turns the event loop
// until the save is written; the longest turn is the iteration's time.
template <typename Change>
void longestBlock(benchmark::State& state, Fixture& fixture, HomeTab tab, Change change)
{
    fixture.openHome(tab);
    fixture.viewsMs = 0;
    double longest = 0;
    double total = 0;
    double handler = 0;
    int round = 0;
    for (auto _ : state) {
        double worst = 0;
        double sum = 0;
        timespec start = monotonicNow();
        change(round++);
        double spent = msSince(start);
        handler = std::max(handler, spent);
        worst = std::max(worst, spent);
        sum += spent;
        bool settled = false;
        auto settling = markSettled(fixture.engine->repo(), settled);
        while (!settled) {
            start = monotonicNow();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            spent = msSince(start);
            worst = std::max(worst, spent);
            sum += spent;
        }
        // The repaint it asked for.
        for (int i = 0; i < 3; ++i) {
            start = monotonicNow();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            spent = msSince(start);
            worst = std::max(worst, spent);
            sum += spent;
        }
        state.SetIterationTime(worst / 1e3);
        longest = std::max(longest, worst);
        total += sum;
    }
    state.counters["longest_ms"] = longest;
    state.counters["handler_ms"] = handler;
    state.counters["views_ms"] = fixture.viewsMs;
    state.counters["blocks_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    fixture.closeHome();
}

void rating(benchmark::State& state, Fixture& fixture, HomeTab tab)
{
    FlashRepository& repo = fixture.engine->repo();
    const auto set = repo.sets()[1000];
    longestBlock(state, fixture, tab, [&](int round) {
        const FlashCard& card = set->cards[round % set->cards.size()];
        const QString cardId = card.id;
        const Timestamp next = fixture.engine->context.clock().now().addDays(3);
        repo.rateCards(set->id, {{.cardId = cardId,
                                  .status = CardStatus(1 + round % 3),
                                  .nextReviewDate = next,
                                  .reviewInterval = 3}});
    });
}

void addCard(benchmark::State& state, Fixture& fixture, HomeTab tab)
{
    const QString setId = fixture.engine->repo().sets()[1000]->id;
    longestBlock(state, fixture, tab, [&](int round) {
        fixture.home->addCard(setId, QStringLiteral("Question %1").arg(round),
                              QStringLiteral("Answer"));
    });
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kWriteLibrary) == 0) {
        QCoreApplication app(argc, argv);
        const int sets = argc == 4 ? std::atoi(argv[3]) : benchlib::kSets;
        return writeBigLibrary(QString::fromLocal8Bit(argv[2]), std::max(1, sets)) ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    for (const auto& [name, tab] :
         {std::pair{"Home", HomeTab::today}, std::pair{"Library", HomeTab::library}}) {
        const std::string prefix(name);
        benchmark::RegisterBenchmark(
            (prefix + "/FirstPaint").c_str(),
            [&fixture, tab](benchmark::State& state) { firstPaint(state, fixture, tab); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(
            (prefix + "/Rating").c_str(),
            [&fixture, tab](benchmark::State& state) { rating(state, fixture, tab); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(
            (prefix + "/AddCard").c_str(),
            [&fixture, tab](benchmark::State& state) { addCard(state, fixture, tab); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
