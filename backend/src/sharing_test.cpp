/*
 * Plays through deck sharing as the App uses it, over the REST tables, the procedures and the
 * storage endpoints. The fixture sets up one owner's decks, and its helpers make shares by e-mail
 * or link, accept and revoke them, and probe what a given user can read. The tests then change a
 * share and ask the same probes again, mostly as the receiver and as a stranger. State builds up
 * within a test, so the order of its steps matters: later counts and expected ids include what
 * earlier steps wrote.
 */
#include "rest_test_fixture.h"

namespace tavora::backend::test {
namespace {

// A missing key, a null and a value that is no string all come out as an empty string, which is
// why the tests use isNull() where the difference counts.
QString text(const QJsonValue& value, const char* key)
{
    return value.toObject().value(QLatin1String(key)).toString();
}

// Three users around Ada's deck "d-ada" (cards c-1 and c-2, one attachment row) and her
// unshared deck "d-other" (card c-other); Bob and Carol own nothing of hers.
class SharingTest : public RestStorageTest {
protected:
    void SetUp() override
    {
        // The decks come first, then their cards, then the attachment, because the later rows name
        // the earlier ones. None of the bodies names an owner; the rows belong to the user who
        // posts them. ASSERT stops the set-up at the first refused write.
        RestStorageTest::SetUp();
        m_ada = user(QStringLiteral("ada@example.org"));
        m_bob = user(QStringLiteral("bob@example.org"));
        m_carol = user(QStringLiteral("carol@example.org"));
        ASSERT_EQ(rest("POST", QStringLiteral("decks"), m_ada,
                       R"([{"id":"d-ada","name":"Birds"},{"id":"d-other","name":"Private"}])")
                      .status,
                  201);
        ASSERT_EQ(rest("POST", QStringLiteral("cards"), m_ada,
                       R"([{"id":"c-1","deck_id":"d-ada","prompt":"owl"},
                           {"id":"c-2","deck_id":"d-ada","prompt":"wren"},
                           {"id":"c-other","deck_id":"d-other","prompt":"secret"}])")
                      .status,
                  201);
        ASSERT_EQ(rest("POST", QStringLiteral("card_attachments"), m_ada,
                       R"({"deck_id":"d-ada","card_id":"c-1","storage_key":"d-ada/c-1/a.png"})")
                      .status,
                  201);
        ASSERT_EQ(rest("POST", QStringLiteral("decks"), m_bob, R"({"id":"d-bob"})").status, 201);
    }

    // The procedure's answer as JSON, failing the test on an error status.
    QJsonValue answer(const QString& name, const QJsonObject& arguments, const RestUser& caller)
    {
        const Reply reply = rpc(name, arguments, caller);
        EXPECT_EQ(reply.status, 200) << name.toStdString() << ": " << reply.body.toStdString();
        // A procedure may answer with a bare value such as true, null or a quoted id, while the
        // document parser wants an array or object on top. The brackets make any of them the first
        // element of an array. A body that cannot be parsed gives an undefined value, which is not
        // the same as null, so isNull() checks do not pass by accident.
        return QJsonDocument::fromJson("[" + reply.body + "]").array().at(0);
    }

    // Sets of ids, whatever order the server gives them in.
    QStringList ids(const QString& pathAndQuery, const RestUser& caller)
    {
        // The qualified name is needed: this method hides the fixture's own, and an unqualified
        // call would recurse without end.
        QStringList result = RestStorageTest::ids(pathAndQuery, caller);
        std::sort(result.begin(), result.end());
        return result;
    }

    // The share row as the App's e-mail method writes it.
    Reply shareByEmail(const RestUser& owner, const QString& deckId, const QString& receiverId,
                       const QString& mode)
    {
        // The flags follow from the mode: "collaborate" sets editing and syncing, "share" sets
        // editing but not syncing, and "view" and "test" set neither. An empty receiver id is sent
        // as JSON null, which is what makes the row an invitation link.
        const QJsonObject row{
            {QStringLiteral("deck_id"), deckId},
            {QStringLiteral("owner_id"), owner.id},
            {QStringLiteral("receiver_id"),
             receiverId.isEmpty() ? QJsonValue() : QJsonValue(receiverId)},
            {QStringLiteral("mode"), mode},
            {QStringLiteral("receiver_can_edit"),
             mode == QLatin1String("collaborate") || mode == QLatin1String("share")},
            {QStringLiteral("receiver_changes_sync"), mode == QLatin1String("collaborate")},
            {QStringLiteral("receiver_can_copy"), true},
            {QStringLiteral("receiver_can_reshare"), false},
            {QStringLiteral("test_show_answers"), mode == QLatin1String("test")},
            {QStringLiteral("is_active"), true}};
        // The extra headers ask for the stored row in the reply, as the callers read its id or
        // token out of reply.json.
        return rest("POST", QStringLiteral("deck_shares"), owner,
                    QJsonDocument(row).toJson(QJsonDocument::Compact),
                    {m_representation, m_object});
    }

    QString shareIdByEmail(const RestUser& owner, const RestUser& receiver, const QString& mode)
    {
        // The owner looks the address up first, as the App does. Each call therefore uses up one
        // of the owner's rate-limited lookups, which matters to a test that calls this in a loop.
        const QString receiverId = answer(QStringLiteral("get_user_id_by_email"),
                                          {{QStringLiteral("p_email"), receiver.email}}, owner)
                                       .toString();
        EXPECT_EQ(receiverId, receiver.id);
        // The deck is fixed: this helper shares "d-ada" and nothing else.
        const Reply reply = shareByEmail(owner, QStringLiteral("d-ada"), receiverId, mode);
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("id")).toString();
    }

    // An invitation link as the App makes it: a row without receiver, token read back.
    QString createLink(const RestUser& owner, const QString& deckId, const QString& mode)
    {
        // The empty receiver id is what turns the share row into a link.
        const Reply reply = shareByEmail(owner, deckId, {}, mode);
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("token")).toString();
    }

    QJsonValue accept(const QString& token, const RestUser& caller)
    {
        // Gives the id of the caller's share, or null when the token opens nothing for him.
        return answer(QStringLiteral("accept_deck_share"), {{QStringLiteral("p_token"), token}},
                      caller);
    }

    QStringList receivedShareIds(const RestUser& caller)
    {
        // Asks for active rows only, so a share that was switched off counts as not received.
        return ids(QStringLiteral("deck_shares?receiver_id=eq.%1&is_active=eq.true").arg(caller.id),
                   caller);
    }

    bool readsDeck(const RestUser& caller)
    {
        // Asks for the deck, its cards and its attachment row together. The comparison is exact,
        // so it also turns false once a test adds a card to "d-ada" or a second attachment; use it
        // before such writes. A false result says that at least one of the three is not as
        // expected, not that each of them is hidden.
        return ids(QStringLiteral("decks?id=eq.d-ada"), caller) == QStringList{"d-ada"} &&
               ids(QStringLiteral("cards?deck_id=eq.d-ada"), caller) ==
                   QStringList({"c-1", "c-2"}) &&
               rows(QStringLiteral("card_attachments?deck_id=eq.d-ada"), caller).size() == 1;
    }

    bool revoke(const QString& shareId, const RestUser& owner)
    {
        // True when a share was ended by this call; a second call for the same share gives false.
        // The owner passed to the procedure is the caller himself.
        return answer(QStringLiteral("revoke_deck_share"),
                      {{QStringLiteral("p_share_id"), shareId},
                       {QStringLiteral("p_owner_id"), owner.id}},
                      owner)
            .toBool();
    }

    Reply upload(const QString& key, const RestUser& caller)
    {
        // With x-upsert an object already under this key is no reason for a refusal, so a 403 here
        // speaks about the caller's rights.
        return send("POST", QStringLiteral("/storage/v1/object/flashcard-images/") + key, "x",
                    authHeaders(caller) + Headers{{"x-upsert", "true"}});
    }

    // The names `caller` lists in `bucket` below `prefix`.
    QStringList listed(const QString& bucket, const QString& prefix, const RestUser& caller)
    {
        // Lists one level: below a card's folder these are file names, and with an empty prefix
        // they are the deck folders at the top of the bucket.
        const Reply reply =
            send("POST", QStringLiteral("/storage/v1/object/list/") + bucket,
                 QJsonDocument(QJsonObject{{QStringLiteral("prefix"), prefix}}).toJson(),
                 authHeaders(caller) + Headers{{"Content-Type", "application/json"}});
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        QStringList names;
        for (const QJsonValue& entry : QJsonDocument::fromJson(reply.body).array()) {
            names.append(text(entry, "name"));
        }
        return names;
    }

    // Of `objects` ("bucket/deck/card/name"), the names `caller` lists in their folders; each
    // listed one he also reads and gets signed, each other one neither.
    QStringList mediaSeenBy(const RestUser& caller, const QStringList& objects)
    {
        QStringList folders;
        for (const QString& object : objects) {
            // Drops the file name: "flashcard-images/d-ada/c-1/a.png" gives
            // "flashcard-images/d-ada/c-1". Below, the first section of that is the bucket and the
            // rest, "d-ada/c-1", the prefix.
            folders.append(object.section(u'/', 0, -2));
        }
        // Two files in one folder would otherwise have it listed twice, and their names would
        // appear twice in the result.
        folders.removeDuplicates();
        QStringList seen;
        for (const QString& folder : folders) {
            seen += listed(folder.section(u'/', 0, 0), folder.section(u'/', 1), caller);
        }
        for (const QString& object : objects) {
            // Listings are compared by bare name, so the objects handed in need names that differ
            // across folders.
            const QString name = object.section(u'/', -1);
            // What a caller may not read answers 404, so a refusal does not tell him that the
            // object exists.
            const int expected = seen.contains(name) ? 200 : 404;
            const Reply read =
                send("GET", QStringLiteral("/storage/v1/object/authenticated/") + object, {},
                     authHeaders(caller));
            EXPECT_EQ(read.status, expected) << object.toStdString();
            // Compares both ways: a permitted read must return the content and a refused one must
            // not carry it. This counts on the objects having been uploaded with the body "bytes
            // of " followed by their name.
            EXPECT_EQ(read.body == "bytes of " + name.toUtf8(), expected == 200)
                << object.toStdString();
            const Reply signing = send(
                "POST", QStringLiteral("/storage/v1/object/sign/") + object, R"({"expiresIn":60})",
                authHeaders(caller) + Headers{{"Content-Type", "application/json"}});
            EXPECT_EQ(signing.status, expected) << object.toStdString();
        }
        seen.sort();
        return seen;
    }

    RestUser m_ada;
    RestUser m_bob;
    RestUser m_carol;
};

TEST_F(SharingTest, AnEmailShareGivesItsReceiverTheDeckAndNothingElse)
{
    // Shows that the access seen further down comes from the share and was not there before.
    EXPECT_FALSE(readsDeck(m_bob));
    const QString shareId = shareIdByEmail(m_ada, m_bob, QStringLiteral("view"));
    ASSERT_FALSE(shareId.isEmpty());

    const QJsonArray received = rows(
        QStringLiteral("deck_shares?receiver_id=eq.%1&is_active=eq.true").arg(m_bob.id), m_bob);
    // ASSERT, because the lines below index into the array.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(text(received[0], "mode"), QStringLiteral("view"));
    EXPECT_EQ(text(received[0], "deck_id"), QStringLiteral("d-ada"));
    EXPECT_FALSE(text(received[0], "created_at").isEmpty());
    EXPECT_TRUE(readsDeck(m_bob));
    // Asked without a filter, so the server's own rules decide what comes back: Bob's deck and the
    // shared one, but not "d-other", which has the same owner.
    EXPECT_EQ(ids(QStringLiteral("decks"), m_bob), QStringList({"d-ada", "d-bob"}));
    EXPECT_EQ(ids(QStringLiteral("cards?id=eq.c-other"), m_bob), QStringList());

    // Sharing with Bob leaves Carol where she was: she reads neither the deck nor a share row
    // about it.
    EXPECT_FALSE(readsDeck(m_carol));
    EXPECT_TRUE(ids(QStringLiteral("deck_shares"), m_carol).isEmpty());
    EXPECT_EQ(ids(QStringLiteral("deck_shares"), m_ada), QStringList{shareId});
    // The owner sees which of his decks he shares; the App marks them by this query.
    EXPECT_EQ(rows(QStringLiteral("deck_shares?select=deck_id&owner_id=eq.%1&is_active=eq.true")
                       .arg(m_ada.id),
                   m_ada)
                  .size(),
              1);
}

TEST_F(SharingTest, ReadOnlyReceiversAndStrangersWriteNothing)
{
    shareIdByEmail(m_ada, m_bob, QStringLiteral("view"));
    const QString bobsId = m_bob.id;
    const QString adasId = m_ada.id;
    struct Attempt {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray body;
    };
    // Covers edits, inserts under the owner's id and under the writer's own, an upsert onto an
    // existing card, a delete, and an attempt to widen access by writing a share row. In the last
    // one the single arg() fills both places marked %1.
    const QList<Attempt> attempts{
        {"card edit", "PATCH", "cards?id=eq.c-1", R"({"prompt":"taken"})"},
        {"card in the owner's name", "POST", "cards",
         QStringLiteral(R"({"id":"c-x","deck_id":"d-ada","user_id":"%1"})").arg(adasId).toUtf8()},
        {"card in his own name", "POST", "cards",
         QStringLiteral(R"({"id":"c-y","deck_id":"d-ada","user_id":"%1"})").arg(bobsId).toUtf8()},
        {"card upsert", "POST", "cards?on_conflict=id", R"({"id":"c-2","deck_id":"d-ada"})"},
        {"attachment in his own name", "POST", "card_attachments",
         R"({"deck_id":"d-ada","card_id":"c-1","storage_key":"k"})"},
        {"attachment delete", "DELETE", "card_attachments?deck_id=eq.d-ada", {}},
        {"deck edit", "PATCH", "decks?id=eq.d-ada", R"({"name":"taken"})"},
        {"share of the deck", "POST", "deck_shares",
         QStringLiteral(R"({"deck_id":"d-ada","owner_id":"%1","receiver_id":"%1","mode":"view"})")
             .arg(bobsId)
             .toUtf8()},
    };
    // The bodies are built once with Bob's id, so when Carol sends them "his own name" is still
    // Bob's.
    for (const RestUser& caller : {m_bob, m_carol}) {
        for (const Attempt& attempt : attempts) {
            // Asking for the representation makes a PATCH or DELETE that matched no row answer
            // "[]". Without it such a write would look just like a successful one, since both
            // would be a 204. The merge setting concerns the upsert.
            const Reply reply =
                rest(attempt.method, attempt.path, caller, attempt.body,
                     {{"Prefer", "return=representation,resolution=merge-duplicates"}});
            // Refused outright, or nothing matched.
            EXPECT_TRUE(reply.status == 403 || reply.body == "[]")
                << attempt.what << ": " << reply.status << " " << reply.body.toStdString();
        }
    }
    // The replies alone do not prove that nothing was written, so the owner reads the rows back:
    // card, attachment, deck name and the one share made at the start.
    const QJsonArray cards = rows(QStringLiteral("cards?deck_id=eq.d-ada&order=id"), m_ada);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(text(cards[0], "prompt"), QStringLiteral("owl"));
    EXPECT_EQ(rows(QStringLiteral("card_attachments?deck_id=eq.d-ada"), m_ada).size(), 1);
    EXPECT_EQ(text(rows(QStringLiteral("decks?id=eq.d-ada"), m_ada)[0], "name"),
              QStringLiteral("Birds"));
    EXPECT_EQ(ids(QStringLiteral("deck_shares"), m_ada).size(), 1);
}

TEST_F(SharingTest, ACollaboratorWritesCardsThatStayTheOwners)
{
    shareIdByEmail(m_ada, m_bob, QStringLiteral("collaborate"));
    // The App's collaborative push: its own id as user_id, upsert on id.
    const QString push =
        QStringLiteral(
            R"([{"id":"c-1","deck_id":"d-ada","user_id":"%1","prompt":"barn owl","deleted":false},
            {"id":"c-new","deck_id":"d-ada","user_id":"%1","prompt":"kite","deleted":false}])")
            .arg(m_bob.id);
    // "c-1" exists and is updated, "c-new" is inserted. Both rows claim Bob as user_id, and the
    // queries further down expect them under Ada's id all the same.
    Reply reply = rest("POST", QStringLiteral("cards?on_conflict=id"), m_bob, push.toUtf8(),
                       {{"Prefer", "resolution=merge-duplicates"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    // The representation returns the deleted rows, so their number shows that the delete really
    // reached the owner's attachment.
    reply = rest("DELETE", QStringLiteral("card_attachments?deck_id=eq.d-ada&card_id=in.(c-1)"),
                 m_bob, {}, {{"Prefer", "return=representation"}});
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).array().size(), 1) << reply.body.toStdString();
    // Replaces the attachment deleted just before, again with Bob's id in the row.
    reply = rest("POST", QStringLiteral("card_attachments"), m_bob,
                 QStringLiteral(R"({"deck_id":"d-ada","user_id":"%1","card_id":"c-1",
                                   "storage_key":"d-ada/c-1/b.png","side":"question"})")
                     .arg(m_bob.id)
                     .toUtf8());
    EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    // A delete by flag: the row stays, so "c-2" is still among the three cards counted below.
    reply = rest("PATCH", QStringLiteral("cards?id=eq.c-2&deck_id=eq.d-ada"), m_bob,
                 R"({"deleted":true})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();

    // The owner's own queries by user_id find all of it.
    const QJsonArray cards =
        rows(QStringLiteral("cards?user_id=eq.%1&deck_id=eq.d-ada&order=id").arg(m_ada.id), m_ada);
    // In id order these are "c-1", "c-2" and "c-new", which the indexes below rely on.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(text(cards[0], "prompt"), QStringLiteral("barn owl"));
    EXPECT_TRUE(cards[1].toObject().value(QStringLiteral("deleted")).toBool());
    EXPECT_EQ(text(cards[2], "id"), QStringLiteral("c-new"));
    const QJsonArray attachments = rows(QStringLiteral("card_attachments?deck_id=eq.d-ada"), m_ada);
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(text(attachments[0], "storage_key"), QStringLiteral("d-ada/c-1/b.png"));
    EXPECT_EQ(text(attachments[0], "user_id"), m_ada.id);
    // No card Ada can see is filed under Bob's id, though Bob named himself in each card he
    // pushed.
    EXPECT_TRUE(ids(QStringLiteral("cards?user_id=eq.%1").arg(m_bob.id), m_ada).isEmpty());

    // Not the deck row, not another deck, and no card leaves the shared deck.
    reply = rest("PATCH", QStringLiteral("decks?id=eq.d-ada"), m_bob, R"({"name":"Mine"})",
                 {{"Prefer", "return=representation"}});
    // A change to a row he may read but not write matches nothing and gives an empty list; an
    // insert into a deck closed to him is refused with 403.
    EXPECT_EQ(reply.body, "[]");
    EXPECT_EQ(rest("POST", QStringLiteral("cards"), m_bob,
                   R"({"id":"c-z","deck_id":"d-other","prompt":"in"})")
                  .status,
              403);
    // "c-other" lies in a deck Bob cannot write, but the row he sends names the shared one.
    // Checking just the new deck would let the upsert pull the card over, so the deck the card is
    // in now has to count as well.
    reply = rest("POST", QStringLiteral("cards?on_conflict=id"), m_bob,
                 R"({"id":"c-other","deck_id":"d-ada","prompt":"moved"})",
                 {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // The opposite direction: a card of the shared deck may not be carried off into Bob's own,
    // even one he added himself.
    reply = rest("PATCH", QStringLiteral("cards?id=eq.c-new"), m_bob,
                 QStringLiteral(R"({"deck_id":"d-bob","user_id":"%1"})").arg(m_bob.id).toUtf8());
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    EXPECT_EQ(text(rows(QStringLiteral("decks?id=eq.d-ada"), m_ada)[0], "name"),
              QStringLiteral("Birds"));
    // The refused moves left both decks as they were, with "c-other" still in its place and its
    // text unchanged.
    EXPECT_EQ(ids(QStringLiteral("cards?deck_id=eq.d-other"), m_ada), QStringList{"c-other"});
    EXPECT_EQ(text(rows(QStringLiteral("cards?id=eq.c-other"), m_ada)[0], "prompt"),
              QStringLiteral("secret"));
    EXPECT_EQ(ids(QStringLiteral("cards?deck_id=eq.d-ada"), m_ada),
              QStringList({"c-1", "c-2", "c-new"}));
}

TEST_F(SharingTest, EveryRowOfAManyRowWriteGetsItsOwnDecksOwner)
{
    shareIdByEmail(m_ada, m_bob, QStringLiteral("collaborate"));
    // Gives Bob a card in a deck of his own, so that one request can touch rows that belong to two
    // owners.
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), m_bob,
                   R"({"id":"c-bob","deck_id":"d-bob","prompt":"mine"})")
                  .status,
              201);
    // The owner of each card after each step, in id order.
    const auto owners = [&] {
        QStringList result;
        const auto add = [&](const QJsonArray& cards) {
            for (const QJsonValue& card : cards) {
                // An owner who is neither of the two shows up as "?" in the comparison instead of
                // passing unnoticed.
                const QString owner = text(card, "user_id") == m_ada.id   ? QStringLiteral("ada")
                                      : text(card, "user_id") == m_bob.id ? QStringLiteral("bob")
                                                                          : QStringLiteral("?");
                result.append(text(card, "id") + u'=' + owner);
            }
        };
        // Each deck is read by its own owner, and Ada's comes first. The result reads like
        // "c-1=ada", in the order in which the expected list is written.
        add(rows(QStringLiteral("cards?select=id,user_id&deck_id=eq.d-ada&order=id"), m_ada));
        add(rows(QStringLiteral("cards?select=id,user_id&deck_id=eq.d-bob&order=id"), m_bob));
        return result;
    };
    const QString bob = m_bob.id;
    // Once the first batch is in, every step leaves each card with the owner of its deck.
    const QStringList settled{"c-1=ada", "c-2=ada", "c-n1=ada", "c-bob=bob", "c-n2=bob"};
    struct Case {
        const char* name;
        const RestUser& caller;
        QByteArray method;
        QString path;
        QString body;
        int status;
    };
    // The cases run in this order on the same rows. The first one adds "c-n1" and "c-n2", which
    // the expected list names from then on. Its four rows all claim Bob, yet "c-1" and "c-n1" must
    // end up with Ada because they lie in her deck, while "c-n2" and "c-bob" are Bob's by theirs.
    const Case cases[] = {
        {"a collaborator's batch over the shared deck and his own", m_bob, "POST",
         QStringLiteral("cards?on_conflict=id"),
         QStringLiteral(R"([{"id":"c-1","deck_id":"d-ada","user_id":"%1","prompt":"barn owl"},
                            {"id":"c-n1","deck_id":"d-ada","user_id":"%1"},
                            {"id":"c-n2","deck_id":"d-bob","user_id":"%1"},
                            {"id":"c-bob","deck_id":"d-bob","user_id":"%1","prompt":"still"}])")
             .arg(bob),
         201},
        {"a collaborator's update of many rows that names no owner", m_bob, "PATCH",
         QStringLiteral("cards?deck_id=eq.d-ada"), QStringLiteral(R"({"answer":"x"})"), 204},
        {"a collaborator's update of many rows in his own name", m_bob, "PATCH",
         QStringLiteral("cards?deck_id=eq.d-ada"), QStringLiteral(R"({"user_id":"%1"})").arg(bob),
         204},
        {"a move of his own card and the owner's together", m_bob, "PATCH",
         QStringLiteral("cards?id=in.(c-bob,c-1)"), QStringLiteral(R"({"deck_id":"d-bob"})"), 403},
        {"the owner's update of many rows", m_ada, "PATCH",
         QStringLiteral("cards?deck_id=eq.d-ada"), QStringLiteral(R"({"answer":"y"})"), 204},
    };
    for (const Case& c : cases) {
        const Reply reply = rest(c.method, c.path, c.caller, c.body.toUtf8(),
                                 {{"Prefer", "resolution=merge-duplicates"}});
        // The refused move is one statement over two cards, so a 403 has to leave both untouched;
        // the comparison of owners after each case would show a half-done change.
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.toStdString();
        EXPECT_EQ(owners(), settled) << c.name;
    }
    // "y" comes from the last case and replaces the "x" that Bob wrote in the second, so the
    // owner's update took effect.
    EXPECT_EQ(text(rows(QStringLiteral("cards?id=eq.c-1"), m_ada)[0], "answer"),
              QStringLiteral("y"));
    EXPECT_EQ(text(rows(QStringLiteral("cards?id=eq.c-bob"), m_bob)[0], "deck_id"),
              QStringLiteral("d-bob"));
}

TEST_F(SharingTest, RevokingEndsTheReceiversAccess)
{
    const QString shareId = shareIdByEmail(m_ada, m_bob, QStringLiteral("collaborate"));
    ASSERT_TRUE(readsDeck(m_bob));
    // Bob puts himself down as the owner. That is allowed to ask but finds no such share of his,
    // so the answer is false and not an error.
    const QJsonObject byBob{{QStringLiteral("p_share_id"), shareId},
                            {QStringLiteral("p_owner_id"), m_bob.id}};
    EXPECT_FALSE(answer(QStringLiteral("revoke_deck_share"), byBob, m_bob).toBool());
    // Naming Ada as the owner while signed in as Bob is a different matter: the procedure refuses
    // it with 403.
    EXPECT_EQ(
        rpc(QStringLiteral("revoke_deck_share"),
            {{QStringLiteral("p_share_id"), shareId}, {QStringLiteral("p_owner_id"), m_ada.id}},
            m_bob)
            .status,
        403);
    // Neither attempt has ended the share.
    EXPECT_TRUE(readsDeck(m_bob));

    EXPECT_TRUE(revoke(shareId, m_ada));
    // The share is already ended, so the second call reports that there was nothing left to
    // revoke.
    EXPECT_FALSE(revoke(shareId, m_ada));
    EXPECT_FALSE(readsDeck(m_bob));
    EXPECT_TRUE(receivedShareIds(m_bob).isEmpty());
    // The collaborator's rights to write go together with the right to read: the card edit matches
    // no row and the upload is refused.
    const Reply reply = rest("PATCH", QStringLiteral("cards?id=eq.c-1"), m_bob,
                             R"({"prompt":"late"})", {{"Prefer", "return=representation"}});
    EXPECT_EQ(reply.body, "[]");
    EXPECT_EQ(upload(QStringLiteral("d-ada/c-1/late.png"), m_bob).status, 403);
}

TEST_F(SharingTest, ADecksMediaIsListedAndReadOnlyByWhoMayReadTheDeck)
{
    // The body carries the object's name because mediaSeenBy() compares what it reads with exactly
    // this text.
    const auto put = [this](const QString& object) {
        return send("POST", QStringLiteral("/storage/v1/object/") + object,
                    "bytes of " + object.section(u'/', -1).toUtf8(), authHeaders(m_ada))
            .status;
    };
    // Two buckets for the shared deck and one object in the private deck, so access is checked per
    // deck and not per bucket.
    QStringList objects{QStringLiteral("flashcard-images/d-ada/c-1/a.png"),
                        QStringLiteral("flashcard-audio/d-ada/c-1/a.m4a"),
                        QStringLiteral("flashcard-images/d-other/c-other/o.png")};
    for (const QString& object : objects) {
        ASSERT_EQ(put(object), 200) << object.toStdString();
    }
    // Mode "share" is needed here, since Bob passes the deck on to Carol in the next step.
    const QString bobsShare = shareIdByEmail(m_ada, m_bob, QStringLiteral("share"));
    // Carol has the deck through Bob, Dave not at all.
    ASSERT_EQ(
        shareByEmail(m_bob, QStringLiteral("d-ada"), m_carol.id, QStringLiteral("view")).status,
        201);
    const RestUser dave = user(QStringLiteral("dave@example.org"));
    // In sorted order, as mediaSeenBy() returns it; "o.png" sorts after both and can be appended
    // for Ada.
    const QStringList both{QStringLiteral("a.m4a"), QStringLiteral("a.png")};
    EXPECT_EQ(mediaSeenBy(m_ada, objects), both + QStringList{"o.png"});
    EXPECT_EQ(mediaSeenBy(m_bob, objects), both);
    EXPECT_EQ(mediaSeenBy(m_carol, objects), both);
    EXPECT_EQ(mediaSeenBy(dave, objects), QStringList());
    // The bucket's top level shows the decks one may read, and no others.
    EXPECT_EQ(listed(QStringLiteral("flashcard-images"), {}, m_bob), QStringList{"d-ada"});
    EXPECT_EQ(listed(QStringLiteral("flashcard-images"), {}, dave), QStringList());

    // Revoked: nothing is left to Bob or to Carol, pictures added since included.
    ASSERT_TRUE(revoke(bobsShare, m_ada));
    // Added after the revocation, so that a picture Bob and Carol never had access to is checked
    // along with the earlier ones.
    objects.append(QStringLiteral("flashcard-images/d-ada/c-1/b.png"));
    ASSERT_EQ(put(objects.last()), 200);
    const QStringList all{QStringLiteral("a.m4a"), QStringLiteral("a.png"),
                          QStringLiteral("b.png")};
    EXPECT_EQ(mediaSeenBy(m_ada, objects), all + QStringList{"o.png"});
    EXPECT_EQ(mediaSeenBy(m_bob, objects), QStringList());
    EXPECT_EQ(mediaSeenBy(m_carol, objects), QStringList());
    EXPECT_EQ(listed(QStringLiteral("flashcard-images"), {}, m_bob), QStringList());
    // Signing many paths answers 200 as a whole and reports on each path separately: a refused one
    // has null in place of its URL. The status alone would therefore say nothing about access.
    const Reply many = send("POST", QStringLiteral("/storage/v1/object/sign/flashcard-images"),
                            R"({"expiresIn":60,"paths":["d-ada/c-1/a.png","d-ada/c-1/b.png"]})",
                            authHeaders(m_bob) + Headers{{"Content-Type", "application/json"}});
    ASSERT_EQ(many.status, 200);
    for (const QJsonValue& entry : QJsonDocument::fromJson(many.body).array()) {
        EXPECT_TRUE(entry.toObject().value(QStringLiteral("signedURL")).isNull());
    }

    // A public deck's media is everybody's to read; the private deck's stays Ada's.
    ASSERT_EQ(
        rest("PATCH", QStringLiteral("decks?id=eq.d-ada"), m_ada, R"({"is_public":true})").status,
        204);
    // Bob's share is still revoked at this point, so he reads the media because the deck is public
    // and for no other reason.
    EXPECT_EQ(mediaSeenBy(m_bob, objects), all);
    EXPECT_EQ(mediaSeenBy(dave, objects), all);
    EXPECT_EQ(listed(QStringLiteral("flashcard-images"), {}, dave), QStringList{"d-ada"});
    // The owner sees both folders at the top level; for Dave the private deck's folder does not
    // appear even now.
    EXPECT_EQ(listed(QStringLiteral("flashcard-images"), {}, m_ada),
              QStringList({"d-ada", "d-other"}));
}

TEST_F(SharingTest, EachPersonOpeningALinkGetsAShareOfHisOwn)
{
    const QString token = createLink(m_ada, QStringLiteral("d-ada"), QStringLiteral("share"));
    ASSERT_GE(token.size(), 32);

    // The procedure answers with a list of rows, which is empty when the token is unknown.
    const QJsonArray found = answer(QStringLiteral("get_deck_share_by_token"),
                                    {{QStringLiteral("p_token"), token}}, m_bob)
                                 .toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(text(found[0], "deck_id"), QStringLiteral("d-ada"));
    EXPECT_EQ(text(found[0], "mode"), QStringLiteral("share"));
    EXPECT_FALSE(text(found[0], "created_at").isEmpty());

    // The id of a new row made out to Bob; the link's own row keeps no receiver and can be opened
    // by others.
    const QString bobsShare = accept(token, m_bob).toString();
    ASSERT_FALSE(bobsShare.isEmpty());
    EXPECT_EQ(receivedShareIds(m_bob), QStringList{bobsShare});
    EXPECT_TRUE(readsDeck(m_bob));
    // Opening it again, or by its maker, changes nothing.
    EXPECT_EQ(accept(token, m_bob).toString(), bobsShare);
    // Ada gets an answer that is not empty, but no share with herself as the receiver comes of it,
    // as the last check of this group shows.
    EXPECT_FALSE(accept(token, m_ada).toString().isEmpty());
    EXPECT_EQ(receivedShareIds(m_bob), QStringList{bobsShare});
    EXPECT_TRUE(receivedShareIds(m_ada).isEmpty());

    // A later receiver does not take the deck away from the earlier one.
    const QString carolsShare = accept(token, m_carol).toString();
    ASSERT_FALSE(carolsShare.isEmpty());
    // Two separate rows: were the link's row simply handed from one receiver to the next, Carol's
    // opening it would lock Bob out.
    EXPECT_NE(carolsShare, bobsShare);
    EXPECT_EQ(receivedShareIds(m_bob), QStringList{bobsShare});
    EXPECT_EQ(receivedShareIds(m_carol), QStringList{carolsShare});
    EXPECT_TRUE(readsDeck(m_bob));
    EXPECT_TRUE(readsDeck(m_carol));

    // The owner lists the link (pending) and both receivers; nobody else lists anything.
    const QJsonArray receivers = answer(QStringLiteral("get_deck_share_receivers"),
                                        {{QStringLiteral("p_deck_id"), QStringLiteral("d-ada")},
                                         {QStringLiteral("p_owner_id"), m_ada.id}},
                                        m_ada)
                                     .toArray();
    // The link and one row each for Bob and Carol.
    ASSERT_EQ(receivers.size(), 3);
    QStringList emails;
    for (const QJsonValue& row : receivers) {
        EXPECT_EQ(text(row, "mode"), QStringLiteral("share"));
        // The link's row is told by its null receiver, and it has no time of acceptance either;
        // the two must be null together.
        const bool pending = row.toObject().value(QStringLiteral("receiver_id")).isNull();
        EXPECT_EQ(row.toObject().value(QStringLiteral("accepted_at")).isNull(), pending);
        emails.append(pending ? QStringLiteral("-") : text(row, "receiver_email"));
    }
    // Expects the link first and then the receivers in the order in which they accepted, so the
    // order of the answer is part of the check.
    EXPECT_EQ(emails, QStringList({"-", m_bob.email, m_carol.email}));
    // Posing as the owner is refused outright, while asking about the deck as himself gives Bob an
    // empty list, because he has shared nothing.
    EXPECT_EQ(rpc(QStringLiteral("get_deck_share_receivers"),
                  {{QStringLiteral("p_deck_id"), QStringLiteral("d-ada")},
                   {QStringLiteral("p_owner_id"), m_ada.id}},
                  m_bob)
                  .status,
              403);
    EXPECT_EQ(answer(QStringLiteral("get_deck_share_receivers"),
                     {{QStringLiteral("p_deck_id"), QStringLiteral("d-ada")},
                      {QStringLiteral("p_owner_id"), m_bob.id}},
                     m_bob),
              QJsonArray());

    // Each receiver is revoked alone; a revoked one does not get back in by the same link.
    EXPECT_TRUE(revoke(bobsShare, m_ada));
    // Ending Bob's row touches neither Carol's nor the link. Even so the still active link gives
    // Bob null instead of a fresh share, or revoking one person would have no lasting effect.
    EXPECT_FALSE(readsDeck(m_bob));
    EXPECT_TRUE(readsDeck(m_carol));
    EXPECT_TRUE(accept(token, m_bob).isNull());
    EXPECT_FALSE(readsDeck(m_bob));
}

TEST_F(SharingTest, UnknownInactiveAndForeignTokensGiveNothing)
{
    // The two procedures say "nothing" differently: the look-up with an empty list, the acceptance
    // with null.
    EXPECT_EQ(answer(QStringLiteral("get_deck_share_by_token"),
                     {{QStringLiteral("p_token"), QStringLiteral("no-such-token")}}, m_bob),
              QJsonArray());
    EXPECT_TRUE(accept(QStringLiteral("no-such-token"), m_bob).isNull());
    EXPECT_TRUE(accept(QString(), m_bob).isNull());

    // A share made out to Bob carries a token Bob can read; it is no link for Carol.
    shareIdByEmail(m_ada, m_bob, QStringLiteral("view"));
    // The e-mail share made just above is the one row Bob can see, so index 0 is that share.
    const QString bobsToken = text(rows(QStringLiteral("deck_shares"), m_bob)[0], "token");
    ASSERT_FALSE(bobsToken.isEmpty());
    EXPECT_TRUE(accept(bobsToken, m_carol).isNull());
    EXPECT_FALSE(readsDeck(m_carol));
    // Bob himself may accept with this token, as the share is made out to him.
    EXPECT_FALSE(accept(bobsToken, m_bob).isNull());

    // A revoked link: nobody gets in, and the people who came through it are out too.
    const QString token = createLink(m_ada, QStringLiteral("d-ada"), QStringLiteral("share"));
    ASSERT_FALSE(accept(token, m_carol).isNull());
    // Found by its null receiver: the rows of Bob and Carol both have one, so the link is the
    // single match.
    const QString linkId =
        text(rows(QStringLiteral("deck_shares?receiver_id=is.null"), m_ada)[0], "id");
    EXPECT_TRUE(revoke(linkId, m_ada));
    // Revoking the link ends the row Carol got through it as well, and she cannot open it again.
    EXPECT_TRUE(accept(token, m_carol).isNull());
    EXPECT_FALSE(readsDeck(m_carol));
    // Bob's access came by e-mail and not through the link, so it outlives it.
    EXPECT_TRUE(readsDeck(m_bob));

    // Without a signed-in user the procedures are not there to call.
    const RestUser nobody;
    EXPECT_EQ(
        rpc(QStringLiteral("get_deck_share_by_token"), {{QStringLiteral("p_token"), token}}, nobody)
            .status,
        403);
    EXPECT_EQ(rpc(QStringLiteral("accept_deck_share"), {{QStringLiteral("p_token"), token}}, nobody)
                  .status,
              403);
}

TEST_F(SharingTest, TokensAreTheServersOwn)
{
    // The insert succeeds although it names a token; the token that comes back is another one.
    const Reply reply = rest(
        "POST", QStringLiteral("deck_shares"), m_ada,
        R"({"deck_id":"d-ada","mode":"share","token":"guessable"})",
        {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QString token = reply.json.value(QStringLiteral("token")).toString();
    EXPECT_NE(token, QStringLiteral("guessable"));
    const QString id = reply.json.value(QStringLiteral("id")).toString();
    // The update is answered with 204 too, so whether the token changed is only seen by trying
    // both: the chosen one opens nothing and the server's still works.
    EXPECT_EQ(
        rest("PATCH", QStringLiteral("deck_shares?id=eq.") + id, m_ada, R"({"token":"guessable"})")
            .status,
        204);
    EXPECT_TRUE(accept(QStringLiteral("guessable"), m_bob).isNull());
    EXPECT_FALSE(accept(token, m_bob).isNull());
}

TEST_F(SharingTest, ReceiversPassOnOnlyTheReadAccessTheyHave)
{
    // "share" lets Bob pass the deck on, but not with more rights than reading.
    const QString bobsShare = shareIdByEmail(m_ada, m_bob, QStringLiteral("share"));
    // Bob re-shares his received copy: the row names Ada's deck and Bob as its owner.
    Reply reply = shareByEmail(m_bob, QStringLiteral("d-ada"), m_carol.id, QStringLiteral("view"));
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_TRUE(readsDeck(m_carol));
    // The same receiver and deck as before; what is refused is the mode, since it would let Carol
    // write.
    reply = shareByEmail(m_bob, QStringLiteral("d-ada"), m_carol.id, QStringLiteral("collaborate"));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // Carol got "view": she may not pass it on, nor may anybody share a deck he cannot read.
    const RestUser dave = user(QStringLiteral("dave@example.org"));
    reply = shareByEmail(m_carol, QStringLiteral("d-ada"), dave.id, QStringLiteral("view"));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // Dave tries to let himself into a deck that was never shared with him by making himself both
    // owner and receiver of the row.
    reply = shareByEmail(dave, QStringLiteral("d-other"), dave.id, QStringLiteral("collaborate"));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    EXPECT_TRUE(ids(QStringLiteral("cards?deck_id=eq.d-other"), dave).isEmpty());

    // Once Ada revokes Bob, what he passed on ends as well.
    EXPECT_TRUE(revoke(bobsShare, m_ada));
    // Carol's row was made by Bob and not by Ada, yet it ends with the right it was built on. It
    // also leaves her list of active shares, so it is more than a hidden deck.
    EXPECT_FALSE(readsDeck(m_carol));
    EXPECT_TRUE(receivedShareIds(m_carol).isEmpty());
}

// Whatever the owner does to Bob's share that takes away his right to share the deck ends what
// Bob passed on: his share to Carol and the row Erin got through Bob's link.
TEST_F(SharingTest, ReSharesEndWithTheReSharersRightToShare)
{
    const RestUser erin = user(QStringLiteral("erin@example.org"));
    const RestUser frank = user(QStringLiteral("frank@example.org"));
    // bobsMode is the mode Bob starts with and has to be one that lets him pass the deck on;
    // method and body are what Ada then sends for his share.
    struct Case {
        const char* change;
        QString bobsMode;
        QByteArray method;
        QByteArray body;
        bool passedOnEnds;
    };
    // Bob loses the right to share in each case but the last. That one changes the mode from
    // "collaborate" to "share", which still allows passing on, and so shows that a mere change of
    // the row does not cut off Carol and Erin.
    const QList<Case> cases{
        {"switched off", QStringLiteral("share"), "PATCH", R"({"is_active":false})", true},
        {"deleted", QStringLiteral("share"), "DELETE", {}, true},
        {"made out to another user", QStringLiteral("share"), "PATCH",
         QStringLiteral(R"({"receiver_id":"%1"})").arg(frank.id).toUtf8(), true},
        {"moved to another deck", QStringLiteral("share"), "PATCH", R"({"deck_id":"d-other"})",
         true},
        {"turned read-only", QStringLiteral("collaborate"), "PATCH", R"({"mode":"view"})", true},
        {"turned into a test", QStringLiteral("share"), "PATCH", R"({"mode":"test"})", true},
        {"still shareable", QStringLiteral("collaborate"), "PATCH", R"({"mode":"share"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Clears the shares directly in the database so that each case starts afresh while the
        // users and decks stay. Leftover rows could keep Carol or Erin reading and spoil the
        // result.
        database()->exec(QStringLiteral("delete from public.deck_shares"));
        // One address lookup by Ada for each case, seven in all, which stays below the limit of
        // twenty.
        const QString bobsShare = shareIdByEmail(m_ada, m_bob, c.bobsMode);
        ASSERT_EQ(
            shareByEmail(m_bob, QStringLiteral("d-ada"), m_carol.id, QStringLiteral("view")).status,
            201);
        // Bob passes the deck on in both ways, directly to Carol and by a link that Erin opens,
        // because both have to end with his right.
        const QString bobsLink = createLink(m_bob, QStringLiteral("d-ada"), QStringLiteral("view"));
        ASSERT_FALSE(accept(bobsLink, erin).isNull());
        // Asserted before the change, since the checks afterwards would mean nothing if access had
        // never been there.
        ASSERT_TRUE(readsDeck(m_carol));
        ASSERT_TRUE(readsDeck(erin));

        const Reply reply =
            rest(c.method, QStringLiteral("deck_shares?id=eq.") + bobsShare, m_ada, c.body);
        ASSERT_EQ(reply.status, 204) << reply.body.toStdString();
        EXPECT_EQ(readsDeck(m_carol), !c.passedOnEnds);
        EXPECT_EQ(readsDeck(erin), !c.passedOnEnds);
        // In the cases that end access, the row itself must drop out of Carol's active shares; in
        // the last one it must still be there.
        EXPECT_EQ(receivedShareIds(m_carol).isEmpty(), c.passedOnEnds);
    }
}

TEST_F(SharingTest, CollaboratorsUploadUnderTheSharedDeckOnly)
{
    shareIdByEmail(m_ada, m_bob, QStringLiteral("collaborate"));
    shareIdByEmail(m_ada, m_carol, QStringLiteral("view"));
    EXPECT_EQ(upload(QStringLiteral("d-ada/c-1/a.png"), m_ada).status, 200);
    EXPECT_EQ(upload(QStringLiteral("d-ada/c-1/b.png"), m_bob).status, 200);
    // The first part of the key names the deck, and that decides: the same collaborator is refused
    // under a deck not shared with him.
    EXPECT_EQ(upload(QStringLiteral("d-other/c-other/b.png"), m_bob).status, 403);
    // Carol may read this deck, but "view" does not extend to adding files; Dave below has no
    // share at all.
    EXPECT_EQ(upload(QStringLiteral("d-ada/c-1/c.png"), m_carol).status, 403);
    const RestUser dave = user(QStringLiteral("dave@example.org"));
    EXPECT_EQ(upload(QStringLiteral("d-ada/c-1/d.png"), dave).status, 403);
}

TEST_F(SharingTest, AddressLookupsAreForSignedInCallersAndRateLimited)
{
    const auto lookup = [this](const QString& email, const RestUser& caller) {
        return rpc(QStringLiteral("get_user_id_by_email"), {{QStringLiteral("p_email"), email}},
                   caller);
    };
    EXPECT_EQ(lookup(m_bob.email, RestUser{}).status, 403);

    // The address is matched without regard to case or to the spaces around it.
    Reply reply = lookup(QStringLiteral("  BOB@Example.org "), m_ada);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The raw body is a JSON string, so the quotes belong to the comparison.
    EXPECT_EQ(reply.body, "\"" + m_bob.id.toUtf8() + "\"");
    reply = lookup(QStringLiteral("nobody@example.org"), m_ada);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "null");

    // Twenty in ten minutes, misses included; then an error, never a misleading null.
    for (int i = 2; i < 20; ++i) {
        // Ada has made two lookups above, one hit and one miss, so counting from 2 to 19 adds
        // eighteen and brings her to twenty. The next one, for an address that does exist, is
        // refused.
        ASSERT_EQ(lookup(QStringLiteral("x%1@example.org").arg(i), m_ada).status, 200) << i;
    }
    reply = lookup(m_bob.email, m_ada);
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_NE(reply.body, "null");
    // The limit counts per caller: Bob can still look addresses up while Ada is shut out.
    EXPECT_EQ(lookup(m_ada.email, m_bob).status, 200);

    // The local variable hides the method of the same name, hence the explicit this.
    const std::unique_ptr<Database> database = this->database();
    // Moves Ada's lookups ten minutes into the past instead of waiting, which takes them out of
    // the window that is counted.
    database->exec(QStringLiteral("update sharing.email_lookups set looked_up_at = looked_up_at - "
                                  "interval '10 minutes' where user_id = $1::uuid"),
                   {m_ada.id});
    reply = lookup(m_bob.email, m_ada);
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();

    // Deleting a user removes his shares and his lookups with him.
    shareIdByEmail(m_ada, m_bob, QStringLiteral("view"));
    database->exec(QStringLiteral("delete from auth.users where id = $1::uuid"), {m_ada.id});
    // Adds up both counts, so zero means that neither table kept anything. The lookups are
    // filtered by Ada's id because Bob's own one, made above, rightly stays.
    EXPECT_EQ(database
                  ->exec(QStringLiteral("select (select count(*) from public.deck_shares) + "
                                        "(select count(*) from sharing.email_lookups where "
                                        "user_id = $1::uuid) as n"),
                         {m_ada.id})
                  .text(0, u"n"),
              QStringLiteral("0"));
}

} // namespace
} // namespace tavora::backend::test
