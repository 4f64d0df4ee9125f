/*
 * Talks to a running backend over raw sockets, so that a request can be cut short, split or left
 * unfinished in ways an HTTP library would not allow. A test writes bytes through a RawClient,
 * waits for an answer or for the close, and then reads the status. The fixture's options set the
 * time limit that the slow cases run into. One test looks at the server's own end of the
 * connection, and the last sends a REST write by hand.
 */
#include "rest_test_fixture.h"
#include "raw_client.h"
#include "test_backend.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>

namespace tavora::backend::test {
namespace {

class HttpServerTest : public BackendTest {
protected:
    BackendOptions options() override
    {
        // The two 408 cases end when this limit runs out, so it sets how long they take.
        BackendOptions options = BackendTest::options();
        options.requestTimeoutMs = 1000;
        return options;
    }
};

TEST_F(HttpServerTest, OversizedOrSlowBodiesAreRefusedAndTheConnectionClosed)
{
    // The limit in tests is 64 KiB and the time limit a second; none of these requests carries
    // a key or a token.
    struct Case {
        const char* name;
        QByteArray head;
        QByteArray body;
        bool endless; // the body is sent again and again
        int status;
    };
    // An endless chunk holds 0x1000 = 4096 bytes, so sixteen make exactly 64 KiB and the
    // seventeenth goes over. The single large chunk declares 0x10000000 bytes but sends 1024, so
    // its 413 has to come from the size line; waiting for the data would end in 408 instead.
    const Case cases[] = {
        {"declared length over the limit, body never sent",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n",
         {},
         false,
         413},
        {"chunked body that never ends",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "1000\r\n" + QByteArray(0x1000, 'x') + "\r\n", true, 413},
        {"one chunk larger than the limit",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "10000000\r\n" + QByteArray(1024, 'x'), false, 413},
        {"chunked body with trailer fields",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "2\r\n{}\r\n0\r\nX-Checksum: 1\r\n\r\n", false, 400},
        {"body that stops coming",
         "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n",
         QByteArray(10, 'x'), false, 408},
        {"head that stops coming", "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\n", {}, false, 408},
    };
    for (const Case& c : cases) {
        RawClient client(m_backend->port());
        client.write(c.head);
        if (c.endless) {
            client.writeForever(c.body);
        } else {
            client.write(c.body);
        }
        // Waiting for the close, not just for an answer, checks that a refused connection is not
        // kept for another request.
        ASSERT_TRUE(client.waitClosed()) << c.name;
        EXPECT_EQ(client.status(), c.status) << c.name << ": " << client.received().toStdString();
        EXPECT_TRUE(client.received().contains("\"error_code\"")) << c.name;
    }
}

TEST_F(HttpServerTest, BodiesWithinTheLimitKeepTheConnectionForTheNextRequest)
{
    // All three requests share this connection. The 405 means the request was read and routed, and
    // that its method does not fit the path; the chunk's five bytes arrive as "hel" and "lo".
    RawClient client(m_backend->port());
    // Chunked, split across writes and with an extension: the reader must find its end
    // exactly, or the next request would be misread or refused.
    client.write("POST /auth/v1/health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5;note=1\r\nhel");
    client.write("lo\r\n0\r\n\r\n");
    ASSERT_TRUE(client.waitForAnswer()) << client.received().toStdString();
    EXPECT_EQ(client.status(), 405);
    client.clear();
    client.write("POST /auth/v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody");
    ASSERT_TRUE(client.waitForAnswer()) << client.received().toStdString();
    EXPECT_EQ(client.status(), 405);
    client.clear();
    client.write("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitForAnswer()) << client.received().toStdString();
    EXPECT_EQ(client.status(), 200);
}

// The server runs in the test's process, so its end of a connection is one of our descriptors:
// the one bound to `serverPort` whose peer is `clientPort`.
std::optional<int> serverSideNoDelay(quint16 serverPort, quint16 clientPort)
{
    // Linux names the entries here after the descriptor numbers, so a name converts straight to a
    // descriptor.
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files);
    for (const QString& name : descriptors) {
        const int fd = name.toInt();
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // Files and pipes fail the first call and a listening socket, having no peer, the second.
        // Both ports must match because the client's end is in this process too, with the same two
        // ports the other way round.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != serverPort ||
            ntohs(peer.sin_port) != clientPort) {
            continue;
        }
        int value = 0;
        socklen_t size = sizeof value;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0) {
            return value;
        }
    }
    // Kept apart from a value of 0, which would mean that the socket was found with the option
    // off.
    return std::nullopt;
}

TEST_F(HttpServerTest, AnswersGoOutWithoutWaitingForTheClientsAcknowledgement)
{
    RawClient client(m_backend->port());
    client.write("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitForAnswer()) << client.received().toStdString();
    // The answer shows that the server has accepted the connection, so its descriptor exists; the
    // client must stay open during the search.
    const std::optional<int> noDelay = serverSideNoDelay(m_backend->port(), client.localPort());
    ASSERT_TRUE(noDelay.has_value()) << "the server's end of the connection was not found";
    EXPECT_NE(*noDelay, 0);
}

class RepeatedHeaderTest : public RestTest {};

TEST_F(RepeatedHeaderTest, AHeaderSentTwiceCountsWithBothValues)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"f1","name":"Old"})").status,
              201);

    // The row f1 exists already, so the insert needs the merge preference to succeed, and the new
    // name comes back only with the representation preference. Losing either header value fails
    // the test. The head is written by hand because Qt's setRawHeader replaces an earlier value of
    // the same name.
    const QByteArray body = R"([{"id":"f1","name":"New"}])";
    RawClient client(m_backend->port());
    client.write("POST /rest/v1/folders HTTP/1.1\r\nHost: x\r\napikey: " + m_backend->anonKey() +
                 "\r\nAuthorization: Bearer " + ada.token.toUtf8() +
                 "\r\nContent-Type: application/json\r\nPrefer: return=representation\r\n"
                 "Prefer: resolution=merge-duplicates\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(client.waitForAnswer()) << client.received().toStdString();
    EXPECT_EQ(client.status(), 201) << client.received().toStdString();
    EXPECT_TRUE(client.received().contains("\"New\"")) << client.received().toStdString();
}

} // namespace
} // namespace tavora::backend::test
