/*
 * Tests SupabaseSync against a test backend by pushing sets, folders, cards, flags and
 * attachments, then reading back what was stored. A test makes one or more engines with device(),
 * calls the service through sync(), and checks the result either through the service or through
 * select(), which asks the REST interface directly. The patch() helper changes rows without the
 * service, to play a second writer. Realtime and unpublishing are replaced by scripted objects
 * whose records the test keeps, and failures come from stopping the backend or from a scripted
 * refusal. Several tests depend on the order of pushes, since a later edit time decides which copy
 * stays.
 */
#include "src/shared/data/supabase_sync.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <algorithm>
#include <functional>

#include "src/core/log.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/rest_requests.h"

namespace tavora::test {
namespace {

// A local time, made after the test main has fixed the zone.
Timestamp t0()
{
    // The 123 is the sub-millisecond part, so a time cut to milliseconds on its way through the
    // backend no longer equals this one in the microsecond comparisons.
    return Timestamp::fromParts(2024, 7, 1, 12, 0, 0, 0, 123, false);
}

// A realtime client whose channels record their listeners and deliver what a test sends. The
// records outlive the channels, which SupabaseSync drops when it replaces them.
struct ChannelRecord {
    QString topic;
    QList<std::pair<RowChangeFilter, std::function<void(const RowChange&)>>> listeners;
    bool subscribed = false;
    bool unsubscribed = false;
    // Makes subscribe() throw before it looks at the gate, so a refused channel never shows as
    // subscribed.
    bool refuse = false;
    std::optional<Completer<bool>> joinGate; // holds the join open until completed

    // Calls the matching listeners directly, before it returns, so a test can check the effects on
    // the next line. Only table and event are compared. The schema and the row filter are not
    // applied, so a test that cares about them has to look at the recorded filters itself.
    void deliver(const RowChange& change) const
    {
        for (const auto& [filter, callback] : listeners)
            if (filter.table == change.table && filter.event == change.event)
                callback(change);
    }
};

// The channel keeps nothing of its own: all it learns goes into the shared record.
// ScriptedRealtime::channel() sets that record right after construction, and each method here
// dereferences it without a check.
struct ScriptedChannel final : RealtimeChannel {
    std::shared_ptr<ChannelRecord> record;

    void onRowChange(RowChangeFilter filter,
                     std::function<void(const RowChange&)> callback) override
    {
        record->listeners.append({std::move(filter), std::move(callback)});
    }
    QCoro::Task<> subscribe() override
    {
        if (record->refuse)
            throw std::runtime_error("join refused");
        if (record->joinGate) {
            // The copy shares its state with the Completer the test holds, so complete() on the
            // test's object wakes this wait. Until then subscribed stays false, which is how a
            // test sees a join still underway.
            auto gate = *record->joinGate;
            co_await gate.wait();
        }
        record->subscribed = true;
        co_return;
    }
    QCoro::Task<> unsubscribe() override
    {
        record->unsubscribed = true;
        co_return;
    }
};

struct ScriptedRealtime final : RealtimeClient {
    QList<std::shared_ptr<ChannelRecord>> channels;
    // Together with gateNext this scripts just the next channel. Both are set before the subscribe
    // call they are meant for.
    bool refuseNext = false;
    std::optional<Completer<bool>> gateNext;

    std::unique_ptr<RealtimeChannel> channel(const QString& topic) override
    {
        auto made = std::make_unique<ScriptedChannel>();
        made->record = std::make_shared<ChannelRecord>();
        made->record->topic = topic;
        // Taking the value and resetting it in one step makes the script one-shot: the channel
        // after this one joins normally unless the test sets the flag again.
        made->record->refuse = std::exchange(refuseNext, false);
        made->record->joinGate = std::exchange(gateNext, std::nullopt);
        channels.append(made->record);
        return made;
    }
};

struct RecordingUnpublisher final : ArtifactUnpublisher {
    QStringList calls;
    bool fail = false;
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) override
    {
        // The call is noted before the failure is thrown, so a test can check that the attempt was
        // made even when it failed.
        calls << sourceType + u':' + sourceId;
        if (fail)
            throw std::runtime_error("not published");
        co_return;
    }
};

// Shared helpers for the tests below. Engines from device() share one backend, so what one of them
// pushes another can read, and stopping the backend cuts off all of them.
class SupabaseSyncTest : public BackendClientTestBase {
protected:
    // Signed in as one user; engines made later restore the same session, as a second
    // window of the same program does.
    std::unique_ptr<ClientEngine> device(const QString& name = QStringLiteral("main"))
    {
        auto engine = makeEngine(name);
        await(engine->client->initialize());
        // Sign-up happens only when initialize() found no stored session. A second device in the
        // same test therefore works as the same user instead of registering the address again.
        if (!engine->client->currentSession())
            await(engine->client->signUp(QStringLiteral("lena@example.com"),
                                         QStringLiteral("pass-word-1")));
        return engine;
    }

    static SupabaseSync& sync(ClientEngine& engine)
    {
        return engine.context.service<SupabaseSync>();
    }

    // Reads rows without going through SupabaseSync, so its filters and merging can't hide a wrong
    // row. Soft-deleted rows show up as well unless the query leaves them out. The reply body must
    // be a JSON array; an empty one gives an empty list.
    static QList<Json> select(ClientEngine& engine, const QString& table, const QString& query)
    {
        const HttpReply reply = await(engine.client->sendChecked(
            "GET", QStringLiteral("/rest/v1/") + table, QUrlQuery(query)));
        QList<Json> rows;
        for (const Json& row : parseJson(reply.body))
            rows.append(row);
        return rows;
    }

    // Writes straight to the matching rows, whatever their updated_at says. The last writer rule
    // of the sync is not applied here, which is what lets a test put the backend into a state of
    // its choice.
    static void patch(ClientEngine& engine, const QString& table, const QString& query,
                      const QByteArray& body)
    {
        await(engine.client->sendChecked("PATCH", QStringLiteral("/rest/v1/") + table,
                                         QUrlQuery(query), body));
    }

    // The answer is derived from the question: "Membrane" gets "Membrane answer". Passing
    // std::nullopt as the time makes a card that has no edit time at all, which differs from
    // leaving the argument out, as that gives t0().
    static FlashCard card(const QString& id, const QString& question,
                          std::optional<Timestamp> updatedAt = t0())
    {
        FlashCard c;
        c.id = id;
        c.question = question;
        c.answer = question + QStringLiteral(" answer");
        c.updatedAt = updatedAt;
        return c;
    }

    // The name is derived from the id, so set "s1" is called "Set s1"; tests compare the stored
    // deck name with that text. The set's time and the times of its cards are independent of each
    // other.
    static FlashSet set(const QString& id, QList<FlashCard> cards,
                        std::optional<Timestamp> updatedAt = t0())
    {
        FlashSet s;
        s.id = id;
        s.name = QStringLiteral("Set ") + id;
        s.updatedAt = updatedAt;
        s.cards = std::move(cards);
        return s;
    }

    // Path and storage key are the same text, so keysOf() gives back exactly what was passed in
    // here.
    static CardAttachment uploaded(const QString& key, AttachmentSide side = AttachmentSide::answer)
    {
        CardAttachment a;
        a.path = key;
        a.storageKey = key;
        a.mimeType = QStringLiteral("image/png");
        a.side = side;
        a.isUploaded = true;
        return a;
    }

    static QStringList keysOf(const QList<CardAttachment>& attachments)
    {
        QStringList keys;
        for (const CardAttachment& a : attachments)
            keys << a.storageKey.value_or(QStringLiteral("<none>"));
        keys.sort();
        return keys;
    }
};

// Fills nearly each field with a value that differs from its neighbours and compares whole objects
// at the end. Reading through a second engine means the result has to come from the backend and
// not from anything the writer still holds.
TEST_F(SupabaseSyncTest, RowsReadBackAsTheyWereWritten)
{
    auto writer = device();
    auto reader = device(QStringLiteral("second"));
    const Timestamp utc = Timestamp::fromParts(2024, 7, 1, 8, 15, 0, 500, 42, true);

    FlashFolder folder;
    folder.id = QStringLiteral("f1");
    folder.name = QStringLiteral("Biologie");
    folder.subtitle = QStringLiteral("Klasse 9");
    // With the top byte set this is 4279383126, more than a signed 32-bit integer can hold
    // (2147483647), so the colour also checks the width of the stored number.
    folder.color = 0xFF123456;
    folder.icon = QStringLiteral("🌿");
    folder.sortOrder = 2;
    folder.parentId = QStringLiteral("f0");
    folder.updatedAt = utc;

    FlashCard full = card(QStringLiteral("c1"), QStringLiteral("Zelle"), utc);
    full.status = CardStatus::average;
    full.options = {QStringLiteral("Kern"), QStringLiteral("Wand")};
    full.nextReviewDate = utc.addDays(3);
    full.reviewInterval = 3;
    FlashTable table;
    table.rows = 2;
    table.cols = 1;
    // One of the two cells is filled. The other has to come back missing, not as an empty text, or
    // the comparison at the end fails.
    table.cells.insert(QStringLiteral("0,0"), QStringLiteral("A"));
    full.table = table;
    CardAttachment diagram;
    diagram.type = AttachmentType::diagram;
    // A diagram carries its content as JSON in path and has no storage key, unlike the image
    // below. Both kinds have to survive on the same card.
    diagram.path = QStringLiteral(R"({"nodes":["a","b"],"w":1.5})");
    diagram.label = QStringLiteral("Kreislauf");
    diagram.side = AttachmentSide::question;
    diagram.isUploaded = true;
    CardAttachment image = uploaded(QStringLiteral("s1/c1/a.png"), AttachmentSide::both);
    image.byteSize = 2048;
    image.checksum = QStringLiteral("abc123");
    full.attachments = {image, diagram};

    FlashSet original = set(QStringLiteral("s1"),
                            {full, card(QStringLiteral("c2"), QStringLiteral("Organ"), utc)}, utc);
    original.context = QStringLiteral("Grundlagen");
    original.color = 0xFF00AA11;
    original.emoji = QStringLiteral("🧬");
    original.iconAsset = QStringLiteral("lib/assets/cell.png");
    original.folderId = QStringLiteral("f1");
    original.sortOrder = 4;
    original.tags = {QStringLiteral("bio"), QStringLiteral("zelle")};
    original.subject = QStringLiteral("Biology");
    original.showInLanguageApp = true;

    await(sync(*writer).syncToCloud({folder}, {original}));
    // Attachments go in with a call of their own after the cards they belong to. Without it the
    // image on c1 would be missing from what the reader loads.
    await(sync(*writer).syncCardAttachments({original}));
    CloudLibrary loaded = await(sync(*reader).loadFromCloud());

    ASSERT_EQ(loaded.folders.size(), 1);
    EXPECT_EQ(loaded.folders[0], folder);
    ASSERT_EQ(loaded.sets.size(), 1);
    FlashSet& back = loaded.sets[0];
    // Neither card was given a position, so the order they load in is not what is tested here.
    // Sorting by id restores c1, c2 as in the original.
    std::sort(back.cards.begin(), back.cards.end(),
              [](const FlashCard& a, const FlashCard& b) { return a.id < b.id; });
    EXPECT_EQ(back, original);
}

// Covers each outcome of comparing a local card with its row: equal, newer here, newer there,
// deleted there, and a card with no time and no row. Differences of one to a few microseconds show
// that nothing is rounded before the comparison.
TEST_F(SupabaseSyncTest, PushFollowsTheLastWriterRuleToTheMicrosecond)
{
    auto here = device();
    auto other = device(QStringLiteral("other"));
    const QString s = QStringLiteral("s1");
    FlashSet first = set(s, {card(QStringLiteral("equal"), QStringLiteral("v1")),
                             card(QStringLiteral("newer-here"), QStringLiteral("v1")),
                             card(QStringLiteral("newer-there"), QStringLiteral("v1")),
                             card(QStringLiteral("gone-there"), QStringLiteral("v1"))});
    EXPECT_TRUE(await(sync(*here).syncToCloud({}, {first})).isEmpty());

    // Row times are UTC with a zone: the local stamp comes back as the same instant.
    const auto rows =
        select(*here, QStringLiteral("cards"), QStringLiteral("select=id,updated_at"));
    ASSERT_EQ(rows.size(), 4);
    for (const Json& row : rows)
        EXPECT_EQ(Timestamp::parse(toQString(row["updated_at"]))->microsecondsSinceEpoch(),
                  t0().microsecondsSinceEpoch());

    // Another device edits one card later and soft-deletes another.
    FlashSet theirs = set(s, {card(QStringLiteral("newer-there"), QStringLiteral("theirs"),
                                   t0().addMicroseconds(5))});
    // This push names a single card of the set. The other three rows stay, as the later checks
    // show: a card missing from a push is not taken as deleted.
    await(sync(*other).syncToCloud({}, {theirs}));
    // The row stays with deleted set and a time 77 microseconds after t0, so it is newer than the
    // copy this device still holds.
    patch(*other, QStringLiteral("cards"), QStringLiteral("id=eq.gone-there"),
          QByteArray(R"({"deleted":true,"updated_at":")") +
              LibraryRows::timeText(t0().addMicroseconds(77)).toUtf8() + "\"}");

    // Against the rows: "equal" has t0 on both sides, so the stored one wins; "newer-here" is 1
    // microsecond ahead and is written; "newer-there" is 5 behind and is pulled; "gone-there" is
    // 77 behind a deletion and is neither written nor pulled; "unstamped" has no row yet and is
    // inserted.
    FlashSet mine =
        set(s, {card(QStringLiteral("equal"), QStringLiteral("mine")),
                card(QStringLiteral("newer-here"), QStringLiteral("mine"), t0().addMicroseconds(1)),
                card(QStringLiteral("newer-there"), QStringLiteral("mine")),
                card(QStringLiteral("gone-there"), QStringLiteral("mine")),
                card(QStringLiteral("unstamped"), QStringLiteral("mine"), std::nullopt)});
    mine.name = QStringLiteral("renamed at the same time");
    const PullResult pulled = await(sync(*here).syncToCloud({}, {mine}));

    // The pull result is keyed by set id and holds only the cards this device should take over.
    // Cards it has just written are not in it.
    ASSERT_EQ(pulled.keys(), QStringList{s});
    QStringList pulledCards;
    for (const FlashCard& c : *pulled.find(s))
        pulledCards << c.id + u'=' + c.question;
    pulledCards.sort();
    EXPECT_EQ(pulledCards,
              QStringList({QStringLiteral("equal=v1"), QStringLiteral("newer-there=theirs")}));

    QStringList stored;
    for (const Json& row :
         select(*here, QStringLiteral("cards"), QStringLiteral("select=id,prompt,updated_at")))
        stored << toQString(row["id"]) + u'=' + toQString(row["prompt"]);
    stored.sort();
    // The "gone-there" row is still listed because select() doesn't filter on deleted. Its old
    // prompt proves that the local copy didn't overwrite the deletion.
    EXPECT_EQ(stored,
              QStringList({QStringLiteral("equal=v1"), QStringLiteral("gone-there=v1"),
                           QStringLiteral("newer-here=mine"), QStringLiteral("newer-there=theirs"),
                           QStringLiteral("unstamped=mine")}));
    const auto unstamped =
        select(*here, QStringLiteral("cards"), QStringLiteral("select=updated_at&id=eq.unstamped"));
    // A card without a time is stamped from the engine's clock when it is pushed. The exact
    // comparison holds only if that clock stands still between the push and this line.
    EXPECT_EQ(Timestamp::parse(toQString(unstamped[0]["updated_at"]))->microsecondsSinceEpoch(),
              here->clock->now().microsecondsSinceEpoch());
    // The deck row is as new as the set: the backend's name stays.
    EXPECT_EQ(select(*here, QStringLiteral("decks"), QStringLiteral("select=name"))[0]["name"],
              "Set s1");
}

// The same rule for folder and deck rows: an older copy leaves the row alone, and a row the
// backend doesn't have is inserted even without a time. The set has no cards, so its deck row is
// judged by the set's own time.
TEST_F(SupabaseSyncTest, NewerFoldersAndDecksInTheBackendAreNotOverwritten)
{
    auto here = device();
    FlashFolder folder;
    folder.id = QStringLiteral("f1");
    folder.name = QStringLiteral("v1");
    folder.updatedAt = t0().addMicroseconds(10);
    FlashSet empty = set(QStringLiteral("s1"), {}, t0().addMicroseconds(10));
    await(sync(*here).syncToCloud({folder}, {empty}));

    folder.name = QStringLiteral("older");
    folder.updatedAt = t0();
    empty.name = QStringLiteral("older");
    empty.updatedAt = t0();
    FlashFolder fresh;
    fresh.id = QStringLiteral("f2");
    fresh.name = QStringLiteral("new");
    await(sync(*here).syncToCloud({folder, fresh}, {empty}));

    EXPECT_EQ(
        select(*here, QStringLiteral("folders"), QStringLiteral("select=name&id=eq.f1"))[0]["name"],
        "v1");
    EXPECT_EQ(
        select(*here, QStringLiteral("folders"), QStringLiteral("select=name&id=eq.f2"))[0]["name"],
        "new");
    EXPECT_EQ(select(*here, QStringLiteral("decks"), QStringLiteral("select=name"))[0]["name"],
              "Set s1");

    // The stored time is t0 plus 10, so 11 is the smallest step that counts as newer. The name
    // "older" refused above now goes in, which shows that the time alone decided.
    empty.updatedAt = t0().addMicroseconds(11);
    await(sync(*here).syncToCloud({}, {empty}));
    EXPECT_EQ(select(*here, QStringLiteral("decks"), QStringLiteral("select=name"))[0]["name"],
              "older");
}

// Goes through the public calls without a session. They fall into three groups: some throw, some
// return quietly, and some give an answer that keeps the caller from changing local data.
TEST_F(SupabaseSyncTest, SignedOutNothingIsSent)
{
    auto engine = makeEngine();
    await(engine->client->initialize());
    auto* realtime = new ScriptedRealtime;
    // The context takes ownership; the raw pointer is kept only to look at the channels
    // afterwards.
    engine->context.provide<RealtimeClient>(std::unique_ptr<RealtimeClient>(realtime));
    SupabaseSync& s = sync(*engine);
    // Created after initialize(), so only requests that finish from here on are counted.
    QSignalSpy requests(&engine->client->network(), &QNetworkAccessManager::finished);

    EXPECT_FALSE(s.isAuthenticated());
    EXPECT_TRUE(await(s.syncToCloud({FlashFolder{}},
                                    {set(QStringLiteral("s1"),
                                         {card(QStringLiteral("c"), QStringLiteral("q"))})}))
                    .isEmpty());
    EXPECT_EQ(await(errorOf(s.loadFromCloud())), QStringLiteral("User not authenticated"));
    EXPECT_EQ(await(errorOf(s.deleteDeck(QStringLiteral("s1")))),
              QStringLiteral("deleteDeck: not authenticated"));
    EXPECT_EQ(await(errorOf(s.deleteCard(QStringLiteral("c")))),
              QStringLiteral("deleteCard: not authenticated"));
    await(s.deleteFolder(QStringLiteral("f")));
    await(s.setCardFlag(QStringLiteral("c"), true));
    // The result is an empty optional, not an empty set: the caller can tell "no answer" from "no
    // card is flagged".
    EXPECT_FALSE(await(s.loadFlaggedCardIds()));
    EXPECT_TRUE(await(s.sendFlagChanges(OrderedMap<QString, bool>{})).isEmpty());
    // Both ids come back although nothing was asked. Without an answer a deck counts as existing,
    // so being signed out can't be read as a deletion.
    EXPECT_EQ(await(s.fetchExistingDeckIds({QStringLiteral("a"), QStringLiteral("b")})),
              QSet<QString>({QStringLiteral("a"), QStringLiteral("b")}));
    await(s.syncCardAttachments(
        {set(QStringLiteral("s1"), {card(QStringLiteral("c"), QStringLiteral("q"))})}));
    await(s.subscribeToOwnData({}));

    EXPECT_EQ(requests.count(), 0);
    EXPECT_TRUE(realtime->channels.isEmpty());
}

// Deleting a card or a deck reports failure as an error, while deleting a folder completes
// whatever goes wrong and writes it to the log.
TEST_F(SupabaseSyncTest, DeletesRemoveRowsAndFolderDeleteNeverFails)
{
    auto here = device();
    auto* unpublisher = new RecordingUnpublisher;
    // The unpublisher throws on purpose: the folder row has to be deleted all the same, as the
    // empty folder list further down shows.
    unpublisher->fail = true;
    here->context.provide<ArtifactUnpublisher>(std::unique_ptr<ArtifactUnpublisher>(unpublisher));
    FlashFolder folder;
    folder.id = QStringLiteral("f1");
    await(sync(*here).syncToCloud(
        {folder}, {set(QStringLiteral("s1"), {card(QStringLiteral("c1"), QStringLiteral("q")),
                                              card(QStringLiteral("c2"), QStringLiteral("q"))}),
                   set(QStringLiteral("s2"), {card(QStringLiteral("c3"), QStringLiteral("q"))})}));

    await(sync(*here).deleteCard(QStringLiteral("c1")));
    await(sync(*here).deleteDeck(QStringLiteral("s2")));
    {
        LogCapture log;
        await(sync(*here).deleteFolder(QStringLiteral("f1")));
        EXPECT_TRUE(
            log.has(QStringLiteral("⚠️ Could not unpublish deleted folder: not published")));
    }
    EXPECT_EQ(unpublisher->calls, QStringList{QStringLiteral("folder:f1")});

    QStringList cards;
    for (const Json& row : select(*here, QStringLiteral("cards"), QStringLiteral("select=id")))
        cards << toQString(row["id"]);
    // Three cards went in. c1 was deleted by itself and c3 went with its deck s2, so c2 in s1 is
    // the one left.
    EXPECT_EQ(cards, QStringList{QStringLiteral("c2")});
    EXPECT_EQ(select(*here, QStringLiteral("decks"), QStringLiteral("select=id")).size(), 1);
    EXPECT_TRUE(select(*here, QStringLiteral("folders"), QStringLiteral("select=id")).isEmpty());

    backend->stop();
    LogCapture log;
    // With the backend down the folder call still completes and the failure is found only in the
    // log, while deleteCard passes the error on to its caller.
    await(sync(*here).deleteFolder(QStringLiteral("f9")));
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ deleteFolder FAILED: id=f9")));
    EXPECT_FALSE(await(errorOf(sync(*here).deleteCard(QStringLiteral("c2")))).isEmpty());
}

TEST_F(SupabaseSyncTest, FlagsAreSharedBetweenDevicesAndAFailedReadKeepsNothingCleared)
{
    auto here = device();
    auto other = device(QStringLiteral("other"));
    await(sync(*here).setCardFlag(QStringLiteral("c1"), true));
    await(sync(*here).setCardFlag(QStringLiteral("c1"), true)); // already flagged: no error
    await(sync(*here).setCardFlag(QStringLiteral("c2"), true));
    await(sync(*here).setCardFlag(QStringLiteral("c2"), false));
    EXPECT_EQ(await(sync(*other).loadFlaggedCardIds()), QSet<QString>{QStringLiteral("c1")});

    backend->stop();
    LogCapture log;
    // A failed read gives std::nullopt. An empty set would say that nothing is flagged and would
    // lead a caller to clear its local flags.
    EXPECT_EQ(await(sync(*other).loadFlaggedCardIds()), std::nullopt);
    EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ loadFlaggedCardIds failed: ")));
    // Unlike the read, a failed write reaches the caller as an error, so it isn't mistaken for a
    // stored flag.
    EXPECT_FALSE(await(errorOf(sync(*here).setCardFlag(QStringLiteral("c3"), true))).isEmpty());
}

// Checks the two halves of the queue protocol: sendFlagChanges() reports what it really sent, and
// dropSentFlagChanges() removes an entry only if the queue still holds the value that was sent.
// Removing by key alone would lose a change made during the send.
TEST_F(SupabaseSyncTest, FlagQueuedAgainDuringTheSendStaysQueued)
{
    auto here = device();
    OrderedMap<QString, bool> queue;
    queue.insert(QStringLiteral("c1"), true);
    queue.insert(QStringLiteral("c2"), true);

    // The task is kept instead of awaited, so the queue can change while it runs. It works with
    // the values as they were at the call: c1 and c2 both true.
    auto sending = sync(*here).sendFlagChanges(queue);
    queue.insert(QStringLiteral("c1"), false); // the user unflags while c1 is on its way
    const OrderedMap<QString, bool> sent = await(std::move(sending));
    // c2 is queued as true and was sent as true, so it goes. c1 was sent as true but is now queued
    // as false, so it stays for the next send.
    SupabaseSync::dropSentFlagChanges(queue, sent);

    EXPECT_EQ(queue.keys(), QStringList{QStringLiteral("c1")});
    // The fallback is true, so a missing c1 would fail here as well as one that still holds the
    // old value.
    EXPECT_FALSE(queue.value(QStringLiteral("c1"), true));
    // The backend still has c1 flagged, because the later change to false has not been sent yet.
    EXPECT_EQ(await(sync(*here).loadFlaggedCardIds()),
              QSet<QString>({QStringLiteral("c1"), QStringLiteral("c2")}));

    backend->stop();
    // Nothing got through, so the reported map is empty and dropping it would leave the queue as
    // it is. The failure is not thrown.
    EXPECT_TRUE(await(sync(*here).sendFlagChanges(queue)).isEmpty());
}

// The same phrase is put into a public and a private set. The backend refuses it in the public
// one, and that refusal must be reported under the set's id without stopping the rest of the push.
TEST_F(SupabaseSyncTest, APublicSetRefusedForItsContentIsReportedAndTheOthersStillGoIn)
{
    auto here = device();
    const QString phrase = QStringLiteral("buy followers");
    const QString pubId = QStringLiteral("pub");
    const QString otherId = QStringLiteral("oth");
    CardAttachment picture = uploaded(QStringLiteral("pub/p1/a.png"));
    picture.label = QStringLiteral("a.png");
    FlashSet pub = set(pubId, {card(QStringLiteral("p1"), QStringLiteral("Membrane"))});
    pub.isPublic = true;
    pub.cards[0].attachments = {picture};
    FlashSet other = set(otherId, {card(QStringLiteral("o1"), QStringLiteral("Wall"))});
    await(sync(*here).syncToCloud({}, {pub, other}));
    EXPECT_TRUE(await(sync(*here).syncCardAttachments({pub, other})).isEmpty());

    // Each round's edits are newer than the rows the round before wrote.
    int round = 0;
    Timestamp later = t0();
    const QString title = kSetTitleConflictMessage.toString();
    const QString cards = kSetCardsConflictMessage.toString();
    struct Case {
        const char* name;
        std::function<void(FlashSet&)> edit;
        QString message;
    };
    // Name and tags give the title message, cards the card message. When both are blocked, the
    // title message is the one reported, as the last case checks.
    const Case cases[] = {
        {"name", [&](FlashSet& s) { s.name = phrase; }, title},
        {"tags", [&](FlashSet& s) { s.tags = {phrase}; }, title},
        {"card edit", [&](FlashSet& s) { s.cards[0].question = phrase; }, cards},
        {"new card",
         [&](FlashSet& s) { s.cards.append(card(QStringLiteral("p2"), phrase, later)); }, cards},
        {"title and card: the first refusal",
         [&](FlashSet& s) {
             s.name = phrase;
             s.cards[0].answer = phrase;
         },
         title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the edit runs, since the "new card" case reads this variable
        // through its capture. The first round gives t0 plus one second, the second plus two, and
        // so on.
        later = t0().addMicroseconds(1'000'000 * ++round);
        // Each round starts from the accepted set again, so edits from earlier cases don't add up
        // and the reported message belongs to this case alone.
        FlashSet edited = pub;
        c.edit(edited);
        edited.updatedAt = later;
        // The cards are stamped along with the set. A card left at t0 would equal its stored row,
        // would not be sent, and could not be refused.
        for (FlashCard& each : edited.cards)
            each.updatedAt = later;
        // A private set may hold anything, and goes in beside the refused one.
        FlashSet mine = other;
        // A new id each round, so finding the row proves that this round's push wrote it and not
        // an earlier one.
        const QString fresh = QStringLiteral("o-new-%1").arg(round);
        mine.cards.append(card(fresh, phrase, later));
        const LibraryPush push = await(sync(*here).pushLibrary({}, {edited, mine}));
        EXPECT_EQ(push.refused, (QHash<QString, QString>{{pubId, c.message}}));
        EXPECT_EQ(select(*here, QStringLiteral("cards"), QStringLiteral("select=id&id=eq.") + fresh)
                      .size(),
                  1);
        const QList<Json> deck =
            select(*here, QStringLiteral("decks"), QStringLiteral("select=name,tags&id=eq.pub"));
        ASSERT_EQ(deck.size(), 1);
        EXPECT_EQ(readString(deck[0], "name"), pub.name);
        const QList<Json> pubCards = select(*here, QStringLiteral("cards"),
                                            QStringLiteral("select=prompt,answer&deck_id=eq.pub"));
        // Exactly one card, with its old text: neither the edited p1 nor the added p2 was stored
        // when the set was refused.
        ASSERT_EQ(pubCards.size(), 1);
        EXPECT_EQ(readString(pubCards[0], "prompt"), QStringLiteral("Membrane"));
        EXPECT_EQ(readString(pubCards[0], "answer"), QStringLiteral("Membrane answer"));
    }
    // The plain push reports nothing and throws nothing for such a set.
    FlashSet edited = pub;
    edited.cards[0].question = phrase;
    // The loop ran five times, so this is t0 plus six seconds. Only the card is newer; the set
    // keeps t0.
    edited.cards[0].updatedAt = t0().addMicroseconds(1'000'000 * ++round);
    EXPECT_TRUE(await(sync(*here).syncToCloud({}, {edited})).isEmpty());

    // A blocked label leaves the public set's rows as they were, and the others are rewritten.
    FlashSet labelled = pub;
    CardAttachment blocked = uploaded(QStringLiteral("pub/p1/b.png"));
    blocked.label = phrase;
    // The first picture is acceptable on its own. That its row is still there afterwards, without
    // b.png beside it, shows that the refused rewrite took nothing away and added nothing.
    labelled.cards[0].attachments = {picture, blocked};
    FlashSet otherWithFile = other;
    CardAttachment otherFile = uploaded(QStringLiteral("oth/o1/c.png"));
    // The blocked phrase again, but in a private set, where the row is accepted.
    otherFile.label = phrase;
    otherWithFile.cards[0].attachments = {otherFile};
    EXPECT_EQ(await(sync(*here).syncCardAttachments({labelled, otherWithFile})),
              (QHash<QString, QString>{{pubId, cards}}));
    EXPECT_EQ(keysOf(await(sync(*here).loadAttachmentsForCards({QStringLiteral("p1")}, pubId))
                         .value(QStringLiteral("p1"))),
              QStringList{QStringLiteral("pub/p1/a.png")});
    EXPECT_EQ(keysOf(await(sync(*here).loadAttachmentsForCards({QStringLiteral("o1")}, otherId))
                         .value(QStringLiteral("o1"))),
              QStringList{QStringLiteral("oth/o1/c.png")});
}

// A rewrite replaces a set's attachment rows with those of the given copy. Files not uploaded yet
// are left out, equal keys on one card become one row, and a set received from someone else is not
// touched.
TEST_F(SupabaseSyncTest, AttachmentRowsAreRewrittenPerSet)
{
    auto here = device();
    const QString s = QStringLiteral("s1");
    CardAttachment pending = uploaded(QStringLiteral("s1/c1/local.png"));
    pending.isUploaded = false;
    CardAttachment diagram;
    diagram.type = AttachmentType::diagram;
    diagram.path = QStringLiteral("{}");
    diagram.isUploaded = true;
    FlashCard c1 = card(QStringLiteral("c1"), QStringLiteral("q"));
    c1.attachments = {uploaded(QStringLiteral("shared.png")),
                      uploaded(QStringLiteral("shared.png")), pending, diagram};
    FlashCard c2 = card(QStringLiteral("c2"), QStringLiteral("q"));
    c2.attachments = {uploaded(QStringLiteral("shared.png"))};
    FlashSet own = set(s, {c1, c2});
    await(sync(*here).syncToCloud({}, {own}));
    await(sync(*here).syncCardAttachments({own}));

    auto byCard =
        await(sync(*here).loadAttachmentsForCards({QStringLiteral("c1"), QStringLiteral("c2")}, s));
    EXPECT_EQ(keysOf(byCard.value(QStringLiteral("c1"))),
              QStringList{QStringLiteral("shared.png")});
    EXPECT_EQ(keysOf(byCard.value(QStringLiteral("c2"))),
              QStringList{QStringLiteral("shared.png")});

    own.cards[0].attachments = {uploaded(QStringLiteral("s1/c1/new.png"))};
    FlashSet received = own;
    // This copy has the same set id but is marked as coming from a share, and its second card has
    // no attachments. If it were rewritten too, c2 would lose its row, so shared.png on c2 below
    // proves it was skipped.
    received.originSharedId = QStringLiteral("someone-elses");
    received.cards[1].attachments = {};
    await(sync(*here).syncCardAttachments({own, received}));
    byCard =
        await(sync(*here).loadAttachmentsForCards({QStringLiteral("c1"), QStringLiteral("c2")}, s));
    // The old shared.png of c1 is gone: rows no longer named by the set are removed, not just
    // added to.
    EXPECT_EQ(keysOf(byCard.value(QStringLiteral("c1"))),
              QStringList{QStringLiteral("s1/c1/new.png")});
    EXPECT_EQ(keysOf(byCard.value(QStringLiteral("c2"))),
              QStringList{QStringLiteral("shared.png")});
}

// Collects the address of each finished request, then checks that none lists more ids than
// kInListChunk and that neither session token appears in one.
TEST_F(SupabaseSyncTest, LongIdListsGoOutInChunksAndNoTokenInAnyAddress)
{
    auto here = device();
    QStringList urls;
    QObject::connect(
        &here->client->network(), &QNetworkAccessManager::finished,
        [&urls](QNetworkReply* reply) { urls << reply->url().toString(QUrl::FullyEncoded); });
    const QString s = QStringLiteral("s1");
    QList<FlashCard> cards;
    for (int i = 0; i < 260; ++i) {
        FlashCard c =
            card(QStringLiteral("card-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("q"));
        c.attachments = {uploaded(QStringLiteral("s1/%1/a.png").arg(i))};
        cards.append(c);
    }
    FlashSet big = set(s, cards);
    await(sync(*here).syncToCloud({}, {big}));
    await(sync(*here).syncCardAttachments({big}));
    await(sync(*here).syncCardAttachments({big})); // deletes 260 rows, in chunks

    // Same times: all 260 are read back, with their attachments.
    const PullResult pulled = await(sync(*here).syncToCloud({}, {big}));
    ASSERT_TRUE(pulled.find(s));
    ASSERT_EQ(pulled.find(s)->size(), 260);
    EXPECT_TRUE(std::all_of(pulled.find(s)->cbegin(), pulled.find(s)->cend(),
                            [](const FlashCard& c) { return c.attachments.size() == 1; }));

    // 261 ids, of which only s1 exists. The answers to the separate chunks have to be joined into
    // one set.
    QStringList asked = {s};
    for (int i = 0; i < 260; ++i)
        asked << QStringLiteral("missing-%1").arg(i);
    EXPECT_EQ(await(sync(*here).fetchExistingDeckIds(asked)), QSet<QString>{s});

    // Each id in a filter list stands in quotes, so two %22 make one id: a list of "a","b" has
    // four of them and counts as 2.
    const auto countIds = [](const QString& url) { return url.count(QStringLiteral("%22")) / 2; };
    int cardReads = 0;
    for (const QString& url : urls) {
        EXPECT_LE(countIds(url), SupabaseSync::kInListChunk) << url.left(120).toStdString();
        if (url.contains(QStringLiteral("/rest/v1/cards?")) &&
            url.contains(QStringLiteral("select=%2A")))
            ++cardReads;
    }
    // The 260 cards are more than one list of ids holds: they come with the set's cards.
    EXPECT_EQ(cardReads, 1);
    const AuthSession session = *here->client->currentSession();
    for (const QString& url : urls) {
        EXPECT_FALSE(url.contains(session.accessToken));
        EXPECT_FALSE(url.contains(session.refreshToken));
    }
}

TEST_F(SupabaseSyncTest, APullOfManyCardsGivesExactlyTheNewerOnesWithTheirAttachments)
{
    auto here = device();
    QStringList urls;
    QObject::connect(
        &here->client->network(), &QNetworkAccessManager::finished,
        [&urls](QNetworkReply* reply) { urls << reply->url().toString(QUrl::FullyEncoded); });
    // Read in one request, and in two split at an id: no card lost or given twice.
    for (const int count : {300, int(3 * rest_requests::kSplitReadAt)}) {
        SCOPED_TRACE(count);
        urls.clear();
        // The count is part of the set and card ids, so the rows of the first round can't mix with
        // those of the second.
        const QString s = QStringLiteral("s%1").arg(count);
        const auto id = [&s](int i) { return s + QStringLiteral("-card-%1").arg(i); };
        QList<FlashCard> cards;
        for (int i = 0; i < count; ++i) {
            FlashCard c = card(id(i), QStringLiteral("q%1").arg(i));
            c.attachments = {uploaded(QStringLiteral("%1/%2/a.png").arg(s, id(i)))};
            cards.append(c);
        }
        await(sync(*here).syncToCloud({}, {set(s, cards)}));
        await(sync(*here).syncCardAttachments({set(s, cards)}));
        // The first two thirds are newer in the backend (one of them deleted there, one moved
        // back in time, still newer than this copy); this copy holds the rest newer.
        const int newer = count * 2 / 3;
        const Timestamp later = t0().addMicroseconds(60'000'000);
        patch(*here, QStringLiteral("cards"),
              QStringLiteral("id=in.(%1,%2,%3)").arg(id(0), id(1), id(7)),
              QByteArrayLiteral(R"({"prompt":"cloud"})"));
        patch(*here, QStringLiteral("cards"), QStringLiteral("id=eq.") + id(1),
              QByteArrayLiteral(R"({"deleted":true})"));
        // Stamps the whole set one minute after t0. The next patch must follow this one, or card 7
        // would be moved forward again with the others.
        patch(*here, QStringLiteral("cards"), QStringLiteral("deck_id=eq.") + s,
              QByteArray(R"({"updated_at":")") + LibraryRows::timeText(later).toUtf8() + "\"}");
        patch(*here, QStringLiteral("cards"), QStringLiteral("id=eq.") + id(7),
              QByteArray(R"({"updated_at":")") +
                  LibraryRows::timeText(t0().addMicroseconds(1'000'000)).toUtf8() + "\"}");
        QList<FlashCard> local = cards;
        for (int i = 0; i < count; ++i)
            local[i].updatedAt = i < newer ? t0() : later.addMicroseconds(1'000'000);

        urls.clear();
        const PullResult pulled = await(sync(*here).syncToCloud({}, {set(s, local, t0())}));
        ASSERT_TRUE(pulled.find(s));
        QStringList ids;
        for (const FlashCard& c : *pulled.find(s)) {
            ids << c.id;
            EXPECT_EQ(keysOf(c.attachments),
                      QStringList{QStringLiteral("%1/%2/a.png").arg(s, c.id)});
            // Cards 0 and 7 carry the patched prompt; card 1 had it too but is deleted. For the
            // rest the part after the last dash gives the number: "s300-card-12" must have the
            // question "q12".
            EXPECT_EQ(c.question, c.id == id(0) || c.id == id(7)
                                      ? QStringLiteral("cloud")
                                      : QStringLiteral("q") + c.id.section(u'-', -1));
        }
        ids.sort();
        QStringList expected;
        // Leaves out the deleted card, so 300 cards give 199 expected ids. Both sides are lists
        // and not sets, so a card returned twice where the read is split would fail the
        // comparison.
        for (int i = 0; i < newer; ++i)
            if (i != 1)
                expected << id(i);
        expected.sort();
        EXPECT_EQ(ids, expected);
        const qsizetype cardReads =
            std::count_if(urls.cbegin(), urls.cend(), [](const QString& url) {
                return url.contains(QStringLiteral("/rest/v1/cards?select=%2A")) &&
                       url.contains(QStringLiteral("updated_at=gte."));
            });
        // The set's rows from the oldest time on; the deleted card is then asked for by its id.
        EXPECT_EQ(cardReads, count >= rest_requests::kSplitReadAt ? 2 : 1);
    }
}

// The ids contain characters that mean something in a filter list or in an address: commas,
// quotes, parentheses, a backslash, an ampersand, a percent sequence and a plus. Each has to reach
// the backend as part of the id.
TEST_F(SupabaseSyncTest, IdsWithSeparatorsStayWholeInFilters)
{
    auto here = device();
    const QString odd = QStringLiteral(R"(s,"1"&x=%2C+y \))");
    const QString oddCard = QStringLiteral(R"(c(1),"q")");
    await(sync(*here).syncToCloud({}, {set(odd, {card(oddCard, QStringLiteral("v1"))})}));
    // If the first id were cut at its comma, the query would ask for pieces that don't exist and
    // the result would be empty.
    EXPECT_EQ(await(sync(*here).fetchExistingDeckIds({odd, QStringLiteral("s")})),
              QSet<QString>{odd});
    // Both pushes use t0, so the stored card wins and is pulled. Getting it back shows that the
    // odd ids also survive the reads of a sync, not just the write.
    const PullResult pulled =
        await(sync(*here).syncToCloud({}, {set(odd, {card(oddCard, QStringLiteral("v2"))})}));
    ASSERT_TRUE(pulled.find(odd));
    EXPECT_EQ(pulled.find(odd)->at(0).id, oddCard);
    await(sync(*here).deleteCard(oddCard));
    EXPECT_TRUE(select(*here, QStringLiteral("cards"), QStringLiteral("select=id")).isEmpty());
}

TEST_F(SupabaseSyncTest, LoadOrdersCardsAndLeavesOutCurriculumDecks)
{
    auto here = device();
    await(sync(*here).syncToCloud(
        {}, {set(QStringLiteral("s1"), {card(QStringLiteral("c-b"), QStringLiteral("q")),
                                        card(QStringLiteral("c-a"), QStringLiteral("q")),
                                        card(QStringLiteral("c-c"), QStringLiteral("q"))}),
             set(QStringLiteral("s2"), {}), set(QStringLiteral("s3"), {})}));
    // c-b gets 0 and c-a gets 1, while c-c is given no position here. Expected is c-b, c-c, c-a,
    // which is neither the order of the push nor the order of the ids.
    patch(*here, QStringLiteral("cards"), QStringLiteral("id=eq.c-a"), R"({"sort_order":1})");
    patch(*here, QStringLiteral("cards"), QStringLiteral("id=eq.c-b"), R"({"sort_order":0})");
    patch(*here, QStringLiteral("decks"), QStringLiteral("id=eq.s2"), R"({"origin":"curriculum"})");

    const CloudLibrary library = await(sync(*here).loadFromCloud());
    QStringList sets;
    for (const FlashSet& s : library.sets)
        sets << s.id;
    sets.sort();
    EXPECT_EQ(sets, QStringList({QStringLiteral("s1"), QStringLiteral("s3")}));
    const auto s1 = std::find_if(library.sets.cbegin(), library.sets.cend(),
                                 [](const FlashSet& s) { return s.id == QStringLiteral("s1"); });
    QStringList order;
    for (const FlashCard& c : s1->cards)
        order << c.id;
    EXPECT_EQ(order,
              QStringList({QStringLiteral("c-b"), QStringLiteral("c-c"), QStringLiteral("c-a")}));

    backend->stop();
    // A failed load is an error, not an empty library that would look like an account without any
    // sets.
    EXPECT_FALSE(await(errorOf(sync(*here).loadFromCloud())).isEmpty());
    // A failed existence test never makes a set look deleted.
    EXPECT_EQ(await(sync(*here).fetchExistingDeckIds({QStringLiteral("s1"), QStringLiteral("x")})),
              QSet<QString>({QStringLiteral("s1"), QStringLiteral("x")}));
    // Asking for no ids gives no ids, even with the backend down.
    EXPECT_TRUE(await(sync(*here).fetchExistingDeckIds({})).isEmpty());
}

// A failed read of the stored times doesn't end the sync: it is logged and the push goes on. Only
// a failed push reaches the caller as an error.
TEST_F(SupabaseSyncTest, FailedTimeQueryPushesEverythingAndRefusedPushIsReported)
{
    auto here = device();
    // A card of a deck that does not exist is refused by the backend.
    const QList<Json> orphan = {sync(*here).buildCardRow(
        QStringLiteral("no-such-deck"), card(QStringLiteral("c"), QStringLiteral("q")))};
    EXPECT_FALSE(await(errorOf(sync(*here).batchUpsertCards(orphan))).isEmpty());

    backend->stop();
    LogCapture log;
    EXPECT_FALSE(
        await(errorOf(sync(*here).syncToCloud({}, {set(QStringLiteral("s1"), {})}))).isEmpty());
    EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ _fetchCloudDeckTimestamps failed: ")));
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ Cloud sync failed: ")));
    // The failure lines are made from request errors, so each captured line is searched for the
    // access token.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(here->client->currentSession()->accessToken));
}

// Subscribes with handlers that write down what they get, then plays row changes through the
// recorded listeners. Changes that lack a needed id, and a handler that throws, must not disturb
// the rest.
TEST_F(SupabaseSyncTest, OwnDataChannelReportsTheUsersRowChanges)
{
    auto here = device();
    auto* realtime = new ScriptedRealtime;
    here->context.provide<RealtimeClient>(std::unique_ptr<RealtimeClient>(realtime));
    const QString uid = *sync(*here).userId();
    QStringList seen;
    OwnDataHandlers handlers;
    handlers.onFolderUpsert = [&](const Json& row) {
        seen << QStringLiteral("folder+") + toQString(row["id"]);
    };
    handlers.onFolderDelete = [&](const QString& id) { seen << QStringLiteral("folder-") + id; };
    handlers.onDeckUpsert = [&](const Json& row) {
        seen << QStringLiteral("deck+") + toQString(row["id"]);
    };
    handlers.onDeckDelete = [&](const QString& id) { seen << QStringLiteral("deck-") + id; };
    // Throws on purpose. deliver() doesn't catch anything, so if the service let this through, the
    // test would end at the last delivery.
    handlers.onCardUpsert = [&](const Json&) { throw std::runtime_error("handler bug"); };
    handlers.onCardDelete = [&](const QString& deckId, const QString& id) {
        seen << QStringLiteral("card-") + deckId + u'/' + id;
    };
    {
        LogCapture log;
        await(sync(*here).subscribeToOwnData(handlers));
        EXPECT_TRUE(log.has(
            QStringLiteral("✅ Subscribed to own folders/decks/cards realtime for user=") + uid));
    }
    ASSERT_EQ(realtime->channels.size(), 1);
    ChannelRecord& channel = *realtime->channels[0];
    EXPECT_EQ(channel.topic, QStringLiteral("own-data-") + uid);
    EXPECT_TRUE(channel.subscribed);
    // Three tables (folders, decks, cards) times three events (insert, update, remove).
    ASSERT_EQ(channel.listeners.size(), 9);
    for (const auto& [filter, callback] : channel.listeners) {
        EXPECT_EQ(filter.schema, QStringLiteral("public"));
        // The scripted channel doesn't apply row filters, so the limit to this user's rows is
        // checked on the recorded text.
        EXPECT_EQ(filter.filter, QStringLiteral("user_id=eq.") + uid);
    }

    // A removed row is reported in oldRow and the others in newRow, so the listeners have to pick
    // the side that fits the event.
    const auto change = [](const char* table, RowChangeEvent event, const char* json) {
        RowChange c;
        c.table = QString::fromLatin1(table);
        c.event = event;
        (event == RowChangeEvent::remove ? c.oldRow : c.newRow) = parseJson(QByteArray(json));
        return c;
    };
    channel.deliver(change("folders", RowChangeEvent::insert, R"({"id":"f1"})"));
    channel.deliver(change("decks", RowChangeEvent::update, R"({"id":"d1"})"));
    channel.deliver(change("decks", RowChangeEvent::remove, R"({"id":"d2"})"));
    // No id, so there is nothing to pass to onFolderDelete and the change is dropped.
    channel.deliver(change("folders", RowChangeEvent::remove, R"({})"));
    // Dropped as well: onCardDelete needs the deck id, and this old row has only the card's. The
    // next line carries both and gets through.
    channel.deliver(change("cards", RowChangeEvent::remove, R"({"id":"c1"})"));
    channel.deliver(change("cards", RowChangeEvent::remove, R"({"id":"c2","deck_id":"d1"})"));
    channel.deliver(change("cards", RowChangeEvent::insert, R"({"id":"c3","deck_id":"d1"})"));
    // Seven changes were sent and four are seen. Missing are the folder without an id, the card
    // without a deck, and c3, whose handler threw.
    EXPECT_EQ(seen, QStringList({QStringLiteral("folder+f1"), QStringLiteral("deck+d1"),
                                 QStringLiteral("deck-d2"), QStringLiteral("card-d1/c2")}));
}

// The service holds at most one channel for the user's own data. A new subscription drops the old
// one first, and a failed one leaves no channel behind.
TEST_F(SupabaseSyncTest, SubscribingAgainReplacesTheChannelAndAFailureHoldsNone)
{
    auto here = device();
    {
        // A runner whose engine has no realtime client (any more) holds no channel.
        SupabaseSync bare(here->context.clock(), *here->client, {}, {});
        LogCapture log;
        await(bare.subscribeToOwnData({}));
        EXPECT_TRUE(log.has(
            QStringLiteral("❌ Failed to subscribe to own data realtime: no realtime connection")));
        EXPECT_FALSE(bare.hasOwnDataChannel());
    }
    auto* realtime = new ScriptedRealtime;
    here->context.provide<RealtimeClient>(std::unique_ptr<RealtimeClient>(realtime));
    SupabaseSync& s = sync(*here);
    await(s.subscribeToOwnData({}));
    await(s.subscribeToOwnData({}));
    ASSERT_EQ(realtime->channels.size(), 2);
    EXPECT_TRUE(realtime->channels[0]->unsubscribed);
    EXPECT_TRUE(realtime->channels[1]->subscribed);
    EXPECT_TRUE(s.hasOwnDataChannel());

    // A copy of the shared pointer, not a reference into the list: the next subscribe appends to
    // that list and may move its elements.
    const auto second = realtime->channels[1];
    realtime->refuseNext = true;
    LogCapture log;
    await(s.subscribeToOwnData({}));
    EXPECT_TRUE(
        log.has(QStringLiteral("❌ Failed to subscribe to own data realtime: join refused")));
    // The old channel is gone although the new one was refused, so after a failure the caller has
    // no channel at all and must subscribe again to get changes.
    EXPECT_TRUE(second->unsubscribed);
    EXPECT_FALSE(s.hasOwnDataChannel());
}

// Two subscriptions overlap: the first is held in its join while the second completes. When the
// first wakes up, it must not replace or close the newer channel.
TEST_F(SupabaseSyncTest, NewerSubscriptionWinsOverAJoinStillUnderway)
{
    auto here = device();
    auto* realtime = new ScriptedRealtime;
    here->context.provide<RealtimeClient>(std::unique_ptr<RealtimeClient>(realtime));
    SupabaseSync& s = sync(*here);
    Completer<bool> gate;
    realtime->gateNext = gate;

    // A QCoro task starts running at the call, so by the next line this one has created channel 0,
    // used up the gate and is waiting. The second call therefore gets a channel without a gate.
    auto slow = s.subscribeToOwnData({});
    await(s.subscribeToOwnData({}));
    ASSERT_EQ(realtime->channels.size(), 2);
    // The older channel is closed while its join is still open; the second call doesn't wait for
    // it.
    EXPECT_TRUE(realtime->channels[0]->unsubscribed);
    gate.complete(true);
    // Awaiting the first call after its gate opens lets it run to its end, so the checks below see
    // the state after the late join.
    await(std::move(slow));
    EXPECT_TRUE(s.hasOwnDataChannel());
    EXPECT_TRUE(realtime->channels[1]->subscribed);
    EXPECT_FALSE(realtime->channels[1]->unsubscribed);
}

// These calls have a quiet result for a backend that can't be reached: the reads give nothing
// back, and the attachment rewrite finishes with its failures in the log.
TEST_F(SupabaseSyncTest, ReadsThatOnlySteerADecisionAnswerEmptyOnFailure)
{
    auto here = device();
    backend->stop();
    EXPECT_TRUE(
        await(sync(*here).fetchCards(QStringLiteral("s1"), {QStringLiteral("c1")})).isEmpty());
    EXPECT_TRUE(
        await(sync(*here).loadAttachmentsForCards({QStringLiteral("c1")}, QStringLiteral("s1")))
            .isEmpty());
    // The rewrite goes on past both failures and reports none.
    FlashCard c = card(QStringLiteral("c1"), QStringLiteral("q"));
    c.attachments = {uploaded(QStringLiteral("k"))};
    LogCapture log;
    // The rewrite deletes the deck's old rows and then inserts the new ones. With the backend down
    // both steps fail, and each has its own log line, so the second line shows that the first
    // failure didn't stop it.
    await(sync(*here).syncCardAttachments({set(QStringLiteral("s1"), {c})}));
    EXPECT_TRUE(
        log.hasStart(QStringLiteral("⚠️  syncCardAttachments: delete failed for deck=s1")));
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ syncCardAttachments: insert failed for deck=s1")));
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ uniqueRows sample: ")));
}

} // namespace
} // namespace tavora::test
