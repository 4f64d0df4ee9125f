/*
 * Puts a running backend under strain and checks that it still answers: statements blocked in the
 * database, a slow outside program, a client that does not read, too many connections, and users
 * who send many writes at once. Most of the slowness is staged, not timed. A second database
 * connection holds row locks in an open transaction, and a script waits for a file to appear. The
 * tests wait with runUntil until the strain can be observed, check what must still work, then
 * release it and check that the held requests finish too.
 */
#include "ai_test_fixture.h"
#include "database.h"
#include "http_server.h"
#include "raw_client.h"

#include "tests/support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavora::backend::test {
namespace {

using tavora::test::runUntil;

// A connection that reads nothing until told, with a small receive buffer, so that what the
// server sends piles up on the server's side.
class NonReadingClient {
public:
    explicit NonReadingClient(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Set before connecting, because the receive window is settled from this buffer when the
        // connection is set up.
        const int small = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // This call may block, as the kernel completes the connection without the server having to
        // accept it first. Afterwards the socket is made non-blocking: the server lives in this
        // process, and a send or receive that waited here could keep it from running.
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~NonReadingClient() { ::close(m_fd); }
    // The object owns its descriptor, and a copy would close it a second time.
    NonReadingClient(const NonReadingClient&) = delete;
    NonReadingClient& operator=(const NonReadingClient&) = delete;

    bool connected() const { return m_connected; }
    // Sends what the network takes now, keeping the rest for later calls.
    void send(const QByteArray& data)
    {
        // Calling this with empty data just tries the rest again. One attempt is made per call, so
        // a test has to keep calling until the server has taken everything.
        m_unsent += data;
        const ssize_t sent = ::send(m_fd, m_unsent.constData(), size_t(m_unsent.size()), 0);
        // A full network gives -1 here; the bytes then stay in front of the queue, so requests
        // keep their order.
        if (sent > 0) {
            m_unsent.remove(0, sent);
        }
    }
    // Reads what has arrived, and sends what is left to send.
    void pump()
    {
        send({});
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero means that the server closed the connection, and -1 that nothing more has
            // arrived; both end the loop and keep what was read.
            if (got <= 0) {
                break;
            }
            m_received.append(buffer, got);
        }
    }
    const QByteArray& received() const { return m_received; }

private:
    int m_fd;
    bool m_connected = false;
    // Bytes the kernel has not taken yet, oldest first.
    QByteArray m_unsent;
    QByteArray m_received;
};

class LoadTest : public AiTest {
protected:
    BackendOptions options() override
    {
        // The low idle time and the cap of twelve let the connection test reach both limits
        // quickly. The program path must name the script that SetUp writes.
        BackendOptions options = AiTest::options();
        options.idleTimeoutMs = 1000;
        options.connectionsPerAddress = 12;
        options.ai.ocrProgram = m_files.filePath(QStringLiteral("slow-ocr"));
        return options;
    }

    void SetUp() override
    {
        // Stands in for tesseract: reads the image only once the test lets it.
        QFile script(m_files.filePath(QStringLiteral("slow-ocr")));
        // The script is written and made executable before the base sets up, so that it is in
        // place whenever the backend comes to run it.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Looks for the file "ocr-go" every 0.05 seconds, then prints a fixed line whatever the
        // image holds. The test can therefore recognise the script's output in the answer.
        script.write("#!/bin/sh\nwhile [ ! -e '" +
                     QFile::encodeName(m_files.filePath(QStringLiteral("ocr-go"))) +
                     "' ]; do sleep 0.05; done\necho 'Read at last'\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        AiTest::SetUp();
    }

    // Starts a request without waiting for its answer.
    QNetworkReply* start(const QByteArray& method, const QString& path, const RestUser& caller,
                         const QByteArray& body = {}, const Headers& extra = {})
    {
        QNetworkRequest request(QUrl(m_backend->publicUrl() + path));
        // The extra headers come last, and setRawHeader replaces a value of the same name, so a
        // test can override the defaults here.
        for (const auto& [name, value] :
             authHeaders(caller) + Headers{{"Content-Type", "application/json"}} + extra) {
            request.setRawHeader(name, value);
        }
        // The reply belongs to the network manager until it is deleted; a caller that is done with
        // it earlier uses deleteLater.
        return m_network.sendCustomRequest(request, method, body);
    }

    // A real PNG, so that it can be decoded, but plain white: text in the answer can come from the
    // script alone.
    static QByteArray smallPng()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(LoadTest, AReadIsAnsweredWhileALongUpsertAndAnOcrRunAreUnderWay)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"f1","name":"One"})").status,
              201);
    // Another transaction holds the row, so the upsert waits inside the database.
    std::unique_ptr<Database> holder = database();
    // A row lock lasts until its transaction ends, so without this "begin" it would be gone as
    // soon as the select finished.
    holder->exec(QStringLiteral("begin"));
    holder->exec(QStringLiteral("select 1 from public.folders where id = 'f1' for update"));

    QJsonArray rows;
    // Row 0 is the locked f1 and the others are g1 to g1999. One blocked row holds up the whole
    // statement, and afterwards the user has 1999 new folders and one merged, the 2000 counted at
    // the end.
    for (int i = 0; i < 2000; ++i) {
        rows.append(QJsonObject{
            {QStringLiteral("id"), i == 0 ? QStringLiteral("f1") : QStringLiteral("g%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Row %1").arg(i)}});
    }
    QNetworkReply* upsert = start("POST", QStringLiteral("/rest/v1/folders?on_conflict=id"), ada,
                                  QJsonDocument(rows).toJson(QJsonDocument::Compact), {m_merge});
    QNetworkReply* ocr = start(
        "POST", QStringLiteral("/functions/v1/ai-service"), ada,
        QJsonDocument(QJsonObject{{QStringLiteral("action"), QStringLiteral("understand_image")},
                                  {QStringLiteral("purpose"), QStringLiteral("ocr")},
                                  {QStringLiteral("image_base64"),
                                   QString::fromLatin1(smallPng().toBase64())}})
            .toJson(QJsonDocument::Compact));
    // Both are under way: the upsert waits for the row, the OCR program for its go.
    // Watched from outside the holder's transaction, which would see one snapshot of the
    // activity throughout.
    std::unique_ptr<Database> watcher = database();
    ASSERT_TRUE(runUntil([&] {
        const SqlResult waiting = watcher->exec(QStringLiteral(
            "select count(*) as n from pg_stat_activity where wait_event_type = 'Lock'"));
        return waiting.integer(0, u"n") == 1;
    }));
    QNetworkReply* read = start("GET", QStringLiteral("/rest/v1/folders?select=id"), ada);
    ASSERT_TRUE(runUntil([&] { return read->isFinished(); }));
    EXPECT_EQ(read->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The read's answer proves something only if both slow requests are still open at this point.
    EXPECT_FALSE(upsert->isFinished());
    EXPECT_FALSE(ocr->isFinished());

    // The rollback frees the row for the upsert; the OCR script is released separately, by the
    // file created next.
    holder->exec(QStringLiteral("rollback"));
    // The script tests only whether the file exists, so it stays empty.
    QFile go(m_files.filePath(QStringLiteral("ocr-go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(runUntil([&] { return upsert->isFinished() && ocr->isFinished(); }));
    EXPECT_EQ(upsert->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(QJsonDocument::fromJson(ocr->readAll()).object().value(QStringLiteral("content")),
              QStringLiteral("Read at last"));
    EXPECT_EQ(ids(QStringLiteral("folders"), ada).size(), 2000);
    for (QNetworkReply* reply : {upsert, ocr, read}) {
        reply->deleteLater();
    }
}

TEST_F(LoadTest, UpgradeHeadsOtherThanABodilessGetKeepTheLimits)
{
    struct Case {
        const char* what;
        QByteArray head;
        int status;
    };
    // A complete websocket handshake, so that the cases differ from an acceptable one just in
    // their method or body.
    const QByteArray upgrade = "Connection: Upgrade\r\nUpgrade: websocket\r\n"
                               "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: "
                               "dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // The oversized body gets 413 although it is a POST with an upgrade, so the size limit counts
    // before the upgrade rule. The chunked case never sends its closing chunk: the expected 400,
    // not 408, means that the refusal does not wait for the body's end.
    const Case cases[] = {
        {"a GET with a body",
         "GET /realtime/v1/websocket HTTP/1.1\r\nHost: x\r\n" + upgrade +
             "Content-Length: 5\r\n\r\nhello",
         400},
        {"a POST",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\n" + upgrade + "Content-Length: 2\r\n\r\n{}",
         400},
        {"a body over the limit",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\n" + upgrade +
             "Content-Length: 1000000000\r\n\r\n",
         413},
        {"a chunked body",
         "GET /realtime/v1/websocket HTTP/1.1\r\nHost: x\r\n" + upgrade +
             "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
         400},
    };
    for (const Case& c : cases) {
        RawClient client(m_backend->port());
        client.write(c.head);
        ASSERT_TRUE(client.waitClosed()) << c.what;
        EXPECT_EQ(client.status(), c.status) << c.what << ": " << client.received().toStdString();
    }
    // A plain upgrade still becomes a websocket.
    RawClient socket(m_backend->port());
    socket.write("GET /realtime/v1/websocket?apikey=" + m_backend->anonKey() +
                 "&vsn=1.0.0 HTTP/1.1\r\nHost: x\r\n" + upgrade + "\r\n");
    EXPECT_TRUE(socket.waitFor("101 Switching Protocols")) << socket.received().toStdString();
}

// Two hundred 60 KB answers from a sanitizer build on a loaded machine take more than the
// usual half minute.
constexpr std::chrono::seconds kSlowServerLimit{180};

TEST_F(LoadTest, APipeliningClientThatNeverReadsIsHeldToTheBound)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1"})").status, 201);
    // The prompt sets the size of an answer: 200 answers of 60000 characters make some 12 MB,
    // while the bound of 1048576 bytes is passed by the eighteenth unsent one.
    const QByteArray card =
        QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                  {QStringLiteral("deck_id"), QStringLiteral("d1")},
                                  {QStringLiteral("prompt"), QString(60000, QLatin1Char('p'))}})
            .toJson(QJsonDocument::Compact);
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), ada, card).status, 201);

    // Each answer is some 60 KB; together far more than the network holds in between.
    constexpr int kRequests = 200;
    const QByteArray request =
        "GET /rest/v1/cards?select=prompt HTTP/1.1\r\nHost: x\r\napikey: " + m_backend->anonKey() +
        "\r\nAuthorization: Bearer " + ada.token.toUtf8() + "\r\n\r\n";
    NonReadingClient client(m_backend->port());
    ASSERT_TRUE(client.connected());
    client.send(request.repeated(kRequests));

    // The default bound, which this fixture's options leave alone. The server checks it before it
    // starts an answer, so the unsent bytes may pass it by one answer; the 70000 allowed below
    // cover a 60000-character prompt with its JSON and head.
    const HttpLimits bound;
    HttpServer& server = m_backend->httpServer();
    ASSERT_TRUE(runUntil(
        [&] {
            // Offers the rest of the requests without reading. The server stops reading a paused
            // connection, so some of them may stay in the client's queue for now.
            client.send({});
            const HttpServer::Pressure pressure = server.pressure();
            return pressure.pausedConnections == 1 && pressure.unsentBytes > bound.maxUnsentBytes;
        },
        kSlowServerLimit));
    // No answer starts while the client does not read: what waits is at most one over.
    EXPECT_LE(server.pressure().unsentBytes, bound.maxUnsentBytes + 70000);

    // Reading again, the client gets every answer.
    ASSERT_TRUE(runUntil(
        [&] {
            // Reading makes room for answers, which lets the server resume, and the requests still
            // queued go out by the same call.
            client.pump();
            // The prompts consist of the letter p, so this text appears once in an answer, in its
            // status line, and the count is exact.
            return client.received().count("HTTP/1.1 200 OK") == kRequests;
        },
        kSlowServerLimit));
    EXPECT_EQ(server.pressure().pausedConnections, 0);
}

TEST_F(LoadTest, IdleConnectionsCloseAndEachAddressHasACap)
{
    // Silent from the start, or after an answer: closed once idle for the time-out.
    RawClient silent(m_backend->port());
    RawClient answered(m_backend->port());
    answered.write("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    // The answer must be in before the wait for the close, so that this connection goes idle after
    // a request and not before one.
    ASSERT_TRUE(answered.waitFor("\"ok\""));
    EXPECT_TRUE(silent.waitClosed());
    // With both closed, neither takes up one of the twelve places used next.
    EXPECT_TRUE(answered.waitClosed());

    // Twelve connections from this address are open; the thirteenth is turned away.
    std::vector<std::unique_ptr<RawClient>> open;
    for (int i = 0; i < 12; ++i) {
        open.push_back(std::make_unique<RawClient>(m_backend->port()));
        open.back()->write("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // An answer on all twelve shows that the server has accepted and counted them before the
    // thirteenth arrives.
    for (const auto& connection : open) {
        ASSERT_TRUE(connection->waitFor("\"ok\""));
    }
    // Nothing is written here: the 503 has to come without a request.
    RawClient extra(m_backend->port());
    ASSERT_TRUE(extra.waitClosed());
    EXPECT_EQ(extra.status(), 503);
    // The server learns of these closes a little later, so the check below tries new connections
    // until one is answered.
    open.clear();
    // Once they are gone, the address may connect again.
    ASSERT_TRUE(runUntil([&] {
        RawClient again(m_backend->port());
        again.write("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
        // Ends on either outcome, so that a refused attempt is given up at once and the outer wait
        // can try again.
        runUntil([&] { return again.closed() || again.received().contains("\"ok\""); });
        return again.received().contains("\"ok\"");
    }));

    // Websockets count while open and no longer once closed: twice the cap, one after another.
    for (int i = 0; i < 24; ++i) {
        QWebSocket socket;
        socket.open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                     .arg(m_backend->port())
                     .arg(QString::fromUtf8(m_backend->anonKey()))));
        // A refused handshake ends in the unconnected state; waiting for both states lets the
        // check below report the error without running into the time limit.
        ASSERT_TRUE(runUntil([&] {
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        }));
        ASSERT_EQ(socket.state(), QAbstractSocket::ConnectedState)
            << i << ": " << socket.errorString().toStdString();
        socket.close();
        // Waits until the closing handshake is over, so that no two of these sockets are open at
        // once.
        ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    }
}

TEST_F(LoadTest, HeadIsAnsweredAsAGetWithoutItsBody)
{
    RawClient client(m_backend->port());
    // Sent in one write, so that a body wrongly added to the HEAD's answer would stand between the
    // two heads.
    client.write("HEAD /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    // This text is in the body, which the HEAD's answer lacks, so its arrival means that the GET's
    // answer has come.
    ASSERT_TRUE(client.waitFor("\"ok\"")) << client.received().toStdString();
    // The HEAD's answer tells the GET's length and carries nothing, so the GET's answer
    // follows straight after its head.
    const QByteArray received = client.received();
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n")) << received.toStdString();
    const qsizetype firstEnd = received.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(received.mid(firstEnd).startsWith("HTTP/1.1 200 OK\r\n")) << received.toStdString();
    const QByteArray firstHead = received.left(firstEnd);
    // The last blank line is the one before the GET's body, and what follows its four characters
    // is that body. If it began at 270 of 300 bytes, the length would be 300 - 270 - 4 = 26, and
    // the HEAD's answer must announce the same number.
    const QByteArray length =
        "Content-Length: " +
        QByteArray::number(received.size() - received.lastIndexOf("\r\n\r\n") - 4);
    EXPECT_TRUE(firstHead.contains(length)) << received.toStdString();
}

// Requests started at once, with the order in which their answers came. Each caller's go
// through a network manager of their own, which opens at most six connections.
class FairWorkersTest : public RestTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = RestTest::options();
        // Writes wait for a row lock here as long as the test holds it.
        options.statementTimeoutMs = 300000;
        return options;
    }

    QNetworkReply* start(QNetworkAccessManager& network, const QString& label,
                         const QByteArray& method, const QString& path, const RestUser& caller,
                         const QByteArray& body = {})
    {
        QNetworkRequest request(QUrl(m_backend->publicUrl() + path));
        for (const auto& [name, value] :
             authHeaders(caller) + Headers{{"Content-Type", "application/json"}}) {
            request.setRawHeader(name, value);
        }
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        // Labels are added as replies finish, so the list holds the order of the answers and not
        // that of the requests. The label is copied into the handler because the argument is gone
        // by then.
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [this, label] { m_answered.append(label); });
        return reply;
    }

    // Four writes of `caller` on his row `id`, all of which wait for the row.
    QList<QNetworkReply*> startSlowWrites(QNetworkAccessManager& network, const RestUser& caller,
                                          const QString& id)
    {
        // Four fit within the manager's six connections, so all of them reach the server and any
        // queue forms there. The labels start with the caller's email, by which a test can pick
        // them out later.
        QList<QNetworkReply*> writes;
        for (int i = 1; i <= 4; ++i) {
            writes.append(start(network, caller.email + QString::number(i), "PATCH",
                                QStringLiteral("/rest/v1/folders?id=eq.") + id, caller,
                                QStringLiteral(R"({"name":"Take %1"})").arg(i).toUtf8()));
        }
        return writes;
    }

    void holdRows(const QStringList& ids)
    {
        m_holder = database();
        // One transaction locks all the rows, so a single rollback frees every waiting write.
        m_holder->exec(QStringLiteral("begin"));
        for (const QString& id : ids) {
            m_holder->exec(QStringLiteral("select 1 from public.folders where id = $1 for update"),
                           {id});
        }
    }

    // Statements waiting for a lock, seen from outside the holder's transaction.
    qint64 waitingInTheDatabase()
    {
        // Opened on first use and then kept, as runUntil may ask many times. It opens no
        // transaction of its own, so each query sees the current activity.
        if (!m_watcher) {
            m_watcher = database();
        }
        return m_watcher
            ->exec(QStringLiteral(
                "select count(*) as n from pg_stat_activity where wait_event_type = 'Lock'"))
            .integer(0, u"n");
    }

    static bool allFinished(const QList<QNetworkReply*>& replies)
    {
        return std::all_of(replies.begin(), replies.end(),
                           [](QNetworkReply* r) { return r->isFinished(); });
    }
    static int statusOf(QNetworkReply* reply)
    {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Lets the writes go before the server stops, also when the test failed midway.
    void TearDown() override
    {
        // Dropping the connection ends its transaction and with it the locks. Otherwise a write
        // left by a failed test could wait for the row until the statement limit of 300000 ms,
        // five minutes.
        m_holder.reset();
        RestTest::TearDown();
    }

    QStringList m_answered;
    // Holds the row locks for as long as its transaction is open.
    std::unique_ptr<Database> m_holder;
    std::unique_ptr<Database> m_watcher;
};

TEST_F(FairWorkersTest, OneUsersSlowWritesLeaveWorkersForEveryoneElse)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"a0"})").status, 201);
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), bob, R"({"id":"b0"})").status, 201);
    holdRows({QStringLiteral("a0")});

    // Ada's writes get a manager of their own: on the shared one, her five blocked requests would
    // take five of its six connections and delay the others before they reached the server.
    QNetworkAccessManager adaNetwork;
    QList<QNetworkReply*> slow = startSlowWrites(adaNetwork, ada, QStringLiteral("a0"));
    // Two of them reach the database; the others wait in Ada's turn.
    ASSERT_TRUE(runUntil([&] { return waitingInTheDatabase() == 2; }));
    // So does what she sends from her other device: the turn is the user's, not the session's.
    RestUser adaElsewhere = ada;
    adaElsewhere.token = signIn(ada.email, QStringLiteral("secret12"))
                             .value(QStringLiteral("access_token"))
                             .toString();
    // Were the tokens equal, the fifth write would look like the same session and show nothing
    // about counting by user.
    ASSERT_NE(adaElsewhere.token, ada.token);
    // Her email starts this label too, so the final check on the order covers it.
    slow.append(start(adaNetwork, ada.email + QStringLiteral("5"), "PATCH",
                      QStringLiteral("/rest/v1/folders?id=eq.a0"), adaElsewhere,
                      R"({"name":"Take 5"})"));

    QList<QNetworkReply*> others{
        start(m_network, QStringLiteral("bob read"), "GET", QStringLiteral("/rest/v1/folders"),
              bob),
        start(m_network, QStringLiteral("bob write"), "PATCH",
              QStringLiteral("/rest/v1/folders?id=eq.b0"), bob, R"({"name":"Mine"})"),
        start(m_network, QStringLiteral("bob user"), "GET", QStringLiteral("/auth/v1/user"), bob),
        start(m_network, QStringLiteral("sign-in"), "POST",
              QStringLiteral("/auth/v1/token?grant_type=password"), RestUser{},
              R"({"email":"bob@example.org","password":"secret12"})"),
        start(m_network, QStringLiteral("anonymous read"), "GET",
              QStringLiteral("/rest/v1/decks?select=id"), RestUser{}),
    };
    // A realtime join checks its token on a worker too.
    QWebSocket socket;
    QStringList socketFrames;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&socketFrames](const QString& text) { socketFrames.append(text); });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                         .arg(m_backend->port())
                         .arg(QString::fromUtf8(m_backend->anonKey()))));
    ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.sendTextMessage(
        QStringLiteral(
            R"({"topic":"realtime:mine","event":"phx_join","ref":"1","join_ref":"1",)"
            R"("payload":{"config":{"postgres_changes":[{"event":"*","table":"folders"}]},)"
            R"("access_token":"%1"}})")
            .arg(bob.token));

    // The join reply arrives as a websocket frame and has no network reply, so it is waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return allFinished(others) && !socketFrames.isEmpty(); }));
    for (QNetworkReply* reply : others) {
        EXPECT_LT(statusOf(reply), 300) << reply->url().toString().toStdString();
    }
    EXPECT_TRUE(socketFrames.first().contains(u"\"status\":\"ok\""))
        << socketFrames.first().toStdString();
    // Replies made through start are the ones recorded, so equal sizes mean that none of Ada's
    // writes has been answered yet.
    EXPECT_EQ(m_answered.size(), others.size());
    // Still two: the answers to the others did not let a third write of hers through.
    EXPECT_EQ(waitingInTheDatabase(), 2);

    m_holder->exec(QStringLiteral("rollback"));
    ASSERT_TRUE(runUntil([&] { return allFinished(slow); }));
    for (QNetworkReply* reply : slow) {
        EXPECT_EQ(statusOf(reply), 204);
    }
    // Everyone else was answered before any of Ada's writes.
    const QStringList first = m_answered.mid(0, others.size());
    EXPECT_FALSE(std::any_of(first.begin(), first.end(), [&](const QString& label) {
        return label.startsWith(ada.email);
    })) << m_answered.join(u", ").toStdString();
}

TEST_F(FairWorkersTest, UsersTogetherLeaveAWorkerForSignInsAndAnonymousReads)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser cyd = userNamed(QStringLiteral("cyd"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"a0"})").status, 201);
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), cyd, R"({"id":"c0"})").status, 201);
    holdRows({QStringLiteral("a0"), QStringLiteral("c0")});

    QNetworkAccessManager adaNetwork;
    QNetworkAccessManager cydNetwork;
    QList<QNetworkReply*> slow = startSlowWrites(adaNetwork, ada, QStringLiteral("a0"));
    // Ada's two must be in place before Cyd starts, so that it is clear who holds what when the
    // count reaches three.
    ASSERT_TRUE(runUntil([&] { return waitingInTheDatabase() == 2; }));
    // Two writes of Cyd's would fit a limit of two per user, but just one gets through: 2 + 1 = 3,
    // which leaves the fourth worker free.
    slow += startSlowWrites(cydNetwork, cyd, QStringLiteral("c0"));
    // Of the four workers, users get three at most.
    ASSERT_TRUE(runUntil([&] { return waitingInTheDatabase() == 3; }));

    // With three workers blocked, the remaining one has to serve all of these. The sign-in is for
    // Ada, who has writes waiting, but it carries no user token and so must not wait in her turn.
    const QList<QNetworkReply*> others{
        start(m_network, QStringLiteral("sign-up"), "POST", QStringLiteral("/auth/v1/signup"),
              RestUser{}, R"({"email":"dee@example.org","password":"secret12"})"),
        start(m_network, QStringLiteral("sign-in"), "POST",
              QStringLiteral("/auth/v1/token?grant_type=password"), RestUser{},
              R"({"email":"ada@example.org","password":"secret12"})"),
        start(m_network, QStringLiteral("anonymous read"), "GET",
              QStringLiteral("/rest/v1/decks?select=id"), RestUser{}),
    };
    ASSERT_TRUE(runUntil([&] { return allFinished(others); }));
    for (QNetworkReply* reply : others) {
        EXPECT_EQ(statusOf(reply), 200) << reply->url().toString().toStdString();
    }
    EXPECT_EQ(waitingInTheDatabase(), 3);

    m_holder->exec(QStringLiteral("rollback"));
    ASSERT_TRUE(runUntil([&] { return allFinished(slow); }));
    for (QNetworkReply* reply : slow) {
        EXPECT_EQ(statusOf(reply), 204);
    }
    QStringList first = m_answered.mid(0, others.size());
    // The three may finish in any order among themselves; what matters is that no slow write is
    // among them.
    first.sort();
    EXPECT_EQ(first, (QStringList{QStringLiteral("anonymous read"), QStringLiteral("sign-in"),
                                  QStringLiteral("sign-up")}));
}

class StatementTimeoutTest : public RestTest {
protected:
    BackendOptions options() override
    {
        // Short, so that the blocked statement is cancelled soon.
        BackendOptions options = RestTest::options();
        options.statementTimeoutMs = 300;
        return options;
    }
};

TEST_F(StatementTimeoutTest, AStatementOverTheTimeOutIsCancelledWithTheTableApisError)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"f1","name":"One"})").status,
              201);
    std::unique_ptr<Database> holder = database();
    holder->exec(QStringLiteral("begin"));
    holder->exec(QStringLiteral("select 1 from public.folders where id = 'f1' for update"));
    // This call waits for its answer while the lock is still held, so the update can end only by
    // being cancelled.
    const Reply cancelled =
        rest("PATCH", QStringLiteral("folders?id=eq.f1"), ada, R"({"name":"Two"})");
    EXPECT_EQ(cancelled.status, 500) << cancelled.body.toStdString();
    // 57014 is PostgreSQL's code for a cancelled query. The whole object is compared, so "details"
    // and "hint" must be present as null and no other field may appear.
    EXPECT_EQ(cancelled.json,
              (QJsonObject{{QStringLiteral("code"), QStringLiteral("57014")},
                           {QStringLiteral("details"), QJsonValue()},
                           {QStringLiteral("hint"), QJsonValue()},
                           {QStringLiteral("message"),
                            QStringLiteral("canceling statement due to statement timeout")}}));
    // Frees the row, without which the second update below would time out as well.
    holder->exec(QStringLiteral("rollback"));
    // The connection that was cancelled serves the next request.
    for (int i = 0; i < 8; ++i) {
        // A single read might be served by another connection; eight in a row make it likely that
        // the cancelled one gets its turn.
        EXPECT_EQ(rest("GET", QStringLiteral("folders"), ada).status, 200);
    }
    // The update that was cancelled now goes through, so the time-out left no lock or open
    // transaction in its way.
    EXPECT_EQ(rest("PATCH", QStringLiteral("folders?id=eq.f1"), ada, R"({"name":"Two"})").status,
              204);
}

} // namespace
} // namespace tavora::backend::test
