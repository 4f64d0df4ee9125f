// Realtime fan-out of the local backend: one row change delivered to 50 websocket subscribers
// on loopback, from the commit to the last subscriber's message.
//
//   tavora_backend_bench --benchmark_filter=Realtime
//
// Starts a private PostgreSQL cluster in a temporary directory (initdb, a few seconds), signs
// up the readers and has each join a channel that follows the updates of one public deck.
// FanOut/DistinctReaders/50: every subscriber is another user, so each is checked under row-level
// security on its own; FanOut/OneReader/50: all subscribers are the same user.
// Counter events_per_second: messages delivered per second of wall time.
//
// Push1000/OneUser/20 and Push1000/DistinctReaders/20: 20 subscribers follow the cards of the
// public deck while its owner upserts 1,000 of them in one request, as the library push does;
// the time runs from the request until the last of the 20,000 messages has arrived, and a
// repetition whose count falls short fails. The subscribers are the owner on 20 sockets, or 20
// other users who read the cards because the deck is public. Counters: push_ms, until the
// request's answer; events, the messages delivered.

#include "backend.h"
#include "database.h"
#include "pg_cluster.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tavora::backend {
namespace {

constexpr int kSubscribers = 50;
constexpr int kPushSubscribers = 20;
constexpr int kPushCards = 1000;
constexpr auto kSecret = "bench-secret-that-is-long-enough-for-hs256-signing";

bool waitUntil(const std::function<bool()>& done, int seconds = 20)
{
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

class Fixture {
public:
    Fixture()
    {
        if (!m_dir.isValid()) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        // The database user passes through to its own directories.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
        const QString data = m_dir.filePath(QStringLiteral("postgres"));
        PgCluster::initialise(data, false);
        m_cluster = std::make_unique<PgCluster>(data, m_dir.filePath(QStringLiteral("run")));
        m_cluster->start(false);
        BackendOptions options;
        options.databaseUrl = m_cluster->connectionInfo();
        options.port = 0;
        options.jwtSecret = kSecret;
        options.outboxDir = m_dir.filePath(QStringLiteral("outbox"));
        options.storageDir = m_dir.filePath(QStringLiteral("storage"));
        options.passwordIterations = 1000;
        // One user on every socket is one of the cases timed.
        options.realtimeSocketsPerUser = kSubscribers;
        m_backend = Backend::start(options);
        m_writer = Database::connect(m_cluster->connectionInfo());

        for (int i = 0; i < kSubscribers; ++i) {
            m_tokens.append(signUp(QStringLiteral("reader%1@example.org").arg(i)));
        }
        // The first reader owns the deck: his token pushes its cards.
        m_writer->exec(QStringLiteral("insert into public.decks (id, user_id, is_public) "
                                      "select 'd-bench', id, true from auth.users "
                                      "where email = 'reader0@example.org'"));
    }

    ~Fixture()
    {
        m_sockets.clear();
        m_backend.reset();
        m_writer.reset();
        m_cluster.reset();
    }

    // Connects `count` sockets, as distinct users or all as the first one, each following
    // `listener`.
    void subscribe(bool distinct, int count = kSubscribers,
                   const QJsonObject& listener = {
                       {QStringLiteral("event"), QStringLiteral("UPDATE")},
                       {QStringLiteral("schema"), QStringLiteral("public")},
                       {QStringLiteral("table"), QStringLiteral("decks")}})
    {
        m_sockets.clear();
        m_received = 0;
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            QUrl url(
                QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(m_backend->port()));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(m_backend->anonKey()));
            query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
            url.setQuery(query);
            QWebSocket* raw = socket.get();
            bool joined = false;
            QObject::connect(raw, &QWebSocket::textMessageReceived, [&joined](const QString& text) {
                joined = joined || text.contains(QLatin1String("phx_reply"));
            });
            raw->open(url);
            if (!waitUntil([raw] { return raw->state() == QAbstractSocket::ConnectedState; })) {
                throw std::runtime_error("websocket did not connect");
            }
            const QJsonObject join{
                {QStringLiteral("topic"), QStringLiteral("realtime:bench")},
                {QStringLiteral("event"), QStringLiteral("phx_join")},
                {QStringLiteral("payload"),
                 QJsonObject{
                     {QStringLiteral("config"),
                      QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{listener}}}},
                     {QStringLiteral("access_token"), m_tokens[distinct ? i : 0]}}},
                {QStringLiteral("ref"), QStringLiteral("1")}};
            raw->sendTextMessage(
                QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
            if (!waitUntil([&joined] { return joined; })) {
                throw std::runtime_error("join was not answered");
            }
            QObject::disconnect(raw, nullptr, nullptr, nullptr);
            QObject::connect(raw, &QWebSocket::textMessageReceived, [this](const QString& text) {
                if (text.contains(QLatin1String("\"postgres_changes\""))) {
                    ++m_received;
                }
            });
            m_sockets.push_back(std::move(socket));
        }
    }

    // One update of the deck, then wait until every subscriber has it.
    void changeAndWait()
    {
        const qint64 expected = m_received + kSubscribers;
        m_writer->exec(QStringLiteral("update public.decks set view_count = view_count + 1 "
                                      "where id = 'd-bench'"));
        if (!waitUntil([&] { return m_received >= expected; })) {
            throw std::runtime_error("not every subscriber received the change");
        }
    }

    // The owner's upsert of kPushCards cards of the deck, round `round`, then a wait until every
    // subscriber has every change. Milliseconds until the answer and until the last message.
    std::pair<double, double> pushAndWait(int round)
    {
        QJsonArray cards;
        for (int i = 0; i < kPushCards; ++i) {
            cards.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("bench-card-%1").arg(i)},
                {QStringLiteral("deck_id"), QStringLiteral("d-bench")},
                {QStringLiteral("prompt"), QStringLiteral("Question %1 of the benchmark").arg(i)},
                {QStringLiteral("answer"), QStringLiteral("Answer %1, round %2").arg(i).arg(round)},
                {QStringLiteral("sort_order"), i}});
        }
        const QByteArray body = QJsonDocument(cards).toJson(QJsonDocument::Compact);
        QNetworkRequest request(
            QUrl(m_backend->publicUrl() + QStringLiteral("/rest/v1/cards?on_conflict=id")));
        request.setRawHeader("apikey", m_backend->anonKey());
        request.setRawHeader("Authorization", "Bearer " + m_tokens[0].toUtf8());
        request.setRawHeader("Prefer", "resolution=merge-duplicates,return=minimal");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const qint64 expected = m_received + qint64(m_sockets.size()) * kPushCards;
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = m_network.post(request, body);
        double answered = -1;
        QObject::connect(reply, &QNetworkReply::finished,
                         [&answered, &timer] { answered = double(timer.nsecsElapsed()) / 1e6; });
        const bool all = waitUntil([&] { return answered >= 0 && m_received >= expected; }, 60);
        const double last = double(timer.nsecsElapsed()) / 1e6;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        if (status != 201) {
            throw std::runtime_error("the push was answered " + std::to_string(status));
        }
        if (!all) {
            throw std::runtime_error("not every subscriber received every change");
        }
        return {answered, last};
    }

    qint64 received() const { return m_received; }

private:
    QString signUp(const QString& email)
    {
        QNetworkRequest request(QUrl(m_backend->publicUrl() + QStringLiteral("/auth/v1/signup")));
        request.setRawHeader("apikey", m_backend->anonKey());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const QJsonObject body{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), QStringLiteral("secret12")}};
        QNetworkReply* reply =
            m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        waitUntil([reply] { return reply->isFinished(); });
        const QString token = QJsonDocument::fromJson(reply->readAll())
                                  .object()
                                  .value(QStringLiteral("access_token"))
                                  .toString();
        reply->deleteLater();
        if (token.isEmpty()) {
            throw std::runtime_error("sign-up failed");
        }
        return token;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PgCluster> m_cluster;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Database> m_writer;
    QNetworkAccessManager m_network;
    QStringList m_tokens;
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
    qint64 m_received = 0;
};

void fanOut(benchmark::State& state, Fixture& fixture, bool distinct)
{
    fixture.subscribe(distinct);
    for (auto _ : state) {
        fixture.changeAndWait();
    }
    state.counters["events_per_second"] =
        benchmark::Counter(double(state.iterations()) * kSubscribers, benchmark::Counter::kIsRate);
}

void push(benchmark::State& state, Fixture& fixture, bool distinct)
{
    fixture.subscribe(distinct, kPushSubscribers,
                      {{QStringLiteral("event"), QStringLiteral("*")},
                       {QStringLiteral("schema"), QStringLiteral("public")},
                       {QStringLiteral("table"), QStringLiteral("cards")},
                       {QStringLiteral("filter"), QStringLiteral("deck_id=eq.d-bench")}});
    static int round = 0;
    double answered = 0;
    const qint64 before = fixture.received();
    for (auto _ : state) {
        try {
            const auto [answer, last] = fixture.pushAndWait(++round);
            answered += answer;
            state.SetIterationTime(last / 1000);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.counters["push_ms"] = answered / double(state.iterations());
    state.counters["events"] = double(fixture.received() - before) / double(state.iterations());
}

double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace
} // namespace tavora::backend

int main(int argc, char** argv)
{
    using namespace tavora::backend;
    // The event dispatcher the backend's own program uses.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Fixture fixture;
    const auto add = [&fixture](const char* name, bool distinct) {
        benchmark::RegisterBenchmark(
            name,
            [&fixture, distinct](benchmark::State& state) { fanOut(state, fixture, distinct); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    };
    add("Realtime/FanOut/DistinctReaders/50", true);
    add("Realtime/FanOut/OneReader/50", false);
    // The first round inserts the cards, every later one updates them.
    const auto addPush = [&fixture](const char* name, bool distinct) {
        benchmark::RegisterBenchmark(
            name, [&fixture, distinct](benchmark::State& state) { push(state, fixture, distinct); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(7)
            ->ComputeStatistics("min", fastest)
            ->ReportAggregatesOnly(true);
    };
    addPush("Realtime/Push1000/OneUser/20", false);
    addPush("Realtime/Push1000/DistinctReaders/20", true);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
