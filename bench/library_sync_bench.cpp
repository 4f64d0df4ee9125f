// The library sync's round trips for 1,000 changed cards of one set, through SupabaseSync
// against the local backend on loopback (its own PostgreSQL cluster in a temporary folder):
//
//   tavora_sync_bench
//
// Sync/Push/New          syncToCloud of a set with 1,000 cards the backend has never seen
// Sync/Push/Changed      syncToCloud of the same set with all 1,000 cards edited since
// Sync/Pull/BackendNewer syncToCloud of a copy whose 1,000 cards the backend holds newer: the
//                        push reads them all back (the pull result)
// Sync/Pull/Load         loadFromCloud of a library of that one set with its 1,000 cards
//
// The server runs in the benchmark's process, on its event loop, as in the App's tests; the
// figures include its work and PostgreSQL's. Each case is one sync per repetition, wall time,
// reported as mean, median and spread of the repetitions; cards_per_second is 1,000 over the time.
// Each case runs as its own user, so the library it sees holds only its own set.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backend.h"
#include "src/core/engine_context.h"
#include "src/core/ids.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/data_services.h"
#include "src/shared/data/supabase_sync.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

constexpr int kCards = 1000;
constexpr int kRepetitions = 7;

// The backend, started once for all cases.
class Server {
public:
    Server()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot make a temporary directory");
        backend::BackendOptions options;
        options.dataDir = m_dir.path();
        options.port = 0;
        options.passwordIterations = 1000; // sign-ups are not what is measured
        m_backend = backend::Backend::start(options);
        m_settings.projectUrl = QUrl(m_backend->publicUrl());
        m_settings.anonKey = m_backend->anonKey();
        m_settings.callbackUrl = QStringLiteral("tavora://login-callback");
        m_settings.siteUrl = QUrl(QStringLiteral("https://tavora.test"));
    }

    const BackendSettings& settings() const { return m_settings; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<backend::Backend> m_backend;
    BackendSettings m_settings;
};

// One signed-in engine of its own user, as a window of the App has it.
class Device {
public:
    Device(const Server& server, const QString& user)
        : m_context(user, AppPaths::under(m_dir.path()))
    {
        if (!m_dir.isValid() || !m_context.paths().ensureExist())
            throw std::runtime_error("cannot make the engine's folders");
        m_client =
            &m_context.provide(std::make_unique<BackendClient>(m_context, server.settings()));
        defineDataServices(m_context);
        test::await(m_client->initialize());
        test::await(m_client->signUp(user + QStringLiteral("@example.org"),
                                     QStringLiteral("bench-pass-1")));
        if (!m_client->currentSession())
            throw std::runtime_error("sign-up gave no session");
    }

    SupabaseSync& sync() { return m_context.service<SupabaseSync>(); }
    Timestamp now() { return m_context.clock().now(); }

private:
    QTemporaryDir m_dir;
    EngineContext m_context;
    BackendClient* m_client = nullptr;
};

// A set of kCards cards, all stamped `at`, with texts of the lengths cards usually have.
FlashSet cardSet(const Timestamp& at)
{
    FlashSet set;
    set.name = QStringLiteral("Benchmark set");
    set.updatedAt = at;
    set.cards.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        FlashCard card;
        card.id = newUuidV4();
        card.question = QStringLiteral("Question %1: what does the term on this card mean?").arg(i);
        card.answer = QStringLiteral("Answer %1, a sentence or two of explanation that the "
                                     "learner recalls.")
                          .arg(i);
        card.updatedAt = at;
        set.cards.append(std::move(card));
    }
    return set;
}

void edit(FlashSet& set, const Timestamp& at, int round)
{
    set.updatedAt = at;
    for (FlashCard& card : set.cards) {
        card.answer = QStringLiteral("Edited %1: ").arg(round) + card.answer.section(u':', -1);
        card.updatedAt = at;
    }
}

PullResult push(Device& device, const FlashSet& set)
{
    QList<FlashSet> sets{set};
    return test::await(device.sync().syncToCloud({}, std::move(sets)));
}

void finish(benchmark::State& state)
{
    state.counters["cards_per_second"] =
        benchmark::Counter(double(state.iterations()) * kCards, benchmark::Counter::kIsRate);
}

// The state of one case, kept over its repetitions: its user and the set it syncs.
struct Case {
    Case(const Server& server, const QString& user) : device(server, user) {}
    Device device;
    FlashSet set;
    int round = 0;
};

void pushNew(benchmark::State& state, Case& c)
{
    for (auto _ : state) {
        state.PauseTiming();
        const FlashSet set = cardSet(c.device.now());
        state.ResumeTiming();
        if (!push(c.device, set).isEmpty())
            state.SkipWithError("new cards came back as pulled");
    }
    finish(state);
}

void pushChanged(benchmark::State& state, Case& c)
{
    if (c.round == 0) {
        c.set = cardSet(c.device.now());
        push(c.device, c.set);
    }
    for (auto _ : state) {
        state.PauseTiming();
        edit(c.set, c.device.now(), ++c.round);
        state.ResumeTiming();
        if (!push(c.device, c.set).isEmpty())
            state.SkipWithError("changed cards came back as pulled");
    }
    finish(state);
}

void pullBackendNewer(benchmark::State& state, Case& c)
{
    if (c.set.cards.isEmpty()) {
        const Timestamp start = c.device.now();
        c.set = cardSet(start);
        push(c.device, c.set);
        // This device's copy is older than every row: the push sends nothing, reads all back.
        edit(c.set, start.addMicroseconds(-1), 0);
    }
    for (auto _ : state) {
        const PullResult pulled = push(c.device, c.set);
        if (pulled.value(c.set.id).size() != kCards)
            state.SkipWithError("not every card was pulled");
    }
    finish(state);
}

void pullLoad(benchmark::State& state, Case& c)
{
    if (c.set.cards.isEmpty()) {
        c.set = cardSet(c.device.now());
        push(c.device, c.set);
    }
    for (auto _ : state) {
        const CloudLibrary library = test::await(c.device.sync().loadFromCloud());
        if (library.sets.size() != 1 || library.sets.first().cards.size() != kCards)
            state.SkipWithError("the load did not give the set back");
    }
    finish(state);
}

// Keeps the per-call log lines out of the figures; warnings still show.
void quietInfo(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtInfoMsg || type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qInstallMessageHandler(quietInfo);

    Server server;
    // Each case signs up its own user before any is measured.
    std::vector<std::unique_ptr<Case>> cases;
    const auto add = [&](const char* name, const char* user,
                         void (*run)(benchmark::State&, Case&)) {
        Case& c = *cases.emplace_back(std::make_unique<Case>(server, QString::fromLatin1(user)));
        benchmark::RegisterBenchmark(name, [&c, run](benchmark::State& state) { run(state, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    };
    add("Sync/Push/New", "push-new", pushNew);
    add("Sync/Push/Changed", "push-changed", pushChanged);
    add("Sync/Pull/BackendNewer", "pull-newer", pullBackendNewer);
    add("Sync/Pull/Load", "pull-load", pullLoad);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
