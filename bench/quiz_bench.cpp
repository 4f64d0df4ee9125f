// A live quiz against the local backend: one host and 100 scripted players through 10
// questions, every client on a websocket of its own following the session's channel as the
// App does ("game-" and the code; the session, players, answers and questions).
//
//   tavora_quiz_bench
//
// Runs the real tavora-backend program on a data folder of its own (default options), so that
// its CPU time and its database's are read from /proc apart from the clients'. Per question:
// every player answers at once, the host shows the results, grades every answer one after
// the other, shows the leaderboard and starts the next one. The argument is the host's pace:
// 10 grades a second (a quick host clicking through), or 0 for as fast as the backend answers.
//
// Counters:
//   grade_p50_ms, grade_p99_ms, grade_max_ms: from the host's grade request until a client
//     has the answer's changed row, over every grade and every client (101 x 1,000);
//   result_p99_ms: from the host's "show results" until a client has the session's change;
//   grades_per_s: the host's grading rate;
//   cpu_cores: CPU time of tavora-backend and its PostgreSQL processes per second of the game;
//   cpu_cores_grading: the same over the grading spans only.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// The host is not counted here. It holds client 0 and the players hold 1 to 100, so loops over
// every client run to kPlayers inclusive, and a change sent to everyone makes kPlayers + 1 = 101
// deliveries.
constexpr int kPlayers = 100;
constexpr int kQuestions = 10;

// Runs the Qt event loop of this one thread until the condition holds, and answers false once the
// time is up. Replies, socket messages and the heartbeat timer are all handled inside these waits,
// so counters they change need no lock, and a plain blocking sleep in their place would stop every
// client.
bool waitUntil(const std::function<bool()>& done, int seconds = 60)
{
    QDeadlineTimer deadline(seconds * 1000);
    // The condition is tested before the deadline, so one that became true during the last pass
    // still counts as reached.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Takes the values by copy because sorting would otherwise reorder the caller's samples.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The rank is cut down to an index: with 1,010 values and a share of 0.99 it is 999, the
    // thousandth smallest. A share of 1.0 gives an index one past the end, which the minimum
    // brings back to the largest value.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// User and system time of one process, in seconds; 0 when it is gone.
double processCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The user time sits at index 11 and the system time at 12, so at least 13 entries must be
    // there before either is read.
    if (fields.size() < 13)
        return 0;
    // The kernel counts in clock ticks. At 100 ticks a second, 250 user and 50 system ticks make
    // 3.0 seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Gives 0 when the process ended between the listing of /proc and this read, which is ordinary
// while database processes come and go.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name may itself hold spaces and parentheses, so the text is cut after its last
    // closing one. What follows starts with the state at index 0 and the parent's process id at
    // index 1.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// The server and its database: the program, the postmaster and the postmaster's children.
double serverCpu(qint64 server, qint64 postmaster)
{
    double total = processCpu(server) + processCpu(postmaster);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    // Besides processes, /proc has folders with names that are not numbers; the conversion flag
    // drops those. The postmaster is left out because the total already has it.
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid != postmaster && parentOf(pid) == postmaster)
            total += processCpu(pid);
    }
    return total;
}

// Owns the backend process and its data folder for one game. The constructor returns only when the
// backend listens and its key and postmaster id have been read, so a finished object can be used
// at once.
class Server {
public:
    Server()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot make a temporary folder");
        // QTemporaryDir makes a folder that only its owner can enter. The added execute bits let
        // other accounts pass through to paths below it, without letting them list it.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ExeOther |
                                                QFileDevice::ExeGroup);
        // With both output streams merged, the listening line is found whichever one it is printed
        // to, and the error text below holds everything the program said.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, which is why the address has to be read from
        // the output. The connection limit is raised because all 101 websockets and the HTTP
        // connections come from one address.
        m_process.start(QStringLiteral(TAVORA_BACKEND_PROGRAM),
                        {QStringLiteral("--data"), m_dir.filePath(QStringLiteral("data")),
                         QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--connections-per-address"), QStringLiteral("2000")});
        QByteArray output;
        const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
        // The output arrives in pieces, so it is gathered and searched as a whole each time. The
        // wait also ends when the process stops, so a failed start is reported at once and not
        // after the full 120 seconds.
        if (!waitUntil([&] {
                output += m_process.readAll();
                return listening.match(QString::fromUtf8(output)).hasMatch() ||
                       m_process.state() == QProcess::NotRunning;
            }, 120))
            throw std::runtime_error("tavora-backend did not start");
        const auto match = listening.match(QString::fromUtf8(output));
        // The wait may have ended because the process stopped, so only a match proves that the
        // backend is listening.
        if (!match.hasMatch())
            throw std::runtime_error("tavora-backend stopped: " + output.toStdString());
        url = match.captured(1);
        QFile key(m_dir.filePath(QStringLiteral("data/anon-key")));
        key.open(QIODevice::ReadOnly);
        // Trimmed because the key goes into a request header and a URL as it is, where a line end
        // from the file would not belong.
        anonKey = key.readAll().trimmed();
        QFile pidFile(m_dir.filePath(QStringLiteral("data/postgres/postmaster.pid")));
        pidFile.open(QIODevice::ReadOnly);
        // PostgreSQL writes the postmaster's process id on the first line of this file.
        postmaster = pidFile.readLine().trimmed().toLongLong();
    }

    ~Server()
    {
        // Asks the process to end and gives it up to 30 seconds, so that it can finish before its
        // data folder is removed.
        m_process.terminate();
        m_process.waitForFinished(30000);
    }

    // The value is a running total since the processes started, so only the difference between two
    // readings says anything about a span.
    double cpu() const { return serverCpu(m_process.processId(), postmaster); }

    QString url;
    QByteArray anonKey;
    qint64 postmaster = 0;

private:
    // Declared before the process and therefore destroyed after it: the folder must outlast the
    // program that writes into it.
    QTemporaryDir m_dir;
    QProcess m_process;
};

struct Client {
    QString token;
    QString userId;
    QString playerId;
    std::unique_ptr<QWebSocket> socket;
};

// Drives the host and all players from one thread. The order is constructor (accounts), setUp
// (session, players, sockets), then play; the public figures at the end are complete only when
// play has returned without throwing.
class Game {
public:
    explicit Game(Server& server) : m_server(server)
    {
        for (auto& n : m_networks)
            n = std::make_unique<QNetworkAccessManager>();
        m_clients.resize(kPlayers + 1);
        for (int i = 0; i <= kPlayers; ++i) {
            const QJsonObject session =
                call("POST", QStringLiteral("/auth/v1/signup"),
                     QJsonObject{{"email", QStringLiteral("quiz%1@example.org").arg(i)},
                                 {"password", "secret12"}},
                     {})
                    .object();
            m_clients[i].token = session.value("access_token").toString();
            // A refused or unanswered sign-up yields no JSON token, so this one check covers both.
            if (m_clients[i].token.isEmpty())
                throw std::runtime_error("sign-up failed");
        }
    }

    // Sends a request and runs the event loop until it is finished, so change messages for any
    // client can be handled before this returns. The status stays 0 when no HTTP answer came.
    QJsonDocument call(const QByteArray& method, const QString& path, const QJsonValue& body,
                       const QString& token, int* status = nullptr)
    {
        QNetworkReply* reply = send(method, path, body, token);
        waitUntil([reply] { return reply->isFinished(); });
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
        // The body has been read by now; the reply is freed later by the event loop, as Qt asks
        // for network replies.
        reply->deleteLater();
        return answer;
    }

    // Starts the request without waiting, which lets a hundred players have answers under way
    // together. The caller has to free the reply.
    QNetworkReply* send(const QByteArray& method, const QString& path, const QJsonValue& body,
                        const QString& token)
    {
        QNetworkRequest request(QUrl(m_server.url + path));
        request.setRawHeader("apikey", m_server.anonKey);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // A body that is neither an object nor an array, such as the null value of the GET
        // request, is sent as no bytes at all.
        const QByteArray bytes = body.isObject()  ? QJsonDocument(body.toObject()).toJson()
                                 : body.isArray() ? QJsonDocument(body.toArray()).toJson()
                                                  : QByteArray();
        // One QNetworkAccessManager opens only a few parallel HTTP/1.1 connections to a host and
        // queues the rest. Taking the eight in turn gives each 12 or 13 of a round of 100 answers,
        // so fewer wait on the client's side.
        QNetworkAccessManager& network = *m_networks[m_next++ % m_networks.size()];
        return network.sendCustomRequest(request, method, bytes);
    }

    // Calls a database function as the given client and throws on any status but 200 or 204, so a
    // failed step ends the game instead of spoiling its figures. With 204 there is no body and the
    // document is null.
    QJsonDocument rpc(const char* name, const QJsonObject& arguments, int client)
    {
        int status = 0;
        QJsonDocument answer = call("POST", QStringLiteral("/rest/v1/rpc/") + QLatin1String(name),
                                    arguments, m_clients[client].token, &status);
        if (status != 200 && status != 204)
            throw std::runtime_error(std::string(name) + " answered " + std::to_string(status));
        return answer;
    }

    void setUp()
    {
        const QJsonObject session = rpc("create_game_session",
                                        {{"p_deck_id", "bench"},
                                         {"p_timer_seconds", 60},
                                         {"p_host_plays", false},
                                         {"p_correction_mode", "manual"},
                                         {"p_display_name", "Host"}},
                                        0)
                                        .object();
        // The session's id is also the code players join with, and the sockets' topic and filters
        // are built from it, so it must be set before either step.
        m_code = session.value("id").toString();
        for (int i = 1; i <= kPlayers; ++i) {
            const QJsonObject joined =
                rpc("join_game_session",
                    {{"p_code", m_code}, {"p_display_name", QStringLiteral("Player %1").arg(i)}},
                    i)
                    .object();
            m_clients[i].playerId =
                joined.value("player").toObject().value("id").toString();
            if (m_clients[i].playerId.isEmpty())
                throw std::runtime_error("join failed");
        }
        // The sockets open after all players have joined, so the joins themselves cause no traffic
        // on them.
        for (int i = 0; i <= kPlayers; ++i)
            connectClient(i);
        // A socket that sends nothing for a minute is closed.
        QObject::connect(&m_heartbeat, &QTimer::timeout, &m_heartbeat, [this] {
            for (const Client& c : m_clients)
                if (c.socket)
                    c.socket->sendTextMessage(QStringLiteral(
                        R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"hb"})"));
        });
        // Every 20 seconds keeps well within the minute. The timer fires only while the event loop
        // runs, which the waits in every call provide.
        m_heartbeat.start(20000);
    }

    // Opens one client's socket and joins the session's channel, returning only when the join is
    // answered. Changes made earlier might be missed by this client, and play counts on every
    // client getting each one.
    void connectClient(int index)
    {
        auto socket = std::make_unique<QWebSocket>();
        QUrl url(m_server.url);
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(m_server.anonKey));
        query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
        url.setQuery(query);
        QWebSocket* raw = socket.get();
        // Shared with the message handler, which lives as long as the socket and so outlives this
        // call; a plain local flag would be gone when the next reply came.
        auto joined = std::make_shared<bool>(false);
        QObject::connect(raw, &QWebSocket::textMessageReceived, raw,
                         [this, index, joined](const QString& text) {
                             // Heartbeats are answered with the same event as the join. Those
                             // later replies set the flag again without effect and never reach the
                             // change handling.
                             if (text.contains(QLatin1String("\"phx_reply\"")))
                                 *joined = true;
                             else
                                 received(index, text);
                         });
        raw->open(url);
        if (!waitUntil([raw] { return raw->state() == QAbstractSocket::ConnectedState; }))
            throw std::runtime_error("websocket did not connect");
        // Each filter limits a table to this session's rows, for example "session_id=eq." followed
        // by the code.
        const auto listener = [this](const char* table, const char* event, const QString& column) {
            return QJsonObject{{"event", event},
                               {"schema", "public"},
                               {"table", table},
                               {"filter", column + QStringLiteral("=eq.") + m_code}};
        };
        const QJsonArray listeners{
            listener("game_sessions", "UPDATE", QStringLiteral("id")),
            listener("game_sessions", "DELETE", QStringLiteral("id")),
            listener("game_players", "INSERT", QStringLiteral("session_id")),
            listener("game_players", "UPDATE", QStringLiteral("session_id")),
            listener("game_answers", "INSERT", QStringLiteral("session_id")),
            listener("game_answers", "UPDATE", QStringLiteral("session_id")),
            listener("game_questions", "UPDATE", QStringLiteral("session_id"))};
        const QJsonObject join{
            {"topic", QStringLiteral("realtime:game-") + m_code},
            {"event", "phx_join"},
            {"payload", QJsonObject{{"config", QJsonObject{{"postgres_changes", listeners}}},
                                    {"access_token", m_clients[index].token}}},
            {"ref", "1"}};
        raw->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
        if (!waitUntil([joined] { return *joined; }))
            throw std::runtime_error("join was not answered");
        // The client takes the socket over only after a successful join; on an earlier throw the
        // local pointer closes it.
        m_clients[index].socket = std::move(socket);
    }

    // A change as a client gets it: a graded answer's delivery, or the session's phase.
    void received(int client, const QString& text)
    {
        // The time is taken before any parsing, so the cost of reading this message is not part of
        // its own latency.
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        if (!text.contains(QLatin1String("postgres_changes")))
            return;
        const QJsonObject data = QJsonDocument::fromJson(text.toUtf8())
                                     .object()
                                     .value("payload")
                                     .toObject()
                                     .value("data")
                                     .toObject();
        const QString table = data.value("table").toString();
        const QString type = data.value("type").toString();
        const QJsonObject record = data.value("record").toObject();
        if (table == QLatin1String("game_answers") && type == QLatin1String("UPDATE")) {
            // Only answers whose grade has been requested are in the table, so other updates of
            // answer rows are not measured.
            const auto sent = m_gradeSent.constFind(record.value("id").toString());
            if (sent != m_gradeSent.constEnd()) {
                gradeLatencies.push_back(now - *sent);
                ++m_gradeDeliveries;
            }
        } else if (table == QLatin1String("game_sessions") && type == QLatin1String("UPDATE")) {
            // A negative send time means that no result is awaited; session changes outside that
            // span are ignored.
            if (record.value("status").toString() == QLatin1String("result") && m_resultSent >= 0) {
                resultLatencies.push_back(now - m_resultSent);
                ++m_resultDeliveries;
            }
            (void)client;
        }
    }

    // The whole game; answers the wall time and the server's CPU time in seconds.
    void play(int gradesPerSecond)
    {
        // All send and arrival times are read from this one clock, so their differences are
        // latencies in milliseconds.
        m_clock.start();
        QJsonArray questions;
        for (int q = 0; q < kQuestions; ++q)
            questions.append(QJsonObject{{"question_text", QStringLiteral("Question %1").arg(q)},
                                         {"answer_text", QStringLiteral("Answer %1").arg(q)},
                                         {"options", QJsonValue()}});
        const double cpuStart = m_server.cpu();
        QElapsedTimer wall;
        wall.start();
        rpc("start_game", {{"p_session_id", m_code}, {"p_questions", questions}}, 0);
        // Question 0 needs no phase call, as the answers follow start_game directly; the later
        // ones are opened by the host.
        for (int q = 0; q < kQuestions; ++q) {
            if (q > 0)
                rpc("set_game_phase",
                    {{"p_session_id", m_code}, {"p_status", "question"}, {"p_question_index", q}},
                    0);
            // Every player answers at once; every other one rightly.
            std::vector<QNetworkReply*> replies;
            for (int i = 1; i <= kPlayers; ++i)
                replies.push_back(send("POST", QStringLiteral("/rest/v1/rpc/submit_game_answer"),
                                       QJsonObject{{"p_session_id", m_code},
                                                   {"p_question_index", q},
                                                   {"p_answer_text",
                                                    i % 2 ? QStringLiteral("answer %1").arg(q)
                                                          : QStringLiteral("wrong")}},
                                       m_clients[i].token));
            if (!waitUntil([&] {
                    return std::all_of(replies.begin(), replies.end(),
                                       [](QNetworkReply* r) { return r->isFinished(); });
                }))
                throw std::runtime_error("answers were not taken");
            // A single refused answer ends the run, because the grading below counts on exactly
            // 100 answers per question.
            for (QNetworkReply* r : replies) {
                if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                    throw std::runtime_error("an answer was refused: " + r->readAll().toStdString());
                r->deleteLater();
            }
            const qint64 resultsBefore = m_resultDeliveries;
            // Count and send time are noted before the request, since clients can get the change
            // while the host still waits for the reply.
            m_resultSent = double(m_clock.nsecsElapsed()) / 1e6;
            rpc("set_game_phase", {{"p_session_id", m_code}, {"p_status", "result"}}, 0);
            if (!waitUntil([&] { return m_resultDeliveries >= resultsBefore + kPlayers + 1; }))
                throw std::runtime_error("the result did not reach every client");
            // Closes the measured span once all 101 clients have the result, so later changes to
            // the session row add no samples.
            m_resultSent = -1;

            // The host grades each answer as fast as the backend answers.
            const QJsonArray answers =
                call("GET",
                     QStringLiteral("/rest/v1/game_answers?select=id,answer_text&session_id=eq.") +
                         m_code + QStringLiteral("&question_index=eq.") + QString::number(q),
                     QJsonValue(), m_clients[0].token)
                    .array();
            if (answers.size() != kPlayers)
                throw std::runtime_error("the host does not see every answer");
            // The CPU reading walks through /proc, so it is taken before the stopwatch starts and,
            // at the end, after the stopwatch is read.
            const double gradingCpu = m_server.cpu();
            QElapsedTimer grading;
            grading.start();
            const qint64 deliveriesBefore = m_gradeDeliveries;
            int graded = 0;
            for (const QJsonValue& answer : answers) {
                const QJsonObject a = answer.toObject();
                // Each grade is due at a fixed time from the start of the round: at 10 a second,
                // number 3 (counted from 0) is due at 300 ms and the last at 9.9 s. A slow call
                // therefore does not push back those after it; late ones follow at once. Widening
                // to 64 bits comes before the multiplication, which would overflow an int from the
                // third grade on.
                if (gradesPerSecond > 0) {
                    const qint64 due = qint64(graded) * 1000000000 / gradesPerSecond;
                    waitUntil([&] { return grading.nsecsElapsed() >= due; });
                }
                ++graded;
                // Stored before the call, because deliveries can arrive while it waits for its
                // reply and would find no send time otherwise.
                m_gradeSent.insert(a.value("id").toString(), double(m_clock.nsecsElapsed()) / 1e6);
                rpc("grade_game_answer",
                    {{"p_answer_id", a.value("id").toString()},
                     {"p_correct", a.value("answer_text").toString() != QLatin1String("wrong")}},
                    0);
            }
            // A round is complete after 100 grades times 101 clients, 10,100 deliveries. The wait
            // keeps them out of the next question, and its time counts as grading time.
            if (!waitUntil([&] {
                    return m_gradeDeliveries >= deliveriesBefore + qint64(kPlayers) * (kPlayers + 1);
                }))
                throw std::runtime_error("a grade did not reach every client");
            gradingSeconds += double(grading.nsecsElapsed()) / 1e9;
            gradingCpuSeconds += m_server.cpu() - gradingCpu;
            grades += kPlayers;
            rpc("set_game_phase", {{"p_session_id", m_code}, {"p_status", "leaderboard"}}, 0);
        }
        rpc("set_game_phase", {{"p_session_id", m_code}, {"p_status", "ended"}}, 0);
        wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        cpuSeconds = m_server.cpu() - cpuStart;
    }

    std::vector<double> gradeLatencies;
    std::vector<double> resultLatencies;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double gradingSeconds = 0;
    double gradingCpuSeconds = 0;
    int grades = 0;

private:
    Server& m_server;
    // Held by pointer because a QNetworkAccessManager can be neither copied nor moved.
    std::array<std::unique_ptr<QNetworkAccessManager>, 8> m_networks;
    size_t m_next = 0;
    std::vector<Client> m_clients;
    QString m_code;
    QElapsedTimer m_clock;
    QHash<QString, double> m_gradeSent;
    qint64 m_gradeDeliveries = 0;
    qint64 m_resultDeliveries = 0;
    double m_resultSent = -1;
    QTimer m_heartbeat;
};

void quizGame(benchmark::State& state)
{
    // Every iteration starts a fresh backend with an empty data folder. Sign-ups and joins happen
    // before play, so the reported time has only the game itself. The game is declared after the
    // server and is destroyed first, closing its sockets while the backend still runs.
    for (auto _ : state) {
        try {
            Server server;
            Game game(server);
            game.setUp();
            game.play(int(state.range(0)));
            state.SetIterationTime(game.wallSeconds);
            state.counters["grade_p50_ms"] = percentile(game.gradeLatencies, 0.5);
            state.counters["grade_p99_ms"] = percentile(game.gradeLatencies, 0.99);
            // A share of 1.0 picks the largest value.
            state.counters["grade_max_ms"] = percentile(game.gradeLatencies, 1.0);
            state.counters["result_p99_ms"] = percentile(game.resultLatencies, 0.99);
            state.counters["grades_per_s"] = double(game.grades) / game.gradingSeconds;
            state.counters["deliveries"] = double(game.gradeLatencies.size());
            state.counters["cpu_cores"] = game.cpuSeconds / game.wallSeconds;
            state.counters["cpu_cores_grading"] = game.gradingCpuSeconds / game.gradingSeconds;
        } catch (const std::exception& error) {
            // Google Benchmark requires the loop to be left after an error is reported, so the
            // break belongs to this call.
            state.SkipWithError(error.what());
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any benchmark runs: sockets, timers, processes and network requests all
    // need its event loop.
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of the arguments, so what is left for the check below is
    // unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Grades per second of the host: a quick host's pace, and flat out (0).
    benchmark::RegisterBenchmark("Quiz/Game/100Players/10Questions/GradesPerSecond", quizGame)
        ->Arg(10)
        ->Arg(0)
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
