/*
 * Runs engines against the test backend and checks what reaches a realtime channel, who gets it,
 * and how the shared socket opens, closes, reconnects and renews its token. A test signs up a
 * user, subscribes a channel whose listeners append to a list, changes rows over REST and runs the
 * event loop until the list has grown. Where something must not arrive, a later change serves as a
 * marker: once it is in, the exact contents are compared. Retries and heartbeats follow the
 * engine's clock and token expiry on the server follows the backend's, so the tests move the two
 * separately.
 */
#include "realtime_socket.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include "client_test_fixture.h"
#include "src/core/log.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::test {
namespace {

using namespace std::chrono_literals;

// The label is fixed when the listener is registered, while table and event are copied from the
// change, so a change handed to the wrong listener shows up as a mismatch between them.
struct Seen {
    QString listener; // "<table> <event>" of the listener called
    QString table;
    RowChangeEvent event;
    Json newRow;
    Json oldRow;
};

const char* eventText(RowChangeEvent event)
{
    switch (event) {
    case RowChangeEvent::insert:
        return "insert";
    case RowChangeEvent::update:
        return "update";
    case RowChangeEvent::remove:
        return "delete";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new event is not handled.
    return "?";
}

class RealtimeSocketTest : public BackendClientTestBase {
protected:
    // A signed-up user's engine.
    std::unique_ptr<ClientEngine> user(const QString& email, const AppPaths& where)
    {
        // The sign-up needs a running backend, so tests that stop the server do it after this
        // call.
        auto engine = std::make_unique<ClientEngine>(email, where, settings);
        await(engine->client->initialize());
        await(engine->client->signUp(email, QStringLiteral("pass-word-1")));
        return engine;
    }

    // Needs a signed-in engine, since the session is dereferenced unchecked.
    static QString uid(ClientEngine& engine) { return engine.client->currentSession()->user.id; }

    static RealtimeSocket& socketOf(ClientEngine& engine)
    {
        // Asking for the service makes the socket if the engine has none yet, still closed. The
        // cast fails when a fake client was provided instead, and the throw then ends the test
        // with a clear reason.
        auto* socket = dynamic_cast<RealtimeSocket*>(&engine.context.service<RealtimeClient>());
        if (!socket)
            throw std::logic_error("the engine's realtime client is not the socket");
        return *socket;
    }

    // The own-data channel of the engine's user: every event of folders, decks and cards,
    // each listener recording what it is called with.
    static std::unique_ptr<RealtimeChannel> ownData(ClientEngine& engine, QList<Seen>& seen,
                                                    const QString& name = {})
    {
        auto channel = socketOf(engine).channel(
            name.isEmpty() ? QStringLiteral("own-data-") + uid(engine) : name);
        // The filter has the form column=eq.value, so user u1 would give "user_id=eq.u1".
        const QString mine = QStringLiteral("user_id=eq.") + uid(engine);
        for (const char* table : {"folders", "decks", "cards"}) {
            for (const RowChangeEvent event :
                 {RowChangeEvent::insert, RowChangeEvent::update, RowChangeEvent::remove}) {
                // Three tables times three events make nine listeners with distinct labels. A row
                // change fits one of them, so the length of the list equals the number of changes
                // delivered.
                const QString listener =
                    QString::fromLatin1(table) + u' ' + QString::fromLatin1(eventText(event));
                // The list is captured by reference and must outlive the channel, which is why
                // callers declare it first. The label belongs to this loop pass and is therefore
                // copied.
                channel->onRowChange(
                    {QStringLiteral("public"), QString::fromLatin1(table), event, mine},
                    [&seen, listener](const RowChange& change) {
                        seen.append(
                            {listener, change.table, change.event, change.newRow, change.oldRow});
                    });
            }
        }
        return channel;
    }

    // Sends one REST request as the engine's user and returns once the reply is in. That says
    // nothing about the realtime message, which tests have to wait for separately.
    static Json write(ClientEngine& engine, const QByteArray& method, const QString& table,
                      const QString& query, const Json& body)
    {
        const QByteArray bytes = QByteArray::fromStdString(dumpJson(body));
        auto sending = engine.client->sendChecked(
            method, QStringLiteral("/rest/v1/") + table, QUrlQuery(query), bytes,
            {{"Content-Type", "application/json"}, {"Prefer", "return=representation"}});
        const HttpReply reply = await(std::move(sending));
        return parseJson(reply.body);
    }

    static void insertDeck(ClientEngine& engine, const QString& id)
    {
        // The body names no owner. The row still comes back with the writer's user_id, which the
        // own-data filter depends on and the first test checks.
        write(engine, "POST", QStringLiteral("decks"), {},
              Json{{"id", id.toStdString()}, {"name", "Deck"}});
    }

    static bool waitFor(const QList<Seen>& seen, qsizetype count)
    {
        // Stops at the first moment the list is long enough, so it does not notice extra entries.
        // Tests that need an exact number drain the events and compare the size afterwards.
        return runUntil([&] { return seen.size() >= count; });
    }
};

TEST_F(RealtimeSocketTest, OwnChangesArriveOnceEachWithTheRowOfTheirKind)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    await(channel->subscribe());
    EXPECT_TRUE(socketOf(*engine).isOpen());

    // Each change is awaited before the next: the server reads inserted and updated rows back
    // when it sends them, and skips those already gone.
    insertDeck(*engine, QStringLiteral("d1"));
    ASSERT_TRUE(waitFor(seen, 1));
    write(*engine, "POST", QStringLiteral("cards"), {},
          Json{{"id", "c1"}, {"deck_id", "d1"}, {"prompt", "first"}});
    ASSERT_TRUE(waitFor(seen, 2));
    write(*engine, "PATCH", QStringLiteral("cards"), QStringLiteral("id=eq.c1"),
          Json{{"prompt", "second"}});
    ASSERT_TRUE(waitFor(seen, 3));
    write(*engine, "DELETE", QStringLiteral("cards"), QStringLiteral("id=eq.c1"), Json());
    ASSERT_TRUE(waitFor(seen, 4));
    // A last change: whatever came twice before it has arrived by the time it does.
    insertDeck(*engine, QStringLiteral("marker"));
    ASSERT_TRUE(waitFor(seen, 5));
    // Delivers what is still queued, so that a second copy of the marker would also spoil the
    // exact count below.
    drainEvents();

    struct Expected {
        const char* listener;
        RowChangeEvent event;
        const char* id;
        const char* prompt; // of the row handed over, when a card
        bool oldRow;        // the row handed over is the old one
    };
    // The entries stand in the order of the writes. The deleted card is expected with prompt
    // "second", the value it had just before it went, not the "first" it was inserted with.
    const Expected expected[] = {
        {"decks insert", RowChangeEvent::insert, "d1", nullptr, false},
        {"cards insert", RowChangeEvent::insert, "c1", "first", false},
        {"cards update", RowChangeEvent::update, "c1", "second", false},
        {"cards delete", RowChangeEvent::remove, "c1", "second", true},
        {"decks insert", RowChangeEvent::insert, "marker", nullptr, false},
    };
    // Stops the test on a wrong size, because the loop indexes the list by the positions of the
    // expected entries.
    ASSERT_EQ(seen.size(), static_cast<qsizetype>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].listener);
        const Seen& got = seen[static_cast<qsizetype>(i)];
        EXPECT_EQ(got.listener, QString::fromLatin1(expected[i].listener));
        // Takes the part of the label before the space, so "cards update" gives "cards", the table
        // the listener was registered for.
        EXPECT_EQ(got.table, got.listener.section(u' ', 0, 0));
        EXPECT_EQ(got.event, expected[i].event);
        // A delete has no new row to look at, so its values are read from the old one.
        const Json& row = expected[i].oldRow ? got.oldRow : got.newRow;
        EXPECT_EQ(readString(row, "id"), QString::fromLatin1(expected[i].id));
        EXPECT_EQ(readString(row, "user_id"), uid(*engine));
        if (expected[i].prompt) {
            EXPECT_EQ(readString(row, "prompt"), QString::fromLatin1(expected[i].prompt));
        }
        if (expected[i].oldRow) {
            // The old row must carry more than its own id: the library sync test below expects a
            // card's deletion to name its deck as well.
            EXPECT_EQ(readString(row, "deck_id"), QStringLiteral("d1"));
        }
    }
}

TEST_F(RealtimeSocketTest, ListenersOfOneTableAndEventGetOnlyTheChangesOfTheirFilter)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    insertDeck(*engine, QStringLiteral("d1"));
    insertDeck(*engine, QStringLiteral("d2"));
    auto channel = socketOf(*engine).channel(QStringLiteral("decks"));
    QStringList calls;
    // Both listeners share channel, table and event and differ only in the filter. If the filter
    // were ignored, two inserts would cause four calls, such as "d1:c2" beside "d2:c2".
    for (const QString& deck : {QStringLiteral("d1"), QStringLiteral("d2")}) {
        channel->onRowChange({QStringLiteral("public"), QStringLiteral("cards"),
                              RowChangeEvent::insert, QStringLiteral("deck_id=eq.") + deck},
                             [&calls, deck](const RowChange& change) {
                                 calls << deck + u':' + readString(change.newRow, "id");
                             });
    }
    await(channel->subscribe());

    // Written in the reverse order of registration, so the expected "d2:c2", "d1:c1" follows the
    // writes and not the listeners. The cards stay in place, so there is no need to wait between
    // the two.
    write(*engine, "POST", QStringLiteral("cards"), {}, Json{{"id", "c2"}, {"deck_id", "d2"}});
    write(*engine, "POST", QStringLiteral("cards"), {}, Json{{"id", "c1"}, {"deck_id", "d1"}});
    ASSERT_TRUE(runUntil([&] { return calls.size() >= 2; }));
    drainEvents();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("d2:c2"), QStringLiteral("d1:c1")}));
}

TEST_F(RealtimeSocketTest, AnotherUsersChangesDoNotArrive)
{
    auto ana = user(QStringLiteral("ana@example.com"), paths);
    QTemporaryDir otherDir;
    // The second engine gets its own directories, so the two users share the backend but no local
    // files.
    const AppPaths otherPaths = AppPaths::under(otherDir.path());
    ASSERT_TRUE(otherPaths.ensureExist());
    auto ben = user(QStringLiteral("ben@example.com"), otherPaths);

    QList<Seen> seen;
    auto channel = ownData(*ana, seen);
    await(channel->subscribe());

    // Ben's insert and delete both come before Ana's insert. When hers is the first and only
    // entry, neither of his was delivered ahead of it.
    insertDeck(*ben, QStringLiteral("bens"));
    write(*ben, "DELETE", QStringLiteral("decks"), QStringLiteral("id=eq.bens"), Json());
    insertDeck(*ana, QStringLiteral("anas"));
    ASSERT_TRUE(waitFor(seen, 1));
    drainEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(readString(seen[0].newRow, "id"), QStringLiteral("anas"));
}

TEST_F(RealtimeSocketTest, RefusedTokenFailsTheSubscribeWithoutShowingTheToken)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    // Expired by the server's clock while the client still takes it for good.
    backend->advanceClock(2 * 3600);
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    // Awaits the failure as text, so the test can look at the message instead of handling an
    // exception.
    const QString error = await(errorOf(channel->subscribe()));
    EXPECT_TRUE(error.startsWith(QStringLiteral("realtime join refused"))) << error.toStdString();
    EXPECT_FALSE(error.contains(engine->client->currentSession()->accessToken));
    // Nothing is left wanting the socket, so it does not stay open or reconnect.
    EXPECT_FALSE(socketOf(*engine).isOpen());
    EXPECT_FALSE(socketOf(*engine).pendingRetryDelay());
}

TEST_F(RealtimeSocketTest, UnreachableServerFailsTheSubscribe)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    // Stopped before the first subscribe, so the very first connection attempt fails.
    backend->stop();
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    // Asks just for some message, as the wording for a failed connection is not part of what is
    // checked.
    EXPECT_FALSE(await(errorOf(channel->subscribe())).isEmpty());
    // A channel that never joined does not keep the socket trying. One that had joined before the
    // connection dropped does, as the restart test shows.
    EXPECT_FALSE(socketOf(*engine).pendingRetryDelay());
}

TEST_F(RealtimeSocketTest, ChannelsShareOneSocketAndUnsubscribeStopsOnlyTheirEvents)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    // Set up before the first subscribe to catch its attempt. Fetching the socket here creates it
    // but does not open it.
    QSignalSpy connecting(&socketOf(*engine), &RealtimeSocket::connecting);
    QList<Seen> left;
    QList<Seen> kept;
    // The two channels have the same listeners and filters under different topics. Both would
    // receive the new deck, so an empty list for the first shows that its unsubscribe took effect.
    auto leaving = ownData(*engine, left, QStringLiteral("first"));
    auto staying = ownData(*engine, kept, QStringLiteral("second"));
    await(leaving->subscribe());
    await(staying->subscribe());
    EXPECT_EQ(connecting.count(), 1);

    await(leaving->unsubscribe());
    insertDeck(*engine, QStringLiteral("d1"));
    ASSERT_TRUE(waitFor(kept, 1));
    drainEvents();
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(socketOf(*engine).isOpen());

    // The last channel gone, the socket closes.
    await(staying->unsubscribe());
    EXPECT_FALSE(socketOf(*engine).isOpen());
    // Leaving twice, or on a closed socket, is quiet.
    await(staying->unsubscribe());
}

TEST_F(RealtimeSocketTest, AfterTheServerRestartsTheChannelIsJoinedAgain)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    RealtimeSocket& socket = socketOf(*engine);
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    await(channel->subscribe());
    // Created after the first join, so the count covers only the join made after the reconnection.
    QSignalSpy joined(&socket, &RealtimeSocket::joined);

    backend->stop();
    ASSERT_TRUE(runUntil([&] { return !socket.isOpen(); }));
    backend->restart();
    // The retry waits on the engine's clock, which the test moves by hand. The server is therefore
    // back before the attempt starts, and the first attempt succeeds.
    ASSERT_EQ(socket.pendingRetryDelay(), RealtimeSocket::kFirstRetryDelay);
    engine->clock->advance(RealtimeSocket::kFirstRetryDelay);
    ASSERT_TRUE(runUntil([&] { return joined.count() == 1; }));
    EXPECT_EQ(joined.at(0).at(0).toString(), QStringLiteral("own-data-") + uid(*engine));

    insertDeck(*engine, QStringLiteral("after"));
    ASSERT_TRUE(waitFor(seen, 1));
    drainEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(readString(seen[0].newRow, "id"), QStringLiteral("after"));
}

TEST_F(RealtimeSocketTest, ReconnectionWaitsDoubleUpToTheLongestAndStartAgainOnceConnected)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    RealtimeSocket& socket = socketOf(*engine);
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    await(channel->subscribe());
    QSignalSpy connecting(&socket, &RealtimeSocket::connecting);

    backend->stop();
    ASSERT_TRUE(runUntil([&] { return !socket.isOpen(); }));
    // The wait doubles from 1 to 16 seconds. The next step would be 32, which is cut to the
    // longest wait of 30 and stays there.
    for (const int seconds : {1, 2, 4, 8, 16, 30, 30}) {
        SCOPED_TRACE(seconds);
        const std::chrono::seconds wait(seconds);
        ASSERT_EQ(socket.pendingRetryDelay(), wait);
        const int attempts = static_cast<int>(connecting.count());
        // One millisecond before the wait is over nothing may start. The last millisecond must
        // start exactly one attempt, and its signal is out by the time the clock call returns.
        engine->clock->advance(wait - 1ms);
        EXPECT_EQ(connecting.count(), attempts);
        engine->clock->advance(1ms);
        EXPECT_EQ(connecting.count(), attempts + 1);
        // The attempt fails later, in the event loop. No wait is pending while it runs, so a value
        // here belongs to the next retry.
        ASSERT_TRUE(runUntil([&] { return socket.pendingRetryDelay().has_value(); }));
    }

    backend->restart();
    QSignalSpy joined(&socket, &RealtimeSocket::joined);
    // The last pass of the loop left another wait of 30 seconds pending, and this lets it run out
    // with the server back.
    engine->clock->advance(RealtimeSocket::kLongestRetryDelay);
    ASSERT_TRUE(runUntil([&] { return joined.count() == 1; }));
    backend->stop();
    ASSERT_TRUE(runUntil([&] { return socket.pendingRetryDelay().has_value(); }));
    // One successful connection resets the wait. Without the reset this would still be 30 seconds.
    EXPECT_EQ(socket.pendingRetryDelay(), RealtimeSocket::kFirstRetryDelay);
}

TEST_F(RealtimeSocketTest, UnansweredHeartbeatReconnects)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    RealtimeSocket& socket = socketOf(*engine);
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    await(channel->subscribe());
    QSignalSpy closed(&socket, &RealtimeSocket::closed);

    // A heartbeat answered in time keeps the connection. The server answers in order, so once
    // a later join is answered the heartbeat's answer has been read.
    engine->clock->advance(RealtimeSocket::kHeartbeatInterval);
    QList<Seen> other;
    auto probe = ownData(*engine, other, QStringLiteral("probe"));
    await(probe->subscribe());
    // The first heartbeat is answered by now, so this sends the second instead of giving up. No
    // event loop runs before the next step, so its answer cannot be read in time.
    engine->clock->advance(RealtimeSocket::kHeartbeatInterval);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(socket.isOpen());

    // The next one is due before the answer can have come.
    engine->clock->advance(RealtimeSocket::kHeartbeatInterval);
    // An unanswered heartbeat counts as a lost connection: the socket closes at once and plans a
    // retry with the first wait.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(socket.isOpen());
    EXPECT_EQ(socket.pendingRetryDelay(), RealtimeSocket::kFirstRetryDelay);
}

TEST_F(RealtimeSocketTest, RefreshedTokenKeepsAJoinedChannelReceiving)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    RealtimeSocket& socket = socketOf(*engine);
    QList<Seen> seen;
    auto channel = ownData(*engine, seen);
    await(channel->subscribe());
    QSignalSpy accepted(&socket, &RealtimeSocket::accessTokenAccepted);
    LogCapture log;

    // The refresh happens late in the first token's life, by both clocks.
    backend->advanceClock(50 * 60);
    const qint64 expiresAt = engine->client->currentSession()->expiresAt;
    // Puts the engine's clock 30 seconds before the expiry, turning seconds into microseconds: an
    // expiry of 1000 gives 970,000,000.
    engine->clock->setNow(
        Timestamp::fromMicrosecondsSinceEpoch((expiresAt - 30) * 1'000'000, false));
    // Asking for the token this close to its expiry makes the client fetch a new one, which the
    // socket then hands to the joined channel.
    const QByteArray fresh = await(engine->client->bearerToken());
    ASSERT_TRUE(runUntil([&] { return accepted.count() == 1; }));
    // The first token is now expired on the server; the channel holds the new one.
    backend->advanceClock(20 * 60);

    // The server's clock is now 70 minutes on, so this change arrives only if the server took the
    // new token for the channel.
    insertDeck(*engine, QStringLiteral("later"));
    ASSERT_TRUE(waitFor(seen, 1));
    EXPECT_EQ(readString(seen[0].newRow, "id"), QStringLiteral("later"));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QString::fromUtf8(fresh)));
}

// Stands in for a provided client. The test compares its address and never asks it for a channel,
// so null is enough.
struct NoRealtime final : RealtimeClient {
    std::unique_ptr<RealtimeChannel> channel(const QString&) override { return nullptr; }
};

// The engine's definition makes the socket on first need, still closed; a client provided
// before (a test's fake) is kept.
TEST_F(RealtimeSocketTest, TheEngineMakesTheSocketUnlessAClientIsProvided)
{
    auto faked = makeEngine(QStringLiteral("faked"));
    auto* fake = &faked->context.provide<RealtimeClient>(std::make_unique<NoRealtime>());
    EXPECT_EQ(&faked->context.service<RealtimeClient>(), fake);

    auto real = makeEngine(QStringLiteral("real"));
    // Looking a service up does not make it, whereas the request on the next line does, and later
    // requests return the same object.
    EXPECT_EQ(real->context.findService<RealtimeClient>(), nullptr);
    RealtimeClient& made = real->context.service<RealtimeClient>();
    EXPECT_NE(dynamic_cast<RealtimeSocket*>(&made), nullptr);
    EXPECT_EQ(&real->context.service<RealtimeClient>(), &made);
    EXPECT_FALSE(dynamic_cast<RealtimeSocket&>(made).isOpen());
}

TEST_F(RealtimeSocketTest, LibrarySyncGetsTheUsersChangesThroughTheSocket)
{
    auto engine = user(QStringLiteral("ana@example.com"), paths);
    QStringList calls;
    OwnDataHandlers handlers;
    handlers.onDeckUpsert = [&](const Json& row) {
        calls << QStringLiteral("deck ") + readString(row, "id");
    };
    handlers.onCardUpsert = [&](const Json& row) {
        calls << QStringLiteral("card ") + readString(row, "id") + u' ' + readString(row, "prompt");
    };
    // A deletion is reported by deck id and card id instead of a row, giving "card gone d1/c1"
    // here.
    handlers.onCardDelete = [&](const QString& deckId, const QString& cardId) {
        calls << QStringLiteral("card gone ") + deckId + u'/' + cardId;
    };
    SupabaseSync& sync = engine->context.service<SupabaseSync>();
    // The runner finds the engine's socket itself.
    await(sync.subscribeToOwnData(handlers));
    ASSERT_TRUE(sync.hasOwnDataChannel());
    EXPECT_TRUE(socketOf(*engine).isOpen());

    insertDeck(*engine, QStringLiteral("d1"));
    write(*engine, "POST", QStringLiteral("cards"), {},
          Json{{"id", "c1"}, {"deck_id", "d1"}, {"prompt", "first"}});
    // The insert is read back when sent: it must be out before the card is gone.
    ASSERT_TRUE(runUntil([&] { return calls.size() >= 2; }));
    write(*engine, "DELETE", QStringLiteral("cards"), QStringLiteral("id=eq.c1"), Json());
    ASSERT_TRUE(runUntil([&] { return calls.size() >= 3; }));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("deck d1"), QStringLiteral("card c1 first"),
                                  QStringLiteral("card gone d1/c1")}));
}

} // namespace
} // namespace tavora::test
