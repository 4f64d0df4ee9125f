// The library sync's round trips for 1,000 and 10,000 changed cards of one set, through
// SupabaseSync against the local backend on loopback (its own PostgreSQL cluster in a temporary
// folder):
//
//   tavora_sync_bench
//
// Sync/Push/New/<n>          syncToCloud of a set with n cards the backend has never seen
// Sync/Push/Changed/<n>      syncToCloud of the same set with all n cards edited since
// Sync/Pull/BackendNewer/<n> syncToCloud of a copy whose n cards the backend holds newer: the
//                            push reads them all back (the pull result)
// Sync/Pull/Load/<n>         loadFromCloud of a library of that one set with its n cards
//
// The backend runs in a process of its own (the benchmark started again with --serve), as
// beside the App; the figures include its work and PostgreSQL's, and app_cpu_ms is the CPU time
// of the benchmark's own process during the sync, the App's share. Each case is one sync per
// repetition, wall time, reported as mean, median, min and spread of the repetitions;
// cards_per_second is 1,000 over the time. Each case runs as its own user, so the library it sees
// holds only its own set.
//
// Beside each sync, untimed, runs its reference: the statements that the sync's requests come
// down to, sent straight to the same PostgreSQL through libpq on one connection, as the same
// user under the same row-level security and triggers, in one transaction with one round trip
// per statement (the reads aggregate their rows to JSON text as the answers do). Counters:
// reference_ms, the reference's time, and ratio, the sync's time over it; a repetition is one
// pair, so the ratio's median is the median of the per-pair ratios. The reference runs its
// statements one after another; the App sends the requests that need no answer of another at
// once, and the backend runs two of one user's at once. The pulls therefore also run the
// overlapped reference, the same statements sent that way straight through libpq (each in a
// transaction of its own, two at once on two connections): overlapped_ms and overlapped_ratio.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "backend.h"
#include "pg_cluster.h"
#include "src/core/engine_context.h"
#include "src/core/ids.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/data_services.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_sync.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

constexpr int kRepetitions = 7;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr char kServe[] = "--serve";
constexpr char kJwtSecret[] = "bench-secret-that-is-long-enough-for-hs256-signing";

// The child: the backend over the parent's cluster, on a free port, until it is ended. It
// prints its address and anonymous key on one line once it listens.
int serve(const QString& databaseUrl, const QString& dir)
{
    backend::BackendOptions options;
    options.databaseUrl = databaseUrl;
    options.jwtSecret = kJwtSecret;
    options.outboxDir = dir + QStringLiteral("/outbox");
    options.storageDir = dir + QStringLiteral("/storage");
    options.port = 0;
    options.passwordIterations = 1000; // sign-ups are not what is measured
    const std::unique_ptr<backend::Backend> server = backend::Backend::start(options);
    std::printf("%s %s\n", qPrintable(server->publicUrl()), server->anonKey().constData());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The backend on a cluster of the benchmark's own, whose connection the references use too;
// started once for all cases. The backend runs as a process of its own, as beside the App, so
// that this process's CPU time during a sync is the App's alone.
class Server {
public:
    Server()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot make a temporary directory");
        // The database user passes through to its own directories.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
        const QString data = m_dir.filePath(QStringLiteral("postgres"));
        backend::PgCluster::initialise(data, false);
        m_cluster =
            std::make_unique<backend::PgCluster>(data, m_dir.filePath(QStringLiteral("run")));
        m_cluster->start(false);
        m_backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_backend.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kServe), m_cluster->connectionInfo(), m_dir.path()});
        QByteArray line;
        while (!line.contains('\n') && m_backend.waitForReadyRead(120'000))
            line += m_backend.readAll();
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 2)
            throw std::runtime_error("the backend did not start");
        m_settings.projectUrl = QUrl(QString::fromLatin1(parts[0]));
        m_settings.anonKey = parts[1];
        m_settings.callbackUrl = QStringLiteral("tavora://login-callback");
        m_settings.siteUrl = QUrl(QStringLiteral("https://tavora.test"));
    }

    ~Server()
    {
        m_backend.terminate();
        m_backend.waitForFinished(30'000);
        m_cluster.reset();
    }

    const BackendSettings& settings() const { return m_settings; }
    QString connectionInfo() const { return m_cluster->connectionInfo(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<backend::PgCluster> m_cluster;
    QProcess m_backend;
    BackendSettings m_settings;
};

struct Statement {
    std::string sql;
    std::vector<std::string> params;
};

// Runs statements straight in PostgreSQL as a user of the App.
class Reference {
public:
    explicit Reference(const QString& connectionInfo)
        : m_connection(PQconnectdb(connectionInfo.toUtf8().constData()))
    {
        if (PQstatus(m_connection) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_connection));
    }
    ~Reference() { PQfinish(m_connection); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // Milliseconds for the statements, as `userId`, between begin and commit.
    double run(const QString& userId, const std::vector<Statement>& statements)
    {
        const Clock::time_point start = Clock::now();
        exec({"begin", {}});
        exec({"select set_config('request.jwt.claim.sub', $1, true), "
              "set_config('request.jwt.claim.role', 'authenticated', true), "
              "set_config('role', 'authenticated', true)",
              {userId.toStdString()}});
        for (const Statement& statement : statements)
            exec(statement);
        exec({"commit", {}});
        return millisecondsSince(start);
    }

private:
    void exec(const Statement& statement)
    {
        std::vector<const char*> values;
        for (const std::string& param : statement.params)
            values.push_back(param.c_str());
        PGresult* result = PQexecParams(m_connection, statement.sql.c_str(), int(values.size()),
                                        nullptr, values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PQexec(m_connection, "rollback");
            throw std::runtime_error("reference statement failed: " + error);
        }
    }

    PGconn* m_connection;
};

// The same statements sent as the App's requests send them: each in a transaction of its own with
// the claims set, in one round trip, and the statements of requests that go out together at
// once on two connections, as the backend runs two requests of one user at once. A round starts
// when the one before it has ended. This is the floor of the App's way of asking.
class OverlappedReference {
public:
    explicit OverlappedReference(const QString& connectionInfo)
    {
        for (PGconn*& connection : m_connections) {
            connection = PQconnectdb(connectionInfo.toUtf8().constData());
            if (PQstatus(connection) != CONNECTION_OK)
                throw std::runtime_error(PQerrorMessage(connection));
        }
    }
    ~OverlappedReference()
    {
        for (PGconn* connection : m_connections)
            PQfinish(connection);
    }
    OverlappedReference(const OverlappedReference&) = delete;
    OverlappedReference& operator=(const OverlappedReference&) = delete;

    double run(const QString& userId, const std::vector<std::vector<Statement>>& rounds)
    {
        const Clock::time_point start = Clock::now();
        const Statement claims{"select set_config('request.jwt.claim.sub', $1, true), "
                               "set_config('request.jwt.claim.role', 'authenticated', true), "
                               "set_config('role', 'authenticated', true)",
                               {userId.toStdString()}};
        for (const std::vector<Statement>& round : rounds) {
            std::size_t next = 0;
            bool running[2] = {false, false};
            const auto startOn = [&](int i) {
                PGconn* connection = m_connections[i];
                PQenterPipelineMode(connection);
                for (const Statement* statement : {&kBegin, &claims, &round[next++], &kCommit})
                    send(connection, *statement);
                PQpipelineSync(connection);
                running[i] = true;
            };
            for (int i = 0; i < 2 && next < round.size(); ++i)
                startOn(i);
            while (running[0] || running[1]) {
                pollfd polled[2];
                int count = 0;
                for (int i = 0; i < 2; ++i)
                    if (running[i])
                        polled[count++] = {PQsocket(m_connections[i]), POLLIN, 0};
                ::poll(polled, nfds_t(count), -1);
                for (int i = 0; i < 2; ++i) {
                    if (running[i] && finished(m_connections[i])) {
                        running[i] = false;
                        if (next < round.size())
                            startOn(i);
                    }
                }
            }
        }
        return millisecondsSince(start);
    }

private:
    static void send(PGconn* connection, const Statement& statement)
    {
        std::vector<const char*> values;
        for (const std::string& param : statement.params)
            values.push_back(param.c_str());
        if (PQsendQueryParams(connection, statement.sql.c_str(), int(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0) != 1)
            throw std::runtime_error(PQerrorMessage(connection));
    }

    // Reads what has arrived; true once the round trip's sync has come back.
    static bool finished(PGconn* connection)
    {
        if (PQconsumeInput(connection) != 1)
            throw std::runtime_error(PQerrorMessage(connection));
        while (PQisBusy(connection) == 0) {
            PGresult* result = PQgetResult(connection);
            if (result == nullptr)
                continue;
            const ExecStatusType status = PQresultStatus(result);
            const std::string error = PQresultErrorMessage(result);
            PQclear(result);
            if (status == PGRES_PIPELINE_SYNC) {
                PQexitPipelineMode(connection);
                return true;
            }
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                throw std::runtime_error("reference statement failed: " + error);
        }
        return false;
    }

    inline static const Statement kBegin{"begin", {}};
    inline static const Statement kCommit{"commit", {}};
    PGconn* m_connections[2] = {nullptr, nullptr};
};

// A read whose rows come back as one JSON text, as the backend answers.
Statement read(const std::string& rows, std::vector<std::string> params)
{
    return {"select coalesce(json_agg(_s), '[]')::text from (" + rows + ") as _s",
            std::move(params)};
}

// The upsert of JSON rows on id, written as the backend writes it.
Statement upsert(const std::string& table, const Json& rows)
{
    std::string columns;
    std::string values;
    std::string assignments;
    for (auto it = rows.front().begin(); it != rows.front().end(); ++it) {
        const std::string name = '"' + it.key() + '"';
        columns += (columns.empty() ? "" : ", ") + name;
        values += (values.empty() ? "_r." : ", _r.") + name;
        if (it.key() != "id")
            assignments += (assignments.empty() ? "" : ", ") + name + " = excluded." + name;
    }
    return {"insert into public." + table + " as _t (" + columns + ") select " + values +
                " from json_populate_recordset(null::public." + table + ", $1) as _r " +
                "on conflict (id) do update set " + assignments,
            {dumpJson(rows)}};
}

// Min over the repetitions: on a shared machine the fastest run is the one least disturbed.
double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// One signed-in engine of its own user, as a window of the App has it.
class Device {
public:
    Device(const Server& server, const QString& user)
        : m_context(user, AppPaths::under(m_dir.path()))
    {
        if (!m_dir.isValid() || !m_context.paths().ensureExist())
            throw std::runtime_error("cannot make the engine's folders");
        m_client = &m_context.provide(std::make_unique<BackendClient>(
            m_context.preferences(), m_context.clock(), server.settings()));
        defineDataServices(m_context);
        test::await(m_client->initialize());
        test::await(m_client->signUp(user + QStringLiteral("@example.org"),
                                     QStringLiteral("bench-pass-1")));
        if (!m_client->currentSession())
            throw std::runtime_error("sign-up gave no session");
    }

    SupabaseSync& sync() { return m_context.service<SupabaseSync>(); }
    Timestamp now() { return m_context.clock().now(); }
    QString userId() const { return m_client->currentUserId().value_or(QString()); }

private:
    QTemporaryDir m_dir;
    EngineContext m_context;
    BackendClient* m_client = nullptr;
};

// A set of `count` cards, all stamped `at`, with texts of the lengths cards usually have.
FlashSet cardSet(const Timestamp& at, int count)
{
    FlashSet set;
    set.name = QStringLiteral("Benchmark set");
    set.updatedAt = at;
    set.cards.reserve(count);
    for (int i = 0; i < count; ++i) {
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

// The state of one case, kept over its repetitions: its user, the set it syncs and the
// reference's connection.
struct Case {
    Case(const Server& server, const QString& user, int cards)
        : device(server, user), reference(server.connectionInfo()),
          overlapped(server.connectionInfo()), cards(cards)
    {
    }
    Device device;
    Reference reference;
    OverlappedReference overlapped;
    int cards;
    FlashSet set;
    int round = 0;
    // Of the iterations of one repetition.
    double syncMs = 0;
    double referenceMs = 0;
    double overlappedMs = 0;
    double appCpuMs = 0; // this process's CPU time in the syncs: the App's share
};

double processCpuMs()
{
    timespec at{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

// Not inlined, so that callgrind can count the App's instructions of the syncs alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*appSync*' tavora_sync_bench
[[gnu::noinline]] void appSync(const std::function<void()>& run)
{
    run();
}

using Rounds = std::vector<std::vector<Statement>>;

std::vector<Statement> flattened(const Rounds& rounds)
{
    std::vector<Statement> all;
    for (const std::vector<Statement>& round : rounds)
        all.insert(all.end(), round.begin(), round.end());
    return all;
}

// The sync `run`, timed, then its reference; with `rounds`, the overlapped reference as well.
template <typename Sync>
void measure(benchmark::State& state, Case& c, Sync run, const std::vector<Statement>& reference,
             const Rounds& rounds = {})
{
    const Clock::time_point start = Clock::now();
    const double cpuStart = processCpuMs();
    appSync(run);
    c.appCpuMs += processCpuMs() - cpuStart;
    c.syncMs += millisecondsSince(start);
    state.PauseTiming();
    c.referenceMs += c.reference.run(c.device.userId(), reference);
    if (!rounds.empty())
        c.overlappedMs += c.overlapped.run(c.device.userId(), rounds);
    state.ResumeTiming();
}

void finish(benchmark::State& state, Case& c)
{
    state.counters["cards_per_second"] =
        benchmark::Counter(double(state.iterations()) * c.cards, benchmark::Counter::kIsRate);
    state.counters["reference_ms"] = c.referenceMs / double(state.iterations());
    state.counters["ratio"] = c.syncMs / c.referenceMs;
    state.counters["app_cpu_ms"] = c.appCpuMs / double(state.iterations());
    if (c.overlappedMs > 0) {
        state.counters["overlapped_ms"] = c.overlappedMs / double(state.iterations());
        state.counters["overlapped_ratio"] = c.syncMs / c.overlappedMs;
    }
    c.overlappedMs = 0;
    c.syncMs = 0;
    c.referenceMs = 0;
    c.appCpuMs = 0;
}

Json cardRows(Case& c, const FlashSet& set)
{
    Json rows = Json::array();
    for (const FlashCard& card : set.cards)
        rows.push_back(LibraryRows::cardRow(set.id, card, c.device.userId(), c.device.now()));
    return rows;
}

// What a push sends: the set's and its cards' times read, the deck and the cards upserted.
std::vector<Statement> pushStatements(Case& c, const FlashSet& set)
{
    const std::string deckId = set.id.toStdString();
    Json deck = Json::array();
    deck.push_back(LibraryRows::deckRow(set, c.device.userId(), c.device.now()));
    return {read("select id, updated_at from public.decks where id = $1", {deckId}),
            read("select id, updated_at from public.cards where deck_id = $1", {deckId}),
            upsert("decks", deck), upsert("cards", cardRows(c, set))};
}

void pushNew(benchmark::State& state, Case& c)
{
    for (auto _ : state) {
        state.PauseTiming();
        const FlashSet set = cardSet(c.device.now(), c.cards);
        // The reference writes a set of its own, new as well.
        const std::vector<Statement> reference =
            pushStatements(c, cardSet(c.device.now(), c.cards));
        state.ResumeTiming();
        measure(
            state, c,
            [&] {
                if (!push(c.device, set).isEmpty())
                    state.SkipWithError("new cards came back as pulled");
            },
            reference);
    }
    finish(state, c);
}

void pushChanged(benchmark::State& state, Case& c)
{
    if (c.round == 0) {
        c.set = cardSet(c.device.now(), c.cards);
        push(c.device, c.set);
    }
    for (auto _ : state) {
        state.PauseTiming();
        edit(c.set, c.device.now(), ++c.round);
        // The reference writes the next edit of the same cards.
        FlashSet next = c.set;
        edit(next, c.device.now(), ++c.round);
        const std::vector<Statement> reference = pushStatements(c, next);
        state.ResumeTiming();
        measure(
            state, c,
            [&] {
                if (!push(c.device, c.set).isEmpty())
                    state.SkipWithError("changed cards came back as pulled");
            },
            reference);
        state.PauseTiming();
        c.set = next;
        state.ResumeTiming();
    }
    finish(state, c);
}

QStringList cardIds(const FlashSet& set)
{
    QStringList ids;
    for (const FlashCard& card : set.cards)
        ids.append(card.id);
    return ids;
}

void pullBackendNewer(benchmark::State& state, Case& c)
{
    if (c.set.cards.isEmpty()) {
        const Timestamp start = c.device.now();
        c.set = cardSet(start, c.cards);
        push(c.device, c.set);
        // This device's copy is older than every row: the push sends nothing, reads all back.
        edit(c.set, start.addMicroseconds(-1), 0);
    }
    const std::string deckId = c.set.id.toStdString();
    const std::string since =
        LibraryRows::timeText(c.set.updatedAt->addMicroseconds(1)).toStdString();
    // The times, then the cards in the reads the App makes of them (two halves when there are
    // many) and their attachments.
    Rounds rounds{{read("select id, updated_at from public.decks where id = $1", {deckId}),
                   read("select id, updated_at from public.cards where deck_id = $1", {deckId})},
                  {}};
    const std::string live = "select * from public.cards where deck_id = $1 and deleted is false "
                             "and updated_at >= $2";
    if (const std::optional<QString> middle = rest_requests::splitPoint(cardIds(c.set))) {
        rounds[1].push_back(read(live + " and id < $3", {deckId, since, middle->toStdString()}));
        rounds[1].push_back(read(live + " and id >= $3", {deckId, since, middle->toStdString()}));
    } else {
        rounds[1].push_back(read(live, {deckId, since}));
    }
    rounds[1].push_back(read("select * from public.card_attachments where deck_id = $1", {deckId}));
    const std::vector<Statement> reference = flattened(rounds);
    for (auto _ : state) {
        measure(
            state, c,
            [&] {
                const PullResult pulled = push(c.device, c.set);
                if (pulled.value(c.set.id).size() != c.cards)
                    state.SkipWithError("not every card was pulled");
            },
            reference, rounds);
    }
    finish(state, c);
}

void pullLoad(benchmark::State& state, Case& c)
{
    if (c.set.cards.isEmpty()) {
        c.set = cardSet(c.device.now(), c.cards);
        push(c.device, c.set);
    }
    const std::string user = c.device.userId().toStdString();
    // One after the other, as the load asks for them.
    const Rounds rounds{
        {read("select * from public.folders where user_id = $1 order by sort_order", {user})},
        {read("select * from public.decks where user_id = $1 and "
              "(origin is null or origin <> 'curriculum') order by sort_order",
              {user})},
        {read("select * from public.cards where user_id = $1 and deleted is false", {user})},
        {read("select * from public.card_attachments where user_id = $1", {user})}};
    const std::vector<Statement> reference = flattened(rounds);
    for (auto _ : state) {
        measure(
            state, c,
            [&] {
                const CloudLibrary library = test::await(c.device.sync().loadFromCloud());
                if (library.sets.size() != 1 || library.sets.first().cards.size() != c.cards)
                    state.SkipWithError("the load did not give the set back");
            },
            reference, rounds);
    }
    finish(state, c);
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
    if (argc == 4 && std::strcmp(argv[1], kServe) == 0)
        return serve(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qInstallMessageHandler(quietInfo);

    Server server;
    // Each case signs up its own user before any is measured.
    std::vector<std::unique_ptr<Case>> cases;
    const auto add = [&](const std::string& name, const std::string& user,
                         void (*run)(benchmark::State&, Case&)) {
        for (const int cards : {1000, 10000}) {
            const std::string count = std::to_string(cards);
            Case& c = *cases.emplace_back(
                std::make_unique<Case>(server, QString::fromStdString(user + '-' + count), cards));
            benchmark::RegisterBenchmark((name + '/' + count).c_str(),
                                         [&c, run](benchmark::State& state) { run(state, c); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(kRepetitions)
                ->ComputeStatistics("min", fastest)
                ->ReportAggregatesOnly(true);
        }
    };
    add("Sync/Push/New", "push-new", pushNew);
    add("Sync/Push/Changed", "push-changed", pushChanged);
    add("Sync/Pull/BackendNewer", "pull-newer", pullBackendNewer);
    add("Sync/Pull/Load", "pull-load", pullLoad);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
