// The local backend under load, on loopback against a private PostgreSQL cluster in a temporary
// folder. The server runs on the main thread as in tavora-backend; the clients run on threads
// of their own, so that the server's thread does only the server's work.
//
//   tavora_backend_load_bench
//
// Load/Writes50/RestApi: 50 clients, each upserting 100 cards of its own deck per request
// through the table API (merge-duplicates), 20 requests each. Load/Writes50/Direct: the same
// statements (caller's claims and role, the insert from the JSON rows, commit) sent by 50
// threads straight through libpq as the same users. Counters: rows_per_s, p99_ms (per request).
//
// Load/Writes50/PairedWithPgbench/Durable: the same 50 writers on a durable cluster of their
// own, in turn with pgbench sending the same statements (see writesPaired).
//
// Load/FanOut/1000: one update of a public deck followed by 1,000 sockets of 1,000 users, each
// row read back under its reader's row-level security. Counters: main_thread_ms, the CPU time
// of the server's thread per change; wall_ms, from the update until the last socket has it.
// Load/FanOut/1500/PairedWithBareServer: the same for 1,500, in turn with a bare websocket
// server (see fanOutPaired).
//
// Load/ReadP99/...: a client's GET of one row, 200 times in a row, while nothing else runs,
// while another client upserts the largest batch allowed (10,000 rows) again and again, and
// while two clients run OCR (tesseract, when installed) and PDF extraction again and again.
// Counter p99_ms.

#include "backend.h"
#include "database.h"
#include "pg_cluster.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tavora::backend {
namespace {

constexpr auto kSecret = "bench-secret-that-is-long-enough-for-hs256-signing";
// One round of the writers is 50 * 20 * 100 = 100,000 rows in 1,000 requests. The pgbench script
// repeats the 100 as a literal, so a change of kRowsPerWrite has to be made there too.
constexpr int kWriters = 50;
constexpr int kWritesEach = 20;
constexpr int kRowsPerWrite = 100;
constexpr int kSubscribers = 1000;
constexpr int kLargestUpsert = 10000;
constexpr int kReads = 200;

// CPU time of the calling thread alone. It stands for the server's work when called on the main
// thread, where the backend runs; the work of client threads and of the PostgreSQL processes is
// not in it.
double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size())));
    return values[index];
}

// The middle value for an odd count (index 2 of 5); for an even count the upper of the two in the
// middle (index 2 of 4), not their mean.
double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// Runs the server's events until `done` holds. The thread sleeps while it has no events (woken
// every 100 ms to look at `done`, or by wakeServer()), so that its CPU time is the server's.
bool serveUntil(const std::function<bool()>& done, int seconds = 120)
{
    // The deadline is looked at after `done`, so a condition that came true in the last wait still
    // counts. False means the time ran out; callers that go on regardless rely on their own checks
    // of the result.
    QDeadlineTimer deadline(seconds * 1000);
    QTimer wake;
    // Without this timer, processEvents() could block past the deadline while no other event
    // arrives.
    wake.start(100);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// From a client thread: the server's thread looks at what it waits for now.
void wakeServer()
{
    // The lambda has nothing to do: an event posted to the application object is enough to end the
    // wait in processEvents(), after which serveUntil() tests its condition again. So a client
    // changes its counter or flag first and calls this afterwards.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// One blocking HTTP request from a client thread, on that thread's own event loop.
struct Answer {
    // Stays 0 when no HTTP response came, for instance on a refused connection, so a comparison
    // with 200 or 201 counts that as a failure too.
    int status = 0;
    QByteArray body;
    // From just before the request is sent until its body has been read. Building the body is not
    // included, as the caller passes it in ready made.
    double ms = 0;
};

// `network` must have been created on the calling thread, since a QNetworkAccessManager belongs to
// the thread that made it. A manager kept for a series of requests can reuse its connection.
Answer request(QNetworkAccessManager& network, const QByteArray& method, const QString& url,
               const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would then
    // wait for ever.
    if (!reply->isFinished()) {
        loop.exec();
    }
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->readAll(), double(timer.nsecsElapsed()) / 1e6};
    // The nested loop has ended, so the reply is not in the middle of emitting a signal and need
    // not wait for deleteLater().
    delete reply;
    return answer;
}

// The system under test: a PostgreSQL cluster in a temporary folder, the backend connected to it,
// and a database connection of the benchmark's own for preparing rows. It is made and used on the
// main thread, whose events drive the backend, so requests get answers only while that thread is
// inside serveUntil() or another event loop.
class Fixture {
public:
    // `durable`: fsync and synchronous commits, as tavora-backend runs its own cluster.
    explicit Fixture(bool durable = false, int databaseConnections = 4)
    {
        if (!m_dir.isValid()) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
        const QString data = m_dir.filePath(QStringLiteral("postgres"));
        PgCluster::initialise(data, durable);
        m_cluster = std::make_unique<PgCluster>(data, m_dir.filePath(QStringLiteral("run")));
        m_cluster->start(durable);
        BackendOptions options;
        options.databaseConnections = databaseConnections;
        options.databaseUrl = m_cluster->connectionInfo();
        // The system picks a free port, so the address is known only after the start and is read
        // back from the backend below.
        options.port = 0;
        options.jwtSecret = kSecret;
        options.outboxDir = m_dir.filePath(QStringLiteral("outbox"));
        options.storageDir = m_dir.filePath(QStringLiteral("storage"));
        options.passwordIterations = 1000;
        // Every client of the benchmark comes from the one loopback address.
        options.connectionsPerAddress = 8 * kSubscribers;
        // The largest upsert must fit: a row of cardRows() is about 120 bytes of JSON, so 10,000
        // rows make some 1.2 MB.
        options.maxBodyBytes = 16 * 1024 * 1024;
        options.ai.requestsPerMinute = 100000;
        options.ai.maxBodyBytes = 4 * 1024 * 1024;
        m_backend = Backend::start(options);
        // Separate from the backend's connections, and so not bound to the role of a signed-up
        // user. Its statements block the main thread, so they are run between the measured spans.
        m_writer = Database::connect(m_cluster->connectionInfo());
        m_url = m_backend->publicUrl();
        m_key = m_backend->anonKey();
    }

    ~Fixture()
    {
        // The backend and the writer are clients of the cluster and have to go before it. The
        // folder with the cluster's files is the first member, so it is destroyed after all of
        // them.
        m_backend.reset();
        m_writer.reset();
        m_cluster.reset();
    }

    const QString& url() const { return m_url; }
    const QByteArray& key() const { return m_key; }
    QString connectionInfo() const { return m_cluster->connectionInfo(); }
    Database& writer() { return *m_writer; }

    // Signed-up users with their ids and tokens, made once; the server serves meanwhile.
    struct User {
        QString id;
        QByteArray token;
    };
    // The list may hold more users than asked for, as it is shared by the cases and only grows.
    // Growing can move the elements, so no thread may be reading the list while a call asks for
    // more users than there are; Subscribers keeps a reference to it for as long as its thread
    // runs.
    const std::vector<User>& users(int count)
    {
        while (int(m_users.size()) < count) {
            const int index = int(m_users.size());
            std::atomic<bool> done = false;
            User user;
            // The request waits on a thread of its own while this one runs the server that answers
            // it.
            std::thread client([&] {
                QNetworkAccessManager network;
                const Answer answer = request(
                    network, "POST", m_url + QStringLiteral("/auth/v1/signup"),
                    QJsonDocument(
                        QJsonObject{{QStringLiteral("email"),
                                     QStringLiteral("user%1@example.org").arg(index)},
                                    {QStringLiteral("password"), QStringLiteral("secret12")}})
                        .toJson(QJsonDocument::Compact),
                    {{"apikey", m_key}, {"Content-Type", "application/json"}});
                const QJsonObject session = QJsonDocument::fromJson(answer.body).object();
                user = {session.value(QStringLiteral("user"))
                            .toObject()
                            .value(QStringLiteral("id"))
                            .toString(),
                        session.value(QStringLiteral("access_token")).toString().toUtf8()};
                // Set last, when `user` is complete. The main thread reads `user` after the join.
                done = true;
                wakeServer();
            });
            serveUntil([&] { return done.load(); });
            client.join();
            // An error answer has no access_token, so an empty token covers a failed request and a
            // refused sign-up alike.
            if (user.token.isEmpty()) {
                throw std::runtime_error("sign-up failed");
            }
            m_users.push_back(user);
        }
        return m_users;
    }

    // The bearer token makes the request run as this user. The list is returned by value, so
    // callers can append headers of their own.
    QList<QPair<QByteArray, QByteArray>> headersOf(const User& user) const
    {
        return {{"apikey", m_key},
                {"Authorization", "Bearer " + user.token},
                {"Content-Type", "application/json"}};
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PgCluster> m_cluster;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Database> m_writer;
    // Copies of the backend's values, so that client threads can read them without calling into
    // the backend while it works on the main thread.
    QString m_url;
    QByteArray m_key;
    std::vector<User> m_users;
};

// The ids depend on the writer and the position alone, so a repeated call names the same rows
// again and the upsert updates them; the round changes the answer. Writer 3, round 105, position 7
// gives id w3-c7 in deck w3 with "Answer 7, round 105".
QJsonArray cardRows(int writer, int round, int count)
{
    QJsonArray cards;
    for (int i = 0; i < count; ++i) {
        cards.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("w%1-c%2").arg(writer).arg(i)},
            {QStringLiteral("deck_id"), QStringLiteral("w%1").arg(writer)},
            {QStringLiteral("prompt"),
             QStringLiteral("Question %1 of writer %2").arg(i).arg(writer)},
            {QStringLiteral("answer"), QStringLiteral("Answer %1, round %2").arg(i).arg(round)},
            {QStringLiteral("sort_order"), i}});
    }
    return cards;
}

// The decks of the writers, owned by them.
void makeDecks(Fixture& fixture, int count)
{
    // The users come first, since each deck row needs its owner's id. Deck w<i> belongs to user i,
    // and the writers send their rows as that user. Repeated calls leave existing decks alone, so
    // each case can call this for itself.
    const auto& users = fixture.users(count);
    for (int i = 0; i < count; ++i) {
        fixture.writer().exec(
            QStringLiteral("insert into public.decks (id, user_id) values ($1, $2::uuid) "
                           "on conflict (id) do nothing"),
            {QStringLiteral("w%1").arg(i), users[size_t(i)].id});
    }
}

// Both variants write the same rows as the same users and differ in the way there: `direct` sends
// SQL over a connection per thread, otherwise the rows go through HTTP and the backend. Their
// difference is thus the cost of the table API.
void writes(benchmark::State& state, Fixture& fixture, bool direct)
{
    makeDecks(fixture, kWriters);
    const auto& users = fixture.users(kWriters);
    // Static, so that the second variant goes on counting where the first stopped and does not
    // write the same answers again. Round 4 uses the numbers 400 to 419; they stay apart from
    // round 5 as long as kWritesEach is at most 100.
    static int round = 0;
    std::vector<double> latencies;
    std::mutex latenciesLock;
    double seconds = 0;
    for (auto _ : state) {
        ++round;
        std::atomic<int> finished = 0;
        std::atomic<int> failures = 0;
        std::vector<std::thread> clients;
        // Runs from before the threads start until they are joined, so rows_per_s also pays for
        // connecting and for building the JSON. The latencies cover the single requests.
        QElapsedTimer timer;
        timer.start();
        for (int w = 0; w < kWriters; ++w) {
            clients.emplace_back([&, w] {
                std::vector<double> own;
                if (direct) {
                    std::unique_ptr<Database> database =
                        Database::connect(fixture.connectionInfo());
                    for (int r = 0; r < kWritesEach; ++r) {
                        const QString rows = QString::fromUtf8(
                            QJsonDocument(cardRows(w, round * 100 + r, kRowsPerWrite))
                                .toJson(QJsonDocument::Compact));
                        // Started after the JSON is built, to match the table API variant, where
                        // request() also gets a finished body.
                        QElapsedTimer one;
                        one.start();
                        try {
                            Transaction transaction(*database, true);
                            // The last argument of set_config, true, limits the claims and the
                            // role to this transaction, so they must be set in the same one as the
                            // insert. The next transaction on the connection has to set them
                            // again.
                            transaction.run(
                                {{QStringLiteral("select set_config('request.jwt.claim.sub', $1, "
                                                 "true), set_config('request.jwt.claim.role', $2, "
                                                 "true), set_config('role', $2, true)"),
                                  {users[size_t(w)].id, QStringLiteral("authenticated")}},
                                 {QStringLiteral(
                                      "with _w0 as (insert into public.cards as _t (\"answer\", "
                                      "\"deck_id\", \"id\", \"prompt\", \"sort_order\") select "
                                      "_r.\"answer\", _r.\"deck_id\", _r.\"id\", _r.\"prompt\", "
                                      "_r.\"sort_order\" from json_populate_recordset("
                                      "null::public.cards, $1::json) as _r on conflict (\"id\") "
                                      "do update set \"answer\" = excluded.\"answer\", "
                                      "\"deck_id\" = excluded.\"deck_id\", \"prompt\" = "
                                      "excluded.\"prompt\", \"sort_order\" = "
                                      "excluded.\"sort_order\") select"),
                                  {rows}}},
                                true);
                        } catch (const std::exception&) {
                            // The latency of a failed write is still recorded below, but one
                            // failure is enough to mark the run as an error after the round.
                            ++failures;
                        }
                        own.push_back(double(one.nsecsElapsed()) / 1e6);
                    }
                } else {
                    QNetworkAccessManager network;
                    auto headers = fixture.headersOf(users[size_t(w)]);
                    // Asks for what the direct variant spells out in SQL: rows with a known id are
                    // updated, and the rows are not sent back.
                    headers.append(
                        qMakePair(QByteArray("Prefer"),
                                  QByteArray("resolution=merge-duplicates,return=minimal")));
                    for (int r = 0; r < kWritesEach; ++r) {
                        const Answer answer =
                            request(network, "POST",
                                    fixture.url() + QStringLiteral("/rest/v1/cards?on_conflict=id"),
                                    QJsonDocument(cardRows(w, round * 100 + r, kRowsPerWrite))
                                        .toJson(QJsonDocument::Compact),
                                    headers);
                        failures += answer.status == 201 ? 0 : 1;
                        own.push_back(answer.ms);
                    }
                }
                // Each thread collects its own latencies and merges them once at the end, so that
                // the threads do not wait for this lock between requests.
                const std::lock_guard lock(latenciesLock);
                latencies.insert(latencies.end(), own.begin(), own.end());
                ++finished;
                wakeServer();
            });
        }
        // Needed for the direct variant too: the backend runs on this thread and handles the row
        // changes that the writes cause.
        serveUntil([&] { return finished.load() == kWriters; });
        for (std::thread& client : clients) {
            client.join();
        }
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (failures > 0) {
            state.SkipWithError("a write failed");
            // SkipWithError() does not leave the loop by itself.
            break;
        }
    }
    // Three iterations that took 12 s in total give 3 * 100,000 / 12 = 25,000. The lower bound on
    // the time avoids a division by zero.
    state.counters["rows_per_s"] = double(state.iterations()) * kWriters * kWritesEach *
                                   kRowsPerWrite / std::max(seconds, 1e-9);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}

// The 50 writers through the table API, as in Load/Writes50/RestApi; their rows per second.
double restWriters(Fixture& fixture, int round)
{
    // The decks w0 to w49 must already exist; writesPaired() makes them before the first round.
    const auto& users = fixture.users(kWriters);
    std::atomic<int> finished = 0;
    std::atomic<int> failures = 0;
    std::vector<std::thread> clients;
    QElapsedTimer timer;
    timer.start();
    for (int w = 0; w < kWriters; ++w) {
        clients.emplace_back([&, w] {
            QNetworkAccessManager network;
            auto headers = fixture.headersOf(users[size_t(w)]);
            headers.append(qMakePair(QByteArray("Prefer"),
                                     QByteArray("resolution=merge-duplicates,return=minimal")));
            for (int r = 0; r < kWritesEach; ++r) {
                const Answer answer =
                    request(network, "POST",
                            fixture.url() + QStringLiteral("/rest/v1/cards?on_conflict=id"),
                            QJsonDocument(cardRows(w, round * 100 + r, kRowsPerWrite))
                                .toJson(QJsonDocument::Compact),
                            headers);
                failures += answer.status == 201 ? 0 : 1;
            }
            ++finished;
            wakeServer();
        });
    }
    serveUntil([&] { return finished.load() == kWriters; });
    for (std::thread& client : clients) {
        client.join();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (failures > 0) {
        // Thrown after the joins, as destroying a thread that is still joinable would end the
        // program. writesPaired() catches it and reports the message.
        throw std::runtime_error("a write failed");
    }
    // 100,000 rows over the time from the first thread's start to the last join: 4 s give 25,000.
    return double(kWriters) * kWritesEach * kRowsPerWrite / seconds;
}

// pgbench with 50 clients sending the same statements straight to the database (the caller's
// claims and role, the upsert of 100 rows of the client's deck, commit), 20 each; its rows per
// second, connections not counted. The server's thread serves meanwhile (it only reads the
// changes).
double pgbenchWriters(Fixture& fixture, const QString& script)
{
    QProcess pgbench;
    // One stream holds both the summary searched below and the error messages, which then end up
    // in the exception.
    pgbench.setProcessChannelMode(QProcess::MergedChannels);
    // -n leaves out the vacuum of pgbench's standard tables, which a script of one's own does not
    // use. -c is the number of clients, -j the threads they share, and -t the transactions per
    // client, so the load is the same 1,000 transactions as in restWriters().
    pgbench.start(QStringLiteral("/usr/lib/postgresql/15/bin/pgbench"),
                  {QStringLiteral("-n"), QStringLiteral("-c"), QString::number(kWriters),
                   QStringLiteral("-j"), QStringLiteral("10"), QStringLiteral("-t"),
                   QString::number(kWritesEach), QStringLiteral("-f"), script,
                   fixture.connectionInfo()});
    // A pgbench that cannot be started is in the state NotRunning at once. Its output is then
    // empty, the search below finds no rate, and the function throws. The same holds when the 600
    // s run out before the summary is printed.
    serveUntil([&] { return pgbench.state() == QProcess::NotRunning; }, 600);
    const QString output = QString::fromUtf8(pgbench.readAll());
    const QRegularExpressionMatch tps =
        QRegularExpression(QStringLiteral("tps = ([0-9.]+) \\(without initial connection time\\)"))
            .match(output);
    // The rate alone is not enough: pgbench can report one although some transactions failed, and
    // those wrote no rows.
    if (!tps.hasMatch() || !output.contains(QLatin1String("number of failed transactions: 0"))) {
        throw std::runtime_error("pgbench failed: " + output.toStdString());
    }
    // A transaction of the script upserts 100 rows, so 250 transactions per second are 25,000 rows
    // per second.
    return tps.captured(1).toDouble() * kRowsPerWrite;
}

// The triggers as they were before row changes became logical decoding messages: one NOTIFY per
// row, queued under a lock on the whole database from one commit to the next.
constexpr auto kNotifyingTrigger = R"sql(
create or replace function realtime.notify_changes() returns trigger
    language plpgsql security definer set search_path = pg_catalog, pg_temp set timezone = 'UTC'
    as $$
declare
    key_of_new text;
    key_of_old text;
    message text;
begin
    select '(select row_to_json(_k) from (select ' ||
           string_agg(format('(_n._r).%I', k), ', ') || ') as _k)',
           '(select row_to_json(_k) from (select ' ||
           string_agg(format('(_o._r).%I', k), ', ') || ') as _k)'
        into key_of_new, key_of_old from unnest(tg_argv) as k;
    for message in execute format(
        'select json_build_object(''schema'', $1, ''table'', $2, ''type'', $3, '
        '''commit_timestamp'', $4, ''key'', %s, ''record'', %s, ''old_record'', %s)::text '
        'from %s order by _i',
        case tg_op when 'DELETE' then key_of_old else key_of_new end,
        case tg_op when 'DELETE' then 'null::json' else 'row_to_json(_n._r)' end,
        case tg_op when 'DELETE' then 'row_to_json(_o._r)'
                   when 'UPDATE' then key_of_old else 'null::json' end,
        case tg_op
            when 'INSERT' then
                '(select _r, row_number() over () as _i from new_rows as _r) as _n'
            when 'DELETE' then
                '(select _r, row_number() over () as _i from old_rows as _r) as _o'
            else '(select _r, row_number() over () as _i from new_rows as _r) as _n '
                 'join (select _r, row_number() over () as _j from old_rows as _r) as _o '
                 'on _o._j = _n._i'
        end)
        using tg_table_schema, tg_table_name, tg_op,
              to_char(now(), 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"')
    loop
        perform pg_notify('tavora_realtime', message);
    end loop;
    return null;
end
$$)sql";

// The values repeat what the C++ side builds: client_id runs from 0 to 49 and selects user<n>,
// deck w<n> and the ids w<n>-c0 to w<n>-c99, as in Fixture::users(), makeDecks() and cardRows(). A
// change there has to be made here too. The random r takes the place of the round, so that the
// answers change from one transaction to the next.
constexpr auto kPgbenchUpsert = R"sql(\set r random(1, 1000000000)
begin;
select set_config('request.jwt.claim.sub', (select id::text from auth.users where email = 'user' || (:client_id) || '@example.org'), true), set_config('request.jwt.claim.role', 'authenticated', true), set_config('role', 'authenticated', true);
insert into public.cards as _t ("answer", "deck_id", "id", "prompt", "sort_order") select _r."answer", _r."deck_id", _r."id", _r."prompt", _r."sort_order" from json_populate_recordset(null::public.cards, (select json_agg(json_build_object('id', 'w' || (:client_id) || '-c' || i, 'deck_id', 'w' || (:client_id), 'prompt', 'Question ' || i || ' of writer ' || (:client_id), 'answer', 'Answer ' || i || ', round ' || (:r), 'sort_order', i)) from generate_series(0, 99) as i)) as _r on conflict ("id") do update set "answer" = excluded."answer", "deck_id" = excluded."deck_id", "prompt" = excluded."prompt", "sort_order" = excluded."sort_order";
commit;
)sql";

// Load/Writes50/PairedWithPgbench: the 50 writers through the table API, alternating with
// pgbench sending the same statements to the database, with today's triggers and with the
// NOTIFY triggers of before (and their lock). Counters: the rows per second of each (medians),
// and ratio_to_notify and ratio_to_same, the medians of the per-round ratios.
void writesPaired(benchmark::State& state, Fixture& fixture)
{
    makeDecks(fixture, kWriters);
    fixture.users(kWriters);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("upsert.sql"));
    {
        // The inner block closes the file, and so flushes it, before pgbench opens it.
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(kPgbenchUpsert) < 0) {
            state.SkipWithError("cannot write the pgbench script");
            return;
        }
    }
    // pg_get_functiondef() returns a complete "create or replace function" statement, so running
    // this text later puts the current function back. It has to be read before the first round
    // replaces the function.
    const QString today = fixture.writer()
                              .exec(QStringLiteral("select pg_get_functiondef("
                                                   "'realtime.notify_changes'::regproc) as d"))
                              .text(0, u"d");
    // Starts away from the small numbers of writes(): the first round is 1001, whose answers carry
    // the numbers 100,100 to 100,119.
    static int round = 1000;
    std::vector<double> tavora, same, notifying, toNotify, toSame;
    for (auto _ : state) {
        try {
            // The three runs of a round follow each other closely and update the same rows, so
            // that a slow spell of the machine tends to hit them alike.
            const double own = restWriters(fixture, ++round);
            const double plain = pgbenchWriters(fixture, script);
            // Only the body of the trigger function changes; the triggers that call it stay in
            // place. The second pgbench run therefore differs from the first in the way changes
            // are announced.
            fixture.writer().exec(QString::fromUtf8(kNotifyingTrigger));
            const double locked = pgbenchWriters(fixture, script);
            fixture.writer().exec(today);
            // Stored when the whole round has succeeded, so a round that broke off adds to none of
            // the lists and they keep the same length.
            tavora.push_back(own);
            same.push_back(plain);
            notifying.push_back(locked);
            // Taken within a round, before the median: 20,000 rows per second against 25,000 give
            // 0.8. Above 1 the table API was the faster one.
            toNotify.push_back(own / locked);
            toSame.push_back(own / plain);
        } catch (const std::exception& error) {
            // The failure may have come while the NOTIFY version was in place. Where it was not,
            // this replaces the function with itself.
            fixture.writer().exec(today);
            state.SkipWithError(error.what());
            break;
        }
    }
    state.counters["tavora_rows_per_s"] = median(tavora);
    state.counters["pgbench_rows_per_s"] = median(same);
    state.counters["pgbench_notify_rows_per_s"] = median(notifying);
    state.counters["ratio_to_notify"] = median(toNotify);
    state.counters["ratio_to_same"] = median(toSame);
}

// Sockets of as many users on a thread of their own, following the updates of one deck. A
// topic holds at most 1,000 channels, so socket i joins topic "deck-<i / 1000>". `url` is the
// server's websocket address; the bare reference server takes the same joins and ignores them.
class Subscribers {
public:
    // Signs up the missing users on the calling thread, then returns while the sockets are still
    // connecting. The caller has to run serveUntil() on m_joined or m_connected before it counts
    // messages. The fixture must outlive this object, as the thread reads the users' tokens.
    Subscribers(Fixture& fixture, int count, QUrl url = {})
    {
        const auto& users = fixture.users(count);
        // No address given means the backend: its http: address becomes ws:, with the key in the
        // query, since the join is the first message that can carry anything else.
        if (url.isEmpty()) {
            QString address = fixture.url();
            url = QUrl(address.replace(QStringLiteral("http:"), QStringLiteral("ws:")) +
                       QStringLiteral("/realtime/v1/websocket"));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(fixture.key()));
            query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
            url.setQuery(query);
        }
        m_thread = std::thread([this, &users, count, url] {
            // First: it gives the thread the event dispatcher that the sockets register with.
            QEventLoop loop;
            // Made and destroyed on this thread, because Qt's sockets may be used only on the
            // thread they belong to. Declared after `loop`, so they go before it.
            std::vector<std::unique_ptr<QWebSocket>> sockets;
            for (int i = 0; i < count; ++i) {
                auto socket = std::make_unique<QWebSocket>();
                QWebSocket* raw = socket.get();
                QObject::connect(raw, &QWebSocket::connected, [this, raw, &users, i] {
                    // The count to wait for with the bare server, which sends no answer to the
                    // join.
                    ++m_connected;
                    wakeServer();
                    // Sockets 0 to 999 join deck-0 and 1,000 to 1,499 join deck-1. The topic is
                    // just a name for the channel; the filter selects the changes, here those of
                    // the deck `fan` that the fan-out cases update. The token is that of user i,
                    // so the server has to check the row for a different reader on each socket.
                    const QJsonObject join{
                        {QStringLiteral("topic"), QStringLiteral("realtime:deck-%1").arg(i / 1000)},
                        {QStringLiteral("event"), QStringLiteral("phx_join")},
                        {QStringLiteral("payload"),
                         QJsonObject{
                             {QStringLiteral("config"),
                              QJsonObject{
                                  {QStringLiteral("postgres_changes"),
                                   QJsonArray{QJsonObject{
                                       {QStringLiteral("event"), QStringLiteral("UPDATE")},
                                       {QStringLiteral("schema"), QStringLiteral("public")},
                                       {QStringLiteral("table"), QStringLiteral("decks")},
                                       {QStringLiteral("filter"), QStringLiteral("id=eq.fan")}}}}}},
                             {QStringLiteral("access_token"),
                              QString::fromUtf8(users[size_t(i)].token)}}},
                        {QStringLiteral("ref"), QStringLiteral("1")}};
                    raw->sendTextMessage(
                        QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
                });
                QObject::connect(
                    raw, &QWebSocket::textMessageReceived, [this](const QString& text) {
                        // A join's answer names postgres_changes too.
                        if (text.contains(QLatin1String("phx_reply"))) {
                            ++m_joined;
                            wakeServer();
                        } else if (text.contains(QLatin1String("\"event\":\"postgres_changes\""))) {
                            {
                                // The main thread reads the text through last(). It is stored
                                // before the count below goes up, so whoever sees the full count
                                // finds a message here.
                                const std::lock_guard lock(m_lastLock);
                                m_last = text;
                            }
                            // Only the message that reaches the target wakes the server's thread.
                            // A wake-up for each of 1,000 messages would add to the very CPU time
                            // that fanOut() measures.
                            if (++m_received == m_wakeAt) {
                                wakeServer();
                            }
                        }
                    });
                // Opened after the handlers are connected, so that neither the connection nor a
                // first message is missed.
                raw->open(url);
                sockets.push_back(std::move(socket));
            }
            QTimer stop;
            // The thread looks at the flag itself, every 20 ms, because its loop has to be left
            // from within. The destructor waits about that long.
            QObject::connect(&stop, &QTimer::timeout, [&] {
                if (m_stop) {
                    loop.quit();
                }
            });
            stop.start(20);
            loop.exec();
        });
    }
    ~Subscribers()
    {
        // Set before the join, which would otherwise wait for a loop that does not end.
        m_stop = true;
        m_thread.join();
    }

    // The last change message a socket received, as it came.
    QString last()
    {
        const std::lock_guard lock(m_lastLock);
        return m_last;
    }

    std::atomic<int> m_connected = 0;
    std::atomic<int> m_joined = 0;
    // Counts over the whole life of the object and is not reset between iterations; a caller adds
    // the number of sockets to the present value to get its next target.
    std::atomic<qint64> m_received = 0;
    // Starts at -1, which the rising count cannot reach, so nobody is woken until a target is set.
    std::atomic<qint64> m_wakeAt = -1; // the count at which the server's thread is woken

private:
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_lastLock;
    QString m_last;
};

void fanOut(benchmark::State& state, Fixture& fixture)
{
    fixture.users(kSubscribers);
    // The deck belongs to user 0 and is public, which lets the other users read it and so receive
    // its changes. Both fan-out cases insert it, hence the conflict clause.
    fixture.writer().exec(QStringLiteral(
        "insert into public.decks (id, user_id, is_public) select 'fan', id, true from "
        "auth.users where email = 'user0@example.org' on conflict (id) do nothing"));
    Subscribers subscribers(fixture, kSubscribers);
    // A socket that has not joined would miss the update, and the count below would then not be
    // reached.
    if (!serveUntil([&] { return subscribers.m_joined.load() == kSubscribers; })) {
        state.SkipWithError(
            ("only " + std::to_string(subscribers.m_joined.load()) + " sockets joined").c_str());
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        // One more message per socket: after two iterations the count is 2,000 and the target
        // 3,000. This relies on the messages of the last iteration having arrived, which the loop
        // has waited for. The target has to be set before the update is sent.
        const qint64 expected = subscribers.m_received + kSubscribers;
        subscribers.m_wakeAt = expected;
        QElapsedTimer timer;
        timer.start();
        // Read on this thread before and after it serves. Sleeping in processEvents() costs no CPU
        // time, so the difference is the work done here, while the timer measures the whole wait.
        const double before = threadCpuMs();
        // Sent from another connection: only the server's own work counts on this thread.
        std::thread update([&] {
            std::unique_ptr<Database> database = Database::connect(fixture.connectionInfo());
            database->exec(QStringLiteral(
                "update public.decks set view_count = view_count + 1 where id = 'fan'"));
        });
        const bool all = serveUntil([&] { return subscribers.m_received.load() >= expected; });
        cpu += threadCpuMs() - before;
        wall += double(timer.nsecsElapsed()) / 1e6;
        update.join();
        // Checked after the join, as leaving the loop with a joinable thread would end the
        // program.
        if (!all) {
            state.SkipWithError("not every subscriber received the change");
            break;
        }
    }
    // The means over the iterations, not medians as in fanOutPaired().
    state.counters["main_thread_ms"] = cpu / double(state.iterations());
    state.counters["wall_ms"] = wall / double(state.iterations());
}

// The reference for the fan-out: a bare Qt websocket server on a thread of its own that sends
// one frame to every socket it holds, nothing else.
class BareServer {
public:
    BareServer()
    {
        // The port is chosen by the system on the server's thread. The constructor waits for it
        // here, so url() is valid and the server is listening once the object exists.
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] {
            QEventLoop loop;
            QWebSocketServer server(QStringLiteral("bare"), QWebSocketServer::NonSecureMode);
            server.listen(QHostAddress::LocalHost, 0);
            std::vector<QWebSocket*> sockets;
            QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
                while (server.hasPendingConnections()) {
                    sockets.push_back(server.nextPendingConnection());
                }
            });
            QTimer poll;
            // The one place where other threads reach this loop: within about a millisecond it
            // notices a stop or a new frame.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (m_stop) {
                    loop.quit();
                }
                QString frame;
                {
                    const std::lock_guard lock(m_frameLock);
                    // Taking the frame out leaves an empty string behind, so a frame is sent once,
                    // and the lock is free again before the sending starts.
                    frame = std::exchange(m_frame, QString());
                }
                if (!frame.isEmpty()) {
                    // Stamped right before the first send, so that the wait for the next poll is
                    // not charged to the bare server.
                    m_sendStart = std::chrono::steady_clock::now();
                    for (QWebSocket* socket : sockets) {
                        socket->sendTextMessage(frame);
                    }
                }
            });
            poll.start(1);
            port.set_value(server.serverPort());
            loop.exec();
            // `server` was declared earlier and still exists here, as does the thread's event loop
            // object, when its connections are closed.
            for (QWebSocket* socket : sockets) {
                delete socket;
            }
        });
        m_port = ready.get();
    }
    ~BareServer()
    {
        m_stop = true;
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port)); }
    // Sends `frame` to every socket, from the server's thread at its next turn.
    void broadcast(const QString& frame)
    {
        // There is room for one frame: a second call before the next poll would replace the first.
        // fanOutPaired() waits until a frame has reached its sockets before it sends another. An
        // empty string is not sent.
        const std::lock_guard lock(m_frameLock);
        m_frame = frame;
    }
    // Written by the server's thread and read by the benchmark's, hence atomic.
    std::atomic<std::chrono::steady_clock::time_point> m_sendStart{};

private:
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::mutex m_frameLock;
    QString m_frame;
};

// Load/FanOut/1500/PairedWithBareServer: one update of a public deck followed by 1,500 sockets
// of 1,500 users, until the last socket has it, alternating with the bare server sending the
// same frame to 1,500 sockets of its own. Counters: tavora_ms and bare_ms (medians) and ratio,
// the median of the per-pair ratios.
void fanOutPaired(benchmark::State& state, Fixture& fixture, int count)
{
    fixture.users(count);
    fixture.writer().exec(QStringLiteral(
        "insert into public.decks (id, user_id, is_public) select 'fan', id, true from "
        "auth.users where email = 'user0@example.org' on conflict (id) do nothing"));
    Subscribers subscribers(fixture, count);
    // Declared before its subscribers, so that at the end the clients close first and the server
    // after them.
    BareServer bare;
    Subscribers bareSubscribers(fixture, count, bare.url());
    if (!serveUntil([&] {
            return subscribers.m_joined.load() == count &&
                   bareSubscribers.m_connected.load() == count;
        })) {
        state.SkipWithError(
            ("only " + std::to_string(subscribers.m_joined.load()) + " sockets joined").c_str());
        return;
    }
    // Connected before the loop, so that the time to connect is not part of the measured span. The
    // update thread uses it while this thread serves, and is joined before the next round.
    std::unique_ptr<Database> database = Database::connect(fixture.connectionInfo());
    std::vector<double> tavora;
    std::vector<double> reference;
    std::vector<double> ratios;
    for (auto _ : state) {
        const qint64 expected = subscribers.m_received + count;
        subscribers.m_wakeAt = expected;
        std::chrono::steady_clock::time_point started;
        // Sent from another thread: the server's thread serves meanwhile.
        std::thread update([&] {
            started = std::chrono::steady_clock::now();
            database->exec(QStringLiteral(
                "update public.decks set view_count = view_count + 1 where id = 'fan'"));
        });
        const bool all = serveUntil([&] { return subscribers.m_received.load() >= expected; });
        // Taken before the join, which may have to wait for the database call to return.
        const auto arrived = std::chrono::steady_clock::now();
        // `started` is written by that thread, so it may be read only after the join.
        update.join();
        if (!all) {
            state.SkipWithError("not every subscriber received the change");
            break;
        }
        const double own = std::chrono::duration<double, std::milli>(arrived - started).count();

        const qint64 bareExpected = bareSubscribers.m_received + count;
        bareSubscribers.m_wakeAt = bareExpected;
        bare.m_sendStart = std::chrono::steady_clock::time_point{};
        // The frame is the change message just received from the backend. That gives both servers
        // the same size to send, and it is also what the subscribers count: they ignore texts
        // without the postgres_changes event.
        bare.broadcast(subscribers.last());
        if (!serveUntil([&] { return bareSubscribers.m_received.load() >= bareExpected; })) {
            state.SkipWithError("the bare server's frame did not reach every socket");
            break;
        }
        // From the first send to the moment this thread sees the full count. The backend's time
        // ends in the same way, so waking up this thread is part of both.
        const double plain = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - bare.m_sendStart.load())
                                 .count();
        tavora.push_back(own);
        reference.push_back(plain);
        // 30 ms against 12 ms give 2.5. The bound of a thousandth of a millisecond keeps the
        // division defined.
        ratios.push_back(own / std::max(plain, 1e-3));
    }
    state.counters["tavora_ms"] = median(tavora);
    state.counters["bare_ms"] = median(reference);
    state.counters["ratio"] = median(ratios);
}

// Black 40-point text on white, for the text recognition to read. Drawing text needs the
// QGuiApplication that main() makes first.
QByteArray textPng()
{
    QImage image(900, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Mitochondria 42"));
    // The painter has to be finished with the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 40 lines on each page, so the 20 pages that readP99() asks for hold 800. The writer begins with
// a page open, so newPage() is called from the second page on.
QByteArray textPdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        for (int line = 0; line < 40; ++line) {
            painter.drawText(200, 300 + line * 250,
                             QStringLiteral("Page %1, line %2: the cell is the unit of life.")
                                 .arg(page)
                                 .arg(line));
        }
    }
    // Ending the painter completes the document; before this, `bytes` is not a whole PDF.
    painter.end();
    return bytes;
}

enum class Background { None, LargestUpsert, OcrAndExtraction };

// User 0 reads its own deck while user 1 causes the load, so the readings show how far one
// client's work delays another's. The reader's requests follow one another, which makes a slow
// answer show up as one latency and not as a queue of them.
void readP99(benchmark::State& state, Fixture& fixture, Background background)
{
    makeDecks(fixture, 2);
    const auto& users = fixture.users(2);
    if (background == Background::OcrAndExtraction &&
        QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        state.SkipWithError("tesseract is not installed (scripts/setup installs it)");
        return;
    }
    const QByteArray png = textPng();
    const QByteArray pdf = textPdf(20);
    std::vector<double> latencies;
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        // Counts finished requests. The reads wait for the first one, so the load has passed
        // through the server once before they begin.
        std::atomic<int> backgroundRuns = 0;
        std::atomic<int> loadFinished = 0;
        std::atomic<int> backgroundFailures = 0;
        std::vector<std::thread> load;
        const auto loop = [&](const std::function<void(QNetworkAccessManager&)>& work) {
            // `work` is copied, as the function object passed in may be gone when `loop` returns.
            // The counters and the stop flag are shared by reference and outlive the threads,
            // which are joined within the iteration.
            load.emplace_back([&, work] {
                QNetworkAccessManager network;
                // Looked at between requests: a request under way when the flag is set is still
                // completed and counted.
                while (!stop) {
                    work(network);
                    ++backgroundRuns;
                }
                ++loadFinished;
                wakeServer();
            });
        };
        const auto headers = fixture.headersOf(users[1]);
        if (background == Background::LargestUpsert) {
            auto prefer = headers;
            prefer.append(qMakePair(QByteArray("Prefer"),
                                    QByteArray("resolution=merge-duplicates,return=minimal")));
            // Ids w1-c0 to w1-c9999, all in the deck of user 1. The body is built once, so after
            // the first request the same 10,000 rows are updated with the same values.
            QJsonArray rows = cardRows(1, 0, kLargestUpsert);
            const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
            loop([&, prefer, body](QNetworkAccessManager& network) {
                const Answer answer = request(
                    network, "POST",
                    fixture.url() + QStringLiteral("/rest/v1/cards?on_conflict=id"), body, prefer);
                backgroundFailures += answer.status == 201 ? 0 : 1;
            });
        } else if (background == Background::OcrAndExtraction) {
            const QByteArray ocr =
                QJsonDocument(
                    QJsonObject{
                        {QStringLiteral("action"), QStringLiteral("understand_image")},
                        {QStringLiteral("purpose"), QStringLiteral("ocr")},
                        {QStringLiteral("image_base64"), QString::fromLatin1(png.toBase64())}})
                    .toJson(QJsonDocument::Compact);
            const QByteArray extract =
                QJsonDocument(
                    QJsonObject{
                        {QStringLiteral("action"), QStringLiteral("extract_text")},
                        {QStringLiteral("kind"), QStringLiteral("pdf")},
                        {QStringLiteral("file_base64"), QString::fromLatin1(pdf.toBase64())}})
                    .toJson(QJsonDocument::Compact);
            // Two calls make two threads, so recognition and extraction run side by side and not
            // in turn.
            for (const QByteArray& body : {ocr, extract}) {
                loop([&, headers, body](QNetworkAccessManager& network) {
                    const Answer answer = request(
                        network, "POST", fixture.url() + QStringLiteral("/functions/v1/ai-service"),
                        body, headers);
                    // The service can also report an error in the body of a 200 answer, so both
                    // are checked.
                    backgroundFailures +=
                        (answer.status == 200 && !answer.body.contains("\"error\"")) ? 0 : 1;
                });
            }
        }
        // The reads start once the load is under way.
        serveUntil([&] { return background == Background::None || backgroundRuns.load() >= 1; });
        std::atomic<bool> readsDone = false;
        std::vector<double> own;
        int failedReads = 0;
        // The plain vector and counter need no lock: this thread alone writes them, and they are
        // read after the join.
        std::thread reader([&] {
            QNetworkAccessManager network;
            for (int i = 0; i < kReads; ++i) {
                const Answer answer =
                    request(network, "GET",
                            fixture.url() + QStringLiteral("/rest/v1/decks?select=id&id=eq.w0"), {},
                            fixture.headersOf(users[0]));
                failedReads += answer.status == 200 ? 0 : 1;
                own.push_back(answer.ms);
            }
            readsDone = true;
            wakeServer();
        });
        serveUntil([&] { return readsDone.load(); }, 600);
        reader.join();
        // Set after the last read, so that the load lasts for the whole series.
        stop = true;
        // The last background requests still need the server.
        serveUntil([&] { return loadFinished.load() == int(load.size()); }, 600);
        for (std::thread& thread : load) {
            thread.join();
        }
        latencies.insert(latencies.end(), own.begin(), own.end());
        if (failedReads > 0 || backgroundFailures > 0) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    // Taken over the reads of all iterations together: of 3 * 200 = 600 values, 0.99 gives index
    // 594, the sixth slowest.
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["median_ms"] = percentile(latencies, 0.5);
}

} // namespace
} // namespace tavora::backend

int main(int argc, char** argv)
{
    using namespace tavora::backend;
    // This variable and the next are read while the application object is made, so they have to be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The event dispatcher the backend's own program uses.
    qputenv("QT_NO_GLIB", "1");
    QGuiApplication app(argc, argv);
    // Removes the library's own options from the arguments; what is left over is reported as
    // unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Made after the application object and destroyed before it, since the server needs its event
    // loop and wakeServer() posts to it. The cases registered below hold a reference to the
    // fixture and run inside RunSpecifiedBenchmarks(), while it still exists.
    Fixture fixture;
    // Real time, because the work is spread over threads and processes that this thread's CPU time
    // would not show. `run` is copied into the lambda, as it is called long after add() has
    // returned.
    const auto add = [](const char* name, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    };
    // Both variants write the same card ids in the shared fixture, so rows left by one are updated
    // by the other.
    add("Load/Writes50/RestApi", [&](benchmark::State& s) { writes(s, fixture, false); });
    add("Load/Writes50/Direct", [&](benchmark::State& s) { writes(s, fixture, true); });
    // On a durable cluster, where each commit waits for its flush, with a database connection
    // for a writer in three.
    benchmark::RegisterBenchmark("Load/Writes50/PairedWithPgbench/Durable",
                                 [&](benchmark::State& s) {
                                     // Made inside the case, so the second cluster exists only
                                     // when this case runs. Its start and the sign-up of its users
                                     // lie before the measured loop.
                                     Fixture durable(true, 16);
                                     writesPaired(s, durable);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("Load/FanOut/1000",
                                 [&](benchmark::State& s) { fanOut(s, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
    // An odd number of rounds gives the median a true middle: index 10 of 21.
    benchmark::RegisterBenchmark("Load/FanOut/1500/PairedWithBareServer",
                                 [&](benchmark::State& s) { fanOutPaired(s, fixture, 1500); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(21);
    add("Load/ReadP99/Idle", [&](benchmark::State& s) { readP99(s, fixture, Background::None); });
    add("Load/ReadP99/DuringLargestUpsert",
        [&](benchmark::State& s) { readP99(s, fixture, Background::LargestUpsert); });
    add("Load/ReadP99/DuringOcrAndExtraction",
        [&](benchmark::State& s) { readP99(s, fixture, Background::OcrAndExtraction); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
