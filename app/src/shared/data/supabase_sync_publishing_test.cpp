/*
 * Runs the publishing side of SupabaseSync over HTTP against the test backend: artifacts are
 * uploaded, published again, downloaded and taken down, while public sets are searched, read,
 * reported and hidden by blocking their owner. Tests on the fixture create users, each with an own
 * engine and directory, take the sync service from that engine, and check outcomes through the
 * service, direct table reads and plain file downloads. The engine's clock supplies the time that
 * goes into storage paths, so a test that publishes the same source twice advances it in between.
 * The name, title and paging rules need no user and are tested on their own.
 */
#include "src/shared/data/supabase_sync.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <chrono>
#include <map>

#include "src/core/log.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/supabase_library_backend.h"

namespace tavora::test {
namespace {

using namespace std::chrono_literals;

QStringList textsOf(const QList<Json>& rows, std::string_view key)
{
    QStringList texts;
    for (const Json& row : rows)
        texts << (row.contains(key) && row.at(key).is_string() ? toQString(row.at(key))
                                                               : QStringLiteral("<none>"));
    return texts;
}

// Owns the users a test creates and hands out references to their engines. The engines are held by
// unique_ptr, so a reference taken for the first user stays valid when a second one makes the
// vector grow. The static helpers take the engine as an argument, which decides whose session a
// request runs under.
class PublishingTest : public BackendClientTestBase {
protected:
    // A signed-in user on a device of his own (own preferences, so his own session).
    ClientEngine& user(const QString& email)
    {
        auto& dir = m_userDirs.emplace_back(std::make_unique<QTemporaryDir>());
        const AppPaths own = AppPaths::under(dir->path());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a reference.
        EXPECT_TRUE(own.ensureExist());
        auto& engine = m_engines.emplace_back(std::make_unique<ClientEngine>(email, own, settings));
        await(engine->client->signUp(email, QStringLiteral("pass-word-1")));
        return *engine;
    }

    // Initializes the client but never signs up, so there is no session. Don't pass the result to
    // uid().
    ClientEngine& signedOut()
    {
        auto& engine = m_engines.emplace_back(makeEngine(QStringLiteral("nobody")));
        await(engine->client->initialize());
        return *engine;
    }

    static SupabaseSync& sync(ClientEngine& engine)
    {
        return engine.context.service<SupabaseSync>();
    }

    // Dereferences the current session without a check, so the engine must come from user().
    static QString uid(ClientEngine& engine) { return engine.client->currentSession()->user.id; }

    // The id is part of the bytes, so notes with different ids have different files, while two
    // calls with the same id give equal bytes. A test that must tell two versions apart sets its
    // own bytes. The search text contains a word that is not in the title, which lets the search
    // test prove that this field is searched.
    static ArtifactPublication note(const QString& id,
                                    const QString& title = QStringLiteral("Cells"))
    {
        ArtifactPublication p;
        p.bytes = QByteArrayLiteral("PK note bundle of ") + id.toUtf8();
        p.fileName = title + QStringLiteral(".vidazurero");
        p.itemCounts.insert(QStringLiteral("total"), 1);
        p.itemCounts.insert(QStringLiteral("notes"), 1);
        p.mimeType = QStringLiteral("application/zip");
        p.searchText = QStringLiteral("mitochondria membrane");
        p.sourceId = id;
        p.sourceType = QStringLiteral("note");
        p.title = title;
        return p;
    }

    // Starts from a note and replaces what makes it a folder. The counts are cleared before they
    // are filled, so none of the note's entries can linger; the total of 3 is 2 sets, 1 note and 0
    // mind maps.
    static ArtifactPublication folder(const QString& id)
    {
        ArtifactPublication p = note(id, QStringLiteral("Biology folder"));
        p.fileName = QStringLiteral("Biology.mirelfolder");
        p.sourceType = QStringLiteral("folder");
        p.itemCounts = {};
        p.itemCounts.insert(QStringLiteral("total"), 3);
        p.itemCounts.insert(QStringLiteral("sets"), 2);
        p.itemCounts.insert(QStringLiteral("notes"), 1);
        p.itemCounts.insert(QStringLiteral("mindmaps"), 0);
        return p;
    }

    // Reads a table directly, past SupabaseSync, with the session of the given engine. The query
    // is taken as a ready query string, so a caller must percent-encode values that hold reserved
    // characters.
    static QList<Json> select(ClientEngine& engine, const QString& table, const QString& query)
    {
        const HttpReply reply = await(engine.client->sendChecked(
            "GET", QStringLiteral("/rest/v1/") + table, QUrlQuery(query)));
        QList<Json> rows;
        for (const Json& row : parseJson(reply.body))
            rows.append(row);
        return rows;
    }

    // Takes a single object or an array of objects; either goes out as one POST. It bypasses the
    // checks of SupabaseSync, which lets tests store content that the service itself would refuse.
    static void insert(ClientEngine& engine, const QString& table, const Json& rows)
    {
        await(engine.client->sendChecked("POST", QStringLiteral("/rest/v1/") + table, {},
                                         QByteArray::fromStdString(dumpJson(rows))));
    }

    // Sends no owner. The tests that block the owner's user id and then expect the set to vanish
    // depend on the backend filling it in from the session.
    static void insertDeck(ClientEngine& engine, const QString& id, bool isPublic,
                           const QString& name = QStringLiteral("Deck"))
    {
        Json row = Json::object();
        row["id"] = toJson(id);
        row["name"] = toJson(name);
        row["is_public"] = isPublic;
        insert(engine, QStringLiteral("decks"), row);
    }

    // The published row as everybody reads it.
    static Json artifactRow(ClientEngine& engine, const QString& sourceType, const QString& id)
    {
        // The source id is encoded because ids such as "doc/1 a" contain a slash and a space. The
        // lookup uses the raw id, not the underscore form found in storage paths.
        const QList<Json> rows = select(engine, QStringLiteral("public_artifacts"),
                                        QStringLiteral("select=*&source_type=eq.") + sourceType +
                                            QStringLiteral("&source_id=eq.") +
                                            QString::fromLatin1(QUrl::toPercentEncoding(id)));
        // Null when nothing is published, so a test should check is_object() before it relies on
        // the columns.
        return rows.isEmpty() ? Json() : rows.first();
    }

    // A plain GET of an address, as a browser opens a public file.
    static int plainGetStatus(const QUrl& url, QByteArray* body = nullptr)
    {
        // A fresh manager carries no session, so the request shows what a stranger gets. It also
        // owns the reply, which is why the status and body must be read before this function
        // returns.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        runUntil([reply] { return reply->isFinished(); });
        // Without an HTTP answer the attribute is unset and toInt() gives 0, so a failed
        // connection never looks like a 200.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body)
            *body = reply->readAll();
        reply->deleteLater();
        return status;
    }

    // The sync service only builds the address here; the request itself is anonymous. Anything but
    // 200 counts as not stored, so a false result alone doesn't say why the file could not be
    // read.
    bool fileIsStored(ClientEngine& engine, const QString& objectPath)
    {
        return plainGetStatus(sync(engine).publicArtifactUrl(objectPath)) == 200;
    }

    // Declared before the engines on purpose: members are destroyed in reverse order, so each
    // engine is gone before the directory it works in is deleted.
    std::vector<std::unique_ptr<QTemporaryDir>> m_userDirs;
    std::vector<std::unique_ptr<ClientEngine>> m_engines;
};

TEST(PublishingRules, NamesTitlesAndPagingFollowTheirRules)
{
    const std::map<QString, QString> fileNames{
        {QStringLiteral("Cells: part 1?.vidazurero"), QStringLiteral("Cells_ part 1_.vidazurero")},
        {QStringLiteral("a\\b/c:d*e?f\"g<h>i|j.zip"), QStringLiteral("a_b_c_d_e_f_g_h_i_j.zip")},
        {QStringLiteral("Übung #2 (final) 100%.mirel"),
         QStringLiteral("Übung #2 (final) 100%.mirel")},
        {QStringLiteral(".."), QStringLiteral("..")},
    };
    for (const auto& [given, safe] : fileNames)
        EXPECT_EQ(safeArtifactFileName(given), safe) << given.toStdString();

    // Stricter than file names, since the id is a whole path segment: everything except ASCII
    // letters, digits, hyphen and underscore is replaced. Dots go too, so "../x" turns into "___x"
    // and cannot climb.
    const std::map<QString, QString> sourceIds{
        {QStringLiteral("doc/1 a"), QStringLiteral("doc_1_a")},
        {QStringLiteral("Ab-9_z"), QStringLiteral("Ab-9_z")},
        {QStringLiteral("../x"), QStringLiteral("___x")},
        {QStringLiteral("ä😀"), QStringLiteral("___")}, // one per UTF-16 unit
    };
    for (const auto& [given, safe] : sourceIds)
        EXPECT_EQ(safeArtifactSourceId(given), safe) << given.toStdString();

    // The path is user, type, cleaned id, then microseconds and cleaned file name joined by a
    // hyphen. The time gives every later upload of the same source a new path.
    EXPECT_EQ(publicArtifactObjectPath(QStringLiteral("u1"), QStringLiteral("note"),
                                       QStringLiteral("doc/1 a"), 1718000000123456,
                                       QStringLiteral("My: notes.vidazurero")),
              QStringLiteral("u1/note/doc_1_a/1718000000123456-My_ notes.vidazurero"));
    EXPECT_EQ(publishedArtifactKey(u"folder", u"f1"), QStringLiteral("folder:f1"));

    EXPECT_EQ(publishedArtifactTitle(u"  Cells \n"), QStringLiteral("Cells"));
    EXPECT_EQ(publishedArtifactTitle(u"   "), QStringLiteral("Untitled"));
    EXPECT_EQ(publishedArtifactTitle(QString(600, u'x')), QString(500, u'x'));
    // An emoji at the cut stays whole.
    const QString emojiTitle = QString(499, u'x') + QStringLiteral("😀😀");
    // The limit counts characters, not UTF-16 units. The input has 499 + 2 + 2 = 503 units; the
    // result keeps 499 letters and one emoji, which is 500 characters but 501 units. Cutting at
    // 500 units would leave half a surrogate pair.
    EXPECT_EQ(publishedArtifactTitle(emojiTitle), QString(499, u'x') + QStringLiteral("😀"));

    struct Paging {
        int page;
        std::int64_t total;
        bool hasMore;
    };
    // Pages count from 0 and hold 30 rows, so there is more when (page + 1) * 30 is below the
    // total. Page 1 of 60 ends at exactly 60 and is the last; with 61 one row remains.
    for (const Paging& c : {Paging{0, 31, true}, Paging{1, 60, false}, Paging{0, 30, false},
                            Paging{1, 61, true}, Paging{0, 0, false}})
        EXPECT_EQ(publicContentHasMore(c.page, c.total), c.hasMore) << c.page << " " << c.total;
}

// Follows one note through two publications. The row, its id and therefore the share URL stay the
// same, while each publication adds a revision and a file under a new path.
TEST_F(PublishingTest, PublishingAgainKeepsTheUrlAndAddsARevision)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    SupabaseSync& s = sync(lena);
    // The padded title and the colon and question mark in the file name show that publishArtifact
    // cleans its input itself; callers pass raw text.
    ArtifactPublication first = note(QStringLiteral("doc/1 a"), QStringLiteral("  Cells  "));
    first.fileName = QStringLiteral("Cells: 1?.vidazurero");
    first.description = QStringLiteral("Chapter one");
    const QString url = await(s.publishArtifact(first));

    const Json row = artifactRow(lena, QStringLiteral("note"), QStringLiteral("doc/1 a"));
    ASSERT_TRUE(row.is_object());
    const QString id = toQString(row["id"]);
    // The row id is the last segment of the share URL. Other tests rely on this when they take the
    // id with section(u'/', -1).
    EXPECT_EQ(url, QStringLiteral("https://tavora.test/#/public/") + id);
    EXPECT_EQ(url, s.publicArtifactShareUrl(id));
    EXPECT_EQ(toQString(row["title"]), QStringLiteral("Cells"));
    EXPECT_EQ(toQString(row["description"]), QStringLiteral("Chapter one"));
    EXPECT_EQ(toQString(row["file_name"]), QStringLiteral("Cells_ 1_.vidazurero"));
    EXPECT_EQ(toQString(row["mime_type"]), QStringLiteral("application/zip"));
    EXPECT_EQ(toQString(row["search_text"]), QStringLiteral("mitochondria membrane"));
    EXPECT_EQ(dumpJson(row["item_counts"]), R"({"notes":1,"total":1})");
    const QString firstPath = toQString(row["storage_path"]);
    // Works only because the clock stands still until advance() is called: the time read here is
    // the same one publishArtifact put into the path.
    const QString micros = QString::number(lena.clock->nowUtc().microsecondsSinceEpoch());
    EXPECT_EQ(firstPath, uid(lena) + QStringLiteral("/note/doc_1_a/") + micros +
                             QStringLiteral("-Cells_ 1_.vidazurero"));
    // Compared as a point in time, since the backend may write the same time as a different text.
    EXPECT_EQ(Timestamp::parse(toQString(row["updated_at"]))->microsecondsSinceEpoch(),
              lena.clock->now().microsecondsSinceEpoch());

    QByteArray body;
    EXPECT_EQ(plainGetStatus(s.publicArtifactUrl(firstPath), &body), 200);
    EXPECT_EQ(body, first.bytes);

    // Adds 1,500,000 microseconds to the time in the next path. Without a step both uploads would
    // have the same time.
    lena.clock->advance(1500ms);
    ArtifactPublication second = note(QStringLiteral("doc/1 a"), QString(600, u'T'));
    second.bytes = QByteArrayLiteral("second version");
    second.fileName = QStringLiteral("Cells.vidazurero");
    // Publishing is keyed by user, source type and source id, so the changed title, bytes and file
    // name don't lead to a new URL.
    EXPECT_EQ(await(s.publishArtifact(second)), url);

    // Revisions come newest first and keep the title and file name of their own publication, so
    // the first entry has the cut title and the second still says "Cells".
    const QList<Json> revisions =
        await(s.loadPublishedArtifactRevisions(QStringLiteral("doc/1 a")));
    ASSERT_EQ(revisions.size(), 2);
    EXPECT_EQ(revisions[0]["revision"], 2);
    EXPECT_EQ(revisions[1]["revision"], 1);
    EXPECT_EQ(toQString(revisions[0]["title"]), QString(500, u'T'));
    EXPECT_EQ(toQString(revisions[1]["title"]), QStringLiteral("Cells"));
    EXPECT_EQ(toQString(revisions[1]["file_name"]), QStringLiteral("Cells_ 1_.vidazurero"));
    QStringList columns;
    for (auto it = revisions[0].begin(); it != revisions[0].end(); ++it)
        columns << QString::fromStdString(it.key());
    // Sorted so that the check doesn't depend on the order of keys in the answer. The list is
    // exact: a column added to the revisions, such as the storage path, would fail here.
    columns.sort();
    EXPECT_EQ(columns.join(u','), QStringLiteral("created_at,description,file_name,id,item_counts,"
                                                 "mime_type,revision,title"));

    // The newest file is the publication's; the first one is still there.
    const QString secondPath = toQString(
        artifactRow(lena, QStringLiteral("note"), QStringLiteral("doc/1 a"))["storage_path"]);
    EXPECT_NE(secondPath, firstPath);
    EXPECT_EQ(await(s.downloadPublicArtifact(secondPath)), QByteArrayLiteral("second version"));
    EXPECT_EQ(await(s.downloadPublicArtifact(firstPath)), first.bytes);
    // A file past the reader's cap is refused, not read whole.
    EXPECT_EQ(await(errorOf(s.downloadPublicArtifact(secondPath, 4))),
              QStringLiteral("The download is larger than allowed"));
    EXPECT_EQ(await(s.downloadPublicArtifact(secondPath, 14)), QByteArrayLiteral("second version"));

    // Anybody opens it by its id, signed in or not.
    const auto opened = await(sync(signedOut()).fetchPublicArtifact(id));
    ASSERT_TRUE(opened);
    EXPECT_EQ(toQString((*opened)["storage_path"]), secondPath);
    // Opened by id, the row also answers to content_type and name, the keys that the search
    // results use, and not just to source_type and title.
    EXPECT_EQ(toQString((*opened)["content_type"]), QStringLiteral("note"));
    EXPECT_EQ(toQString((*opened)["name"]), QString(500, u'T'));

    // A path from a row that climbs out of the bucket is refused.
    EXPECT_EQ(await(errorOf(s.downloadPublicArtifact(
                  uid(lena) + QStringLiteral("/../../../../rest/v1/decks")))),
              QStringLiteral("Invalid file path"));

    // Other notes and other users have no revisions of it.
    EXPECT_TRUE(await(s.loadPublishedArtifactRevisions(QStringLiteral("doc"))).isEmpty());
    // Bob asks for exactly the id Lena used. The empty answer shows that revisions are looked up
    // for the signed-in user and not by source id alone.
    ClientEngine& bob = user(QStringLiteral("bob@example.com"));
    EXPECT_TRUE(
        await(sync(bob).loadPublishedArtifactRevisions(QStringLiteral("doc/1 a"))).isEmpty());
}

// Keys have the form type:id and cover all of the user's publications. The share URL lookup takes
// just an id and considers folders only, so its caller can't use it for a note.
TEST_F(PublishingTest, KeysAndFolderShareUrlsListTheUsersPublications)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    SupabaseSync& s = sync(lena);
    EXPECT_TRUE(await(s.loadMyPublishedArtifactKeys()).isEmpty());
    EXPECT_FALSE(await(s.loadPublishedArtifactShareUrl(QStringLiteral("f1"))));

    await(s.publishArtifact(note(QStringLiteral("d1"))));
    const QString folderUrl = await(s.publishArtifact(folder(QStringLiteral("f1"))));
    EXPECT_EQ(await(s.loadMyPublishedArtifactKeys()),
              QSet<QString>({QStringLiteral("note:d1"), QStringLiteral("folder:f1")}));
    EXPECT_EQ(await(s.loadPublishedArtifactShareUrl(QStringLiteral("f1"))), folderUrl);
    // A note of the same id is no folder.
    EXPECT_FALSE(await(s.loadPublishedArtifactShareUrl(QStringLiteral("d1"))));

    ClientEngine& bob = user(QStringLiteral("bob@example.com"));
    EXPECT_TRUE(await(sync(bob).loadMyPublishedArtifactKeys()).isEmpty());
    EXPECT_FALSE(await(sync(bob).loadPublishedArtifactShareUrl(QStringLiteral("f1"))));
}

TEST_F(PublishingTest, UnpublishingRemovesEveryFileAndTheRow)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    SupabaseSync& s = sync(lena);
    const QString url = await(s.publishArtifact(note(QStringLiteral("d1"))));
    const QString id = url.section(u'/', -1);
    const QString firstPath =
        toQString(artifactRow(lena, QStringLiteral("note"), QStringLiteral("d1"))["storage_path"]);
    // One millisecond is enough to change the microseconds in the path, so the note ends up with
    // two stored files.
    lena.clock->advance(1ms);
    await(s.publishArtifact(note(QStringLiteral("d1"))));
    const QString secondPath =
        toQString(artifactRow(lena, QStringLiteral("note"), QStringLiteral("d1"))["storage_path"]);
    // A second note that must survive: it shows that the take-down is limited to the given source
    // id.
    await(s.publishArtifact(note(QStringLiteral("d2"))));

    // The row names only the newest file, yet both must go. The removal therefore has to cover the
    // files of earlier publications as well.
    await(s.unpublishArtifact(QStringLiteral("d1"), QStringLiteral("note")));
    EXPECT_FALSE(fileIsStored(lena, firstPath));
    EXPECT_FALSE(fileIsStored(lena, secondPath));
    EXPECT_FALSE(await(errorOf(s.downloadPublicArtifact(secondPath))).isEmpty());
    EXPECT_FALSE(await(s.fetchPublicArtifact(id)));
    EXPECT_TRUE(await(s.loadPublishedArtifactRevisions(QStringLiteral("d1"))).isEmpty());
    EXPECT_EQ(await(s.loadMyPublishedArtifactKeys()), QSet<QString>{QStringLiteral("note:d2")});

    // Nothing published: no error, and no storage call.
    QStringList paths;
    // The connection ends with this object. It is declared after the list the lambda writes to, so
    // it is destroyed first and no late reply can touch a dead list.
    QObject probe;
    QObject::connect(&lena.client->network(), &QNetworkAccessManager::finished, &probe,
                     [&paths](QNetworkReply* reply) { paths << reply->url().path(); });
    // The row delete is sent even when the look-up finds nothing, which accounts for two requests
    // to the same table.
    await(s.unpublishArtifact(QStringLiteral("never"), QStringLiteral("mindmap")));
    // The look-up and the row delete.
    EXPECT_EQ(paths, QStringList(2, QStringLiteral("/rest/v1/public_artifacts")));
}

TEST_F(PublishingTest, MakingPrivateByIdIsForThePublisherOnly)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    ClientEngine& bob = user(QStringLiteral("bob@example.com"));
    const QString url = await(sync(lena).publishArtifact(folder(QStringLiteral("f1"))));
    const QString id = url.section(u'/', -1);
    const QString path = toQString(
        artifactRow(lena, QStringLiteral("folder"), QStringLiteral("f1"))["storage_path"]);

    // Somebody else's publication and an id that doesn't exist give the same message, so the
    // answer doesn't reveal which of the two it was.
    EXPECT_EQ(await(errorOf(sync(bob).unpublishArtifactById(id))),
              QStringLiteral("This publication is not owned by the signed-in user."));
    EXPECT_EQ(await(errorOf(sync(lena).unpublishArtifactById(QStringLiteral("no-such-id")))),
              QStringLiteral("This publication is not owned by the signed-in user."));
    // Both the file and the row are checked, because a refusal that came halfway would leave one
    // without the other.
    EXPECT_TRUE(fileIsStored(lena, path));
    EXPECT_TRUE(await(sync(bob).fetchPublicArtifact(id)));

    await(sync(lena).unpublishArtifactById(id));
    EXPECT_FALSE(fileIsStored(lena, path));
    EXPECT_FALSE(await(sync(bob).fetchPublicArtifact(id)));
    EXPECT_FALSE(await(sync(lena).loadPublishedArtifactShareUrl(QStringLiteral("f1"))));
}

TEST_F(PublishingTest, RefusedWritesLeaveNoFileBehindAndAFailedRemovalKeepsThePublication)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    SupabaseSync& s = sync(lena);

    // The backend refuses negative counts, after the upload.
    ArtifactPublication bad = note(QStringLiteral("d1"));
    // Replaces the note's total of 1. Nothing in the client stops it, so the file is already
    // uploaded when the row is refused.
    bad.itemCounts.insert(QStringLiteral("total"), -1);
    // No row will hold this path, so the test works it out with the same function and the same
    // unmoved clock that publishArtifact uses.
    const QString badPath =
        publicArtifactObjectPath(uid(lena), QStringLiteral("note"), QStringLiteral("d1"),
                                 lena.clock->nowUtc().microsecondsSinceEpoch(), bad.fileName);
    EXPECT_FALSE(await(errorOf(s.publishArtifact(bad))).isEmpty());
    // publishArtifact has to delete its own upload when writing the row fails; otherwise the file
    // would stay public with no row pointing to it.
    EXPECT_FALSE(fileIsStored(lena, badPath));
    EXPECT_TRUE(await(s.loadMyPublishedArtifactKeys()).isEmpty());

    // An upload that is refused writes no row.
    ArtifactPublication unnamed = note(QString());
    EXPECT_FALSE(await(errorOf(s.publishArtifact(unnamed))).isEmpty());
    EXPECT_TRUE(await(s.loadMyPublishedArtifactKeys()).isEmpty());

    // A removal the storage refuses stops the take-down before the row goes.
    const QString url = await(s.publishArtifact(note(QStringLiteral("d2"))));
    const QString goodPath =
        toQString(artifactRow(lena, QStringLiteral("note"), QStringLiteral("d2"))["storage_path"]);
    // Writes a climbing path straight into the row, which publishArtifact would never produce, to
    // make the storage removal fail.
    await(lena.client->sendChecked(
        "PATCH", QStringLiteral("/rest/v1/public_artifacts"),
        QUrlQuery(QStringLiteral("source_id=eq.d2")),
        QByteArray::fromStdString(
            dumpJson(Json{{"storage_path", toJson(uid(lena) + QStringLiteral("/../x"))}}))));
    // Files are removed first and the row last. With the order reversed, a failed removal would
    // leave public files that the user can no longer find or take down.
    EXPECT_FALSE(await(errorOf(s.unpublishArtifact(QStringLiteral("d2"), QStringLiteral("note"))))
                     .isEmpty());
    EXPECT_TRUE(await(s.fetchPublicArtifact(url.section(u'/', -1))));
    EXPECT_TRUE(fileIsStored(lena, goodPath));
    EXPECT_EQ(await(s.loadMyPublishedArtifactKeys()), QSet<QString>{QStringLiteral("note:d2")});
}

TEST_F(PublishingTest, BlockedPhrasesStopAPublicationBeforeAnyRequestAndTheBackendToo)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    SupabaseSync& s = sync(lena);
    const QString exportMessage = kExportConflictMessage.toString();
    const QString phrase = QStringLiteral("Buy-Followers now");
    QSignalSpy requests(&lena.client->network(), &QNetworkAccessManager::finished);
    // A pointer to member puts the phrase into one field at a time while the others keep harmless
    // values, so each round proves that this one field is checked.
    for (QString ArtifactPublication::*field :
         {&ArtifactPublication::title, &ArtifactPublication::description,
          &ArtifactPublication::fileName, &ArtifactPublication::searchText}) {
        ArtifactPublication publication = note(QStringLiteral("d1"));
        publication.*field = phrase;
        EXPECT_EQ(await(errorOf(s.publishArtifact(publication))), exportMessage);
    }
    // The spy was created after sign-up and counts finished replies, so zero means that all four
    // refusals were decided locally, before the upload.
    EXPECT_EQ(requests.count(), 0);

    // A client that skips the check meets the backend's, with the same message.
    insertDeck(lena, QStringLiteral("deck"), false);
    Json card = Json::object();
    card["id"] = "card";
    card["deck_id"] = "deck";
    // The phrase is in the second answer option of a card, not in the set's name, so the backend's
    // check has to look inside the card's options. Storing it is fine while the set is private;
    // only going public is refused.
    card["options"] = Json::array({"a cell", toJson(phrase)});
    insert(lena, QStringLiteral("cards"), card);
    auto& library = lena.context.service<LibraryBackend>();
    EXPECT_EQ(await(errorOf(library.setPublished(QStringLiteral("deck"), true))),
              kSetCardsConflictMessage.toString());
    // Read back from the table, because the error alone wouldn't prove that the set stayed
    // private.
    const QList<Json> decks =
        select(lena, QStringLiteral("decks"), QStringLiteral("select=is_public&id=eq.deck"));
    ASSERT_EQ(decks.size(), 1);
    EXPECT_EQ(decks.first().at("is_public"), Json(false));
}

TEST_F(PublishingTest, SignedOutWritesFailWithTheirTextsAndReadsAreEmpty)
{
    ClientEngine& owner = user(QStringLiteral("lena@example.com"));
    insertDeck(owner, QStringLiteral("pub"), true);
    // Taken from the owner's engine now, as the signed-out engine has no session to read an id
    // from.
    const QString ownerId = uid(owner);
    const QString url = await(sync(owner).publishArtifact(note(QStringLiteral("d1"))));

    ClientEngine& nobody = signedOut();
    SupabaseSync& s = sync(nobody);
    // Created after signedOut() has finished initializing, so requests made at start-up aren't
    // counted.
    QSignalSpy requests(&nobody.client->network(), &QNetworkAccessManager::finished);
    EXPECT_EQ(await(errorOf(s.publishArtifact(note(QStringLiteral("d1"))))),
              QStringLiteral("Sign in to publish this export."));
    EXPECT_EQ(await(errorOf(s.unpublishArtifact(QStringLiteral("d1"), QStringLiteral("note")))),
              QStringLiteral("Sign in to unpublish this export."));
    EXPECT_EQ(await(errorOf(s.unpublishArtifactById(url.section(u'/', -1)))),
              QStringLiteral("Sign in to make this private."));
    EXPECT_EQ(await(errorOf(s.reportPublicDeck(QStringLiteral("pub"), QString(),
                                               QStringLiteral("spam_or_scam")))),
              QStringLiteral("Sign in to report public content."));
    EXPECT_EQ(await(errorOf(s.blockPublicDeckOwner(ownerId))),
              QStringLiteral("Sign in to block a user."));
    EXPECT_TRUE(await(s.loadPublishedArtifactRevisions(QStringLiteral("d1"))).isEmpty());
    EXPECT_TRUE(await(s.loadMyPublishedArtifactKeys()).isEmpty());
    EXPECT_FALSE(await(s.loadPublishedArtifactShareUrl(QStringLiteral("d1"))));
    // The five writes and the three reads of the user's own data all stop at the missing session.
    // The writes fail with their own texts, the reads answer empty without an error.
    EXPECT_EQ(requests.count(), 0);

    // Public reads work without a user.
    EXPECT_TRUE(await(s.fetchPublicArtifact(url.section(u'/', -1))));
    // The total spans all kinds of content: one public set and one note.
    EXPECT_EQ(await(s.fetchPublicContent(std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt))
                  .totalCount,
              2);
}

TEST_F(PublishingTest, PublicSearchPagesAndFilters)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    Json decks = Json::array();
    // 31 sets are one more than a page holds, so the second page has a single row. The ids run
    // from deck-00 to deck-30, and the first five sets have the subject Biology.
    for (int i = 0; i < 31; ++i)
        decks.push_back(
            Json{{"id", QStringLiteral("deck-%1").arg(i, 2, 10, QChar(u'0')).toStdString()},
                 {"name", "Vocabulary"},
                 {"subject", i < 5 ? "Biology" : "French"},
                 {"is_public", true}});
    decks.push_back(Json{{"id", "private"}, {"name", "Vocabulary"}, {"is_public", false}});
    insert(lena, QStringLiteral("decks"), decks);
    await(sync(lena).publishArtifact(note(QStringLiteral("d1"))));

    ClientEngine& bob = user(QStringLiteral("bob@example.com"));
    SupabaseSync& s = sync(bob);
    const PublicContentPage first = await(
        s.fetchPublicContent(QStringLiteral("deck"), 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(first.decks.size(), 30);
    EXPECT_EQ(first.totalCount, 31);
    EXPECT_TRUE(first.hasMore);
    const PublicContentPage second = await(
        s.fetchPublicContent(QStringLiteral("deck"), 1, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(second.decks.size(), 1);
    EXPECT_EQ(second.totalCount, 31);
    EXPECT_FALSE(second.hasMore);
    QStringList all = textsOf(first.decks, "id") + textsOf(second.decks, "id");
    all.sort();
    EXPECT_EQ(all.size(), 31);
    // removeDuplicates() returns how many entries it dropped. Zero out of 30 + 1 means that the
    // pages don't overlap and together hold every public set.
    EXPECT_EQ(all.removeDuplicates(), 0);
    EXPECT_FALSE(all.contains(QStringLiteral("private")));

    // Sets published while the user pages on sort first: the page after the last row shown
    // neither repeats a row nor skips one, and counts only what was there to page through.
    Json later = Json::array();
    for (int i = 0; i < 3; ++i)
        later.push_back(Json{{"id", QStringLiteral("later-%1").arg(i).toStdString()},
                             {"name", "Vocabulary"},
                             {"is_public", true}});
    insert(lena, QStringLiteral("decks"), later);
    ASSERT_TRUE(first.next);
    // The cursor sets the starting point, so the page number stays 0. Paging by offset would go
    // wrong here: skipping 30 of the 34 sets passes the 3 new ones and 27 old ones, so the last 3
    // rows of the first page would appear again.
    const PublicContentPage after = await(s.fetchPublicContent(
        QStringLiteral("deck"), 0, std::nullopt, std::nullopt, std::nullopt, first.next, 30));
    EXPECT_EQ(textsOf(after.decks, "id"), textsOf(second.decks, "id"));
    EXPECT_EQ(after.totalCount, 31);
    EXPECT_FALSE(after.hasMore);
    EXPECT_FALSE(after.failed);
    // A search without the cursor sees the new sets: 31 + 3.
    const PublicContentPage fresh = await(
        s.fetchPublicContent(QStringLiteral("deck"), 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(fresh.totalCount, 34);

    // The text matches part of a name and the subject is compared without regard to case. Both
    // conditions must hold, which leaves the five Biology sets out of 34.
    const PublicContentPage biology = await(s.fetchPublicContent(
        std::nullopt, 0, QStringLiteral("vocab"), std::nullopt, QStringLiteral("biology")));
    EXPECT_EQ(biology.totalCount, 5);
    EXPECT_FALSE(biology.hasMore);

    // The title is "Cells", so this hit comes from the search text, again ignoring case. Notes are
    // returned in the same decks list and are told apart by content_type.
    const PublicContentPage notes = await(s.fetchPublicContent(
        QStringLiteral("note"), 0, QStringLiteral("MITOCHONDRIA"), std::nullopt, std::nullopt));
    ASSERT_EQ(notes.decks.size(), 1);
    EXPECT_EQ(toQString(notes.decks[0]["content_type"]), QStringLiteral("note"));
    EXPECT_EQ(notes.decks[0]["item_count"], 1);
    EXPECT_EQ(toQString(notes.decks[0]["file_name"]), QStringLiteral("Cells.vidazurero"));

    const PublicContentPage none = await(s.fetchPublicContent(
        std::nullopt, 0, QStringLiteral("nothing matches this"), std::nullopt, std::nullopt));
    EXPECT_TRUE(none.decks.isEmpty());
    EXPECT_EQ(none.totalCount, 0);

    // A refused search reads as an empty page.
    LogCapture log;
    const PublicContentPage refused = await(s.fetchPublicContent(
        QStringLiteral("poster"), 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(refused.decks.isEmpty());
    EXPECT_FALSE(refused.hasMore);
    EXPECT_EQ(refused.totalCount, 0);
    EXPECT_TRUE(refused.failed);
    // An empty result and a failed search have the same rows, total and hasMore. Only the failed
    // flag lets a caller tell them apart.
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ fetchPublicContent failed: ")));

    // Blocked owners are gone from the blocker's search only.
    await(s.blockPublicDeckOwner(uid(lena)));
    // Everything public so far belongs to Lena, so blocking her empties Bob's search completely.
    EXPECT_EQ(await(s.fetchPublicContent(std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt))
                  .totalCount,
              0);
    // 31 sets, the 3 published later and 1 note. The private set is not counted.
    EXPECT_EQ(
        await(sync(signedOut())
                  .fetchPublicContent(std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt))
            .totalCount,
        35);
}

TEST_F(PublishingTest, PublicCardsOnlyOfPublicSetsWhoseOwnerIsNotBlocked)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    insertDeck(lena, QStringLiteral("pub"), true);
    insertDeck(lena, QStringLiteral("priv"), false);
    // Four cards, of which two may be read: "gone" is deleted and "hidden" is in a private set.
    // The older card is listed first, so the expected order of new before old can't come from the
    // order of insertion.
    insert(lena, QStringLiteral("cards"),
           Json::array(
               {Json{{"id", "old"},
                     {"deck_id", "pub"},
                     {"prompt", "Q old"},
                     {"updated_at", "2024-01-01T00:00:00Z"}},
                Json{{"id", "new"},
                     {"deck_id", "pub"},
                     {"prompt", "Q new"},
                     {"updated_at", "2024-06-01T00:00:00Z"}},
                Json{{"id", "gone"}, {"deck_id", "pub"}, {"prompt", "Q gone"}, {"deleted", true}},
                Json{{"id", "hidden"}, {"deck_id", "priv"}, {"prompt", "Q"}}}));
    insert(lena, QStringLiteral("card_attachments"),
           Json{{"deck_id", "pub"},
                {"card_id", "new"},
                {"storage_key", "pub/new/a.png"},
                {"mime_type", "image/png"},
                {"side", "answer"}});

    const QList<Json> cards = await(sync(lena).fetchPublicDeckCards(QStringLiteral("pub")));
    EXPECT_EQ(textsOf(cards, "id"), QStringList({QStringLiteral("new"), QStringLiteral("old")}));
    ASSERT_FALSE(cards.isEmpty());
    // The comparison is exact: the attachment has just these four keys, and the label that was
    // never set arrives as null instead of being left out.
    EXPECT_EQ(
        dumpJson(cards[0]["card_attachments"]),
        R"([{"storage_key":"pub/new/a.png","mime_type":"image/png","side":"answer","label":null}])");
    // Neither card set these columns. The keys must be there all the same, so a reader can look
    // them up without checking for them first.
    EXPECT_TRUE(cards[0].contains("table_data"));
    EXPECT_TRUE(cards[0].contains("diagram_data"));
    EXPECT_TRUE(cards[0].contains("options"));
    // Private, also for its owner; unknown sets the same.
    EXPECT_TRUE(await(sync(lena).fetchPublicDeckCards(QStringLiteral("priv"))).isEmpty());
    EXPECT_TRUE(await(sync(lena).fetchPublicDeckCards(QStringLiteral("none"))).isEmpty());

    ClientEngine& bob = user(QStringLiteral("bob@example.com"));
    EXPECT_EQ(await(sync(bob).fetchPublicDeckCards(QStringLiteral("pub"))).size(), 2);
    await(sync(bob).blockPublicDeckOwner(uid(lena)));
    EXPECT_TRUE(await(sync(bob).fetchPublicDeckCards(QStringLiteral("pub"))).isEmpty());
    // Blocking twice keeps one row.
    await(sync(bob).blockPublicDeckOwner(uid(lena)));
    // The second block succeeds quietly, so a caller needn't check whether the user is blocked
    // already.
    EXPECT_EQ(select(bob, QStringLiteral("blocked_users"), QStringLiteral("select=*")).size(), 1);
    // Signed out there is nobody who blocked anyone.
    EXPECT_EQ(await(sync(signedOut()).fetchPublicDeckCards(QStringLiteral("pub"))).size(), 2);

    // Blocking oneself fails before any request.
    QSignalSpy requests(&lena.client->network(), &QNetworkAccessManager::finished);
    // The spy is created just before this call, because Lena's earlier requests went through the
    // same network object.
    EXPECT_EQ(await(errorOf(sync(lena).blockPublicDeckOwner(uid(lena)))),
              QStringLiteral("You cannot block yourself."));
    EXPECT_EQ(requests.count(), 0);
}

TEST_F(PublishingTest, ReportsAreOnePerUserAndSetAndKeepEarlierDetails)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    insertDeck(lena, QStringLiteral("pub"), true);
    insertDeck(lena, QStringLiteral("priv"), false);
    ClientEngine& bob = user(QStringLiteral("bob@example.com"));
    SupabaseSync& s = sync(bob);
    // Queries the table again on each call, with Bob's session, so every check sees the current
    // state and not a stored copy.
    const auto reports = [&] {
        return select(bob, QStringLiteral("public_deck_reports"),
                      QStringLiteral("select=reporter_id,deck_id,reason,details,status"));
    };

    // Details made up of blanks only are stored as null, not as an empty or blank text.
    await(
        s.reportPublicDeck(QStringLiteral("pub"), QStringLiteral("   "), QStringLiteral("other")));
    QList<Json> rows = reports();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]["details"].is_null());
    EXPECT_EQ(toQString(rows[0]["reporter_id"]), uid(bob));
    EXPECT_EQ(toQString(rows[0]["status"]), QStringLiteral("open"));

    await(s.reportPublicDeck(QStringLiteral("pub"), QStringLiteral("  adverts everywhere "),
                             QStringLiteral("spam_or_scam")));
    // The third report of the same set replaces the reason but has no details, so the trimmed text
    // of the second one stays. Writing the null through would wipe out what the user had
    // explained.
    await(s.reportPublicDeck(QStringLiteral("pub"), QString(), QStringLiteral("copyright")));
    rows = reports();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(toQString(rows[0]["reason"]), QStringLiteral("copyright"));
    EXPECT_EQ(toQString(rows[0]["details"]), QStringLiteral("adverts everywhere"));

    // The backend refuses reports of private sets and unknown reasons; the caller hears it.
    EXPECT_FALSE(await(errorOf(s.reportPublicDeck(QStringLiteral("priv"), QString(),
                                                  QStringLiteral("other"))))
                     .isEmpty());
    EXPECT_FALSE(await(errorOf(s.reportPublicDeck(QStringLiteral("pub"), QString(),
                                                  QStringLiteral("boring"))))
                     .isEmpty());
    // Neither refused report added a row to the one Bob already had.
    EXPECT_EQ(reports().size(), 1);
}

TEST_F(PublishingTest, DeletingAPublishedFolderTakesItsPublicationDown)
{
    // The engine's own unpublisher: nothing is set up for it.
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    FlashFolder f;
    f.id = QStringLiteral("f1");
    f.name = QStringLiteral("Biology");
    // Stores the folder in the cloud first, so that the deletion below has a real row to remove.
    // The publication is tied to it only by the shared id "f1" and the type folder.
    await(sync(lena).syncToCloud({f}, {}));
    const QString url = await(sync(lena).publishArtifact(folder(QStringLiteral("f1"))));
    const QString path = toQString(
        artifactRow(lena, QStringLiteral("folder"), QStringLiteral("f1"))["storage_path"]);

    // One call has to clear three things: the folder row, the publication row and the public file.
    // Each is checked separately.
    await(sync(lena).deleteFolder(QStringLiteral("f1")));
    EXPECT_TRUE(select(lena, QStringLiteral("folders"), QStringLiteral("select=id")).isEmpty());
    EXPECT_FALSE(await(sync(lena).fetchPublicArtifact(url.section(u'/', -1))));
    EXPECT_FALSE(fileIsStored(lena, path));
}

TEST_F(PublishingTest, ReadsThatNeverFailAnswerEmptyWhenTheBackendIsGone)
{
    ClientEngine& lena = user(QStringLiteral("lena@example.com"));
    SupabaseSync& s = sync(lena);
    await(s.publishArtifact(note(QStringLiteral("d1"))));
    // Stopped after sign-up and one publication. The session is still there, so the empty answers
    // below come from failed requests and not from the signed-out shortcut, and the key and
    // revision lists would otherwise have had entries.
    backend->stop();

    LogCapture log;
    // These reads turn a failure into an empty answer, so the log line is what tells a broken
    // connection from having nothing published.
    EXPECT_TRUE(await(s.loadPublishedArtifactRevisions(QStringLiteral("d1"))).isEmpty());
    EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ loadPublishedArtifactRevisions failed: ")));
    EXPECT_TRUE(await(s.loadMyPublishedArtifactKeys()).isEmpty());
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ loadMyPublishedArtifactKeys failed: ")));
    EXPECT_FALSE(await(s.fetchPublicArtifact(QStringLiteral("x"))));
    EXPECT_TRUE(log.hasStart(QStringLiteral("❌ fetchPublicArtifact failed: ")));
    EXPECT_TRUE(
        await(s.fetchPublicContent(std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt))
            .decks.isEmpty());

    // The others pass their failure on.
    EXPECT_FALSE(await(errorOf(s.loadPublishedArtifactShareUrl(QStringLiteral("f1")))).isEmpty());
    EXPECT_FALSE(await(errorOf(s.fetchPublicDeckCards(QStringLiteral("pub")))).isEmpty());
    EXPECT_FALSE(await(errorOf(s.downloadPublicArtifact(QStringLiteral("a/b")))).isEmpty());
    // The session exists and the note is acceptable, so this error comes from the backend being
    // unreachable. A write must report that, or the user would believe the note was published.
    EXPECT_FALSE(await(errorOf(s.publishArtifact(note(QStringLiteral("d2"))))).isEmpty());
}

} // namespace
} // namespace tavora::test
