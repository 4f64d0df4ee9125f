/*
 * Exercises the backend's realtime endpoint through real websocket connections on the loopback
 * address, and compares what clients receive with rows written through REST calls, RPCs or direct
 * SQL. A Socket files incoming text frames twice, raw and as an object with named fields, so the
 * same readers and predicates serve both frame shapes. The fixture signs users in, opens sockets,
 * joins channels and writes rows; the tests pair a request with its answer by ref. Waits search
 * the whole history of a socket, so refs and row ids have to be distinct within it. To show that
 * something did not arrive, a test waits for a later marker and then inspects what has been
 * collected.
 */
#include "tests/support/test_support.h"

#include "realtime_api.h"
#include "rest_test_fixture.h"

#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <iterator>
#include <string_view>

namespace tavora::backend::test {
namespace {

// A message in the object shape; array frames [join_ref, ref, topic, event, payload] too.
QJsonObject messageOf(const QString& frame)
{
    // Text that is not JSON gives a null document, whose array() and object() are both empty. Such
    // a frame therefore becomes an empty message instead of failing here.
    const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8());
    const QJsonArray array = document.array();
    // An object frame has an empty array(), so its size is 0 and it is returned unchanged. An
    // array of another length ends up as an empty object, which matches no event or ref.
    if (array.size() != 5) {
        return document.object();
    }
    // For example ["1","5","realtime:x","phx_reply",{}] becomes ref "5" and join_ref "1". A JSON
    // null in either place stays null, so it does not compare equal to a ref string.
    return {{QStringLiteral("topic"), array[2]},
            {QStringLiteral("event"), array[3]},
            {QStringLiteral("payload"), array[4]},
            {QStringLiteral("ref"), array[1]},
            {QStringLiteral("join_ref"), array[0]}};
}

// Parses frames so that comparing two lists looks at their JSON content: key order and spacing
// inside a frame do not matter, while the order and number of the frames still do.
QList<QJsonDocument> documentsOf(const QStringList& frames)
{
    QList<QJsonDocument> documents;
    for (const QString& frame : frames) {
        documents.append(QJsonDocument::fromJson(frame.toUtf8()));
    }
    return documents;
}

// A websocket client that keeps every message it receives.
class Socket {
public:
    // Blocks until the connection stands or has already been closed, or the time limit passes. The
    // result is not checked here, because some tests expect a refusal; they look at waitClosed()
    // and closeCode() afterwards. The handlers capture this, so the object must stay at one
    // address, which is why sockets are passed around in a unique_ptr.
    explicit Socket(const QUrl& url)
    {
        // The handlers go in before open(), so neither an early frame nor an early disconnect is
        // missed. Just the text signal is connected: a binary frame from the server would show up
        // in neither list.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            m_frames.append(text);
            m_messages.append(messageOf(text));
        });
        // A flag of its own is needed because an unconnected state by itself does not tell a
        // socket that has closed from one that has not connected yet. Once set it stays set, since
        // nothing reopens the socket.
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
        m_socket.open(url);
        tavora::test::runUntil(
            [this] { return m_closed || m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    // Sends the object frame shape, which the server expects for vsn 1.0.0 or no vsn at all. Tests
    // of version 2.0.0 write their array frames by hand and use sendText() or sendBinary().
    void send(const QJsonObject& message)
    {
        m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void sendText(const QString& text) { m_socket.sendTextMessage(text); }
    void sendBinary(const QByteArray& data) { m_socket.sendBinaryMessage(data); }
    void close() { m_socket.close(); }

    // The first message that `match` accepts, waiting for it; empty after the time limit.
    QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& match)
    {
        // Starts again from the oldest message at each poll, so a message that came before the
        // call is found at once, and waiting twice for the same condition gives the same message.
        // The predicate runs many times over the same messages and must therefore have no side
        // effects.
        QJsonObject found;
        tavora::test::runUntil([&] {
            for (const QJsonObject& message : m_messages) {
                if (match(message)) {
                    found = message;
                    return true;
                }
            }
            return false;
        });
        // A timeout is reported through an empty object rather than a failure of its own.
        // statusOf() of it is an empty string, so a comparison with "ok" or "error" fails in the
        // test that asked.
        return found;
    }

    // The event is compared as well as the ref, because other messages can carry the same ref: the
    // phx_close after a leave repeats the ref of the phx_leave. A ref used twice on one socket
    // would find the first reply again.
    QJsonObject replyTo(const QString& ref)
    {
        return waitFor([&ref](const QJsonObject& m) {
            return m.value(QStringLiteral("event")) == QStringLiteral("phx_reply") &&
                   m.value(QStringLiteral("ref")) == ref;
        });
    }

    // Every row change received up to and including the first that `last` accepts.
    QList<QJsonObject> changesUntil(const std::function<bool(const QJsonObject&)>& last)
    {
        // Replies, system messages and presence share the same history, so they are sifted out
        // both in the wait and in the collecting loop below.
        const auto isChange = [](const QJsonObject& m) {
            return m.value(QStringLiteral("event")) == QStringLiteral("postgres_changes");
        };
        // This wait just makes sure that the closing change is in; its result is dropped because
        // the loop collects from the beginning. After a timeout the loop returns whatever changes
        // came, and the caller's check of the size or content has to notice.
        waitFor([&](const QJsonObject& m) { return isChange(m) && last(m); });
        QList<QJsonObject> changes;
        // Collecting starts at the first message of the connection, not at the previous call. A
        // second call with a later marker thus returns the earlier changes again, followed by the
        // new ones.
        for (const QJsonObject& message : m_messages) {
            if (isChange(message)) {
                changes.append(message);
                // Stopping at the first match keeps the result the same however many further
                // changes have arrived in the meantime.
                if (last(message)) {
                    break;
                }
            }
        }
        return changes;
    }

    // Waits until `count` row changes have arrived in all.
    bool waitForChanges(qsizetype count)
    {
        // The count covers the whole life of the connection. After one insert, an upsert of three
        // rows is awaited with 4, not 3. More changes than asked for also satisfy it, and the time
        // limit gives false.
        return tavora::test::runUntil([&] {
            return std::count_if(m_messages.cbegin(), m_messages.cend(), [](const QJsonObject& m) {
                       return m.value(QStringLiteral("event")) ==
                              QStringLiteral("postgres_changes");
                   }) >= count;
        });
    }

    // Returns at once for a socket that has already closed, so it can be called after a
    // constructor that ended with a refusal.
    bool waitClosed()
    {
        return tavora::test::runUntil([this] { return m_closed; });
    }
    bool closed() const { return m_closed; }
    // Meaningful once waitClosed() has returned true; the tests check the closing first for that
    // reason.
    QWebSocketProtocol::CloseCode closeCode() const { return m_socket.closeCode(); }
    const QList<QJsonObject>& messages() const { return m_messages; }
    // The text of every frame received, as sent.
    const QStringList& frames() const { return m_frames; }

private:
    QWebSocket m_socket;
    // Filled together with m_messages, so the same index in both lists is the same frame. The raw
    // text is kept for checks that the conversion to named fields would hide, such as the frame
    // shape or a word anywhere in the frame.
    QStringList m_frames;
    QList<QJsonObject> m_messages;
    bool m_closed = false;
};

// A missing key or a value of another type turns into an empty object at each step. The readers
// built on this one can therefore be applied to replies and system messages too, without looking
// at the event first.
QJsonObject dataOf(const QJsonObject& message)
{
    return message.value(QStringLiteral("payload"))
        .toObject()
        .value(QStringLiteral("data"))
        .toObject();
}

// Empty for a delete, which has no record, just as it is for a message that is not a row change.
QJsonObject recordOf(const QJsonObject& message)
{
    return dataOf(message).value(QStringLiteral("record")).toObject();
}

// For an update this holds the key alone, for a delete the whole row that was removed, and for an
// insert it is empty.
QJsonObject oldRecordOf(const QJsonObject& message)
{
    return dataOf(message).value(QStringLiteral("old_record")).toObject();
}

QString typeOf(const QJsonObject& message)
{
    return dataOf(message).value(QStringLiteral("type")).toString();
}

// Reads payload.status, where both a phx_reply and a system message carry it, so isSystemError()
// can share it.
QString statusOf(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("payload"))
        .toObject()
        .value(QStringLiteral("status"))
        .toString();
}

// The row change of a card (or deck) with this id, whatever its type.
std::function<bool(const QJsonObject&)> aboutRow(const QString& id)
{
    // The id is captured by value, so the predicate may outlive the argument it was made from.
    // Both records are compared: a delete has its id in the old one, and an update that changes
    // the key from c3 to c4 matches either id. The table is not compared, so a deck and a card in
    // one test need different ids.
    return [id](const QJsonObject& m) {
        return recordOf(m).value(QStringLiteral("id")) == id ||
               oldRecordOf(m).value(QStringLiteral("id")) == id;
    };
}

// The status has to be looked at too, because an accepted join is followed by a system message of
// its own with status "ok".
bool isSystemError(const QJsonObject& message)
{
    return message.value(QStringLiteral("event")) == QStringLiteral("system") &&
           statusOf(message) == QStringLiteral("error");
}

// Builds one entry of the postgres_changes list of a join. "*" may stand for the event or the
// table, and a filter has the form column=operator.value.
QJsonObject listener(const QString& event, const QString& table, const QString& filter = {})
{
    QJsonObject entry{{QStringLiteral("event"), event},
                      {QStringLiteral("schema"), QStringLiteral("public")},
                      {QStringLiteral("table"), table}};
    // Without a filter the key is left out altogether, instead of being sent with an empty string.
    if (!filter.isEmpty()) {
        entry.insert(QStringLiteral("filter"), filter);
    }
    return entry;
}

// A refusal explains itself in payload.response.reason. An accepted join or a timed-out wait gives
// an empty string here.
QString reasonOf(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("payload"))
        .toObject()
        .value(QStringLiteral("response"))
        .toObject()
        .value(QStringLiteral("reason"))
        .toString();
}

// Heartbeats go to the protocol's own topic "phoenix" and not to a channel, so there is no
// join_ref. The ref must be new on the socket if the reply is used as a marker.
QJsonObject heartbeat(const QString& ref)
{
    return {{QStringLiteral("topic"), QStringLiteral("phoenix")},
            {QStringLiteral("event"), QStringLiteral("heartbeat")},
            {QStringLiteral("payload"), QJsonObject()},
            {QStringLiteral("ref"), ref}};
}

// The same value serves as ref and join_ref. The server answers the ref once, and repeats the
// join_ref on the channel's later messages so that a client can tell which join they belong to.
QJsonObject joinMessage(const QString& channel, const QString& token, const QJsonArray& changes,
                        const QString& ref)
{
    QJsonObject payload{
        {QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), changes}}}};
    // Null and empty differ here: QString() leaves the token out, which joins as the anonymous
    // role, while an empty but non-null string would be sent as a token.
    if (!token.isNull()) {
        payload.insert(QStringLiteral("access_token"), token);
    }
    return {{QStringLiteral("topic"), QStringLiteral("realtime:") + channel},
            {QStringLiteral("event"), QStringLiteral("phx_join")},
            {QStringLiteral("payload"), payload},
            {QStringLiteral("ref"), ref},
            {QStringLiteral("join_ref"), ref}};
}

// Adds the websocket side to the REST fixture: write() and its two shortcuts change rows, and
// join() with the Socket waits observes them. Channels and rows get their access from the tokens
// passed in, so one test can write as one user and listen as another.
class RealtimeApiTest : public RestTest {
protected:
    // Signs in again at each call, so the token belongs to a new session of an existing user.
    // Tests use this to end one session while another token of the same user goes on working, and
    // to get a token that is valid after the clock has moved.
    QString freshToken(const QString& email)
    {
        return signIn(email, QStringLiteral("secret12"))
            .value(QStringLiteral("access_token"))
            .toString();
    }

    // An empty `version` leaves out the vsn parameter.
    std::unique_ptr<Socket> connectSocket(const QByteArray& apiKey = {}, quint16 port = 0,
                                          const QString& version = QStringLiteral("1.0.0"))
    {
        // Port 0 stands for the fixture's own backend. A test that has started a second one passes
        // that one's port.
        QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket")
                     .arg(port != 0 ? port : m_backend->port()));
        QUrlQuery query;
        // An empty key is replaced by the anonymous project key, so a test for a refused key has
        // to pass some non-empty wrong value.
        query.addQueryItem(QStringLiteral("apikey"),
                           QString::fromUtf8(apiKey.isEmpty() ? m_backend->anonKey() : apiKey));
        if (!version.isEmpty()) {
            query.addQueryItem(QStringLiteral("vsn"), version);
        }
        url.setQuery(query);
        return std::make_unique<Socket>(url);
    }

    // Joins and expects the join to be accepted.
    QJsonObject join(Socket& socket, const QString& channel, const QString& token,
                     const QJsonArray& changes)
    {
        // The counter belongs to the fixture and not to the socket, so refs differ between sockets
        // of one test as well. It starts anew with each test, so the first join carries "1", and
        // one test relies on that join_ref.
        const QString ref = QString::number(++m_ref);
        socket.send(joinMessage(channel, token, changes, ref));
        const QJsonObject reply = socket.replyTo(ref);
        // Reports without stopping, because the ASSERT macros need a function returning void. The
        // whole reply is printed, as its reason tells why the join was refused.
        EXPECT_EQ(statusOf(reply), QStringLiteral("ok"))
            << QJsonDocument(reply).toJson().toStdString();
        return reply;
    }

    // The ASSERT ends this helper and not the test that called it: a failed write is reported, and
    // the test goes on to its own waits and checks.
    void write(const QByteArray& method, const QString& pathAndQuery, const QString& token,
               const QByteArray& body = {})
    {
        const Reply reply = rest(method, pathAndQuery, RestUser{{}, token}, body);
        ASSERT_LT(reply.status, 300) << pathAndQuery.toStdString() << reply.body.toStdString();
    }

    // is_public has to be a JSON boolean, so the word is put in without quotes. The id goes into
    // the text unescaped and must not contain quotes or backslashes.
    void addDeck(const QString& token, const QString& id, bool isPublic = false)
    {
        write("POST", QStringLiteral("decks"), token,
              QStringLiteral(R"({"id":"%1","is_public":%2})")
                  .arg(id, isPublic ? QStringLiteral("true") : QStringLiteral("false"))
                  .toUtf8());
    }

    // The body goes through QJsonDocument, unlike the one for decks, since prompts may be of
    // arbitrary length and content and need escaping. The deck must already exist under deckId.
    void addCard(const QString& token, const QString& id, const QString& deckId,
                 const QString& prompt = QStringLiteral("Q"))
    {
        write("POST", QStringLiteral("cards"), token,
              QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                        {QStringLiteral("deck_id"), deckId},
                                        {QStringLiteral("prompt"), prompt}})
                  .toJson(QJsonDocument::Compact));
    }

    // The topics of the socket's channels that got the change of row `id`. Frames keep their
    // order, so once a heartbeat sent after the first copy is answered, every copy is here.
    QStringList topicsGetting(Socket& socket, const QString& id)
    {
        socket.changesUntil(aboutRow(id));
        // Derived from the row id, so asking about another row sends a new ref and cannot be
        // satisfied by the heartbeat of an earlier call.
        const QString ref = QStringLiteral("after-") + id;
        socket.send(heartbeat(ref));
        socket.replyTo(ref);
        QStringList topics;
        // Gives one entry per copy, in order of arrival. A channel that got the row twice would
        // appear twice, so comparing the list also catches duplicates.
        for (const QJsonObject& message : socket.messages()) {
            if (aboutRow(id)(message)) {
                topics.append(message.value(QStringLiteral("topic")).toString());
            }
        }
        return topics;
    }

    int m_ref = 0;
};

// Caps small enough for a test to reach.
class RealtimeCapsTest : public RealtimeApiTest {
protected:
    // The tests write their loops and table of steps around these two numbers; the steps of the
    // socket test assume that kSockets is 2.
    static constexpr int kChannels = 3;
    static constexpr int kSockets = 2;

    BackendOptions options() override
    {
        // Starts from the base fixture's options so that nothing but the two caps differs from the
        // other realtime tests.
        BackendOptions options = RealtimeApiTest::options();
        options.realtimeChannelsPerSocket = kChannels;
        options.realtimeSocketsPerUser = kSockets;
        return options;
    }
};

// One channel carries three listeners for Ada's own cards, and each change must name the id of the
// listener it matched. Bob's insert and update are both written before Ada's delete, so if they
// leaked they would be among the collected changes and the count would exceed three.
TEST_F(RealtimeApiTest, OwnCardsArriveWithWholeRowsAndOtherUsersCardsDoNot)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    auto socket = connectSocket();
    const QString mine = QStringLiteral("user_id=eq.") + ada.id;
    const QJsonObject reply =
        join(*socket, QStringLiteral("own-data-") + ada.id, ada.token,
             {listener(QStringLiteral("INSERT"), QStringLiteral("cards"), mine),
              listener(QStringLiteral("UPDATE"), QStringLiteral("cards"), mine),
              listener(QStringLiteral("DELETE"), QStringLiteral("cards"), mine)});
    // The reply repeats the listeners in the order they were asked for, with an id added to each.
    // That order is what allows the three ids to be read by position below.
    const QJsonArray accepted = reply.value(QStringLiteral("payload"))
                                    .toObject()
                                    .value(QStringLiteral("response"))
                                    .toObject()
                                    .value(QStringLiteral("postgres_changes"))
                                    .toArray();
    ASSERT_EQ(accepted.size(), 3);
    EXPECT_EQ(accepted[2].toObject().value(QStringLiteral("event")), QStringLiteral("DELETE"));
    EXPECT_EQ(accepted[2].toObject().value(QStringLiteral("filter")), mine);
    const int insertId = accepted[0].toObject().value(QStringLiteral("id")).toInt();
    const int updateId = accepted[1].toObject().value(QStringLiteral("id")).toInt();
    const int deleteId = accepted[2].toObject().value(QStringLiteral("id")).toInt();

    addDeck(bob.token, QStringLiteral("d-bob"));
    addCard(bob.token, QStringLiteral("c-bob"), QStringLiteral("d-bob"));
    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-ada"), QStringLiteral("d-ada"), QStringLiteral("Cell?"));
    write("PATCH", QStringLiteral("cards?id=eq.c-ada"), ada.token, R"({"prompt":"Nucleus?"})");
    write("PATCH", QStringLiteral("cards?id=eq.c-bob"), bob.token, R"({"prompt":"Bob's"})");
    // Inserts and updates are read back when they arrive, which may be after a later commit:
    // once the row is gone they are not sent.
    socket->changesUntil(
        [](const QJsonObject& m) { return typeOf(m) == QStringLiteral("UPDATE"); });
    write("DELETE", QStringLiteral("cards?id=eq.c-ada"), ada.token);

    const QList<QJsonObject> changes = socket->changesUntil(
        [](const QJsonObject& m) { return typeOf(m) == QStringLiteral("DELETE"); });
    // The changes are addressed by position from here on, so the test has to stop if there are not
    // exactly an insert, an update and a delete.
    ASSERT_EQ(changes.size(), 3);
    const QString topic = QStringLiteral("realtime:own-data-") + ada.id;
    for (const QJsonObject& change : changes) {
        EXPECT_EQ(change.value(QStringLiteral("topic")).toString(), topic);
        // "1" is the ref that join() used for the first join of the test, repeated on the
        // channel's changes.
        EXPECT_EQ(change.value(QStringLiteral("join_ref")).toString(), QStringLiteral("1"));
        EXPECT_EQ(dataOf(change).value(QStringLiteral("table")), QStringLiteral("cards"));
        EXPECT_FALSE(dataOf(change).value(QStringLiteral("commit_timestamp")).toString().isEmpty());
    }
    EXPECT_EQ(typeOf(changes[0]), QStringLiteral("INSERT"));
    EXPECT_EQ(changes[0].value(QStringLiteral("payload")).toObject().value(QStringLiteral("ids")),
              QJsonArray{insertId});
    const QJsonObject inserted = recordOf(changes[0]);
    EXPECT_EQ(inserted.value(QStringLiteral("prompt")), QStringLiteral("Cell?"));
    EXPECT_EQ(inserted.value(QStringLiteral("deck_id")), QStringLiteral("d-ada"));
    EXPECT_EQ(inserted.value(QStringLiteral("user_id")), ada.id);
    // The insert sent no options. The row still has the column, as a real JSON array and not as
    // null or as text.
    EXPECT_EQ(inserted.value(QStringLiteral("options")), QJsonArray());
    EXPECT_TRUE(inserted.contains(QStringLiteral("updated_at")));
    // Every column with its type, in table order, as stock clients convert values by it.
    const QJsonArray columns = dataOf(changes[0]).value(QStringLiteral("columns")).toArray();
    // One description per field of the record. Together with the names checked below, this keeps
    // the column list from leaving out a field that the row has.
    ASSERT_EQ(columns.size(), inserted.size());
    QStringList names;
    for (const QJsonValue& column : columns) {
        names.append(column.toObject().value(QStringLiteral("name")).toString());
    }
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_TRUE(names.contains(QStringLiteral("prompt")));
    // Works because names was filled in the order of columns, so an index in one is valid in the
    // other. The name has to be in the list, as indexOf() gives -1 for a missing one.
    const auto typeOfColumn = [&](const QString& name) {
        return columns[names.indexOf(name)].toObject().value(QStringLiteral("type")).toString();
    };
    EXPECT_EQ(typeOfColumn(QStringLiteral("prompt")), QStringLiteral("text"));
    EXPECT_EQ(typeOfColumn(QStringLiteral("updated_at")), QStringLiteral("timestamptz"));
    // The column list is that of the table and not of the record, so a delete, which has no
    // record, carries the same list as the insert.
    EXPECT_EQ(dataOf(changes[2]).value(QStringLiteral("columns")), QJsonValue(columns));

    EXPECT_EQ(typeOf(changes[1]), QStringLiteral("UPDATE"));
    EXPECT_EQ(changes[1].value(QStringLiteral("payload")).toObject().value(QStringLiteral("ids")),
              QJsonArray{updateId});
    EXPECT_EQ(recordOf(changes[1]).value(QStringLiteral("prompt")), QStringLiteral("Nucleus?"));
    // An update names the old row by its key only.
    EXPECT_EQ(oldRecordOf(changes[1]),
              (QJsonObject{{QStringLiteral("id"), QStringLiteral("c-ada")}}));

    EXPECT_EQ(changes[2].value(QStringLiteral("payload")).toObject().value(QStringLiteral("ids")),
              QJsonArray{deleteId});
    // The key itself must be absent. recordOf() could not show this, since it returns an empty
    // object both for a missing record and for an empty one.
    EXPECT_FALSE(dataOf(changes[2]).contains(QStringLiteral("record")));
    const QJsonObject removed = oldRecordOf(changes[2]);
    EXPECT_EQ(removed.value(QStringLiteral("id")), QStringLiteral("c-ada"));
    EXPECT_EQ(removed.value(QStringLiteral("deck_id")), QStringLiteral("d-ada"));
    // The old row is as it stood when it was deleted, so it has the prompt of the PATCH and not
    // the inserted "Cell?".
    EXPECT_EQ(removed.value(QStringLiteral("prompt")), QStringLiteral("Nucleus?"));
}

// Bob asks for everything without a filter, so his right to read the rows alone decides what is
// held back. His own deck is written last as the end marker. Ada's private deck and card, the
// update of that card, both deletes and her folder all come earlier, so a leak of one of them
// would appear in the list.
TEST_F(RealtimeApiTest, UnfilteredJoinDeliversOnlyRowsTheReaderMayRead)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    auto socket = connectSocket();
    // The two listeners overlap: an insert into cards matches both, one into decks just the
    // second. The overlap must lead to one message with two ids, not to two messages.
    join(*socket, QStringLiteral("all-cards"), bob.token,
         {listener(QStringLiteral("*"), QStringLiteral("cards")),
          listener(QStringLiteral("*"), QStringLiteral("*"))});
    // Without a token the channel reads as the anonymous role.
    auto anonymous = connectSocket();
    join(*anonymous, QStringLiteral("public-decks"), QString(),
         {listener(QStringLiteral("*"), QStringLiteral("decks"))});

    addDeck(ada.token, QStringLiteral("d-private"));
    addCard(ada.token, QStringLiteral("c-private"), QStringLiteral("d-private"));
    write("PATCH", QStringLiteral("cards?id=eq.c-private"), ada.token, R"({"prompt":"x"})");
    addDeck(ada.token, QStringLiteral("d-public"), true);
    addCard(ada.token, QStringLiteral("c-public"), QStringLiteral("d-public"));
    // Read back on arrival: it must come before the row goes.
    socket->changesUntil(aboutRow(QStringLiteral("c-public")));
    // Bob may read the public card but it is not his: its delete is not his to see.
    write("DELETE", QStringLiteral("cards?id=eq.c-private"), ada.token);
    write("DELETE", QStringLiteral("cards?id=eq.c-public"), ada.token);
    write("POST", QStringLiteral("folders"), ada.token, R"({"id":"f-ada"})");
    addDeck(bob.token, QStringLiteral("d-bob"));

    const QList<QJsonObject> changes = socket->changesUntil(aboutRow(QStringLiteral("d-bob")));
    QStringList seen;
    for (const QJsonObject& change : changes) {
        // Joins both ids because an insert has just the first and a delete just the second. An
        // update would have its id twice, as in "UPDATE cards c1c1", and so could not pass for one
        // of the expected entries.
        seen.append(typeOf(change) + u' ' +
                    dataOf(change).value(QStringLiteral("table")).toString() + u' ' +
                    recordOf(change).value(QStringLiteral("id")).toString() +
                    oldRecordOf(change).value(QStringLiteral("id")).toString());
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("INSERT decks d-public"),
                                 QStringLiteral("INSERT cards c-public"),
                                 QStringLiteral("INSERT decks d-bob")}));
    // The private deck was inserted before the public one, so it would be first in this list if
    // the anonymous role were shown it.
    const QList<QJsonObject> anonymousChanges =
        anonymous->changesUntil(aboutRow(QStringLiteral("d-public")));
    ASSERT_EQ(anonymousChanges.size(), 1);
    EXPECT_EQ(typeOf(anonymousChanges[0]), QStringLiteral("INSERT"));
    // Both of the channel's listeners matched the public card.
    EXPECT_EQ(changes[1]
                  .value(QStringLiteral("payload"))
                  .toObject()
                  .value(QStringLiteral("ids"))
                  .toArray()
                  .size(),
              2);
}

// Enough rows and readers that the read back is shared among workers: each reader still gets
// exactly the rows he may read.
TEST_F(RealtimeApiTest, ALargeReadBackSharedAmongWorkersKeepsEachReadersRows)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    const RestUser cy = user(QStringLiteral("cy@example.org"));
    // Ada, the owner, comes first, then two users who can read just the public deck. The
    // expectations at the end rely on this order.
    std::vector<std::unique_ptr<Socket>> sockets;
    for (const RestUser* reader : {&ada, &bob, &cy}) {
        sockets.push_back(connectSocket());
        join(*sockets.back(), QStringLiteral("cards"), reader->token,
             {listener(QStringLiteral("INSERT"), QStringLiteral("cards"))});
    }
    addDeck(ada.token, QStringLiteral("d-private"));
    addDeck(ada.token, QStringLiteral("d-public"), true);
    constexpr int kRows = 1200;
    QJsonArray rows;
    for (int i = 0; i < kRows; ++i) {
        rows.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("c%1").arg(i)},
                        {QStringLiteral("deck_id"),
                         i % 2 == 0 ? QStringLiteral("d-public") : QStringLiteral("d-private")},
                        {QStringLiteral("prompt"), QStringLiteral("Q")}});
    }
    // The rows go out in a single request, so that they reach the server's read back as one large
    // batch and not as 1200 small ones.
    write("POST", QStringLiteral("cards"), ada.token,
          QJsonDocument(rows).toJson(QJsonDocument::Compact));
    // The marker lies in the public deck because it has to be visible to all three readers; in the
    // private one the wait would time out for two of them.
    addCard(ada.token, QStringLiteral("end"), QStringLiteral("d-public"));

    // A set leaves the order of the rows open. What counts here is which rows a reader got,
    // neither too few nor too many.
    const auto idsOf = [](Socket& socket) {
        QSet<QString> ids;
        for (const QJsonObject& change : socket.changesUntil(aboutRow(QStringLiteral("end")))) {
            ids.insert(recordOf(change).value(QStringLiteral("id")).toString());
        }
        return ids;
    };
    QSet<QString> everything{QStringLiteral("end")};
    QSet<QString> publicOnes{QStringLiteral("end")};
    for (int i = 0; i < kRows; ++i) {
        everything.insert(QStringLiteral("c%1").arg(i));
        if (i % 2 == 0) {
            publicOnes.insert(QStringLiteral("c%1").arg(i));
        }
    }
    // That makes 1201 ids for Ada: c0 to c1199 and the marker. The other two get 601, namely the
    // 600 even-numbered cards of the public deck and the marker.
    EXPECT_EQ(idsOf(*sockets[0]), everything);
    EXPECT_EQ(idsOf(*sockets[1]), publicOnes);
    EXPECT_EQ(idsOf(*sockets[2]), publicOnes);
}

// The filters are separate listeners on one channel, so a single inserted card tests them
// together: its change lists the ids of the listeners whose filter held.
TEST_F(RealtimeApiTest, FiltersCompareNumbersAsNumbersAndNeverMatchNull)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    // The flag says whether the filter holds for the card written below, with id c-1, prompt "Q,1"
    // and review_interval 10. A comma separates values inside in.(...) but is part of the value
    // after eq, so "Q,1" is compared whole. The card has no audio_url, and a null fails even neq,
    // as in SQL, where null <> 'x' is not true.
    const struct {
        const char* filter;
        bool matches;
    } cases[] = {
        {"review_interval=gt.9", true}, // as text "10" would sort before "9"
        {"review_interval=lt.9", false},
        {"review_interval=gte.10", true},
        {"review_interval=lte.9", false},
        {"review_interval=eq.10", true},
        {"id=in.(c-x,c-1)", true},
        {"id=in.(c-x)", false},
        {"id=neq.c-1", false},
        {"prompt=eq.Q,1", true},
        {"deleted=eq.false", true},
        {"audio_url=neq.x", false}, // null
    };
    QJsonArray listeners;
    for (const auto& c : cases) {
        listeners.append(
            listener(QStringLiteral("INSERT"), QStringLiteral("cards"), QLatin1String(c.filter)));
    }
    // Listening for decks as well makes the deck's insert arrive as the first change, so the card
    // is the second one. Being appended last, it does not shift the positions of the filters.
    listeners.append(listener(QStringLiteral("INSERT"), QStringLiteral("decks")));
    auto socket = connectSocket();
    const QJsonArray accepted = join(*socket, QStringLiteral("filters"), ada.token, listeners)
                                    .value(QStringLiteral("payload"))
                                    .toObject()
                                    .value(QStringLiteral("response"))
                                    .toObject()
                                    .value(QStringLiteral("postgres_changes"))
                                    .toArray();
    // Eleven filters and the listener for decks make twelve entries. The loop below matches them
    // to the cases by index, so a different size has to stop the test.
    ASSERT_EQ(accepted.size(), qsizetype(std::size(cases)) + 1);

    addDeck(ada.token, QStringLiteral("d-ada"));
    write("POST", QStringLiteral("cards"), ada.token,
          R"({"id":"c-1","deck_id":"d-ada","prompt":"Q,1","review_interval":10})");
    const QList<QJsonObject> changes = socket->changesUntil(aboutRow(QStringLiteral("c-1")));
    ASSERT_EQ(changes.size(), 2);
    const QJsonArray ids = changes[1]
                               .value(QStringLiteral("payload"))
                               .toObject()
                               .value(QStringLiteral("ids"))
                               .toArray();
    // The id at position i of the join reply belongs to case i, since the reply keeps the order of
    // the request. The filter is printed on failure because the ids alone say little.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QJsonValue id = accepted[qsizetype(i)].toObject().value(QStringLiteral("id"));
        EXPECT_EQ(ids.contains(id), cases[i].matches) << cases[i].filter;
    }
}

// The refusals are made one after another on the same socket, and a correct join follows on it.
// That shows both that a refusal gives a reason and that it leaves the connection usable.
TEST_F(RealtimeApiTest, RefusedJoinsAnswerWithAnErrorAndDeliverNothing)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    // Belongs to a second session of Ada's, which is ended here with scope=local. Her first token
    // has to stay valid, because the cases with a bad listener use it and must fail for the
    // listener alone.
    const QString signedOut = freshToken(QStringLiteral("ada@example.org"));
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout?scope=local"), {}, signedOut).status,
              204);
    const QJsonArray cards{listener(QStringLiteral("*"), QStringLiteral("cards"))};
    // Each case has a single thing wrong: either the token or the listener. The forged token keeps
    // its length and everything but its last four characters.
    const struct {
        const char* name;
        QString token;
        QJsonArray changes;
    } cases[] = {
        {"bad-token", QStringLiteral("not-a-token"), cards},
        {"forged-token", ada.token.left(ada.token.size() - 4) + QStringLiteral("AAAA"), cards},
        {"signed-out", signedOut, cards},
        {"unknown-table", ada.token, {listener(QStringLiteral("*"), QStringLiteral("nope"))}},
        {"auth-table", ada.token, {listener(QStringLiteral("*"), QStringLiteral("users"))}},
        {"bad-event", ada.token, {listener(QStringLiteral("UPSERT"), QStringLiteral("cards"))}},
        {"bad-column",
         ada.token,
         {listener(QStringLiteral("*"), QStringLiteral("cards"), QStringLiteral("owner=eq.1"))}},
        {"bad-operator",
         ada.token,
         {listener(QStringLiteral("*"), QStringLiteral("cards"), QStringLiteral("id=like.a*"))}},
        {"filter-without-table",
         ada.token,
         {listener(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("id=eq.a"))}},
    };
    auto socket = connectSocket();
    for (const auto& c : cases) {
        // The case name is in both the channel and the ref, so the reply to one refusal cannot be
        // taken for that to another.
        const QString ref = QStringLiteral("ref-") + QLatin1String(c.name);
        socket->send(joinMessage(QLatin1String(c.name), c.token, c.changes, ref));
        const QJsonObject reply = socket->replyTo(ref);
        EXPECT_EQ(statusOf(reply), QStringLiteral("error")) << c.name;
        EXPECT_FALSE(reply.value(QStringLiteral("payload"))
                         .toObject()
                         .value(QStringLiteral("response"))
                         .toObject()
                         .value(QStringLiteral("reason"))
                         .toString()
                         .isEmpty())
            << c.name;
    }
    QJsonObject wrongTopic =
        joinMessage(QStringLiteral("x"), ada.token, cards, QStringLiteral("t"));
    // insert() replaces the topic already there. What is left is a valid join except that its
    // topic lacks the "realtime:" prefix.
    wrongTopic.insert(QStringLiteral("topic"), QStringLiteral("own-data"));
    socket->send(wrongTopic);
    EXPECT_EQ(statusOf(socket->replyTo(QStringLiteral("t"))), QStringLiteral("error"));

    // The list ends at the first change about c-ada, so the checks below say that the first one
    // delivered came through the accepted channel and that no other row change preceded it.
    join(*socket, QStringLiteral("good"), ada.token, cards);
    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-ada"), QStringLiteral("d-ada"));
    const QList<QJsonObject> changes = socket->changesUntil(aboutRow(QStringLiteral("c-ada")));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].value(QStringLiteral("topic")), QStringLiteral("realtime:good"));
}

// The refusal is told by a websocket close code, which a client can read after the connection has
// ended. The code has no meaning before that, so the wait has to succeed first.
TEST_F(RealtimeApiTest, ABadProjectKeyClosesTheSocket)
{
    auto socket = connectSocket("not-the-key");
    ASSERT_TRUE(socket->waitClosed());
    EXPECT_EQ(socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

// Time is moved by hand and closeIdle() is called directly, so the test waits neither for a timer
// nor for the real idle time to pass.
TEST_F(RealtimeApiTest, HeartbeatsAreAnsweredAndSilentSocketsClosed)
{
    auto quiet = connectSocket();
    auto beating = connectSocket();
    const QJsonObject heartbeat{{QStringLiteral("topic"), QStringLiteral("phoenix")},
                                {QStringLiteral("event"), QStringLiteral("heartbeat")},
                                {QStringLiteral("payload"), QJsonObject()},
                                {QStringLiteral("ref"), QStringLiteral("7")}};
    advanceClock(40);
    beating->send(heartbeat);
    // Waiting for the answer makes sure that the server has handled the heartbeat before the clock
    // moves again. Otherwise the beat could be counted at the later time.
    const QJsonObject reply = beating->replyTo(QStringLiteral("7"));
    EXPECT_EQ(reply.value(QStringLiteral("topic")), QStringLiteral("phoenix"));
    EXPECT_EQ(statusOf(reply), QStringLiteral("ok"));

    // The quiet socket has now been silent for 40 + kIdleSeconds - 30, which is 10 seconds over
    // the limit. The other one was heard from at second 40, so its silence is 30 seconds short of
    // it.
    advanceClock(RealtimeApi::kIdleSeconds - 30);
    m_backend->realtime().closeIdle();
    EXPECT_TRUE(quiet->waitClosed());
    EXPECT_FALSE(beating->closed());
    // The client may see the close before the server has dropped its own record, so the count gets
    // time to settle. The check that follows reports the number if it does not.
    tavora::test::runUntil([this] { return m_backend->realtime().clientCount() == 1; });
    EXPECT_EQ(m_backend->realtime().clientCount(), 1);
}

TEST_F(RealtimeApiTest, AnExpiredTokenPausesDeliveryUntilRefreshed)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    auto socket = connectSocket();
    const QString channel = QStringLiteral("own-data-") + ada.id;
    const QString topic = QStringLiteral("realtime:") + channel;
    join(*socket, channel, ada.token,
         {listener(QStringLiteral("*"), QStringLiteral("cards"),
                   QStringLiteral("user_id=eq.") + ada.id)});
    // Sends a new token for the channel that is already joined and returns the status of the
    // answer. The callers must use a new ref each time, or they would read an earlier answer.
    const auto refresh = [&](const QString& token, const QString& ref) {
        socket->send(
            {{QStringLiteral("topic"), topic},
             {QStringLiteral("event"), QStringLiteral("access_token")},
             {QStringLiteral("payload"), QJsonObject{{QStringLiteral("access_token"), token}}},
             {QStringLiteral("ref"), ref}});
        return statusOf(socket->replyTo(ref));
    };

    // One second past an hour, by which time the token of the join has expired. The tokens used
    // for writing and for the witness are therefore made after this line.
    advanceClock(3601);
    const QString writer = freshToken(QStringLiteral("ada@example.org"));
    // A second channel with a good token sees every change: once it has one, the paused
    // channel has been passed over for it too.
    join(*socket, QStringLiteral("witness"), writer,
         {listener(QStringLiteral("*"), QStringLiteral("cards"))});
    // Adds a card and returns when the witness channel has its copy. The topic is part of the
    // condition, because once the other channel is refreshed it gets a copy over the same socket.
    const auto addAndWait = [&](const QString& cardId) {
        addCard(writer, cardId, QStringLiteral("d-ada"));
        socket->waitFor([&cardId](const QJsonObject& m) {
            return m.value(QStringLiteral("topic")) == QStringLiteral("realtime:witness") &&
                   aboutRow(cardId)(m);
        });
    };
    addDeck(writer, QStringLiteral("d-ada"));
    addAndWait(QStringLiteral("c-while-expired"));
    // The channel does not go quiet without a word: the client gets a system message with status
    // "error" and can tell that it needs a new token.
    EXPECT_FALSE(socket->waitFor(isSystemError).isEmpty());

    // A refused token leaves the channel paused but still joined, so the good token right after it
    // is accepted without another join.
    EXPECT_EQ(refresh(QStringLiteral("garbage"), QStringLiteral("r1")), QStringLiteral("error"));
    EXPECT_EQ(refresh(freshToken(QStringLiteral("ada@example.org")), QStringLiteral("r2")),
              QStringLiteral("ok"));
    addAndWait(QStringLiteral("c-refreshed"));
    // A refused refresh stops delivery again, whatever the token before it was.
    EXPECT_EQ(refresh(QStringLiteral("garbage"), QStringLiteral("r3")), QStringLiteral("error"));
    addAndWait(QStringLiteral("c-after-bad-refresh"));
    EXPECT_EQ(refresh(freshToken(QStringLiteral("ada@example.org")), QStringLiteral("r4")),
              QStringLiteral("ok"));
    addCard(writer, QStringLiteral("c-last"), QStringLiteral("d-ada"));

    QStringList delivered;
    // The end condition names the topic too. Both channels are sent c-last, and stopping at the
    // witness's copy could cut the list before the one that is being tested.
    for (const QJsonObject& change : socket->changesUntil([&topic](const QJsonObject& m) {
             return m.value(QStringLiteral("topic")) == topic &&
                    aboutRow(QStringLiteral("c-last"))(m);
         })) {
        if (change.value(QStringLiteral("topic")) == topic) {
            delivered.append(recordOf(change).value(QStringLiteral("id")).toString());
        }
    }
    // Of the four cards the first falls into the expired period and the third into the time after
    // the refused refresh. Neither is delivered later on, when a good token arrives: a pause loses
    // changes and does not queue them.
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("c-refreshed"), QStringLiteral("c-last")}));
}

// Two sockets join under the same channel name as the same user but with tokens of different
// sessions. Just one session is ended, so the other socket shows that the change was delivered
// while the first must get none.
TEST_F(RealtimeApiTest, ASignedOutSessionStopsDelivery)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const QString listening = freshToken(QStringLiteral("ada@example.org"));
    auto socket = connectSocket();
    auto witness = connectSocket();
    const QJsonArray cards{listener(QStringLiteral("*"), QStringLiteral("cards"))};
    join(*socket, QStringLiteral("mine"), listening, cards);
    join(*witness, QStringLiteral("mine"), ada.token, cards);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout?scope=local"), {}, listening).status,
              204);

    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-ada"), QStringLiteral("d-ada"));
    witness->changesUntil(aboutRow(QStringLiteral("c-ada")));
    // Here the token has not run out by the clock; the end of its session is enough for the error.
    // Waiting for that message also gives a wrongly sent row time to show up before the loop looks
    // for one.
    EXPECT_FALSE(socket->waitFor(isSystemError).isEmpty());
    for (const QJsonObject& message : socket->messages()) {
        EXPECT_NE(message.value(QStringLiteral("event")), QStringLiteral("postgres_changes"));
    }
}

TEST_F(RealtimeApiTest, RowsArriveWholeWhenTooLargeForANotificationOrHoldingNul)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    auto socket = connectSocket();
    join(*socket, QStringLiteral("own"), ada.token,
         {listener(QStringLiteral("*"), QStringLiteral("cards"),
                   QStringLiteral("user_id=eq.") + ada.id)});
    // Multi-byte characters: the limit is in bytes.
    const QString prompt = QString(6000, QChar(0x00E9)) + QStringLiteral("end");
    // The prompt has 6003 characters, which would fit PostgreSQL's limit of 8000 bytes for a
    // notification if characters were counted. In UTF-8 the repeated one takes two bytes, so the
    // text is 12003 bytes long and does not fit.
    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-big"), QStringLiteral("d-ada"), prompt);
    // Read back on arrival: it must come before the row goes.
    socket->changesUntil(aboutRow(QStringLiteral("c-big")));
    write("DELETE", QStringLiteral("cards?id=eq.c-big"), ada.token);
    write("POST", QStringLiteral("cards"), ada.token,
          R"({"id":"c-nul","deck_id":"d-ada","diagram_data":[{"data":"a\u0000b"}]})");

    const QList<QJsonObject> changes = socket->changesUntil(aboutRow(QStringLiteral("c-nul")));
    // The insert and the delete of the large card, then the insert of the one with the NUL. The
    // deck is not among them, as the channel listens to cards.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(recordOf(changes[0]).value(QStringLiteral("prompt")).toString(), prompt);
    EXPECT_EQ(typeOf(changes[1]), QStringLiteral("DELETE"));
    // The delete cannot be read back from the table, yet its old row arrives with the full prompt
    // as well.
    EXPECT_EQ(oldRecordOf(changes[1]).value(QStringLiteral("prompt")).toString(), prompt);
    // Three characters with the NUL in the middle. Text cut off at the NUL would leave just "a"
    // and fail the comparison.
    EXPECT_EQ(recordOf(changes[2]).value(QStringLiteral("diagram_data")),
              (QJsonArray{QJsonObject{{QStringLiteral("data"),
                                       QStringLiteral("a") + QChar(0) + QStringLiteral("b")}}}));
}

// Follows four cards through a single insert, an upsert, an update of several rows, a change of
// key and a delete of several rows, and checks that each affected row gives one message holding
// the complete row.
TEST_F(RealtimeApiTest, AWriteOfManyRowsSendsOneMessagePerRow)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    auto socket = connectSocket();
    join(*socket, QStringLiteral("own"), ada.token,
         {listener(QStringLiteral("*"), QStringLiteral("cards"),
                   QStringLiteral("user_id=eq.") + ada.id)});
    // Each write waits for its changes: a row that is gone by the time its insert is read back
    // is not sent, and the next write here deletes rows.
    addDeck(ada.token, QStringLiteral("d1"));
    addCard(ada.token, QStringLiteral("c1"), QStringLiteral("d1"), QStringLiteral("Old"));
    ASSERT_TRUE(socket->waitForChanges(1));
    // Too large for a notification: it travels parked and still arrives whole.
    const QString big = QString(9000, u'b');
    // One upsert that updates c1 and inserts c2 and c3.
    const Reply upsert = rest(
        "POST", QStringLiteral("cards?on_conflict=id"), ada,
        QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                             {QStringLiteral("deck_id"), QStringLiteral("d1")},
                                             {QStringLiteral("prompt"), QStringLiteral("P1")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                                             {QStringLiteral("deck_id"), QStringLiteral("d1")},
                                             {QStringLiteral("prompt"), big}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("c3")},
                                             {QStringLiteral("deck_id"), QStringLiteral("d1")},
                                             {QStringLiteral("prompt"), QStringLiteral("P3")}}})
            .toJson(QJsonDocument::Compact),
        {m_merge});
    ASSERT_EQ(upsert.status, 201) << upsert.body.toStdString();
    // One change from before and three from the upsert make 4. The next update touches c1 and c3,
    // which makes 6, and the change of key makes 7.
    ASSERT_TRUE(socket->waitForChanges(4));
    write("PATCH", QStringLiteral("cards?deck_id=eq.d1&id=in.(c1,c3)"), ada.token,
          R"({"answer":"A"})");
    ASSERT_TRUE(socket->waitForChanges(6));
    // A new key: the update names the old one.
    write("PATCH", QStringLiteral("cards?id=eq.c3"), ada.token, R"({"id":"c4"})");
    ASSERT_TRUE(socket->waitForChanges(7));
    // By now the deck holds c1, c2 and c4, so this one statement gives three deletes. The card
    // added after it is the end marker, in the same deck.
    write("DELETE", QStringLiteral("cards?deck_id=eq.d1"), ada.token);
    addCard(ada.token, QStringLiteral("end"), QStringLiteral("d1"));

    // type, the row's id, its prompt and answer (of the old row for a delete), and the old
    // record's id; the rows of one statement in the order they were written.
    struct Expected {
        const char* type;
        QString id;
        QString prompt;
        QString answer;
        QString oldId;
    };
    // Marks the inserts in the table below: an empty oldId means that the message must have no old
    // record at all.
    const QString none;
    const Expected expected[] = {
        {"INSERT", QStringLiteral("c1"), QStringLiteral("Old"), QString(""), none},
        {"INSERT", QStringLiteral("c2"), big, QString(""), none},
        {"INSERT", QStringLiteral("c3"), QStringLiteral("P3"), QString(""), none},
        {"UPDATE", QStringLiteral("c1"), QStringLiteral("P1"), QString(""), QStringLiteral("c1")},
        {"UPDATE", QStringLiteral("c1"), QStringLiteral("P1"), QStringLiteral("A"),
         QStringLiteral("c1")},
        {"UPDATE", QStringLiteral("c3"), QStringLiteral("P3"), QStringLiteral("A"),
         QStringLiteral("c3")},
        {"UPDATE", QStringLiteral("c4"), QStringLiteral("P3"), QStringLiteral("A"),
         QStringLiteral("c3")},
        {"DELETE", QStringLiteral("c1"), QStringLiteral("P1"), QStringLiteral("A"),
         QStringLiteral("c1")},
        {"DELETE", QStringLiteral("c2"), big, QString(""), QStringLiteral("c2")},
        {"DELETE", QStringLiteral("c4"), QStringLiteral("P3"), QStringLiteral("A"),
         QStringLiteral("c4")},
        {"INSERT", QStringLiteral("end"), QStringLiteral("Q"), QString(""), none},
    };
    // Asks the database how many columns the table has, so the check for whole rows stays right
    // when a column is added.
    const qsizetype columns =
        database()
            ->exec(QStringLiteral("select count(*) as n from information_schema.columns "
                                  "where table_schema = 'public' and table_name = 'cards'"))
            .integer(0, u"n");
    QList<QJsonObject> changes = socket->changesUntil(aboutRow(QStringLiteral("end")));
    // Eleven messages: four inserts, the marker among them, four updates and three deletes. The
    // sort below and the access by index need this size to hold.
    ASSERT_EQ(size_t(changes.size()), std::size(expected));
    // The upsert's update and inserts come from one statement in either order (here sorted by
    // type and id); the rest in the order written.
    const auto byIdAndType = [](const QJsonObject& a, const QJsonObject& b) {
        return std::pair(typeOf(a), recordOf(a).value(QStringLiteral("id")).toString()) <
               std::pair(typeOf(b), recordOf(b).value(QStringLiteral("id")).toString());
    };
    // Positions 1 to 3 are the changes of the upsert; position 0 is the first insert. Since the
    // type is compared first, the result is INSERT c2, INSERT c3, UPDATE c1, which is the order of
    // the table above.
    std::sort(changes.begin() + 1, changes.begin() + 4, byIdAndType);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const QJsonObject& change = changes[qsizetype(i)];
        const QJsonObject data = dataOf(change);
        // The type is a plain character pointer. Through the string_view the text is compared and
        // not the address.
        const bool deleted = e.type == std::string_view("DELETE");
        // The expectations on id, prompt and answer apply to the row that the message carries in
        // full, which is the old one for a delete and the new one otherwise.
        const QJsonObject row = deleted ? oldRecordOf(change) : recordOf(change);
        SCOPED_TRACE(std::to_string(i) + ' ' + e.type + ' ' + e.id.toStdString());
        EXPECT_EQ(typeOf(change), QLatin1String(e.type));
        EXPECT_EQ(data.value(QStringLiteral("table")), QStringLiteral("cards"));
        EXPECT_EQ(row.value(QStringLiteral("id")).toString(), e.id);
        EXPECT_EQ(row.value(QStringLiteral("prompt")).toString(), e.prompt);
        // toString() gives an empty string for a null or missing answer too. The number of fields
        // checked below is what tells that no column has been left out.
        EXPECT_EQ(row.value(QStringLiteral("answer")).toString(), e.answer);
        EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), ada.id);
        // Whole rows: every column of the table.
        EXPECT_EQ(row.size(), columns);
        EXPECT_EQ(data.contains(QStringLiteral("record")), !deleted);
        // Three cases: an insert has no old record, and an update has just the old key there, such
        // as c3 beside the new row c4. For a delete the old record is the row whose contents were
        // compared above.
        if (e.oldId.isEmpty()) {
            EXPECT_FALSE(data.contains(QStringLiteral("old_record")));
        } else if (!deleted) {
            // An update tells the old key, never the old contents.
            EXPECT_EQ(oldRecordOf(change), (QJsonObject{{QStringLiteral("id"), e.oldId}}));
        }
    }
}

// Two channels of one socket listen to the same table. After one leaves, the other has to go on
// getting changes, which also serves as proof that the later card was sent out.
TEST_F(RealtimeApiTest, LeavingAChannelStopsItsEvents)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    auto socket = connectSocket();
    const QJsonArray cards{listener(QStringLiteral("*"), QStringLiteral("cards"))};
    join(*socket, QStringLiteral("first"), ada.token, cards);
    join(*socket, QStringLiteral("staying"), ada.token, cards);
    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-before-leave"), QStringLiteral("d-ada"));
    socket->changesUntil(aboutRow(QStringLiteral("c-before-leave")));
    socket->send({{QStringLiteral("topic"), QStringLiteral("realtime:first")},
                  {QStringLiteral("event"), QStringLiteral("phx_leave")},
                  {QStringLiteral("payload"), QJsonObject()},
                  {QStringLiteral("ref"), QStringLiteral("leave")}});
    // A leave is answered twice: with the reply to its ref, then with a phx_close for the topic.
    EXPECT_EQ(statusOf(socket->replyTo(QStringLiteral("leave"))), QStringLiteral("ok"));
    const QJsonObject closed = socket->waitFor([](const QJsonObject& m) {
        return m.value(QStringLiteral("event")) == QStringLiteral("phx_close");
    });
    EXPECT_EQ(closed.value(QStringLiteral("topic")), QStringLiteral("realtime:first"));

    addCard(ada.token, QStringLiteral("c-after-leave"), QStringLiteral("d-ada"));
    // topicsGetting() returns after a heartbeat that follows the first copy has been answered, so
    // a copy for the channel that left would be in the list by then.
    EXPECT_EQ(topicsGetting(*socket, QStringLiteral("c-after-leave")),
              QStringList{QStringLiteral("realtime:staying")});
}

// The first four messages cannot be read as messages: no JSON, a wrong number of elements, a topic
// that is not text, and unknown binary data. The last three can be read but not carried out, and
// the difference shows in the kind of answer.
TEST_F(RealtimeApiTest, MalformedMessagesGetAnErrorAndTheSocketStaysUsable)
{
    auto socket = connectSocket();
    socket->sendText(QStringLiteral("this is not json"));
    socket->sendText(QStringLiteral("[1, 2, 3]"));
    socket->sendText(QStringLiteral(R"({"topic": 5, "event": "heartbeat", "ref": "m3"})"));
    socket->sendBinary(QByteArray("\x01\x02", 2));
    socket->sendText(
        QStringLiteral(R"({"topic": "realtime:nowhere", "event": "access_token", "ref": "m5"})"));
    socket->sendText(QStringLiteral(R"({"topic": "phoenix", "event": "dance", "ref": "m6"})"));
    socket->sendText(QStringLiteral(
        R"({"topic": "realtime:x", "event": "phx_join", "payload": [], "ref": "m7"})"));
    socket->send({{QStringLiteral("topic"), QStringLiteral("phoenix")},
                  {QStringLiteral("event"), QStringLiteral("heartbeat")},
                  {QStringLiteral("payload"), QJsonObject()},
                  {QStringLiteral("ref"), QStringLiteral("alive")}});
    // The heartbeat was sent last, so its answer means that the messages before it have been dealt
    // with and the errors can be counted.
    EXPECT_EQ(statusOf(socket->replyTo(QStringLiteral("alive"))), QStringLiteral("ok"));

    int errors = 0;
    for (const QJsonObject& message : socket->messages()) {
        errors += message.value(QStringLiteral("event")) == QStringLiteral("phx_error") ? 1 : 0;
    }
    // One phx_error for each of the four unreadable messages. The other three have a usable ref
    // and are refused in a phx_reply that names it, as the loop below checks.
    EXPECT_EQ(errors, 4);
    for (const char* ref : {"m5", "m6", "m7"}) {
        EXPECT_EQ(statusOf(socket->replyTo(QLatin1String(ref))), QStringLiteral("error")) << ref;
    }
    EXPECT_FALSE(socket->closed());
}

// Deletes are judged from the old row: its user, the deck's owner, the quiz session's members.
TEST_F(RealtimeApiTest, DeletesGoToTheOwnersOfTheOldRow)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    const RestUser cyd = user(QStringLiteral("cyd@example.org"));
    auto admin = database();
    // The sockets are connected to this second backend while the rows are changed by SQL and not
    // through it, so it learns of the deletes from the database. It is declared ahead of the
    // sockets and therefore outlives them.
    std::unique_ptr<Backend> backend = startAnother();
    admin->exec(QStringLiteral("insert into public.decks (id, user_id) values ('d-ada', $1::uuid)"),
                {ada.id});
    // A card in Ada's deck written by Bob (as a collaborator would).
    admin->exec(
        QStringLiteral("insert into public.cards (id, deck_id, user_id) values ('c-bob', 'd-ada', "
                       "$1::uuid)"),
        {bob.id});
    admin->exec(QStringLiteral("insert into public.game_sessions (id, host_id) values ('QUIZ22', "
                               "$1::uuid)"),
                {ada.id});
    admin->exec(QStringLiteral("insert into public.game_players (id, session_id, user_id, "
                               "display_name) values ('p-bob', 'QUIZ22', $1::uuid, 'Bob')"),
                {bob.id});
    // The answer row has no user of its own, just a session and a player. Who may hear of its
    // delete follows from those two: the host Ada and the player Bob.
    admin->exec(QStringLiteral("insert into public.game_answers (id, session_id, player_id, "
                               "question_index) values ('a-1', 'QUIZ22', 'p-bob', 0)"));

    // Listening for deletes alone keeps the folder inserts below out of the lists, although they
    // are made after the joins.
    const QJsonArray everything{listener(QStringLiteral("DELETE"), QStringLiteral("*"))};
    std::map<QString, std::unique_ptr<Socket>> sockets;
    for (const RestUser* who : {&ada, &bob, &cyd}) {
        sockets[who->id] = connectSocket({}, backend->port());
        join(*sockets[who->id], QStringLiteral("deletes"), who->token, everything);
    }
    // The user's id is part of the folder's id, so each list has an end marker that belongs to
    // that user alone.
    for (const RestUser* who : {&ada, &bob, &cyd}) {
        admin->exec(
            QStringLiteral("insert into public.folders (id, user_id) values ($1, $2::uuid)"),
            {QStringLiteral("f-") + who->id, who->id});
    }
    admin->exec(QStringLiteral("delete from public.cards where id = 'c-bob'"));
    admin->exec(QStringLiteral("delete from public.game_answers where id = 'a-1'"));
    // Each user's own folder goes last: the end of that user's list.
    admin->exec(QStringLiteral("delete from public.folders"));

    // Collects up to the user's own folder. Another user's folder delivered ahead of it would be
    // in the list as well, and the comparison of whole lists would fail.
    const auto deleted = [&](const RestUser& who) {
        QStringList ids;
        for (const QJsonObject& change :
             sockets[who.id]->changesUntil(aboutRow(QStringLiteral("f-") + who.id))) {
            ids.append(oldRecordOf(change).value(QStringLiteral("id")).toString());
        }
        return ids;
    };
    // Ada owns the deck and hosts the quiz; Bob wrote the card and plays; Cyd has no part.
    EXPECT_EQ(deleted(ada), (QStringList{QStringLiteral("c-bob"), QStringLiteral("a-1"),
                                         QStringLiteral("f-") + ada.id}));
    EXPECT_EQ(deleted(bob), (QStringList{QStringLiteral("c-bob"), QStringLiteral("a-1"),
                                         QStringLiteral("f-") + bob.id}));
    // Cyd's own folder must be the sole entry. It shows that her channel worked, so the missing
    // card and answer are held back and not just late.
    EXPECT_EQ(deleted(cyd), QStringList{QStringLiteral("f-") + cyd.id});
}

TEST_F(RealtimeApiTest, TheVsnParameterChoosesTheFrameShape)
{
    // The frame shape a version is expected to get, or Refused if the server must close the
    // connection instead.
    enum Shape { Objects, Arrays, Refused };
    // The version has to match in full: "2.0" is refused although "2.0.0" is known. The empty
    // entry leaves the parameter out of the address and gets the object shape.
    const struct {
        const char* version;
        Shape shape;
    } cases[] = {
        {"", Objects}, {"1.0.0", Objects}, {"2.0.0", Arrays}, {"3.0.0", Refused}, {"2.0", Refused},
    };
    // The two heartbeats have different refs, "o" and "a", so the reply shows which of them was
    // understood.
    const QString objectHeartbeat =
        QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"o"})");
    const QString arrayHeartbeat = QStringLiteral(R"([null,"a","phoenix","heartbeat",{}])");
    for (const auto& c : cases) {
        auto socket = connectSocket({}, 0, QLatin1String(c.version));
        if (c.shape == Refused) {
            EXPECT_TRUE(socket->waitClosed()) << c.version;
            EXPECT_EQ(socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated)
                << c.version;
            continue;
        }
        // The other version's frame first: here it is malformed.
        const bool arrays = c.shape == Arrays;
        socket->sendText(arrays ? objectHeartbeat : arrayHeartbeat);
        socket->sendText(arrays ? arrayHeartbeat : objectHeartbeat);
        // The valid frame was sent second, so once its reply is in, the error for the first one is
        // there as well.
        socket->replyTo(arrays ? QStringLiteral("a") : QStringLiteral("o"));
        const QStringList expected =
            arrays
                ? QStringList{QStringLiteral(
                                  R"([null,null,"phoenix","phx_error",{"reason":"malformed message"}])"),
                              QStringLiteral(
                                  R"([null,"a","phoenix","phx_reply",{"status":"ok","response":{}}])")}
                : QStringList{QStringLiteral(
                                  R"({"topic":"phoenix","event":"phx_error","payload":)"
                                  R"({"reason":"malformed message"},"ref":null,"join_ref":null})"),
                              QStringLiteral(
                                  R"({"topic":"phoenix","event":"phx_reply","payload":)"
                                  R"({"status":"ok","response":{}},"ref":"o","join_ref":null})")};
        // Compares the entire list, so a third frame would fail as much as a missing one. The
        // nulls count too: an answer without a ref still has the field, in both shapes.
        EXPECT_EQ(documentsOf(socket->frames()), documentsOf(expected)) << c.version;
    }
}

// Frames as today's JavaScript client sends them with vsn=2.0.0.
TEST_F(RealtimeApiTest, VersionTwoClientsJoinReceiveAndLeaveInArrayFrames)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    auto socket = connectSocket({}, 0, QStringLiteral("2.0.0"));
    const QString name = QStringLiteral("cards-") + ada.id;
    const QString topic = QStringLiteral("realtime:") + name;
    const QString filter = QStringLiteral("user_id=eq.") + ada.id;
    // The frame is written out as text instead of built with joinMessage(), so that the test fixes
    // the exact shape, including settings for broadcast and presence that the helper does not
    // send.
    socket->sendText(
        QStringLiteral(
            R"(["1","1","%1","phx_join",{"config":{"broadcast":{"ack":false,"self":false},)"
            R"("presence":{"key":"","enabled":false},"postgres_changes":[{"event":"INSERT",)"
            R"("schema":"public","table":"cards","filter":"%2"}],"private":false},)"
            R"("access_token":"%3"}])")
            .arg(topic, filter, ada.token));
    const QJsonObject joined = socket->replyTo(QStringLiteral("1"));
    // The server assigns the id, so the test reads it here and builds the expected frames around
    // it. A missing step in this chain gives 0 instead of a failure.
    const int id = joined[QStringLiteral("payload")][QStringLiteral("response")]
                         [QStringLiteral("postgres_changes")][0][QStringLiteral("id")]
                             .toInt();

    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-ada"), QStringLiteral("d-ada"));
    // value(0) gives an empty object if no change came, so a timeout fails the next check instead
    // of reading past the end of the list.
    const QJsonObject change = socket->changesUntil(aboutRow(QStringLiteral("c-ada"))).value(0);
    EXPECT_EQ(typeOf(change), QStringLiteral("INSERT"));
    socket->sendText(QStringLiteral(R"([null,"5","phoenix","heartbeat",{}])"));
    socket->replyTo(QStringLiteral("5"));
    socket->sendText(QStringLiteral(R"(["1","6","%1","access_token",{"access_token":"%2"}])")
                         .arg(topic, ada.token));
    socket->replyTo(QStringLiteral("6"));
    socket->sendText(QStringLiteral(R"(["1","7","%1","phx_leave",{}])").arg(topic));
    // The close is the last of the expected frames; after it the list of frames can be compared as
    // a whole.
    socket->waitFor([](const QJsonObject& m) {
        return m.value(QStringLiteral("event")) == QStringLiteral("phx_close");
    });

    const QString ok = QStringLiteral(R"({"status":"ok","response":{}})");
    // A change answers no message of the client, so its ref is null while the join_ref names the
    // join. The data is taken from the message just received: this checks the envelope around the
    // row, not the row.
    const QJsonArray changeFrame{QStringLiteral("1"), QJsonValue(), topic,
                                 QStringLiteral("postgres_changes"),
                                 QJsonObject{{QStringLiteral("ids"), QJsonArray{id}},
                                             {QStringLiteral("data"), dataOf(change)}}};
    QList<QJsonDocument> expected = documentsOf({
        QStringLiteral(R"(["1","1","%1","phx_reply",{"status":"ok","response":)"
                       R"({"postgres_changes":[{"id":%2,"event":"INSERT","schema":"public",)"
                       R"("table":"cards","filter":"%3"}]}}])")
            .arg(topic, QString::number(id), filter),
        QStringLiteral(R"(["1",null,"%1","system",{"status":"ok","extension":"postgres_changes",)"
                       R"("channel":"%2","message":"Subscribed to PostgreSQL"}])")
            .arg(topic, name),
    });
    expected.append(QJsonDocument(changeFrame));
    expected.append(documentsOf({
        QStringLiteral(R"([null,"5","phoenix","phx_reply",%1])").arg(ok),
        QStringLiteral(R"(["1","6","%1","phx_reply",%2])").arg(topic, ok),
        QStringLiteral(R"(["1","7","%1","phx_reply",%2])").arg(topic, ok),
        QStringLiteral(R"(["1","7","%1","phx_close",{}])").arg(topic),
    }));
    // Seven frames in this order: the join's reply and system message, the change, the answers to
    // heartbeat, token and leave, and the close. The insert of the deck must not add one, as the
    // channel listens to cards.
    EXPECT_EQ(documentsOf(socket->frames()), expected);
}

// With kChannels at 3 the channels c0, c1 and c2 fill the socket, and "extra" would be the fourth.
TEST_F(RealtimeCapsTest, ASocketJoinsAtMostTheChannelCap)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    auto socket = connectSocket();
    const QJsonArray cards{listener(QStringLiteral("INSERT"), QStringLiteral("cards"))};
    QStringList topics;
    for (int i = 0; i < kChannels; ++i) {
        join(*socket, QStringLiteral("c%1").arg(i), ada.token, cards);
        topics.append(QStringLiteral("realtime:c%1").arg(i));
    }
    socket->send(joinMessage(QStringLiteral("extra"), ada.token, cards, QStringLiteral("extra")));
    const QJsonObject refused = socket->replyTo(QStringLiteral("extra"));
    EXPECT_EQ(statusOf(refused), QStringLiteral("error"));
    EXPECT_TRUE(reasonOf(refused).contains(QStringLiteral("too many channels")))
        << reasonOf(refused).toStdString();
    // Joining a joined topic again replaces it and takes no more room.
    join(*socket, QStringLiteral("c0"), ada.token, cards);

    addDeck(ada.token, QStringLiteral("d-ada"));
    addCard(ada.token, QStringLiteral("c-1"), QStringLiteral("d-ada"));
    // The list has one entry per copy, so the rejoined c0 must appear once. Were the old channel
    // still alive beside the new one, the list would have four entries instead of three.
    QStringList received = topicsGetting(*socket, QStringLiteral("c-1"));
    // Sorted because the order in which the channels of one socket get their copies is not part of
    // what is tested.
    received.sort();
    EXPECT_EQ(received, topics);

    // Leaving makes room.
    socket->send({{QStringLiteral("topic"), QStringLiteral("realtime:c1")},
                  {QStringLiteral("event"), QStringLiteral("phx_leave")},
                  {QStringLiteral("payload"), QJsonObject()},
                  {QStringLiteral("ref"), QStringLiteral("leave")}});
    // The reply has to be in before the next join, which takes the name refused above. That join
    // carries a number as its ref, so it cannot pick up the old refusal.
    socket->replyTo(QStringLiteral("leave"));
    join(*socket, QStringLiteral("extra"), ada.token, cards);
}

// A user's channels lie on at most kSockets sockets; anonymous ones count per client address.
TEST_F(RealtimeCapsTest, AUsersChannelsSpanAtMostTheSocketCap)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    std::vector<std::unique_ptr<Socket>> sockets;
    // Four sockets: two to reach the cap, one to go beyond it, and one more to give Bob his
    // second.
    for (int i = 0; i < kSockets + 2; ++i) {
        sockets.push_back(connectSocket());
    }
    const QJsonArray cards{listener(QStringLiteral("*"), QStringLiteral("cards"))};
    // The ref doubles as the channel name, so each step has a topic of its own and does not
    // replace an earlier one. No user means a null token, which joins anonymously.
    const auto joinAs = [&](size_t socket, const RestUser* who, const QString& ref) {
        sockets[socket]->send(joinMessage(ref, who ? who->token : QString(), cards, ref));
        return sockets[socket]->replyTo(ref);
    };
    // The steps build on each other. After s2 Ada has channels on sockets 0 and 1, so s3 on socket
    // 2 is refused, yet the socket itself stays open and takes Bob in s4. Likewise s6 and s7 use
    // up the anonymous places, and s8 is refused.
    const struct {
        size_t socket;
        const RestUser* who; // null: anonymous
        bool accepted;
    } steps[] = {
        {0, &ada, true},     // s0
        {0, &ada, true},     // s1: one socket, however many channels
        {1, &ada, true},     // s2
        {2, &ada, false},    // s3: a third socket
        {2, &bob, true},     // s4: others keep their own room
        {3, &bob, true},     // s5
        {0, nullptr, true},  // s6: anonymous, from this address
        {1, nullptr, true},  // s7
        {2, nullptr, false}, // s8
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const QJsonObject reply =
            joinAs(steps[i].socket, steps[i].who, QStringLiteral("s%1").arg(i));
        EXPECT_EQ(statusOf(reply),
                  steps[i].accepted ? QStringLiteral("ok") : QStringLiteral("error"))
            << "step " << i;
        // The reason is checked as well, because a refusal for another cause would give the same
        // status.
        if (!steps[i].accepted) {
            EXPECT_TRUE(reasonOf(reply).contains(QStringLiteral("too many connections")))
                << "step " << i << reasonOf(reply).toStdString();
        }
    }

    // Nor can Bob's channels be handed over to Ada by a new token.
    sockets[3]->send(
        {{QStringLiteral("topic"), QStringLiteral("realtime:s5")},
         {QStringLiteral("event"), QStringLiteral("access_token")},
         {QStringLiteral("payload"), QJsonObject{{QStringLiteral("access_token"), ada.token}}},
         {QStringLiteral("ref"), QStringLiteral("handover")}});
    // Ada already has channels on sockets 0 and 1, so taking over s5 would give her a third socket
    // without a join.
    EXPECT_EQ(statusOf(sockets[3]->replyTo(QStringLiteral("handover"))), QStringLiteral("error"));

    // A closed socket frees its place.
    sockets[1]->close();
    // Of the four sockets three must remain. The place is free once the server has noticed the
    // close, not when the client asks for it, hence the wait before the next join.
    ASSERT_TRUE(tavora::test::runUntil(
        [this] { return m_backend->realtime().clientCount() == kSockets + 1; }));
    // Socket 2 is the one that was refused for Ada in step s3. With socket 1 gone it counts as her
    // second.
    EXPECT_EQ(statusOf(joinAs(2, &ada, QStringLiteral("after-close"))), QStringLiteral("ok"));
}

TEST_F(RealtimeApiTest, BroadcastAndPresenceStayWithinTheirChannel)
{
    // Needed beside join() because the tests here vary the whole config and one of them expects a
    // refusal; join() sends listeners alone and insists on "ok". No token is sent, so the channels
    // are anonymous.
    const auto joinWith = [](Socket& socket, const QString& channel, const QJsonObject& config,
                             const QString& ref) {
        socket.send({{QStringLiteral("topic"), QStringLiteral("realtime:") + channel},
                     {QStringLiteral("event"), QStringLiteral("phx_join")},
                     {QStringLiteral("payload"), QJsonObject{{QStringLiteral("config"), config}}},
                     {QStringLiteral("ref"), ref},
                     {QStringLiteral("join_ref"), ref}});
        return socket.replyTo(ref);
    };
    // The host names its presence key and does not want its own broadcasts back. The player asks
    // for both its own broadcasts and presence, so the two configs cover either side of the "self"
    // setting.
    const QJsonObject quizConfig{
        {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("self"), false}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QStringLiteral("host")}}},
        {QStringLiteral("postgres_changes"), QJsonArray()}};
    const QJsonObject playerConfig{
        {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("self"), true}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("enabled"), true}}}};
    std::unique_ptr<Socket> host = connectSocket();
    std::unique_ptr<Socket> player = connectSocket();
    std::unique_ptr<Socket> elsewhere = connectSocket();
    ASSERT_EQ(statusOf(joinWith(*host, QStringLiteral("quiz-1"), quizConfig, QStringLiteral("1"))),
              QStringLiteral("ok"));
    ASSERT_EQ(
        statusOf(joinWith(*player, QStringLiteral("quiz-1"), playerConfig, QStringLiteral("1"))),
        QStringLiteral("ok"));
    ASSERT_EQ(
        statusOf(joinWith(*elsewhere, QStringLiteral("quiz-2"), playerConfig, QStringLiteral("1"))),
        QStringLiteral("ok"));

    const auto isEvent = [](const char* event) {
        // Keeps the pointer and not a copy of the text, so it has to be given a string literal or
        // something that lives as long as the predicate.
        return [event](const QJsonObject& m) {
            return m.value(QStringLiteral("event")) == QLatin1String(event);
        };
    };
    // The host tracks its state: everyone on the topic that follows presence hears of it.
    host->send({{QStringLiteral("topic"), QStringLiteral("realtime:quiz-1")},
                {QStringLiteral("event"), QStringLiteral("presence")},
                {QStringLiteral("payload"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                             {QStringLiteral("event"), QStringLiteral("track")},
                             {QStringLiteral("payload"),
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada")}}}}},
                {QStringLiteral("ref"), QStringLiteral("2")}});
    EXPECT_EQ(statusOf(host->replyTo(QStringLiteral("2"))), QStringLiteral("ok"));
    const QJsonObject diff = player->waitFor(isEvent("presence_diff"));
    // Presence is grouped by key: under joins there is an entry for "host", the key from its
    // config, with a list of metas for what has been tracked under it.
    const QJsonArray metas = diff.value(QStringLiteral("payload"))
                                 .toObject()
                                 .value(QStringLiteral("joins"))
                                 .toObject()
                                 .value(QStringLiteral("host"))
                                 .toObject()
                                 .value(QStringLiteral("metas"))
                                 .toArray();
    ASSERT_EQ(metas.size(), 1) << QJsonDocument(diff).toJson().toStdString();
    EXPECT_EQ(metas[0].toObject().value(QStringLiteral("name")), QStringLiteral("Ada"));
    // The tracked state had just a name, so this field was added by the server.
    EXPECT_TRUE(metas[0].toObject().contains(QStringLiteral("phx_ref")));
    // A late joiner gets the whole state.
    std::unique_ptr<Socket> late = connectSocket();
    ASSERT_EQ(
        statusOf(joinWith(*late, QStringLiteral("quiz-1"), playerConfig, QStringLiteral("1"))),
        QStringLiteral("ok"));
    // This socket joined after the track message, so it was not there for the diff and has to
    // learn of the host from the full state.
    const QJsonObject state = late->waitFor(isEvent("presence_state"));
    EXPECT_TRUE(state.value(QStringLiteral("payload")).toObject().contains(QStringLiteral("host")));

    // A broadcast reaches the other channels of its topic, and its sender only when it asked.
    const auto broadcastFrom = [](Socket& socket, const QString& text, const QString& ref) {
        socket.send({{QStringLiteral("topic"), QStringLiteral("realtime:quiz-1")},
                     {QStringLiteral("event"), QStringLiteral("broadcast")},
                     {QStringLiteral("payload"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                                  {QStringLiteral("event"), QStringLiteral("question")},
                                  {QStringLiteral("payload"),
                                   QJsonObject{{QStringLiteral("text"), text}}}}},
                     {QStringLiteral("ref"), ref}});
        return socket.replyTo(ref);
    };
    EXPECT_EQ(statusOf(broadcastFrom(*host, QStringLiteral("Q1"), QStringLiteral("3"))),
              QStringLiteral("ok"));
    EXPECT_EQ(statusOf(broadcastFrom(*player, QStringLiteral("A1"), QStringLiteral("4"))),
              QStringLiteral("ok"));
    const auto carrying = [](const char* text) {
        return [text](const QJsonObject& m) {
            // The payload is nested: the outer one has the broadcast's type and event name, and
            // the inner one the sender's own data.
            return m.value(QStringLiteral("event")) == QStringLiteral("broadcast") &&
                   m.value(QStringLiteral("payload"))
                           .toObject()
                           .value(QStringLiteral("payload"))
                           .toObject()
                           .value(QStringLiteral("text")) == QLatin1String(text);
        };
    };
    const QJsonObject question = player->waitFor(carrying("Q1"));
    EXPECT_EQ(question.value(QStringLiteral("payload")).toObject().value(QStringLiteral("event")),
              QStringLiteral("question"));
    EXPECT_FALSE(host->waitFor(carrying("A1")).isEmpty());
    EXPECT_FALSE(player->waitFor(carrying("A1")).isEmpty()); // "self"
    // Once everything sent later has arrived, nothing of quiz-1 reached quiz-2, nor the
    // host's own message the host.
    EXPECT_FALSE(late->waitFor(carrying("A1")).isEmpty());
    for (const QJsonObject& message : elsewhere->messages()) {
        EXPECT_NE(message.value(QStringLiteral("event")), QStringLiteral("broadcast"));
        EXPECT_NE(message.value(QStringLiteral("event")), QStringLiteral("presence_diff"));
    }
    // The host's config has "self" false. Its history already includes the player's later message
    // A1, so an echo of Q1 would have had time to arrive.
    for (const QJsonObject& message : host->messages()) {
        EXPECT_FALSE(carrying("Q1")(message));
    }

    // Too large a broadcast is refused; a leaving host's presence leaves.
    const QString big(70 * 1024, QLatin1Char('x'));
    // The refusal comes as a reply to the ref and does not end the connection, which the next step
    // closes itself.
    EXPECT_EQ(statusOf(broadcastFrom(*host, big, QStringLiteral("5"))), QStringLiteral("error"));
    // There is no phx_leave and no untrack first: the closing of the connection alone must remove
    // the host's presence.
    host->close();
    // Looks into leaves and not just at the event, because the diff from the host's arrival is
    // still in the history and would match at once.
    const QJsonObject left = player->waitFor([](const QJsonObject& m) {
        return m.value(QStringLiteral("event")) == QStringLiteral("presence_diff") &&
               m.value(QStringLiteral("payload"))
                   .toObject()
                   .value(QStringLiteral("leaves"))
                   .toObject()
                   .contains(QStringLiteral("host"));
    });
    EXPECT_FALSE(left.isEmpty());
    // Private channels need rights this server does not keep: refused clearly.
    std::unique_ptr<Socket> closed = connectSocket();
    // The same topic is open to other sockets in its public form; the refusal comes from the
    // private flag alone.
    const QJsonObject refused = joinWith(*closed, QStringLiteral("quiz-1"),
                                         {{QStringLiteral("private"), true}}, QStringLiteral("1"));
    EXPECT_EQ(statusOf(refused), QStringLiteral("error"));
    EXPECT_EQ(reasonOf(refused), QStringLiteral("private channels are not served by this server"));
}

TEST_F(RealtimeApiTest, BinaryBroadcastsOfTodaysClientsAreRelayed)
{
    std::unique_ptr<Socket> sender = connectSocket({}, 0, QStringLiteral("2.0.0"));
    std::unique_ptr<Socket> receiver = connectSocket({}, 0, QStringLiteral("2.0.0"));
    // The ack setting asks the server to confirm broadcasts, and the test waits for that
    // confirmation by ref after sending the binary frame.
    const auto joinRoom = [](Socket& socket) {
        socket.sendText(QStringLiteral(
            R"(["1","1","realtime:room","phx_join",{"config":{"broadcast":{"ack":true}}}])"));
        return socket.replyTo(QStringLiteral("1"));
    };
    ASSERT_EQ(statusOf(joinRoom(*sender)), QStringLiteral("ok"));
    ASSERT_EQ(statusOf(joinRoom(*receiver)), QStringLiteral("ok"));
    // Kind 3, the lengths of join_ref, ref, topic, event and metadata, JSON encoding, the
    // texts, then the payload.
    const QByteArray joinRef = "1", ref = "2", topic = "realtime:room", event = "move";
    QByteArray frame;
    // For these texts the header is the seven bytes 3, 1, 1, 13, 4, 0, 1: "realtime:room" has 13
    // characters, "move" has 4, and there is no metadata. A length takes one byte, so a text here
    // may not exceed 255 bytes.
    for (const qsizetype part : {qsizetype(3), joinRef.size(), ref.size(), topic.size(),
                                 event.size(), qsizetype(0), qsizetype(1)}) {
        frame.append(char(part));
    }
    frame += joinRef + ref + topic + event + R"({"x":4})";
    sender->sendBinary(frame);
    EXPECT_EQ(statusOf(sender->replyTo(QStringLiteral("2"))), QStringLiteral("ok"));
    // Sent as binary but received as text: Socket files text frames alone, so finding the message
    // here shows that the server relayed it as an ordinary five-element frame.
    const QJsonObject relayed = receiver->waitFor([](const QJsonObject& m) {
        return m.value(QStringLiteral("event")) == QStringLiteral("broadcast");
    });
    const QJsonObject payload = relayed.value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(payload.value(QStringLiteral("event")), QStringLiteral("move"));
    EXPECT_EQ(payload.value(QStringLiteral("payload")).toObject().value(QStringLiteral("x")), 4);
    // Other binary frames are not messages of ours.
    sender->sendBinary(QByteArray("\x01\x02", 2));
    EXPECT_FALSE(sender
                     ->waitFor([](const QJsonObject& m) {
                         return m.value(QStringLiteral("event")) == QStringLiteral("phx_error");
                     })
                     .isEmpty());
}

// A quiz player follows the game's questions: each reaches him at its start, none earlier.
TEST_F(RealtimeApiTest, AQuizPlayerReceivesEachQuestionFromItsStartOnly)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    const Reply created = rpc(QStringLiteral("create_game_session"),
                              {{QStringLiteral("p_deck_id"), QStringLiteral("d1")},
                               {QStringLiteral("p_timer_seconds"), 30},
                               {QStringLiteral("p_host_plays"), false},
                               {QStringLiteral("p_correction_mode"), QStringLiteral("automatic")},
                               {QStringLiteral("p_display_name"), QStringLiteral("Ada")}},
                              ada);
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    // The id of the session is also the code by which players join and the value that the
    // channel's filter compares with.
    const QString code = created.json.value(QStringLiteral("id")).toString();
    ASSERT_EQ(rpc(QStringLiteral("join_game_session"),
                  {{QStringLiteral("p_code"), code}, {QStringLiteral("p_display_name"), "Bob"}},
                  bob)
                  .status,
              200);
    // Bob subscribes before the game starts, so the changes made by start_game reach him from the
    // first one.
    std::unique_ptr<Socket> socket = connectSocket();
    join(*socket, QStringLiteral("game-") + code, bob.token,
         {listener(QStringLiteral("*"), QStringLiteral("game_questions"),
                   QStringLiteral("session_id=eq.") + code)});

    const QJsonArray questions{
        QJsonObject{{QStringLiteral("question_text"), QStringLiteral("Capital?")},
                    {QStringLiteral("answer_text"), QStringLiteral("Paris")}},
        QJsonObject{{QStringLiteral("question_text"), QStringLiteral("Pick a letter")},
                    {QStringLiteral("answer_text"), QStringLiteral("beta")},
                    {QStringLiteral("options"), QJsonArray{"alpha", "beta"}}}};
    ASSERT_EQ(
        rpc(QStringLiteral("start_game"),
            {{QStringLiteral("p_session_id"), code}, {QStringLiteral("p_questions"), questions}},
            ada)
            .status,
        204);
    const auto asking = [](const char* text) {
        // Matches the text in the new row, so a question row that arrives without its text is
        // passed over and the wait goes on to the change that reveals it.
        return [text](const QJsonObject& m) {
            return recordOf(m).value(QStringLiteral("question_text")) == QLatin1String(text);
        };
    };
    // The rows made at the start come first, then the first question's start.
    const QList<QJsonObject> first = socket->changesUntil(asking("Capital?"));
    // Two inserts and one update. Since the list stops at the first row that says "Capital?", a
    // length of 3 also shows that neither insert gave the question away.
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(typeOf(first[1]), QStringLiteral("INSERT"));
    EXPECT_EQ(typeOf(first[2]), QStringLiteral("UPDATE"));
    // Searches the raw frames, so the second question or one of its options would be found
    // wherever in a message it stood, not just in the record.
    for (const QString& frame : socket->frames()) {
        EXPECT_FALSE(frame.contains(QLatin1String("Pick a letter")) ||
                     frame.contains(QLatin1String("alpha")))
            << frame.toStdString();
    }

    // Goes through the result of the first question to the second, which has index 1 as the
    // questions count from 0. Just the change to a question passes an index.
    for (const char* status : {"result", "question"}) {
        QJsonObject arguments{{QStringLiteral("p_session_id"), code},
                              {QStringLiteral("p_status"), QLatin1String(status)}};
        if (QLatin1String(status) == QLatin1String("question")) {
            arguments.insert(QStringLiteral("p_question_index"), 1);
        }
        ASSERT_EQ(rpc(QStringLiteral("set_game_phase"), arguments, ada).status, 204);
    }
    // Found by its text, which must have been absent from the frames so far. With the start of the
    // question the options come along too, as an array in their original order.
    const QJsonObject second = socket->waitFor(asking("Pick a letter"));
    EXPECT_EQ(recordOf(second).value(QStringLiteral("options")).toArray(),
              (QJsonArray{"alpha", "beta"}));
}

} // namespace
} // namespace tavora::backend::test
