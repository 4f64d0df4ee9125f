// The public search over 100,000 public sets and 2,000 publications: one page of the backend's
// search_public_content as the App asks for it over loopback HTTP, beside the same call run
// directly in the database as the anonymous role.
//
//   tavora_public_search_bench
//
// Cases: every item (no query), one word, two words, a word nothing holds, a subject with the
// set kind, and the page after the last row of the first one.

#include "backend.h"
#include "database.h"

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

// Times one search call over a large seeded database in two ways: as an HTTP request to a running
// backend and as SQL on a direct connection. Both benchmarks take their arguments from cases(), by
// index. The first use of cases() builds the shared Fixture, which starts the backend in a
// temporary directory, signs up a user and seeds the tables under that user's id. This happens
// before a timed loop begins, and the data then serves all later runs.
constexpr int kPublicSets = 100'000;
constexpr int kPublications = 2'000;

// Members are destroyed in reverse order, so the network manager and the SQL connection go before
// the backend, and the directory holding its data goes last.
class Fixture {
public:
    Fixture()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot make a temporary directory");
        BackendOptions options;
        options.dataDir = m_dir.path();
        // Port 0 is the usual request for any free port, so post() takes the address from
        // publicUrl() and assumes no number.
        options.port = 0;
        // The sign-up runs once, ahead of the timed loops, so this count has no part in the
        // results.
        options.passwordIterations = 1000;
        m_backend = Backend::start(options);
        const QJsonObject session =
            QJsonDocument::fromJson(
                post(QStringLiteral("/auth/v1/signup"),
                     R"({"email":"search@example.org","password":"secret12"})")
                    .second)
                .object();
        // A failed sign-up leaves missing JSON values, which read as an empty string here and are
        // caught by the next check.
        const QString userId =
            session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
        if (userId.isEmpty())
            throw std::runtime_error("cannot sign up the benchmark user");
        // A host that is a path makes the PostgreSQL client use the socket in that directory, so
        // this connection does not pass through the HTTP layer.
        m_sql = Database::connect(
            QStringLiteral("host='%1/run' dbname='postgres' user=postgres").arg(m_dir.path()));
        seed(userId);
    }

    // Makes an asynchronous request look like a plain call by running a local event loop until the
    // reply finishes. Without an HTTP answer the status is 0, so callers that compare it with 200
    // see a failure.
    QPair<int, QByteArray> post(const QString& path, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(m_backend->publicUrl() + path));
        request.setRawHeader("apikey", m_backend->anonKey());
        request.setRawHeader("Content-Type", "application/json");
        QNetworkReply* reply = m_network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The finished signal is not sent twice: waiting for it after the reply is done would
        // block forever.
        if (!reply->isFinished())
            loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // The deletion is carried out by a later event loop, such as the one in the next post().
        reply->deleteLater();
        return {status, answer};
    }

    Database& sql() { return *m_sql; }

private:
    // Fills decks, cards and publications from row numbers. SQL arrays count from 1, hence the 1 +
    // before the remainder: deck 8 is named Cell anatomy 8. The word biology is in every tenth
    // deck name, 10,000 in all, and cell with biology in every fortieth, 2,500. Keep the space in
    // g % 8: arg() would take a percent sign followed directly by a digit as a placeholder.
    void seed(const QString& userId)
    {
        Database& db = *m_sql;
        // Words from a small vocabulary, so that a word matches a share of the rows.
        db.exec(QStringLiteral(
            "insert into public.decks (id, user_id, name, description, subject, tags, is_public, "
            "updated_at) "
            "select 'deck-' || g, $1::uuid, "
            "  (array['Cell','Roman','French','Algebra','Organic','World','Modern','Ancient'])"
            "[1 + g % 8] || ' ' || (array['biology','history','verbs','equations','chemistry',"
            "'geography','poetry','law','anatomy','economics'])[1 + g % 10] || ' ' || g, "
            "  'Deck number ' || g || ' for revision', "
            "  (array['Sciences','History','Languages','Mathematics','Other'])[1 + g % 5], "
            "  array['exam', 'week' || (g % 52)], true, "
            "  now() - make_interval(secs => g) "
            "from generate_series(1, %1) as g")
                    .arg(kPublicSets),
                {userId});
        // Two cards for each deck, 200,000 in all. They name their deck by the id made above, so
        // both statements must build it alike.
        db.exec(QStringLiteral(
            "insert into public.cards (id, user_id, deck_id, prompt, answer) "
            "select 'card-' || g || '-' || k, $1::uuid, 'deck-' || g, 'Question ' || k, 'Answer' "
            "from generate_series(1, %1) as g, generate_series(1, 2) as k")
                    .arg(kPublicSets),
                {userId});
        // Kind and title use the same remainder, so notes are about biology, mind maps history and
        // folders poetry. Steps of 50 seconds stretch the 2,000 publications over the same 100,000
        // seconds as the decks, which mixes the two kinds when sorted by time.
        db.exec(QStringLiteral(
            "insert into public.public_artifacts (user_id, source_type, source_id, title, "
            "description, storage_path, search_text, item_counts, updated_at) "
            "select $1::uuid, (array['note','mindmap','folder'])[1 + g % 3], 'src-' || g, "
            "  'Published ' || (array['biology','history','poetry'])[1 + g % 3] || ' ' || g, "
            "  'A publication', $1 || '/note/src-' || g || '/file', 'cells and more', "
            "  '{\"total\": 1}', now() - make_interval(secs => g * 50) "
            "from generate_series(1, %1) as g")
                    .arg(kPublications),
                {userId});
        // Gives the query planner statistics for the rows just loaded and does the cleanup now,
        // not during a measurement. PostgreSQL refuses VACUUM inside a transaction, so these run
        // as separate statements.
        db.exec(QStringLiteral("vacuum analyze public.decks"));
        db.exec(QStringLiteral("vacuum analyze public.cards"));
        db.exec(QStringLiteral("vacuum analyze public.public_artifacts"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Database> m_sql;
    QNetworkAccessManager m_network;
};

Fixture& fixture()
{
    // Built on the first call, which must come after main has made the QCoreApplication, as the
    // constructor already sends a request and runs an event loop.
    static Fixture made;
    return made;
}

struct SearchCase {
    const char* name;
    QJsonObject arguments;
};

// Filters not given are sent as explicit nulls, so the calls built here name the same six
// arguments and differ in values alone.
QJsonObject arguments(const QString& query, const QJsonValue& subject = QJsonValue::Null,
                      const QJsonValue& kind = QJsonValue::Null)
{
    return QJsonObject{{QStringLiteral("p_query"), query},
                       {QStringLiteral("p_subject"), subject},
                       {QStringLiteral("p_content_type"), kind},
                       {QStringLiteral("p_school_id"), QJsonValue::Null},
                       {QStringLiteral("p_page"), 0},
                       {QStringLiteral("p_page_size"), 30}};
}

// The page after the first page's last row, as the App asks for "Load more".
QJsonObject nextPageArguments()
{
    QJsonObject first = arguments(QString());
    const auto [status, body] = fixture().post(QStringLiteral("/rest/v1/rpc/search_public_content"),
                                               QJsonDocument(first).toJson(QJsonDocument::Compact));
    const QJsonArray rows = QJsonDocument::fromJson(body).array();
    // An answer that is not a JSON array gives an empty list, so this check also guards the use of
    // last() below.
    if (status != 200 || rows.isEmpty())
        throw std::runtime_error("the first page did not arrive");
    const QJsonObject last = rows.last().toObject();
    // Time, kind and id of the last row together mark the place to go on from; time alone could be
    // shared by a deck and a publication. p_page stays 0.
    first.insert(QStringLiteral("p_after_updated_at"), last.value(QStringLiteral("updated_at")));
    first.insert(QStringLiteral("p_after_content_type"), last.value(QStringLiteral("content_type")));
    first.insert(QStringLiteral("p_after_id"), last.value(QStringLiteral("id")));
    return first;
}

const std::vector<SearchCase>& cases()
{
    // The benchmarks pick entries by position, so a case added here also needs a wider DenseRange
    // at the registrations. Being static, the next page arguments are fetched once and shared by
    // both benchmarks.
    static const std::vector<SearchCase> all = {
        {"all", arguments(QString())},
        {"one word", arguments(QStringLiteral("biology"))},
        {"two words", arguments(QStringLiteral("cell biology"))},
        {"no match", arguments(QStringLiteral("zyxwvut"))},
        {"subject and kind", arguments(QString(), QStringLiteral("History"), QStringLiteral("deck"))},
        {"next page", nextPageArguments()},
    };
    return all;
}

// The same call in SQL: named arguments, as the REST layer builds it.
QString sqlCall(const QJsonObject& args, QList<SqlParam>& params)
{
    QStringList passed;
    // Arguments not listed here are cast to text.
    const QHash<QString, QString> types{{QStringLiteral("p_page"), QStringLiteral("integer")},
                                        {QStringLiteral("p_page_size"), QStringLiteral("integer")},
                                        {QStringLiteral("p_after_updated_at"),
                                         QStringLiteral("timestamptz")}};
    for (auto it = args.begin(); it != args.end(); ++it) {
        // Stays at its default when the JSON value is null, as neither branch below applies.
        SqlParam value;
        if (it.value().isString())
            value = it.value().toString();
        else if (it.value().isDouble())
            value = QString::number(it.value().toInt());
        params.append(value);
        passed << QStringLiteral("%1 => $%2::%3")
                      .arg(it.key())
                      .arg(params.size())
                      .arg(types.value(it.key(), QStringLiteral("text")));
    }
    return QStringLiteral("select * from public.search_public_content(%1)").arg(passed.join(u", "));
}

void restSearch(benchmark::State& state)
{
    const SearchCase& c = cases()[size_t(state.range(0))];
    state.SetLabel(c.name);
    // Serialised once before the loop, so building the request text is not timed.
    const QByteArray body = QJsonDocument(c.arguments).toJson(QJsonDocument::Compact);
    qint64 rows = 0;
    for (auto _ : state) {
        const auto [status, answer] =
            fixture().post(QStringLiteral("/rest/v1/rpc/search_public_content"), body);
        if (status != 200) {
            state.SkipWithError(("search answered " + QString::number(status) + ' ' +
                                 QString::fromUtf8(answer))
                                    .toStdString()
                                    .c_str());
            return;
        }
        // Parsing the answer falls inside the timing, so the result covers the round trip and the
        // decoding of the rows.
        rows = QJsonDocument::fromJson(answer).array().size();
    }
    state.counters["rows"] = double(rows);
}

void sqlSearch(benchmark::State& state)
{
    const SearchCase& c = cases()[size_t(state.range(0))];
    state.SetLabel(c.name);
    QList<SqlParam> params;
    const QString call = sqlCall(c.arguments, params);
    Database& db = fixture().sql();
    qint64 rows = 0;
    for (auto _ : state) {
        // The transaction and the role change are setup, not search, so the clock stops around
        // them.
        state.PauseTiming();
        db.exec(QStringLiteral("begin"));
        // set local lasts until the transaction ends, so the search runs with the rights of anon
        // and the commit returns the connection to its own role.
        db.exec(QStringLiteral("set local role anon"));
        state.ResumeTiming();
        rows = db.exec(call, params).rowCount();
        state.PauseTiming();
        db.exec(QStringLiteral("commit"));
        // The clock has to be running again when the pass ends, as the loop stops it after the
        // last one.
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// DenseRange includes both ends, giving six runs, one per case. Real time is used because the
// thread mostly waits for the server, which its own CPU time would not show.
BENCHMARK(restSearch)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(sqlSearch)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace
} // namespace tavora::backend

int main(int argc, char** argv)
{
    // Needed by the network manager and the local event loops; no window is opened, so the core
    // application is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
