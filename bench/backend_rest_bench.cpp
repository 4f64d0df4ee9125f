// Requests per second of the local backend for the App's batch card upsert, over loopback
// HTTP, against a server on its own durable PostgreSQL cluster in a temporary folder.
//
//   tavora_backend_bench --benchmark_filter=Rest
//
// Each request sends N cards of one deck with Prefer: resolution=merge-duplicates and
// on_conflict=id, as the library push does; after the first round every row exists, so the
// steady state is the update path. Counters: requests_per_s, cards_per_s.

#include "backend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace tavora::backend {
namespace {

// Sets up one signed-in user and one deck, then times repeated card upserts against that state.
// The Fixture constructor starts the backend and keeps the access token, and post() carries the
// set-up calls as well as the measured ones, blocking until each reply has finished. upsertCards()
// sends the same prepared body in every iteration and accepts nothing but status 201. main() makes
// the application object before the fixture, because post() needs Qt's event handling, and both
// registered batch sizes share that one fixture.
class Fixture {
public:
    // The order matters: post() reads m_backend, so the backend starts first, and the deck request
    // needs the token from the sign-up. Any failure throws, so no benchmark runs on a half-made
    // set-up.
    Fixture()
    {
        if (!m_dir.isValid()) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        BackendOptions options;
        options.dataDir = m_dir.path();
        options.port = 0;
        options.passwordIterations = 1000; // one sign-up; not what is measured
        m_backend = Backend::start(options);
        // The status is not looked at here. A refused or failed sign-up leaves no access_token in
        // the parsed object, which gives an empty m_token and is caught by the check below.
        const QJsonObject session =
            QJsonDocument::fromJson(post(QStringLiteral("/auth/v1/signup"),
                                         R"({"email":"bench@example.org","password":"secret12"})",
                                         {})
                                        .second)
                .object();
        m_token = session.value(QStringLiteral("access_token")).toString().toUtf8();
        if (m_token.isEmpty()) {
            throw std::runtime_error("cannot sign up the benchmark user");
        }
        // The id must equal the deck_id that cardBatch() writes into each card.
        if (post(QStringLiteral("/rest/v1/decks"), R"({"id":"bench-deck","name":"Bench"})", {})
                .first != 201) {
            throw std::runtime_error("cannot make the benchmark deck");
        }
    }

    // Status and body of one request, waited for on a local event loop.
    QPair<int, QByteArray> post(const QString& path, const QByteArray& body,
                                const QList<QPair<QByteArray, QByteArray>>& extra)
    {
        QNetworkRequest request(QUrl(m_backend->publicUrl() + path));
        request.setRawHeader("apikey", m_backend->anonKey());
        request.setRawHeader("Content-Type", "application/json");
        // The token is empty only during the sign-up itself, which therefore goes out with the API
        // key alone.
        if (!m_token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + m_token);
        }
        // Set last, so an extra header replaces one of the same name from above.
        for (const auto& [name, value] : extra) {
            request.setRawHeader(name, value);
        }
        QNetworkReply* reply = m_network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Entering the loop after the reply has finished would wait for a signal that has already
        // passed. Nothing handles events between the connect and this check, so the signal cannot
        // slip in between.
        if (!reply->isFinished()) {
            loop.exec();
        }
        // Without an HTTP response the attribute is an invalid QVariant and the status becomes 0,
        // so callers that compare with 201 also catch connection failures.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return {status, answer};
    }

private:
    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the backend object that keeps its data there is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    QNetworkAccessManager m_network;
    QByteArray m_token;
};

// The ids depend only on the index, so equal counts give equal bodies and the batches overlap: a
// batch of 1 writes bench-card-0, and a batch of 100 writes bench-card-0 to bench-card-99.
QByteArray cardBatch(int count)
{
    QJsonArray cards;
    for (int i = 0; i < count; ++i) {
        cards.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("bench-card-%1").arg(i)},
            {QStringLiteral("deck_id"), QStringLiteral("bench-deck")},
            {QStringLiteral("prompt"), QStringLiteral("What is the capital of country %1?").arg(i)},
            {QStringLiteral("answer"), QStringLiteral("City number %1").arg(i)},
            {QStringLiteral("options"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}},
            {QStringLiteral("status"), QStringLiteral("neutral")},
            {QStringLiteral("review_interval"), i % 30},
            {QStringLiteral("deleted"), false},
            {QStringLiteral("sort_order"), i},
            {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        });
    }
    return QJsonDocument(cards).toJson(QJsonDocument::Compact);
}

void upsertCards(benchmark::State& state, Fixture& fixture)
{
    const int count = int(state.range(0));
    // Built before the loop, so that making the JSON is not part of the measured time.
    const QByteArray body = cardBatch(count);
    const QList<QPair<QByteArray, QByteArray>> prefer{
        {"Prefer", "resolution=merge-duplicates,return=minimal"}};
    const QString path = QStringLiteral("/rest/v1/cards?on_conflict=id");
    for (auto _ : state) {
        const auto [status, answer] = fixture.post(path, body, prefer);
        if (status != 201) {
            state.SkipWithError(
                ("upsert answered " + QString::number(status) + ' ' + QString::fromUtf8(answer))
                    .toStdString()
                    .c_str());
            // SkipWithError() does not leave a range-based loop by itself, so the break is needed.
            break;
        }
    }
    // kIsRate divides by the elapsed time: 50 requests of 100 cards in 2 s give 25 requests_per_s
    // and 2,500 cards_per_s.
    state.counters["requests_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cards_per_s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}

} // namespace
} // namespace tavora::backend

int main(int argc, char** argv)
{
    using namespace tavora::backend;
    // The event dispatcher the backend's own program uses.
    qputenv("QT_NO_GLIB", "1");
    // Made after QT_NO_GLIB is set, since Qt reads that variable when it creates the event
    // dispatcher.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Fixture fixture;
    // The lambda holds a reference to the fixture, which must live until RunSpecifiedBenchmarks()
    // returns. Real time is used because this thread mostly waits for the server, and its own CPU
    // time would leave that out.
    benchmark::RegisterBenchmark(
        "Rest/UpsertCards", [&fixture](benchmark::State& state) { upsertCards(state, fixture); })
        ->Arg(1)
        ->Arg(100)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
