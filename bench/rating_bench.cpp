// One rating in a library of 1,000 sets holding 100,000 cards, with the window's home state
// following the library:
//
//   tavora_rating_bench
//
// Rating/OneChange: the rating as the study pages store it (status and schedule in one
// repository change), until the home state has followed it. Counters per rating: saves (save
// requests), signals (the repository's change signals), sync_requests, and the snapshots the
// home state rebuilt (summaries, decks, folder_nodes); call_ms the rating call alone (which
// starts the save); settle_ms the wall time until the library file holds the rating as well
// (written on the file thread).
// Rating/AsBefore, the reference in the same run: what a rating cost before the change signal
// said what changed, two operations (status, then schedule) each followed by a rebuild of every
// snapshot.

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora {
namespace {

constexpr int kSets = 1'000;
constexpr int kCardsPerSet = 100;

double seconds(const timespec& start, const timespec& end)
{
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
}

timespec now()
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at;
}

struct Fixture {
    Fixture()
    {
        paths = AppPaths::under(dir.path());
        paths.ensureExist();
        engine = std::make_unique<test::RepoEngine>(QStringLiteral("bench"), paths, process);
        engine->backend->user = QStringLiteral("bench-user"); // signed in: ratings ask for syncs
        FlashRepository& repo = engine->repo();
        test::await(repo.ensureInitialized());
        const QString folderId = repo.folders().first()->id;
        for (int s = 0; s < kSets; ++s) {
            const auto set =
                repo.createSet(QStringLiteral("Set %1 of the library").arg(s),
                               {.folderId = s % 2 ? std::optional(folderId) : std::nullopt});
            QList<CardRecord> records;
            records.reserve(kCardsPerSet);
            for (int c = 0; c < kCardsPerSet; ++c)
                records.append({.question = QStringLiteral("Question %1 of set %2, a longer "
                                                           "text as cards have them")
                                                .arg(c)
                                                .arg(s),
                                .answer = QStringLiteral("Answer %1, with a second clause").arg(c),
                                .options = c % 5 ? QStringList() : QStringList{"a", "b", "c"}});
            repo.addCardsToSet(records, set->id);
            setIds.append(set->id);
        }
        test::await(repo.settled());
        home = test::makeHomeState(engine->context);
        test::runUntil([&] { return home->isReady() && home->setSummaries().size() == kSets; });
        test::await(repo.settled());
        test::drainEvents();
        QObject::connect(&repo, &FlashRepository::changed, &listener, [this] { ++signalCount; });
        QObject::connect(home.get(), &HomeState::changed, &listener, [this] { ++homeChanges; });
    }

    ~Fixture()
    {
        home->dispose();
        test::drainEvents();
    }

    // The card to rate next, a different set each time.
    std::pair<QString, QString> nextCard()
    {
        const QString setId = setIds[next % setIds.size()];
        const auto set = engine->repo().getSetById(setId);
        const QString cardId = set->cards[(next / setIds.size()) % set->cards.size()].id;
        ++next;
        return {setId, cardId};
    }

    QTemporaryDir dir;
    AppPaths paths;
    std::shared_ptr<ProcessServices> process = std::make_shared<ProcessServices>();
    std::unique_ptr<test::RepoEngine> engine;
    std::unique_ptr<HomeState> home;
    QStringList setIds;
    QObject listener;
    quint64 signalCount = 0;
    quint64 homeChanges = 0;
    qsizetype next = 0;
};

struct Before {
    explicit Before(Fixture& f)
        : saves(f.engine->repo().saveRequests()), signalsSent(f.signalCount),
          syncs(f.engine->backend->syncRequests), counts(f.home->snapshotCounts())
    {
    }
    quint64 saves;
    quint64 signalsSent;
    int syncs;
    HomeSnapshotCounts counts;
};

void report(benchmark::State& state, Fixture& f, const Before& before, double settleSeconds)
{
    const double n = double(state.iterations());
    const HomeSnapshotCounts& counts = f.home->snapshotCounts();
    state.counters["saves"] = double(f.engine->repo().saveRequests() - before.saves) / n;
    state.counters["signals"] = double(f.signalCount - before.signalsSent) / n;
    state.counters["sync_requests"] = double(f.engine->backend->syncRequests - before.syncs) / n;
    state.counters["summaries"] = double(counts.setSummaries - before.counts.setSummaries) / n;
    state.counters["decks"] = double(counts.decks - before.counts.decks) / n;
    state.counters["folder_nodes"] = double(counts.folderNodes - before.counts.folderNodes) / n;
    state.counters["settle_ms"] = settleSeconds * 1000.0 / n;
    state.counters["cards"] = double(kSets) * kCardsPerSet;
}

void oneChange(benchmark::State& state, Fixture& f)
{
    FlashRepository& repo = f.engine->repo();
    const Before before(f);
    double settle = 0;
    double call = 0;
    for (auto _ : state) {
        const auto [setId, cardId] = f.nextCard();
        const quint64 followed = f.homeChanges;
        const timespec start = now();
        repo.rateCards(setId, {{.cardId = cardId,
                                .status = CardStatus::good,
                                .nextReviewDate = f.engine->clock->now().addDays(3),
                                .reviewInterval = 3}});
        call += seconds(start, now());
        if (f.homeChanges == followed) {
            // The loop runs until the home state has followed, with no polling in between.
            QEventLoop loop;
            QObject::connect(f.home.get(), &HomeState::changed, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const timespec followedAt = now();
        state.SetIterationTime(seconds(start, followedAt));
        test::await(repo.settled());
        settle += seconds(start, now());
    }
    report(state, f, before, settle);
    state.counters["call_ms"] = call * 1000.0 / double(state.iterations());
}

void asBefore(benchmark::State& state, Fixture& f)
{
    FlashRepository& repo = f.engine->repo();
    const Before before(f);
    double settle = 0;
    for (auto _ : state) {
        const auto [setId, cardId] = f.nextCard();
        const timespec start = now();
        repo.updateCardStatus(setId, cardId, CardStatus::good);
        test::await(f.home->refresh());
        repo.updateCardReview(setId, cardId, f.engine->clock->now().addDays(3), 3);
        test::await(f.home->refresh());
        const timespec followedAt = now();
        state.SetIterationTime(seconds(start, followedAt));
        test::await(repo.settled());
        settle += seconds(start, now());
        test::drainEvents(); // the coalesced signals of the two operations
    }
    report(state, f, before, settle);
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    benchmark::RegisterBenchmark("Rating/OneChange",
                                 [&fixture](benchmark::State& state) { oneChange(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("Rating/AsBefore",
                                 [&fixture](benchmark::State& state) { asBefore(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
