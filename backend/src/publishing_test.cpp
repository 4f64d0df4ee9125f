/*
 * Runs publications with their revisions, public search, blocks, reports and the view and copy
 * counters through the REST and storage routes, as several callers. The fixture's publish,
 * unpublish and addDecks set up the data, and the tests read it back through rows, rpcRows and
 * storage. SQL through database() is kept for what these routes do not offer, such as moving a day
 * back or deleting an account. The helpers share two counters that only move forward, so file
 * paths differ and the newest-first order of results is the reverse of the order in which a test
 * creates its rows.
 */
#include "rest_test_fixture.h"

namespace tavora::backend::test {
namespace {

// The id stays the same when an item is published again, while storagePath names the file of that
// one publish call. An older value therefore still leads to the file of its own revision.
struct Published {
    QString id;
    QString storagePath;
};

// GoogleTest builds a new fixture object for each test, so both counters below start over and no
// test depends on how many rows another one made.
class PublishingTest : public RestStorageTest {
protected:
    using RestStorageTest::rest;

    // Declaring this overload would hide the inherited ones, hence the using declaration above.
    // Callers wrap an object in QJsonValue to choose it, and the call at its end reaches an
    // inherited overload because it passes a QByteArray.
    Reply rest(const QByteArray& method, const QString& pathAndQuery, const RestUser& caller,
               const QJsonValue& body, const Headers& extra = {})
    {
        // The body is either an array or an object. A value of another kind would go out as an
        // empty object, because toObject gives one for it.
        const QByteArray bytes =
            body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        return rest(method, pathAndQuery, caller, bytes, extra);
    }

    QJsonArray rpcRows(const QString& name, const QJsonObject& arguments, const RestUser& caller)
    {
        // A refused call is recorded as a failure but does not stop the test. An error body that
        // is a JSON object then reads as an empty array, so a caller expecting no rows still fails
        // on the status.
        const Reply reply = rpc(name, arguments, caller);
        EXPECT_EQ(reply.status, 200) << name.toStdString() << reply.body.toStdString();
        return QJsonDocument::fromJson(reply.body).array();
    }

    Reply storage(const QByteArray& method, const QString& path, const RestUser& caller,
                  const QByteArray& body = {}, const Headers& extra = {})
    {
        // The extra headers are added after those that identify the caller, and the path continues
        // the object route: it starts with the bucket, or with public/ for the open route.
        return send(method, QStringLiteral("/storage/v1/object/") + path, body,
                    authHeaders(caller) + extra);
    }

    int publicFileStatus(const QString& storagePath)
    {
        // The empty braces make a default RestUser, so the file is fetched as somebody who is not
        // signed in.
        return storage("GET", QStringLiteral("public/public-artifacts/") + storagePath, {}).status;
    }

    // What the App does to publish: the next revision number, the file under a new path, the
    // publication row upserted on its item, then the revision row.
    Published publish(const RestUser& owner, const QString& sourceType, const QString& sourceId,
                      const QString& title, const QByteArray& bytes, const QJsonObject& counts,
                      const QString& searchText = {})
    {
        // Owner, source type and source id together identify an item. The source id is
        // percent-encoded because it may hold characters that mean something in a URL: doc/1 x is
        // sent as doc%2F1%20x.
        const QString item =
            QStringLiteral("public_artifacts?select=id&user_id=eq.%1&source_type=eq.%2"
                           "&source_id=eq.%3")
                .arg(owner.id, sourceType, QString::fromLatin1(QUrl::toPercentEncoding(sourceId)));
        const QJsonArray existing = rows(item, owner);
        // An item without a publication starts at 1, and so does a publication without revisions.
        // Otherwise the highest stored number is fetched by sorting downwards with a limit of 1,
        // and a newest revision of 1 gives 2.
        int revision = 1;
        if (!existing.isEmpty()) {
            const QJsonArray newest =
                rows(QStringLiteral("public_artifact_revisions?select=revision&artifact_id=eq.%1"
                                    "&order=revision.desc&limit=1")
                         .arg(existing[0].toObject().value(QStringLiteral("id")).toString()),
                     owner);
            if (!newest.isEmpty()) {
                revision = newest[0].toObject().value(QStringLiteral("revision")).toInt() + 1;
            }
        }
        // Everything except ASCII letters, digits, underscore and hyphen becomes an underscore, so
        // doc/1 x turns into doc_1_x and stays a single path segment. Only the path uses this
        // form; the row keeps the source id as it is.
        QString safeId = sourceId;
        for (QChar& c : safeId) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-') {
                c = u'_';
            }
        }
        const QString fileName = title + QStringLiteral(".bin");
        // The counter is raised before use, so publishing the same title again still gets a new
        // path and leaves the earlier file alone. The file name is filled in last because a
        // percent sign followed by a digit in a title would otherwise be taken for a place marker
        // by a later arg call.
        const QString path = QStringLiteral("%1/%2/%3/%4-%5")
                                 .arg(owner.id, sourceType, safeId)
                                 .arg(++m_micros)
                                 .arg(fileName);
        // The file goes up before the two rows that name its path, so neither row points at an
        // object that is still to come.
        const Reply upload =
            storage("POST", QStringLiteral("public-artifacts/") + path, owner, bytes,
                    {{"Content-Type", "application/zip"}, {"cache-control", "3600"}});
        EXPECT_EQ(upload.status, 200) << upload.body.toStdString();

        const QJsonObject row{
            {QStringLiteral("user_id"), owner.id},
            {QStringLiteral("source_type"), sourceType},
            {QStringLiteral("source_id"), sourceId},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), QStringLiteral("About ") + title},
            {QStringLiteral("storage_path"), path},
            {QStringLiteral("file_name"), fileName},
            {QStringLiteral("mime_type"), QStringLiteral("application/zip")},
            {QStringLiteral("search_text"), searchText},
            {QStringLiteral("item_counts"), counts},
            {QStringLiteral("updated_at"), nextTime()},
        };
        // The conflict columns are the same three that identify the item. A second publish
        // therefore updates the existing row and keeps its id, and the reply is expected to be 201
        // in both cases.
        const Reply written = rest(
            "POST", QStringLiteral("public_artifacts?on_conflict=user_id,source_type,source_id"),
            owner, QJsonValue(row),
            {{"Prefer", "resolution=merge-duplicates,return=representation"}, m_object});
        EXPECT_EQ(written.status, 201) << written.body.toStdString();
        const QString id = written.json.value(QStringLiteral("id")).toString();

        // The revision row starts as a copy of the publication row. The four fields dropped here
        // stay with the publication; the title, description, file and counts are repeated, so that
        // each revision keeps its own.
        QJsonObject revisionRow = row;
        for (const char* key : {"source_type", "source_id", "search_text", "updated_at"}) {
            revisionRow.remove(QLatin1String(key));
        }
        revisionRow.insert(QStringLiteral("artifact_id"), id);
        revisionRow.insert(QStringLiteral("revision"), revision);
        // Sent without conflict columns: a publish adds a revision and does not rewrite an older
        // one.
        const Reply revised = rest("POST", QStringLiteral("public_artifact_revisions"), owner,
                                   QJsonValue(revisionRow));
        EXPECT_EQ(revised.status, 201) << revised.body.toStdString();
        return {id, path};
    }

    // What the App does to take a publication down: the files of every revision, then the row.
    void unpublish(const RestUser& owner, const Published& publication)
    {
        // The paths are collected before anything is deleted, because the revision rows go away
        // with the publication and the older files could then no longer be found. The path in hand
        // is normally among the revision rows too, which is why duplicates are removed.
        QStringList paths{publication.storagePath};
        for (const QJsonValue& row :
             rows(QStringLiteral("public_artifact_revisions?select=storage_path&artifact_id=eq.") +
                      publication.id,
                  owner)) {
            paths.append(row.toObject().value(QStringLiteral("storage_path")).toString());
        }
        paths.removeDuplicates();
        // One request carries all the paths, each written in full within the bucket.
        const QJsonObject prefixes{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}};
        const Reply removed =
            storage("DELETE", QStringLiteral("public-artifacts"), owner,
                    QJsonDocument(prefixes).toJson(), {{"Content-Type", "application/json"}});
        EXPECT_EQ(removed.status, 200) << removed.body.toStdString();
        const Reply deleted = rest(
            "DELETE",
            QStringLiteral("public_artifacts?id=eq.%1&user_id=eq.%2").arg(publication.id, owner.id),
            owner);
        EXPECT_EQ(deleted.status, 204) << deleted.body.toStdString();
    }

    // Sends all decks in one request. A deck without an updated_at gets the next second, so the
    // last deck of the array is the newest; a deck that brings its own time keeps it.
    void addDecks(const RestUser& owner, const QJsonArray& decks)
    {
        QJsonArray stamped;
        for (const QJsonValue& deck : decks) {
            QJsonObject row = deck.toObject();
            if (!row.contains(QStringLiteral("updated_at"))) {
                row.insert(QStringLiteral("updated_at"), nextTime());
            }
            stamped.append(row);
        }
        const Reply reply = rest("POST", QStringLiteral("decks"), owner, QJsonValue(stamped));
        // A failed ASSERT leaves only this helper and the test goes on. It is possible here
        // because the function returns nothing; publish returns a value and has to use EXPECT.
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    // Each call a second later than the one before, so that "newest first" is known.
    QString nextTime()
    {
        // The second is added before formatting, so the first call gives 2026-01-01T00:00:01Z. The
        // time is made up and does not follow the clock, which keeps the order fixed however fast
        // a test runs.
        m_stamp = m_stamp.addSecs(1);
        return m_stamp.toString(Qt::ISODate);
    }

    // Profiles belong to another part of the schema; a stand-in keeps the school filter
    // testable where that table is not there yet.
    void setSchool(const RestUser& user, const QString& schoolId)
    {
        // One connection is held for all three statements, because the setting made by the second
        // belongs to a session and must still apply when the third runs.
        const auto db = database();
        db->exec(QStringLiteral("create table if not exists public.profiles ("
                                "id uuid primary key references auth.users (id) on delete cascade, "
                                "school_id text)"));
        // In this mode PostgreSQL skips ordinary triggers, foreign key checks included, so the
        // insert needs no matching rows elsewhere for the made-up school id.
        db->exec(QStringLiteral("set session_replication_role = replica"));
        db->exec(QStringLiteral("insert into public.profiles (id, school_id) values ($1::uuid, $2) "
                                "on conflict (id) do update set school_id = excluded.school_id"),
                 {user.id, schoolId});
    }

    // Names every argument of the search function. A filter left out is sent as JSON null, which
    // the tests use for no filter, whereas a default QString as the query is sent as an empty
    // string. A null query has to be built by hand.
    static QJsonObject search(const QString& query, const QJsonValue& subject = {},
                              const QJsonValue& kind = {}, const QJsonValue& school = {},
                              int page = 0, int pageSize = 30)
    {
        return {
            {QStringLiteral("p_query"), query},       {QStringLiteral("p_subject"), subject},
            {QStringLiteral("p_content_type"), kind}, {QStringLiteral("p_school_id"), school},
            {QStringLiteral("p_page"), page},         {QStringLiteral("p_page_size"), pageSize}};
    }

    // Put into file paths as a number that grows by one per publish; the first path gets
    // 1700000000000001.
    qint64 m_micros = 1'700'000'000'000'000;
    QDateTime m_stamp = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    // A RestUser left at its defaults is the caller who is not signed in.
    const RestUser m_anon;
};

// Follows one item through two publishes, a take-down and a third publish. Its source id holds a
// slash and a space, so both the encoded filter and the cleaned path segment in publish are used.
TEST_F(PublishingTest, RepublishingKeepsTheShareIdAndAddsARevision)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QJsonObject counts{{QStringLiteral("total"), 3}, {QStringLiteral("notes"), 3}};
    const Published first = publish(ada, QStringLiteral("note"), QStringLiteral("doc/1 x"),
                                    QStringLiteral("Cells"), "first", counts);
    // Owner, source type and source id are unchanged, so this reaches the existing row although
    // title and bytes differ.
    const Published second = publish(ada, QStringLiteral("note"), QStringLiteral("doc/1 x"),
                                     QStringLiteral("Cells 2"), "second", counts);
    ASSERT_FALSE(first.id.isEmpty());
    // The id is what others open a publication by, so it has to survive. The path must change,
    // because the first file still belongs to revision 1 and stays readable.
    EXPECT_EQ(second.id, first.id);
    EXPECT_NE(second.storagePath, first.storagePath);
    EXPECT_EQ(publicFileStatus(first.storagePath), 200);
    EXPECT_EQ(publicFileStatus(second.storagePath), 200);

    const QJsonArray revisions =
        rows(QStringLiteral("public_artifact_revisions?select=revision,title,storage_path"
                            "&artifact_id=eq.%1&order=revision.desc")
                 .arg(first.id),
             ada);
    // Asserted, since the lines below index both rows. They are sorted downwards: index 0 is
    // revision 2 and index 1 is revision 1.
    ASSERT_EQ(revisions.size(), 2);
    EXPECT_EQ(revisions[0].toObject().value(QStringLiteral("revision")).toInt(), 2);
    EXPECT_EQ(revisions[0].toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("Cells 2"));
    EXPECT_EQ(revisions[1].toObject().value(QStringLiteral("revision")).toInt(), 1);
    // The publication row now names the second file, while the older revision still names the
    // first one.
    EXPECT_EQ(revisions[1].toObject().value(QStringLiteral("storage_path")).toString(),
              first.storagePath);
    // Two publishes leave two revisions but one publication.
    EXPECT_EQ(rows(QStringLiteral("public_artifacts?user_id=eq.") + ada.id, ada).size(), 1);

    // Anybody, signed in or not, opens the publication by its id and sees the newest file.
    const RestUser bob = userNamed(QStringLiteral("bob"));
    for (const RestUser& reader : {bob, m_anon, ada}) {
        const QJsonArray found = rpcRows(QStringLiteral("get_public_artifact"),
                                         {{QStringLiteral("p_id"), first.id}}, reader);
        ASSERT_EQ(found.size(), 1);
        const QJsonObject row = found[0].toObject();
        EXPECT_EQ(row.value(QStringLiteral("id")).toString(), first.id);
        EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), ada.id);
        EXPECT_EQ(row.value(QStringLiteral("content_type")).toString(), QStringLiteral("note"));
        EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Cells 2"));
        EXPECT_EQ(row.value(QStringLiteral("description")).toString(),
                  QStringLiteral("About Cells 2"));
        EXPECT_EQ(row.value(QStringLiteral("storage_path")).toString(), second.storagePath);
        EXPECT_EQ(row.value(QStringLiteral("file_name")).toString(), QStringLiteral("Cells 2.bin"));
        EXPECT_EQ(row.value(QStringLiteral("item_counts")).toObject(), counts);
        // The counts sent were a total of 3 and 3 notes. The single figure is 3, not the sum of 6.
        EXPECT_EQ(row.value(QStringLiteral("item_count")).toInt(), 3);
        // The time given by publish comes back, which shows that the row keeps the sender's
        // updated_at instead of the time of writing.
        EXPECT_TRUE(row.value(QStringLiteral("updated_at")).toString().startsWith(u"2026-01-01"));
    }
    // An unknown id is no error: rpcRows expects status 200 here as well, with an empty list.
    EXPECT_TRUE(rpcRows(QStringLiteral("get_public_artifact"),
                        {{QStringLiteral("p_id"), QStringLiteral("no-such-id")}}, bob)
                    .isEmpty());

    // The key set the library shows: the publisher's own items only.
    const QJsonArray keys = rows(
        QStringLiteral("public_artifacts?select=source_type,source_id&user_id=eq.") + ada.id, ada);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].toObject().value(QStringLiteral("source_id")).toString(),
              QStringLiteral("doc/1 x"));
    EXPECT_TRUE(rows(QStringLiteral("public_artifacts?user_id=eq.") + bob.id, bob).isEmpty());

    // Only the newest path is passed in. The first file can be found only through the revision
    // rows, so the 404 for it below shows that unpublish cleans up older revisions too.
    unpublish(ada, second);
    EXPECT_EQ(publicFileStatus(first.storagePath), 404);
    EXPECT_EQ(publicFileStatus(second.storagePath), 404);
    // The publisher is in this list as well: after the take-down the id leads nowhere for her
    // either.
    for (const RestUser& reader : {bob, m_anon, ada}) {
        EXPECT_TRUE(rpcRows(QStringLiteral("get_public_artifact"),
                            {{QStringLiteral("p_id"), first.id}}, reader)
                        .isEmpty());
    }
    // Only the publication row was deleted by request; its revisions have gone with it.
    EXPECT_TRUE(rows(QStringLiteral("public_artifact_revisions"), ada).isEmpty());
    EXPECT_TRUE(
        rpcRows(QStringLiteral("search_public_content"), search(QStringLiteral("cells")), bob)
            .isEmpty());

    // Published again after the take-down, it starts over.
    const Published again = publish(ada, QStringLiteral("note"), QStringLiteral("doc/1 x"),
                                    QStringLiteral("Cells"), "third", counts);
    // The old row is gone, so the upsert inserts a new one with another id. Links to the earlier
    // id do not come back to life, and the numbering begins at 1 again.
    EXPECT_NE(again.id, first.id);
    const QJsonArray restarted =
        rows(QStringLiteral("public_artifact_revisions?select=revision&artifact_id=eq.") + again.id,
             ada);
    ASSERT_EQ(restarted.size(), 1);
    EXPECT_EQ(restarted[0].toObject().value(QStringLiteral("revision")).toInt(), 1);
}

// Separates three outcomes: a write that matches no row, a write refused with 403 because of who
// makes it or whose file it names, and one refused with 400 because of its values.
TEST_F(PublishingTest, OnlyThePublisherChangesAPublication)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const Published mine =
        publish(ada, QStringLiteral("folder"), QStringLiteral("f1"), QStringLiteral("Biology"),
                "zip", {{QStringLiteral("total"), 2}, {QStringLiteral("sets"), 2}});
    const QString byId = QStringLiteral("public_artifacts?id=eq.") + mine.id;
    // Asks for the changed rows in the reply, so an empty array proves that a write touched
    // nothing.
    const QPair<QByteArray, QByteArray> representation{"Prefer", "return=representation"};

    // Bob reads it like everybody, but his writes reach nothing or are refused.
    EXPECT_EQ(rows(byId, bob).size(), 1);
    EXPECT_EQ(rows(byId, m_anon).size(), 1);
    // Bob is signed in and may write to this table, so the request itself succeeds. It changes no
    // row because the publication is not his.
    Reply reply = rest("PATCH", byId, bob, QByteArray(R"({"title":"Taken"})"), {representation});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).array(), QJsonArray());
    reply = rest("DELETE", byId, bob, QByteArray(), {representation});
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).array(), QJsonArray());
    // Without a user the write is refused outright with 403, unlike Bob's, which succeeds on zero
    // rows.
    EXPECT_EQ(rest("PATCH", byId, m_anon, QByteArray(R"({"title":"Taken"})")).status, 403);
    EXPECT_EQ(rest("DELETE", byId, m_anon).status, 403);
    // Nothing is uploaded under either path. What counts in the cases below is the first segment,
    // which says whose file it would be.
    const QString bobsPath = bob.id + QStringLiteral("/folder/f1/1-x.zip");
    const QString adasPath = ada.id + QStringLiteral("/folder/f1/1-x.zip");
    struct Case {
        const char* what;
        QString path;
        QJsonObject body;
        // Points at one of the users above, which live until the test ends.
        const RestUser* as;
    };
    // Each case is meant to fail on ownership alone. In the third the file path is Bob's own but
    // the publication is Ada's; in the fourth the publication is Ada's own but the path is Bob's.
    // Both halves of a revision are thus tried separately.
    const Case refused[] = {
        {"a row in another's name",
         QStringLiteral("public_artifacts"),
         {{QStringLiteral("user_id"), ada.id},
          {QStringLiteral("source_type"), QStringLiteral("note")},
          {QStringLiteral("source_id"), QStringLiteral("n")},
          {QStringLiteral("storage_path"), adasPath}},
         &bob},
        {"another's file as one's own",
         QStringLiteral("public_artifacts"),
         {{QStringLiteral("source_type"), QStringLiteral("note")},
          {QStringLiteral("source_id"), QStringLiteral("n")},
          {QStringLiteral("storage_path"), adasPath}},
         &bob},
        {"a revision of another's publication",
         QStringLiteral("public_artifact_revisions"),
         {{QStringLiteral("artifact_id"), mine.id},
          {QStringLiteral("revision"), 9},
          {QStringLiteral("storage_path"), bobsPath}},
         &bob},
        {"a revision pointing at another's file",
         QStringLiteral("public_artifact_revisions"),
         {{QStringLiteral("artifact_id"), mine.id},
          {QStringLiteral("revision"), 9},
          {QStringLiteral("storage_path"), bobsPath}},
         &ada},
        {"a publication without a user",
         QStringLiteral("public_artifacts"),
         {{QStringLiteral("source_type"), QStringLiteral("note")},
          {QStringLiteral("source_id"), QStringLiteral("n")},
          {QStringLiteral("storage_path"), adasPath}},
         &m_anon},
    };
    for (const Case& c : refused) {
        reply = rest("POST", c.path, *c.as, QJsonValue(c.body));
        EXPECT_EQ(reply.status, 403) << c.what << ' ' << reply.body.toStdString();
    }
    // Moving a publication to another user's file is refused as well.
    reply = rest("PATCH", byId, ada,
                 QJsonDocument(QJsonObject{{QStringLiteral("storage_path"), bobsPath}})
                     .toJson(QJsonDocument::Compact));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // Bob's attempts at a revision have left no row that he can see.
    EXPECT_TRUE(rows(QStringLiteral("public_artifact_revisions"), bob).isEmpty());
    // Publications are open to callers without a user, but their revisions are closed to them with
    // 403, not shown as an empty list.
    EXPECT_EQ(rest("GET", QStringLiteral("public_artifact_revisions"), m_anon).status, 403);

    // Values the rows cannot hold.
    const QJsonObject invalid[] = {
        {{QStringLiteral("source_type"), QStringLiteral("video")},
         {QStringLiteral("source_id"), QStringLiteral("v")},
         {QStringLiteral("storage_path"), adasPath}},
        {{QStringLiteral("source_type"), QStringLiteral("note")},
         {QStringLiteral("source_id"), QStringLiteral("n")},
         {QStringLiteral("storage_path"), adasPath},
         {QStringLiteral("item_counts"), QJsonObject{{QStringLiteral("total"), -1}}}},
        {{QStringLiteral("source_type"), QStringLiteral("note")},
         {QStringLiteral("source_id"), QStringLiteral("n")},
         {QStringLiteral("storage_path"), adasPath},
         {QStringLiteral("item_counts"), QJsonObject{{QStringLiteral("total"), 1.5}}}},
        {{QStringLiteral("source_type"), QStringLiteral("note")},
         {QStringLiteral("source_id"), QStringLiteral("n")},
         {QStringLiteral("storage_path"), adasPath},
         {QStringLiteral("item_counts"),
          QJsonObject{{QStringLiteral("total"), QStringLiteral("3")}}}},
        {{QStringLiteral("source_type"), QStringLiteral("note")},
         {QStringLiteral("source_id"), QStringLiteral("n")},
         {QStringLiteral("storage_path"), adasPath},
         {QStringLiteral("item_counts"), QJsonArray{1}}},
    };
    // Ada names a path of her own in each body, so ownership is not the obstacle and the answer is
    // 400 instead of 403. One body has an unknown source type; the others have counts that are
    // negative, fractional, a string, or an array where an object belongs.
    for (const QJsonObject& body : invalid) {
        reply = rest("POST", QStringLiteral("public_artifacts"), ada, QJsonValue(body));
        EXPECT_EQ(reply.status, 400)
            << QJsonDocument(body).toJson().toStdString() << reply.body.toStdString();
    }

    // Read without a user, so every publication that got through would appear. The one from the
    // start is still alone, with its title and file unchanged by the refused writes.
    const QJsonArray after = rows(QStringLiteral("public_artifacts"), m_anon);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("Biology"));
    EXPECT_EQ(after[0].toObject().value(QStringLiteral("storage_path")).toString(),
              mine.storagePath);
}

// Checks the page boundaries with one deck more than the page size of 30, then the contents of a
// deck row.
TEST_F(PublishingTest, SearchPagesThroughEveryMatch)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    QJsonArray decks;
    // The number is padded to two digits, giving d00 to d30. Each deck is stamped a second after
    // the one before, so d30 is the newest public one.
    for (int i = 0; i < 31; ++i) {
        decks.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("name"), QStringLiteral("Deck %1").arg(i)},
            {QStringLiteral("is_public"), true}});
    }
    // Has no is_public and comes last, so it is the newest of all: if it were found, it would
    // stand first on page 0 and shift every expected page.
    decks.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("private")},
                             {QStringLiteral("name"), QStringLiteral("Deck hidden")}});
    addDecks(ada, decks);

    // Newest first: d30 down to d00. The App's arithmetic: more while page*30+30 < total.
    struct Case {
        int page;
        int pageSize;
        QStringList ids;
        bool hasMore;
    };
    // Position 0 is d30 and position 30 is d00. For page 1 of size 10 the expected part starts at
    // position 10, which is d20, and ends with d11.
    QStringList all;
    for (int i = 30; i >= 0; --i) {
        all.append(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    const Case cases[] = {
        {0, 30, all.mid(0, 30), true}, {1, 30, all.mid(30), false},    {2, 30, {}, false},
        {3, 10, all.mid(30), false},   {1, 10, all.mid(10, 10), true}, {0, 100, all, false},
    };
    for (const Case& c : cases) {
        const QJsonArray found = rpcRows(QStringLiteral("search_public_content"),
                                         search(QString(), {}, {}, {}, c.page, c.pageSize), bob);
        EXPECT_EQ(idsOf(found), c.ids) << c.page << '/' << c.pageSize;
        // The total travels on the rows, so a page past the end has none to compare.
        if (found.isEmpty()) {
            continue;
        }
        // The fallback of -1 makes a missing total fail the next line with a value that no count
        // can have.
        const qint64 total = found[0].toObject().value(QStringLiteral("total_count")).toInteger(-1);
        EXPECT_EQ(total, 31);
        // For page 0 of 30, 0 + 30 < 31 holds and there is more. For page 1, 30 + 30 < 31 does
        // not. Page 3 of size 10 gives 30 + 10 and ends as well, although it shows only one row.
        EXPECT_EQ(qint64(c.page) * c.pageSize + c.pageSize < total, c.hasMore) << c.page;
    }

    // The owner's own private deck stays out of her search as well.
    const QJsonArray own = rpcRows(QStringLiteral("search_public_content"), search(QString()), ada);
    EXPECT_FALSE(idsOf(own).contains(QStringLiteral("private")));
    // Still 31 and not 32: the private deck is missing from the count as well as from the rows.
    EXPECT_EQ(own.first().toObject().value(QStringLiteral("total_count")).toInt(), 31);

    // A row carries what the result tile reads.
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("full")},
                               {QStringLiteral("name"), QStringLiteral("Empires")},
                               {QStringLiteral("description"), QStringLiteral("Rise and fall")},
                               {QStringLiteral("subject"), QStringLiteral("History")},
                               {QStringLiteral("tags"), QJsonArray{QStringLiteral("war")}},
                               {QStringLiteral("emoji"), QStringLiteral("🏛")},
                               {QStringLiteral("is_public"), true}}});
    // Three cards are added and one of them is marked deleted, which is why the card count
    // expected below is 2.
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), ada,
                   QByteArray(R"([{"id":"c1","deck_id":"full"},{"id":"c2","deck_id":"full"},)"
                              R"({"id":"c3","deck_id":"full","deleted":true}])"))
                  .status,
              201);
    // A page size of 1 picks the newest row, which is the deck just added.
    const QJsonArray first = rpcRows(QStringLiteral("search_public_content"),
                                     search(QString(), {}, {}, {}, 0, 1), m_anon);
    ASSERT_EQ(first.size(), 1);
    const QJsonObject row = first[0].toObject();
    EXPECT_EQ(row.value(QStringLiteral("id")).toString(), QStringLiteral("full"));
    EXPECT_EQ(row.value(QStringLiteral("content_type")).toString(), QStringLiteral("deck"));
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Empires"));
    EXPECT_EQ(row.value(QStringLiteral("description")).toString(), QStringLiteral("Rise and fall"));
    EXPECT_EQ(row.value(QStringLiteral("subject")).toString(), QStringLiteral("History"));
    EXPECT_EQ(row.value(QStringLiteral("tags")).toArray(), QJsonArray{QStringLiteral("war")});
    EXPECT_EQ(row.value(QStringLiteral("emoji")).toString(), QStringLiteral("🏛"));
    EXPECT_EQ(row.value(QStringLiteral("card_count")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), ada.id);
    // A deck has no stored file. The field is present in the shared row shape but null, whereas a
    // publication fills it.
    EXPECT_TRUE(row.value(QStringLiteral("storage_path")).isNull());
    // The 31 decks from before and this one make 32, although the page holds a single row: the
    // total counts the matches, not the rows returned.
    EXPECT_EQ(row.value(QStringLiteral("total_count")).toInt(), 32);
}

// Creates two public decks and four publications in a known order, then compares each query with
// the ids it should give, newest first.
TEST_F(PublishingTest, SearchMatchesTheQueryAndTheFilters)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser carol = userNamed(QStringLiteral("carol"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    // The third deck has no is_public but shares the word French and the subject Languages with
    // the first, so it would turn up in several cases below if private decks were searched.
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("verbs")},
                               {QStringLiteral("name"), QStringLiteral("French verbs")},
                               {QStringLiteral("subject"), QStringLiteral("Languages")},
                               {QStringLiteral("tags"), QJsonArray{QStringLiteral("Grammar")}},
                               {QStringLiteral("is_public"), true}},
                   QJsonObject{{QStringLiteral("id"), QStringLiteral("rome")},
                               {QStringLiteral("name"), QStringLiteral("Rome")},
                               {QStringLiteral("description"), QStringLiteral("Éternelle 100%")},
                               {QStringLiteral("subject"), QStringLiteral("History")},
                               {QStringLiteral("is_public"), true}},
                   QJsonObject{{QStringLiteral("id"), QStringLiteral("secret")},
                               {QStringLiteral("name"), QStringLiteral("French secrets")},
                               {QStringLiteral("subject"), QStringLiteral("Languages")}}});
    // The two words of the search text occur in no title or description, so a hit on them can come
    // only from that field.
    const QString note =
        publish(ada, QStringLiteral("note"), QStringLiteral("n1"), QStringLiteral("Cell notes"),
                "n", {}, QStringLiteral("mitochondria ribosome"))
            .id;
    // The total of 4 differs from the sum of all three counts, which is 9; the item count checked
    // near the end of the test tells the two apart.
    const QString room = publish(carol, QStringLiteral("room"), QStringLiteral("r1"),
                                 QStringLiteral("Museum of French art"), "r",
                                 {{QStringLiteral("total"), 4},
                                  {QStringLiteral("rooms"), 1},
                                  {QStringLiteral("exhibits"), 4}})
                             .id;
    const QString map = publish(carol, QStringLiteral("mindmap"), QStringLiteral("m1"),
                                QStringLiteral("Photosynthesis"), "m", {})
                            .id;
    const QString folder = publish(carol, QStringLiteral("folder"), QStringLiteral("f1"),
                                   QStringLiteral("Exam pack"), "f", {{QStringLiteral("total"), 0}})
                               .id;
    // The filter goes by the school of the owner, so each of these calls covers everything that
    // user has made, decks and publications alike.
    setSchool(ada, QStringLiteral("11111111-1111-4111-8111-111111111111"));
    setSchool(carol, QStringLiteral("22222222-2222-4222-8222-222222222222"));

    struct Case {
        const char* what;
        QJsonObject arguments;
        QStringList ids; // newest first
    };
    const QJsonValue none;
    // All words must match, but in any field: grammar is a tag and french is in the name. So
    // french VERBS leaves out the museum, which has only the first word. The repeated word makes
    // 180 characters and 30 words, yet passes, which shows that repeats are not counted against
    // the word limit tested further down. Percent and underscore stand for themselves: as a
    // wildcard, the underscore would match every row instead of none.
    const Case cases[] = {
        {"everything", search(QString()), {folder, map, room, note, "rome", "verbs"}},
        {"blank query", search(QStringLiteral("  ")), {folder, map, room, note, "rome", "verbs"}},
        {"null query",
         {{QStringLiteral("p_query"), none}},
         {folder, map, room, note, "rome", "verbs"}},
        {"any letter case", search(QStringLiteral("FRENCH")), {room, "verbs"}},
        {"every word", search(QStringLiteral("french  VERBS")), {"verbs"}},
        {"a word given often", search(QStringLiteral("verbs ").repeated(30)), {"verbs"}},
        {"words anywhere", search(QStringLiteral("grammar french")), {"verbs"}},
        {"non-ASCII case", search(QStringLiteral("éTERNELLE")), {"rome"}},
        {"wildcards are text", search(QStringLiteral("100%")), {"rome"}},
        {"wildcards are text", search(QStringLiteral("_")), {}},
        {"search text", search(QStringLiteral("ribosome")), {note}},
        {"subject", search(QString(), QStringLiteral("history")), {"rome"}},
        {"subject and query", search(QStringLiteral("rome"), QStringLiteral("Languages")), {}},
        {"sets", search(QString(), none, QStringLiteral("deck")), {"rome", "verbs"}},
        {"notes", search(QString(), none, QStringLiteral("note")), {note}},
        {"rooms", search(QStringLiteral("french"), none, QStringLiteral("room")), {room}},
        {"mind maps", search(QString(), none, QStringLiteral("mindmap")), {map}},
        {"folders", search(QString(), none, QStringLiteral("folder")), {folder}},
        {"ada's school",
         search(QString(), none, none, QStringLiteral("11111111-1111-4111-8111-111111111111")),
         {note, "rome", "verbs"}},
        {"carol's school rooms",
         search(QString(), none, QStringLiteral("room"),
                QStringLiteral("22222222-2222-4222-8222-222222222222")),
         {room}},
        {"a school of nobody",
         search(QString(), none, none, QStringLiteral("33333333-3333-4333-8333-333333333333")),
         {}},
    };
    // The same list is expected for a signed-in caller and for one without a user, as Bob has
    // blocked nobody in this test.
    for (const Case& c : cases) {
        for (const RestUser& caller : {bob, m_anon}) {
            const QJsonArray found =
                rpcRows(QStringLiteral("search_public_content"), c.arguments, caller);
            EXPECT_EQ(idsOf(found), c.ids) << c.what;
            for (const QJsonValue& row : found) {
                // All matches fit on the first page, so the total on each row equals the length of
                // the expected list.
                EXPECT_EQ(row.toObject().value(QStringLiteral("total_count")).toInt(), c.ids.size())
                    << c.what;
            }
        }
    }

    // Looks at one publication row in full, since the table above compares only ids and totals.
    const QJsonArray rooms = rpcRows(QStringLiteral("search_public_content"),
                                     search(QString(), none, QStringLiteral("room")), bob);
    ASSERT_EQ(rooms.size(), 1);
    const QJsonObject roomRow = rooms[0].toObject();
    EXPECT_EQ(roomRow.value(QStringLiteral("content_type")).toString(), QStringLiteral("room"));
    EXPECT_EQ(roomRow.value(QStringLiteral("name")).toString(),
              QStringLiteral("Museum of French art"));
    EXPECT_EQ(roomRow.value(QStringLiteral("item_count")).toInt(), 4);
    EXPECT_EQ(roomRow.value(QStringLiteral("user_id")).toString(), carol.id);
    // Filled here, while a deck's row has null in this field.
    EXPECT_FALSE(roomRow.value(QStringLiteral("storage_path")).toString().isEmpty());
    // The title followed by .bin, as publish puts it together.
    EXPECT_EQ(roomRow.value(QStringLiteral("file_name")).toString(),
              QStringLiteral("Museum of French art.bin"));
}

// A block works in one direction and for one person: it changes what the blocker finds and nothing
// for the others.
TEST_F(PublishingTest, BlockedOwnersDisappearFromTheCallersSearch)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const RestUser carol = userNamed(QStringLiteral("carol"));
    // Created in the order deck, note, deck. The expected newest-first list is therefore
    // carol-deck, the note, ada-deck.
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("ada-deck")},
                               {QStringLiteral("is_public"), true}}});
    const QString note =
        publish(ada, QStringLiteral("note"), QStringLiteral("n"), QStringLiteral("N"), "n", {}).id;
    addDecks(carol, {QJsonObject{{QStringLiteral("id"), QStringLiteral("carol-deck")},
                                 {QStringLiteral("is_public"), true}}});

    const QJsonObject block{{QStringLiteral("blocker_id"), bob.id},
                            {QStringLiteral("blocked_user_id"), ada.id}};
    // The same block is sent twice. The second must merge into the first and also answer 201,
    // leaving the single row that is checked after the loop.
    for (int i = 0; i < 2; ++i) {
        const Reply reply = rest("POST", QStringLiteral("blocked_users"), bob, QJsonValue(block),
                                 {{"Prefer", "resolution=merge-duplicates"}});
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("blocked_users"), bob).size(), 1);

    const auto found = [&](const RestUser& caller) {
        return idsOf(rpcRows(QStringLiteral("search_public_content"), search(QString()), caller));
    };
    // Both of Ada's items are gone, so a block covers publications as well as decks.
    EXPECT_EQ(found(bob), QStringList{QStringLiteral("carol-deck")});
    const QStringList everything{QStringLiteral("carol-deck"), note, QStringLiteral("ada-deck")};
    // The same list for everybody else, including Ada, whose own search is not affected by being
    // blocked.
    EXPECT_EQ(found(m_anon), everything);
    EXPECT_EQ(found(carol), everything);
    EXPECT_EQ(found(ada), everything);

    // Blocks are the blocker's own: nobody else sees or makes them in his name.
    EXPECT_TRUE(rows(QStringLiteral("blocked_users"), carol).isEmpty());
    // Ada is the blocked one and gets an empty list, so the table does not tell her about it.
    EXPECT_TRUE(rows(QStringLiteral("blocked_users"), ada).isEmpty());
    // Carol names Ada as the blocker and herself as the blocked user. The refusal is about acting
    // for somebody else, hence 403.
    Reply reply = rest("POST", QStringLiteral("blocked_users"), carol,
                       QJsonValue(QJsonObject{{QStringLiteral("blocker_id"), ada.id},
                                              {QStringLiteral("blocked_user_id"), carol.id}}));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    reply = rest("POST", QStringLiteral("blocked_users"), m_anon,
                 QJsonValue(QJsonObject{{QStringLiteral("blocked_user_id"), carol.id}}));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // Carol blocks herself. She may write such rows, but this value is not accepted, so the status
    // is 400 and not 403.
    reply = rest("POST", QStringLiteral("blocked_users"), carol,
                 QJsonValue(QJsonObject{{QStringLiteral("blocked_user_id"), carol.id}}));
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    // The request has no filter and still reaches only rows of Carol's own. Bob's block must
    // remain, which the next line reads as Bob.
    reply = rest("DELETE", QStringLiteral("blocked_users"), carol);
    EXPECT_EQ(rows(QStringLiteral("blocked_users"), bob).size(), 1);

    // Unblocking brings the owner back.
    reply = rest("DELETE", QStringLiteral("blocked_users?blocked_user_id=eq.") + ada.id, bob);
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    // The items come back in their old places, so a block hides rows without changing them.
    EXPECT_EQ(found(bob), everything);
}

// A report can be sent and repeated by its reporter but not edited, withdrawn or settled. Stored
// rows are compared as lines of text read by SQL, because the REST route shows each caller only
// their own.
TEST_F(PublishingTest, ReportsAreKeptForTheServerOnly)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const RestUser carol = userNamed(QStringLiteral("carol"));
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("pub")},
                               {QStringLiteral("is_public"), true}},
                   QJsonObject{{QStringLiteral("id"), QStringLiteral("priv")}}});
    // The conflict columns allow one report per reporter and deck, so reporting the same deck
    // again updates the earlier row.
    const QString upsert = QStringLiteral("public_deck_reports?on_conflict=reporter_id,deck_id");
    const QPair<QByteArray, QByteArray> merge{"Prefer", "resolution=merge-duplicates"};
    // Builds a valid report on the public deck and then lays the given fields over it, so that a
    // case below has to name only what differs.
    const auto report = [&](const RestUser& as, const QJsonObject& fields) {
        QJsonObject row{{QStringLiteral("deck_id"), QStringLiteral("pub")},
                        {QStringLiteral("reason"), QStringLiteral("spam_or_scam")},
                        {QStringLiteral("status"), QStringLiteral("open")}};
        // A caller without a user has no id to send, so the field is left out and not sent empty.
        if (!as.id.isEmpty()) {
            row.insert(QStringLiteral("reporter_id"), as.id);
        }
        // An insert with an existing key replaces its value: a deck_id given by a case takes the
        // place of pub, and a reporter_id that of the caller.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        return rest("POST", upsert, as, QJsonValue(row), {merge});
    };
    // Each row becomes one line of reporter, deck, reason, details and status. Missing details are
    // written as a hyphen, because joining with null would make the whole line null.
    const auto stored = [&] {
        const SqlResult result = database()->exec(QStringLiteral(
            "select reporter_id::text || ' ' || deck_id || ' ' || reason || ' ' || "
            "coalesce(details, '-') || ' ' || status as line from public.public_deck_reports "
            "order by line"));
        QStringList lines;
        for (int row = 0; row < result.rowCount(); ++row) {
            lines.append(result.text(row, u"line"));
        }
        return lines;
    };

    Reply reply = report(bob, {{QStringLiteral("details"), QStringLiteral("Selling things")}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(stored(),
              QStringList{bob.id + QStringLiteral(" pub spam_or_scam Selling things open")});

    // A moderator looks at it; a second report reopens it, keeping the details it does not send.
    database()->exec(QStringLiteral("update public.public_deck_reports set status = 'reviewed'"));
    // The request carries status open and a new reason but no details. The merge sets only the
    // columns it is given, so reviewed turns back into open while the earlier details stay.
    reply = report(bob, {{QStringLiteral("reason"), QStringLiteral("copyright")}});
    EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(stored(), QStringList{bob.id + QStringLiteral(" pub copyright Selling things open")});

    // Nobody but the reporter sees it, and the deck's owner least of all.
    EXPECT_EQ(rows(QStringLiteral("public_deck_reports"), bob).size(), 1);
    // The deck's owner gets an empty list, not an error, and so learns nothing about reports on
    // her deck.
    EXPECT_TRUE(rows(QStringLiteral("public_deck_reports"), ada).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("public_deck_reports"), carol).isEmpty());
    // A caller without a user is refused outright, unlike the signed-in ones above, who get a
    // filtered list.
    EXPECT_EQ(rest("GET", QStringLiteral("public_deck_reports"), m_anon).status, 403);

    struct Case {
        const char* what;
        const RestUser* as;
        QJsonObject fields;
        int status;
    };
    // Each case changes one thing in an otherwise valid report. A private deck and a deck that
    // does not exist both give 403, so the status does not tell them apart. An unknown reason is a
    // bad value and gives 400.
    const Case refused[] = {
        {"signed out", &m_anon, {}, 403},
        {"in another's name", &carol, {{QStringLiteral("reporter_id"), bob.id}}, 403},
        {"a private deck", &carol, {{QStringLiteral("deck_id"), QStringLiteral("priv")}}, 403},
        {"no such deck", &carol, {{QStringLiteral("deck_id"), QStringLiteral("nope")}}, 403},
        {"settled by the reporter",
         &carol,
         {{QStringLiteral("status"), QStringLiteral("closed")}},
         403},
        {"an unknown reason", &carol, {{QStringLiteral("reason"), QStringLiteral("boring")}}, 400},
    };
    for (const Case& c : refused) {
        reply = report(*c.as, c.fields);
        EXPECT_EQ(reply.status, c.status) << c.what << ' ' << reply.body.toStdString();
    }
    // Bob may repeat his report but not change its row directly, not even his own; deleting it
    // below is refused in the same way.
    reply = rest("PATCH", QStringLiteral("public_deck_reports"), bob,
                 QByteArray(R"({"status":"dismissed"})"));
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    reply = rest("DELETE", QStringLiteral("public_deck_reports"), bob);
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // The same line as before the refused requests, and the only one: neither Carol's attempts nor
    // Bob's changes were stored.
    EXPECT_EQ(stored(), QStringList{bob.id + QStringLiteral(" pub copyright Selling things open")});

    // A report without details stores none.
    reply = report(carol, {});
    EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(stored().size(), 2);
    // The hyphen stands where the details would be and comes from the query in stored, which
    // writes it for null.
    EXPECT_TRUE(stored().contains(carol.id + QStringLiteral(" pub spam_or_scam - open")));

    // Deleting an account takes its reports, blocks and publications along.
    ASSERT_EQ(rest("POST", QStringLiteral("blocked_users"), bob,
                   QJsonValue(QJsonObject{{QStringLiteral("blocked_user_id"), ada.id}}))
                  .status,
              201);
    // Leaves both a publication row and a revision row, so that each of the four tables counted
    // below holds something of Bob's.
    publish(bob, QStringLiteral("note"), QStringLiteral("n"), QStringLiteral("N"), "n", {});
    // Removes the account directly in the database; the rows in the other tables are expected to
    // follow by themselves.
    database()->exec(QStringLiteral("delete from auth.users where id = $1::uuid"), {bob.id});
    // The four counts are added up. None can be negative, so a sum of 0 means that each table has
    // lost Bob's rows.
    const SqlResult left = database()->exec(
        QStringLiteral("select (select count(*) from public.public_deck_reports where reporter_id "
                       "= $1::uuid) + "
                       "(select count(*) from public.blocked_users where blocker_id = $1::uuid) + "
                       "(select count(*) from public.public_artifacts where user_id = $1::uuid) + "
                       "(select count(*) from public.public_artifact_revisions where user_id = "
                       "$1::uuid) as n"),
        {bob.id});
    EXPECT_EQ(left.integer(0, u"n"), 0);
    // Carol's report on the same deck remains.
    EXPECT_EQ(stored().size(), 1);
}

// Counts are compared as text together with the deck's updated_at, so a view that altered the
// deck's time would fail the test as well.
TEST_F(PublishingTest, AViewCountsOncePerViewerAndDayAndOnlyForPublicDecks)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const RestUser cyd = userNamed(QStringLiteral("cyd"));
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("pub")},
                               {QStringLiteral("name"), QStringLiteral("Public")},
                               {QStringLiteral("is_public"), true}},
                   QJsonObject{{QStringLiteral("id"), QStringLiteral("priv")},
                               {QStringLiteral("name"), QStringLiteral("Private")}}});
    // Gives name, views, copies and time in one line, such as Public 0 0 followed by the time. It
    // is read as Ada, the owner of both decks.
    const auto counts = [&](const QString& deck) {
        const QJsonObject row =
            rows(QStringLiteral("decks?select=name,view_count,copy_count,updated_at&id=eq.") + deck,
                 ada)
                .first()
                .toObject();
        return QStringLiteral("%1 %2 %3 %4")
            .arg(row.value(QStringLiteral("name")).toString())
            .arg(row.value(QStringLiteral("view_count")).toInt())
            .arg(row.value(QStringLiteral("copy_count")).toInt())
            .arg(row.value(QStringLiteral("updated_at")).toString());
    };
    const QString publicBefore = counts(QStringLiteral("pub"));
    const QString privateBefore = counts(QStringLiteral("priv"));
    // Expects 204 for every deck, private and unknown ones included, so the reply does not tell
    // whether a view was counted.
    const auto view = [&](const RestUser& caller, const char* deck) {
        const QJsonObject argument{{QStringLiteral("p_deck_id"), QLatin1String(deck)}};
        EXPECT_EQ(rpc(QStringLiteral("increment_deck_view"), argument, caller).status, 204);
    };

    // Bob, Ada and the callers without a user (one viewer together) count once each, however
    // often they come back the same day.
    for (int round = 0; round < 3; ++round) {
        // Three rounds by three callers make nine calls for the public deck, but only three
        // distinct viewers. The owner is one of them, so her own view counts.
        for (const RestUser& caller : {bob, m_anon, ada}) {
            for (const char* deck : {"pub", "priv", "nope"}) {
                view(caller, deck);
            }
        }
    }
    // Only the start of the line is replaced, so the time behind it has to be the same as before
    // the views.
    EXPECT_EQ(
        counts(QStringLiteral("pub")),
        QString(publicBefore).replace(QStringLiteral("Public 0 0"), QStringLiteral("Public 3 0")));
    EXPECT_EQ(counts(QStringLiteral("priv")), privateBefore);

    // The next day they count again; yesterday's views are not kept.
    database()->exec(QStringLiteral("update publishing.deck_views set day = day - 1"));
    // Bob counts again because his earlier view now lies a day back, Cyd is new, and Bob's second
    // call today adds nothing: 3 + 2 = 5.
    view(bob, "pub");
    view(cyd, "pub");
    view(bob, "pub");
    EXPECT_TRUE(counts(QStringLiteral("pub")).startsWith(QStringLiteral("Public 5 0")));
    // The views moved back by a day are gone once new ones have been recorded. The limit is the
    // current day in UTC.
    EXPECT_EQ(database()
                  ->exec(QStringLiteral("select count(*) as n from publishing.deck_views where "
                                        "day < (now() at time zone 'UTC')::date"))
                  .integer(0, u"n"),
              0);
}

// The count follows decks that name a public deck as their origin, at most one per user, and not
// the calls that announce a copy.
TEST_F(PublishingTest, ACopyCountsWhenAUserAddsARealCopy)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const RestUser cyd = userNamed(QStringLiteral("cyd"));
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("pub")},
                               {QStringLiteral("is_public"), true}},
                   QJsonObject{{QStringLiteral("id"), QStringLiteral("priv")}}});
    // Read as Ada, who owns both decks and can therefore see the private one's figure too.
    const auto copies = [&](const QString& deck) {
        return rows(QStringLiteral("decks?select=copy_count&id=eq.") + deck, ada)
            .first()
            .toObject()
            .value(QStringLiteral("copy_count"))
            .toInt();
    };
    // A copy is a deck of the user's own whose origin is public: followed by the id of the deck it
    // was taken from.
    const auto copy = [&](const RestUser& who, const QString& id, const QString& origin) {
        addDecks(who,
                 {QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("origin"), QStringLiteral("public:") + origin}}});
    };

    // The call alone changes nothing, however often it comes.
    for (int i = 0; i < 5; ++i) {
        // The private deck answers 204 like the public one, so the reply does not show which of
        // them may be copied.
        for (const char* deck : {"pub", "priv"}) {
            EXPECT_EQ(rpc(QStringLiteral("increment_deck_copy"),
                          {{QStringLiteral("p_deck_id"), QLatin1String(deck)}}, bob)
                          .status,
                      204);
        }
    }
    EXPECT_EQ(copies(QStringLiteral("pub")), 0);

    // A copy in Bob's library counts, once however many he makes; Cyd's counts as well when
    // her deck takes the origin later, through the App's upsert.
    copy(bob, QStringLiteral("bob-1"), QStringLiteral("pub"));
    EXPECT_EQ(copies(QStringLiteral("pub")), 1);
    copy(bob, QStringLiteral("bob-2"), QStringLiteral("pub"));
    // Any success status will do here. Bob's copies must really be gone before he makes a third
    // one.
    ASSERT_LT(rest("DELETE", QStringLiteral("decks?id=in.(bob-1,bob-2)"), bob).status, 300);
    copy(bob, QStringLiteral("bob-3"), QStringLiteral("pub"));
    // Still 1 after a second copy, the deletion of both and a third: deleting copies neither
    // lowers the count nor lets the same user count again.
    EXPECT_EQ(copies(QStringLiteral("pub")), 1);
    // Saved without an origin at first, so this deck counts for nothing until the upsert below
    // adds one. That tests a change to an existing row, where Bob's copies were new rows.
    addDecks(cyd, {QJsonObject{{QStringLiteral("id"), QStringLiteral("cyd-1")}}});
    Reply reply =
        rest("POST", QStringLiteral("decks?on_conflict=id"), cyd,
             QJsonValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("cyd-1")},
                                    {QStringLiteral("origin"), QStringLiteral("public:pub")}}),
             {m_merge});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(copies(QStringLiteral("pub")), 2);

    // No count for a deck that is not public, for the owner's own copy, or for an origin
    // naming nothing.
    copy(cyd, QStringLiteral("cyd-2"), QStringLiteral("priv"));
    copy(ada, QStringLiteral("ada-1"), QStringLiteral("pub"));
    copy(cyd, QStringLiteral("cyd-3"), QStringLiteral("nope"));
    // Checked after all three copies, as each of them must be accepted as a deck and yet leave
    // both counts alone.
    EXPECT_EQ(copies(QStringLiteral("priv")), 0);
    EXPECT_EQ(copies(QStringLiteral("pub")), 2);
    // The owner's figures follow.
    EXPECT_EQ(rows(QStringLiteral("deck_analytics?select=copy_count&deck_id=eq.pub"), ada),
              (QJsonArray{QJsonObject{{QStringLiteral("copy_count"), 2}}}));
}

// Sends arguments that the functions must refuse with 400, then checks that neither the counters
// nor the decks have moved.
TEST_F(PublishingTest, BadArgumentsAreRefusedAndChangeNothing)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    addDecks(ada, {QJsonObject{{QStringLiteral("id"), QStringLiteral("pub")},
                               {QStringLiteral("is_public"), true}}});
    struct Case {
        const char* function;
        QByteArray body;
    };
    // The bounds lie just outside what is accepted: sizes 0 and 101 fail where 100 works, and a
    // query fails at 201 characters or at 11 different words. The long page number does not fit a
    // 32-bit integer. Required ids may not be null, blank or absent, argument names that a
    // function does not have are refused, and so is a bare array.
    const Case cases[] = {
        {"search_public_content", R"({"p_page":-1})"},
        {"search_public_content", R"({"p_page_size":0})"},
        {"search_public_content", R"({"p_page_size":101})"},
        {"search_public_content", R"({"p_page":"first"})"},
        {"search_public_content", R"({"p_page":1.5})"},
        {"search_public_content", R"({"p_page":99999999999})"},
        {"search_public_content", R"({"p_content_type":"video"})"},
        {"search_public_content", R"({"p_content_type":"deck'; drop table decks; --"})"},
        {"search_public_content", R"({"p_sort":"name"})"},
        // A query's words and length are bounded: each word costs a pass over every row.
        {"search_public_content", R"({"p_query":")" + QByteArray(201, 'a') + R"("})"},
        {"search_public_content", R"({"p_query":"a b c d e f g h i j k"})"},
        {"get_public_artifact", R"({"p_id":null})"},
        {"get_public_artifact", R"({"p_id":" "})"},
        {"get_public_artifact", R"({})"},
        {"increment_deck_view", R"({"p_deck_id":null})"},
        {"increment_deck_view", R"({"p_deck_id":""})"},
        {"increment_deck_view", R"({"deck_id":"pub"})"},
        {"increment_deck_copy", R"({"p_deck_id":"pub","p_by":5})"},
        {"increment_deck_copy", R"(["pub"])"},
    };
    for (const Case& c : cases) {
        // The body goes out as raw bytes, which allows shapes that an object of named arguments
        // cannot have, such as the array in the last case.
        const Reply reply =
            rest("POST", QStringLiteral("rpc/") + QLatin1String(c.function), ada, c.body);
        EXPECT_EQ(reply.status, 400)
            << c.function << ' ' << c.body.constData() << ' ' << reply.body.toStdString();
    }
    // A page far beyond the end is simply empty.
    EXPECT_TRUE(rpcRows(QStringLiteral("search_public_content"),
                        search(QString(), {}, {}, {}, 2'000'000'000, 100), ada)
                    .isEmpty());
    // The refused increment calls named this deck in several ways, so both of its counters must
    // still be 0.
    const QJsonObject deck =
        rows(QStringLiteral("decks?select=view_count,copy_count&id=eq.pub"), ada)
            .first()
            .toObject();
    EXPECT_EQ(deck.value(QStringLiteral("view_count")).toInt(), 0);
    EXPECT_EQ(deck.value(QStringLiteral("copy_count")).toInt(), 0);
    // The deck from the start is still there and is the only one.
    EXPECT_EQ(rows(QStringLiteral("decks"), ada).size(), 1);
}

} // namespace
} // namespace tavora::backend::test
