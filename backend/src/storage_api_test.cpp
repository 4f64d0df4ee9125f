/*
 * Drives the storage API over HTTP against a running backend and checks three things together: the
 * replies, the rows in storage.objects and the files in the storage folder. Tests usually create
 * users, add a deck row where the deck buckets need one, send requests through the fixture's
 * helpers, and then read back by another route or straight from disk. Raw sockets take over where
 * a client would tidy the path or could not time two requests closely enough. A refused request is
 * usually checked twice, by its status and by what it left on disk. The last test repeats uploads
 * with a storage folder so deep that the system's path limit matters.
 */
#include "rest_test_fixture.h"
#include "storage_keys.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpSocket>
#include <climits>

namespace tavora::backend::test {
namespace {

// Ends in a slash because tests append bucket and key directly. The other routes are reached by
// putting public/, authenticated/, list/ or sign/ in between.
const QString kObject = QStringLiteral("/storage/v1/object/");

// Helpers shared by the tests below. Paths are passed as bucket/key in one string, except to
// removeAll and ownerOf, which need the two apart.
class StorageApiTest : public RestStorageTest {
protected:
    // Inserts the deck row straight into the database, past the REST API. In the flashcard buckets
    // the first segment of a key names a deck, and an upload under a deck without a row is refused
    // with 403, so tests call this before uploading there.
    void addDeck(const QString& deckId, const RestUser& owner)
    {
        database()->exec(
            QStringLiteral("insert into public.decks (id, user_id) values ($1, $2::uuid)"),
            {deckId, owner.id});
    }

    // The signed-in request that upload, readAs and removeAll are built on. The extra headers
    // follow the authentication headers, so a test can add a content type or x-upsert without
    // repeating the token.
    Reply write(const QByteArray& method, const QString& path, const QByteArray& bytes,
                const RestUser& as, const Headers& extra = {})
    {
        return send(method, path, bytes, authHeaders(as) + extra);
    }

    // POST creates: a key that is taken gives 409 unless extra holds x-upsert: true. Replacing an
    // existing object with PUT goes through write directly.
    Reply upload(const QString& bucketAndKey, const QByteArray& bytes, const RestUser& as,
                 const Headers& extra = {})
    {
        return write("POST", kObject + bucketAndKey, bytes, as, extra);
    }

    // Reads with the user's token, which is the way to see the lecture-transcriptions bucket,
    // since the public address answers 404 for it.
    Reply readAs(const QString& bucketAndKey, const RestUser& as)
    {
        return write("GET", kObject + bucketAndKey, {}, as);
    }

    // Passes no user headers, so a success here shows that the object can be read without signing
    // in.
    Reply readPublic(const QString& bucketAndKey)
    {
        return send("GET", kObject + QStringLiteral("public/") + bucketAndKey);
    }

    // The keys travel in a JSON body under the name prefixes. The tests pass whole keys there,
    // without the bucket, which is already in the path.
    Reply removeAll(const QString& bucket, const QStringList& keys, const RestUser& as)
    {
        const QJsonObject body{{QStringLiteral("prefixes"), QJsonArray::fromStringList(keys)}};
        return write("DELETE", kObject + bucket, QJsonDocument(body).toJson(), as,
                     {{"Content-Type", "application/json"}});
    }

    // The status of a request whose target goes on the wire byte for byte, as an HTTP client
    // would otherwise tidy dot segments away before they could reach us.
    int rawUpload(const QByteArray& target, const RestUser& as, bool upsert)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_backend->port());
        // Connecting goes through the event loop, so the socket's state is polled instead of
        // assumed after connectToHost.
        if (!tavora::test::runUntil(
                [&socket] { return socket.state() == QAbstractSocket::ConnectedState; })) {
            // Zero is no HTTP status, so a failed connection can't pass for an expected 400.
            return 0;
        }
        // The target is pasted in unchanged, which is the point of this helper: %2e%2e or //
        // reaches the server exactly as the test wrote it. Connection: close makes the server end
        // the connection, which also ends the wait below.
        QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: localhost\r\n" +
                             "apikey: " + m_backend->anonKey() + "\r\n" + "Authorization: Bearer " +
                             as.token.toUtf8() + "\r\n" +
                             "Content-Length: 1\r\nConnection: close\r\n";
        if (upsert) {
            request += "x-upsert: true\r\n";
        }
        // The added line end closes the header block, and the single x is the body that
        // Content-Length: 1 announces.
        socket.write(request + "\r\nx");
        QByteArray answer;
        // An answer may arrive in pieces, so each round adds what has come. The first line end is
        // enough, because only the status line is needed. Reading before testing the state keeps
        // bytes that arrived together with the disconnect.
        tavora::test::runUntil([&socket, &answer] {
            answer += socket.readAll();
            return answer.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        // A status line such as "HTTP/1.1 400 Bad Request" splits at the spaces, and field 1 is
        // 400. With no answer there are fewer than two fields and the result is 0.
        const QList<QByteArray> statusLine = answer.left(answer.indexOf('\r')).split(' ');
        return statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
    }

    // Uploads of one key that reach the server together: each request goes out but for its last
    // byte, and only once all are that far do the last bytes follow, one right after another.
    // Their statuses, in the order of `writers`.
    QList<int> uploadTogether(const QString& bucketAndKey,
                              const QList<QPair<RestUser, QByteArray>>& writers, bool upsert)
    {
        // Sockets can be neither copied nor moved, so the vector owns them through pointers.
        // Socket i, request i and answer i belong to the same writer throughout.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        QList<QByteArray> requests;
        for (const auto& [as, bytes] : writers) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, m_backend->port());
            // The full request is built beforehand, so that nothing but writing is left to do once
            // the sockets are connected. Content-Length counts all of the bytes, including the one
            // held back below.
            requests.append("POST " + (kObject + bucketAndKey).toUtf8() +
                            " HTTP/1.1\r\nHost: localhost\r\napikey: " + m_backend->anonKey() +
                            "\r\nAuthorization: Bearer " + as.token.toUtf8() +
                            "\r\nContent-Type: image/png\r\n" +
                            (upsert ? "x-upsert: true\r\n" : "") +
                            "Content-Length: " + QByteArray::number(bytes.size()) +
                            "\r\nConnection: close\r\n\r\n" + bytes);
        }
        // Asks one question of all sockets, so the waits below end only when the slowest one is
        // ready.
        const auto all = [&sockets](const std::function<bool(QTcpSocket&)>& holds) {
            return std::all_of(sockets.begin(), sockets.end(),
                               [&holds](const auto& socket) { return holds(*socket); });
        };
        if (!tavora::test::runUntil([&] {
                return all(
                    [](QTcpSocket& s) { return s.state() == QAbstractSocket::ConnectedState; });
            })) {
            // An empty list tells the caller that the race never took place; it has to check the
            // size before indexing.
            return {};
        }
        // Without its last byte a body is shorter than its Content-Length, so the server has to
        // keep waiting and can't finish either upload yet.
        for (size_t i = 0; i < sockets.size(); ++i) {
            sockets[i]->write(requests[qsizetype(i)].chopped(1));
        }
        // Waits until Qt has handed the first parts to the system. Otherwise a last byte could
        // queue behind unsent data and the requests would end at different times.
        tavora::test::runUntil(
            [&] { return all([](QTcpSocket& s) { return s.bytesToWrite() == 0; }); });
        // Flushing sends each byte at once instead of at the next turn of the event loop, which
        // keeps the ends of the requests as close together as one thread can bring them.
        for (size_t i = 0; i < sockets.size(); ++i) {
            sockets[i]->write(requests[qsizetype(i)].right(1));
            sockets[i]->flush();
        }
        // Starts with one empty answer per socket, so the loop below can append by index.
        QList<QByteArray> answers(qsizetype(sockets.size()));
        // Each round reads from every socket before judging it, so one slow answer does not keep
        // the others from being collected. A socket counts as finished once its first line is
        // complete or the connection has ended.
        tavora::test::runUntil([&] {
            bool done = true;
            for (size_t i = 0; i < sockets.size(); ++i) {
                answers[qsizetype(i)] += sockets[i]->readAll();
                done = done && (answers[qsizetype(i)].contains("\r\n") ||
                                sockets[i]->state() == QAbstractSocket::UnconnectedState);
            }
            return done;
        });
        QList<int> statuses;
        // Same reading of the status line as in rawUpload; a writer that got no answer contributes
        // 0, so the list keeps one entry per writer.
        for (const QByteArray& answer : answers) {
            const QList<QByteArray> statusLine = answer.left(answer.indexOf('\r')).split(' ');
            statuses.append(statusLine.size() >= 2 ? statusLine[1].toInt() : 0);
        }
        return statuses;
    }

    // Reads the row itself, since the owner is what the race test compares with the bytes on disk.
    // A key is unique only together with its bucket, so both are in the condition.
    QString ownerOf(const QString& bucket, const QString& key)
    {
        return database()
            ->exec(QStringLiteral("select owner::text as owner from storage.objects where "
                                  "bucket_id = $1 and name = $2"),
                   {bucket, key})
            .text(0, u"owner");
    }

    // Paths are relative to dir. Hidden is needed because temporary uploads have names starting
    // with a dot, and without it the checks for leftovers would pass unseen. Linked folders are
    // not entered, and the sorting makes up for the iterator's unspecified order.
    QStringList filesBelow(const QString& dir) const
    {
        QStringList files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(dir).relativeFilePath(it.next()));
        }
        files.sort();
        return files;
    }
};

// Names from a delete reply, sorted so that tests don't depend on the server's order. A body that
// is no JSON array also gives an empty list, which is why callers check the status as well.
QStringList removedNames(const Reply& reply)
{
    QStringList names;
    for (const QJsonValue& entry : QJsonDocument::fromJson(reply.body).array()) {
        names.append(entry.toObject().value(QStringLiteral("name")).toString());
    }
    names.sort();
    return names;
}

// Follows one upload through its reply, its public address and its file on disk, which all have to
// agree.
TEST_F(StorageApiTest, AnUploadIsReadBackThroughItsPublicAddress)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    addDeck(QStringLiteral("deck-1"), ada);
    // The length is given because a zero byte follows the eight-byte signature; a constructor
    // looking for the terminator would stop there and the test would lose its binary part.
    const QByteArray png("\x89PNG\r\n\x1a\n\0bytes", 13);

    const Reply stored = upload(QStringLiteral("flashcard-images/deck-1/card-1/front.png"), png,
                                ada, {{"Content-Type", "image/png"}, {"cache-control", "600"}});
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    EXPECT_EQ(stored.json.value(QStringLiteral("Key")).toString(),
              QStringLiteral("flashcard-images/deck-1/card-1/front.png"));

    const Reply read = readPublic(QStringLiteral("flashcard-images/deck-1/card-1/front.png"));
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body, png);
    EXPECT_EQ(read.headers.value("content-type"), QByteArray("image/png"));
    EXPECT_EQ(read.headers.value("cache-control"), QByteArray("max-age=600"));

    // Opens the file without the server to pin down the layout: storage folder, then bucket, then
    // the key with its slashes as folders.
    QFile onDisk(storageDir() + QStringLiteral("/flashcard-images/deck-1/card-1/front.png"));
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(onDisk.readAll(), png);
    // The write goes through a temporary file that is renamed; none may be left behind.
    EXPECT_EQ(filesBelow(storageDir()),
              QStringList{QStringLiteral("flashcard-images/deck-1/card-1/front.png")});
}

TEST_F(StorageApiTest, CacheControlIsKeptInEitherSpelling)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // An empty sent value stands for no header at all, which gives the default of 3600 seconds. A
    // bare 60 and a full max-age=120 are both served in the max-age form.
    const struct {
        QByteArray sent;
        QByteArray served;
    } cases[]{{"", "max-age=3600"}, {"60", "max-age=60"}, {"max-age=120", "max-age=120"}};
    int n = 0;
    for (const auto& c : cases) {
        // Every case gets a key of its own, f1 to f3, because public-artifacts refuses to
        // overwrite and a shared key would end in 409.
        const QString path = QStringLiteral("public-artifacts/%1/f%2").arg(ada.id).arg(++n);
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/plain"}};
        if (!c.sent.isEmpty()) {
            headers.append({"cache-control", c.sent});
        }
        ASSERT_EQ(upload(path, "x", ada, headers).status, 200) << c.sent.toStdString();
        EXPECT_EQ(readPublic(path).headers.value("cache-control"), c.served)
            << c.sent.toStdString();
    }
    // A value that can't be read as a time is an error of the request, not a reason to fall back
    // to the default.
    const Reply bad = upload(QStringLiteral("public-artifacts/%1/bad").arg(ada.id), "x", ada,
                             {{"cache-control", "forever"}});
    EXPECT_EQ(bad.status, 400);
}

// The bucket decides whether replacing is possible, and neither x-upsert nor PUT gets round it.
TEST_F(StorageApiTest, OverwritingNeedsUpsertAndNeverHappensToPublicArtifacts)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    addDeck(QStringLiteral("deck-1"), ada);
    const struct {
        QString bucketAndKey;
        bool overwritable;
    } cases[]{
        {QStringLiteral("flashcard-images/deck-1/c/img.png"), true},
        {QStringLiteral("flashcard-audio/deck-1/c/a.m4a"), true},
        {QStringLiteral("lecture-transcriptions/%1/t.txt").arg(ada.id), true},
        {QStringLiteral("public-artifacts/%1/p.pdf").arg(ada.id), false},
    };
    // With overwritable true the statuses run 200, 409, 200, 200 and the content ends as
    // "updated". With false they run 200, 409, 409, 409 and "first" stays.
    for (const auto& c : cases) {
        const std::string name = c.bucketAndKey.toStdString();
        ASSERT_EQ(upload(c.bucketAndKey, "first", ada).status, 200) << name;

        const Reply again = upload(c.bucketAndKey, "second", ada);
        EXPECT_EQ(again.status, 409) << name;
        // Read with a token, since one of the four buckets has no public reading. The content is
        // checked as well as the status, because a 409 sent after the bytes were replaced would be
        // just as wrong.
        EXPECT_EQ(readAs(c.bucketAndKey, ada).body, QByteArray("first")) << name;

        // The same expectation serves x-upsert and PUT: both would replace an object that exists
        // by now.
        const int expected = c.overwritable ? 200 : 409;
        EXPECT_EQ(upload(c.bucketAndKey, "upserted", ada, {{"x-upsert", "true"}}).status, expected)
            << name;
        EXPECT_EQ(write("PUT", kObject + c.bucketAndKey, "updated", ada).status, expected) << name;
        EXPECT_EQ(readAs(c.bucketAndKey, ada).body,
                  c.overwritable ? QByteArray("updated") : QByteArray("first"))
            << name;
    }
}

TEST_F(StorageApiTest, UploadsOfOneKeyAtOnceKeepOneWritersRowAndBytes)
{
    // The deck's owner and a collaborator, both allowed to write there.
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    addDeck(QStringLiteral("deck-1"), ada);
    // The collaborate share is what lets bob write below a deck he does not own; without it his
    // uploads would get 403 and there would be no race.
    database()->exec(QStringLiteral("insert into public.deck_shares (deck_id, owner_id, "
                                    "receiver_id, mode) values ('deck-1', $1::uuid, $2::uuid, "
                                    "'collaborate')"),
                     {ada.id, bob.id});
    const QList<const RestUser*> writers{&ada, &bob};
    // A race shows up only in some timings, so each mode is run with thirty pairs, each on a fresh
    // key.
    for (const bool upsert : {false, true}) {
        for (int pair = 0; pair < 30; ++pair) {
            // The flag prints as 0 or 1, so the keys run from 0-0.png to 0-29.png and then from
            // 1-0.png to 1-29.png. The two modes never meet on a key.
            const QString key = QStringLiteral("deck-1/c/%1-%2.png").arg(upsert).arg(pair);
            const QList<int> statuses =
                uploadTogether(QStringLiteral("flashcard-images/") + key,
                               {{ada, "ada's bytes " + QByteArray::number(pair)},
                                {bob, "bob's bytes " + QByteArray::number(pair)}},
                               upsert);
            const std::string what = key.toStdString();
            // Ends the test if the sockets did not connect; below, the statuses are indexed as a
            // pair.
            ASSERT_EQ(statuses.size(), 2) << what;
            // Whoever holds the row also holds the file.
            const QString owner = ownerOf(QStringLiteral("flashcard-images"), key);
            const RestUser& holder = owner == bob.id ? bob : ada;
            // The choice above falls back to ada for any owner that is not bob, so this makes sure
            // that the row really names one of the two.
            ASSERT_TRUE(owner == ada.id || owner == bob.id) << what;
            // Ada owns the deck and may read the object whoever wrote it. The pair number in the
            // bytes also rules out content left from another round.
            EXPECT_EQ(readAs(QStringLiteral("flashcard-images/") + key, ada).body,
                      (holder.id == bob.id ? "bob's bytes " : "ada's bytes ") +
                          QByteArray::number(pair))
                << what;
            // With upsert both succeed and either may come last, so the order is left open; what
            // counts is that row and file come from the same writer.
            if (upsert) {
                EXPECT_EQ(statuses, QList<int>({200, 200})) << what;
            } else {
                // One wins, and it is the one whose bytes stay.
                const int winner = statuses.indexOf(200);
                // Checked before winner is used as an index. With two writers, 1 - winner is the
                // other one: winner 0 gives 1 and winner 1 gives 0.
                ASSERT_NE(winner, -1) << what;
                EXPECT_EQ(statuses[1 - winner], 409) << what;
                EXPECT_EQ(writers[winner]->id, owner) << what;
            }
        }
    }
    // The losers' temporary files are gone.
    EXPECT_TRUE(filesBelow(storageDir()).filter(QStringLiteral(".upload-")).isEmpty());
    // Two modes times thirty pairs make 60 keys, with one file for each.
    EXPECT_EQ(filesBelow(storageDir()).size(), 60);
}

// The sweep at start has to tell a stray file from an object by more than its name: of two files
// starting with .upload- in the same folder, the one uploaded through the API stays.
TEST_F(StorageApiTest, UnfinishedUploadsAreRemovedWhenTheServerStarts)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    addDeck(QStringLiteral("deck-1"), ada);
    // An object may have a key that looks like a temporary file; it is not one.
    const QStringList objects{QStringLiteral("flashcard-images/deck-1/c/front.png"),
                              QStringLiteral("flashcard-images/deck-1/c/.upload-mine")};
    for (const QString& object : objects) {
        ASSERT_EQ(upload(object, "kept", ada).status, 200);
    }
    const QDir storage(storageDir());
    // One stray for each depth: beside objects, directly in a bucket folder, and in the storage
    // folder itself.
    const QStringList strays{QStringLiteral("flashcard-images/deck-1/c/.upload-x"),
                             QStringLiteral("flashcard-images/.upload-0123456789abcdef"),
                             QStringLiteral(".upload-at-the-root")};
    // Written directly to disk, as a crash would leave them: a file that no upload ever completed.
    for (const QString& stray : strays) {
        QFile file(storage.filePath(stray));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << stray.toStdString();
        file.write("cut short");
    }
    // Links are not followed out of the storage folder, nor removed.
    const QString outside = m_files.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile(outside + QStringLiteral("/.upload-elsewhere")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, storage.filePath(QStringLiteral("flashcard-images/out"))));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/.upload-elsewhere"),
                            storage.filePath(QStringLiteral("flashcard-images/.upload-link"))));

    // The old backend is destroyed before the new one is created. In a single assignment the new
    // one would start first, while the old one was still running on the same storage folder.
    m_backend.reset();
    m_backend = startAnother();

    // The link to a file shows up in filesBelow under its own name, so it belongs to the expected
    // list. The link out leads to a folder and is neither listed nor entered.
    QStringList expected = objects;
    expected.append(QStringLiteral("flashcard-images/.upload-link"));
    expected.sort();
    QStringList left = filesBelow(storageDir());
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/.upload-elsewhere")));
    // Reading through the API shows that the rows survived the restart along with the files.
    for (const QString& object : objects) {
        EXPECT_EQ(readAs(object, ada).body, QByteArray("kept")) << object.toStdString();
    }
}

// PUT replaces and never creates. The empty folder shows that not even a temporary file stays
// behind.
TEST_F(StorageApiTest, AnUpdateOfAMissingObjectIsNotFound)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("lecture-transcriptions/%1/none.txt").arg(ada.id);
    EXPECT_EQ(write("PUT", kObject + path, "x", ada).status, 404);
    EXPECT_TRUE(filesBelow(storageDir()).isEmpty());
}

// In the flashcard buckets the first segment has to be a deck the user may write to, in the other
// two his own id. Bob is signed in, so the answer is 403 and not 401.
TEST_F(StorageApiTest, NobodyWritesUnderAnotherUsersDeckOrId)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    addDeck(QStringLiteral("ada-deck"), ada);
    // Covers another user's folder, a deck that does not exist, keys with no folder at all and a
    // first segment that is no id.
    const QStringList refused{
        QStringLiteral("flashcard-images/ada-deck/c/f.png"),
        QStringLiteral("flashcard-audio/ada-deck/c/f.m4a"),
        QStringLiteral("flashcard-images/no-such-deck/c/f.png"),
        QStringLiteral("flashcard-images/f.png"),
        QStringLiteral("public-artifacts/%1/f.pdf").arg(ada.id),
        QStringLiteral("lecture-transcriptions/%1/t.txt").arg(ada.id),
        QStringLiteral("public-artifacts/f.pdf"),
        QStringLiteral("public-artifacts/not-an-id/f.pdf"),
    };
    for (const QString& path : refused) {
        EXPECT_EQ(upload(path, "x", bob).status, 403) << path.toStdString();
        // Upsert takes a different way through the write, so the right has to be checked there
        // too.
        EXPECT_EQ(upload(path, "x", bob, {{"x-upsert", "true"}}).status, 403) << path.toStdString();
    }
    EXPECT_TRUE(filesBelow(storageDir()).isEmpty());
}

// Deleting what one may not delete is no error: the answer is 200 and its list leaves those
// objects out. Clients have to look at the list to learn what was removed.
TEST_F(StorageApiTest, NobodyDeletesAnotherUsersObjects)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    addDeck(QStringLiteral("ada-deck"), ada);
    const QString image = QStringLiteral("ada-deck/c/f.png");
    const QString artifact = QStringLiteral("%1/f.pdf").arg(ada.id);
    ASSERT_EQ(upload(QStringLiteral("flashcard-images/") + image, "img", ada).status, 200);
    ASSERT_EQ(upload(QStringLiteral("public-artifacts/") + artifact, "pdf", ada).status, 200);

    const Reply images = removeAll(QStringLiteral("flashcard-images"), {image}, bob);
    EXPECT_EQ(images.status, 200);
    EXPECT_TRUE(removedNames(images).isEmpty());
    const Reply artifacts = removeAll(QStringLiteral("public-artifacts"), {artifact}, bob);
    EXPECT_EQ(artifacts.status, 200);
    EXPECT_TRUE(removedNames(artifacts).isEmpty());
    // The form with the key in the path instead of a body behaves the same way.
    EXPECT_EQ(
        write("DELETE", kObject + QStringLiteral("public-artifacts/") + artifact, {}, bob).status,
        200);

    // The statuses above are all 200, so only reading the objects back proves that they are still
    // there.
    EXPECT_EQ(readPublic(QStringLiteral("flashcard-images/") + image).body, QByteArray("img"));
    EXPECT_EQ(readPublic(QStringLiteral("public-artifacts/") + artifact).body, QByteArray("pdf"));
}

// The keys share a folder in one case and a file name in the other, so a match on either part
// alone would remove too much or too little.
TEST_F(StorageApiTest, DeletingByPrefixesRemovesExactlyThoseObjects)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    addDeck(QStringLiteral("deck-1"), ada);
    const QStringList keys{QStringLiteral("deck-1/c1/a.png"), QStringLiteral("deck-1/c1/b.png"),
                           QStringLiteral("deck-1/c2/a.png")};
    for (const QString& key : keys) {
        ASSERT_EQ(upload(QStringLiteral("flashcard-images/") + key, key.toUtf8(), ada).status, 200);
    }

    // The third key does not exist. It neither fails the request nor appears in the answer.
    const Reply removed =
        removeAll(QStringLiteral("flashcard-images"),
                  {keys[0], keys[2], QStringLiteral("deck-1/c3/missing.png")}, ada);
    ASSERT_EQ(removed.status, 200) << removed.body.toStdString();
    EXPECT_EQ(removedNames(removed), (QStringList{keys[0], keys[2]}));

    EXPECT_EQ(readPublic(QStringLiteral("flashcard-images/") + keys[0]).status, 404);
    EXPECT_EQ(readPublic(QStringLiteral("flashcard-images/") + keys[2]).status, 404);
    EXPECT_EQ(readPublic(QStringLiteral("flashcard-images/") + keys[1]).body, keys[1].toUtf8());
    // The files have to go along with the rows; only b.png may be left on disk.
    EXPECT_EQ(filesBelow(storageDir() + QStringLiteral("/flashcard-images")), QStringList{keys[1]});
    // Once removed, the key is free again without upsert.
    EXPECT_EQ(upload(QStringLiteral("flashcard-images/") + keys[0], "again", ada).status, 200);
}

// One unusable key is enough to refuse the whole request.
TEST_F(StorageApiTest, DeleteNeedsAListOfValidKeys)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // In order: no body, no prefixes field, a string in place of the list, a number in the list, a
    // key that climbs out, and a list in place of the object.
    const QList<QByteArray> bodies{
        "",  "{}", R"({"prefixes": "a/b"})", R"({"prefixes": [1]})", R"({"prefixes": ["../x"]})",
        "[]"};
    for (const QByteArray& body : bodies) {
        EXPECT_EQ(write("DELETE", kObject + QStringLiteral("public-artifacts"), body, ada).status,
                  400)
            << body.toStdString();
    }
}

TEST_F(StorageApiTest, KeysThatLeaveTheirBucketAreRefused)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    addDeck(QStringLiteral("deck-1"), ada);
    const QString mine = QStringLiteral("public-artifacts/") + ada.id;
    // Written as sent on the wire: the client must not tidy them up before they arrive.
    const QStringList paths{
        mine + QStringLiteral("/../x"),
        mine + QStringLiteral("/a/../../b"),
        mine + QStringLiteral("/%2e%2e/x"),
        mine + QStringLiteral("/a/%2E%2E/%2E%2E/b"),
        QStringLiteral("public-artifacts/%2e%2e/%2e%2e/x"),
        mine + QStringLiteral("/%252e%252e/x"),
        mine + QStringLiteral("/a//b"),
        mine + QStringLiteral("/."),
        QStringLiteral("public-artifacts//etc/x"),
        QStringLiteral("public-artifacts/%2Fetc/x"),
        mine + QStringLiteral("/a%5Cb"),
        mine + QStringLiteral("/a%00b"),
        mine + QStringLiteral("/a%0Ab"),
        QStringLiteral("flashcard-images/deck-1/%2e%2e/%2e%2e/x"),
        mine + QLatin1Char('/') + QString(1100, QLatin1Char('k')),
        mine + QLatin1Char('/') + QString(kMaxKeySegmentBytes + 1, QLatin1Char('k')),
        mine + QLatin1Char('/') + QString(kMaxKeySegmentBytes + 1, QLatin1Char('k')) +
            QStringLiteral("/x"),
    };
    // Converting to UTF-8 leaves the percent escapes alone. The server sees %2e%2e as an escaped
    // "..", while %252e%252e still contains escapes after one decoding and is refused as well.
    for (const QString& path : paths) {
        const QByteArray target = (kObject + path).toUtf8();
        // Both modes are tried because the key has to be refused before it matters whether the
        // object exists.
        EXPECT_EQ(rawUpload(target, ada, false), 400) << path.toStdString();
        EXPECT_EQ(rawUpload(target, ada, true), 400) << path.toStdString();
    }
    // Nothing may be written, inside the storage folder or next to it. The message lists all files
    // found, to show where a key ended up.
    EXPECT_TRUE(filesBelow(m_files.path()).filter(QStringLiteral("storage")).isEmpty())
        << filesBelow(m_files.path()).join(u' ').toStdString();
    // Two steps up from a bucket folder lead out of the storage folder, so an x is looked for
    // there too.
    EXPECT_FALSE(QFile::exists(m_files.filePath(QStringLiteral("x"))));
}

// These keys obey all the rules for their text; only looking at the folders on disk shows where
// they lead.
TEST_F(StorageApiTest, SymbolicLinksDoNotLeadOutOfTheBucket)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString mine = QStringLiteral("public-artifacts/") + ada.id;
    // This upload creates the user's folder on disk, in which the link is then placed.
    ASSERT_EQ(upload(mine + QStringLiteral("/seed.txt"), "seed", ada).status, 200);
    const QString outside = m_files.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(
        QFile::link(outside, storageDir() + QLatin1Char('/') + mine + QStringLiteral("/link")));

    // In the second key the folder sub does not exist yet, so the check has to hold before parent
    // folders are created, not just when the file is opened.
    for (const QString& key : {QStringLiteral("/link/x"), QStringLiteral("/link/sub/x")}) {
        EXPECT_EQ(upload(mine + key, "x", ada).status, 400) << key.toStdString();
        EXPECT_EQ(upload(mine + key, "x", ada, {{"x-upsert", "true"}}).status, 400)
            << key.toStdString();
    }
    EXPECT_TRUE(filesBelow(outside).isEmpty()) << filesBelow(outside).join(u' ').toStdString();
}

// The key lies below ada's own id, so a 404 can only come from the bucket, and each kind of
// request has to give it.
TEST_F(StorageApiTest, UnknownBucketsAreNotFound)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("avatars/%1/f.png").arg(ada.id);
    EXPECT_EQ(upload(path, "x", ada).status, 404);
    EXPECT_EQ(readAs(path, ada).status, 404);
    EXPECT_EQ(readPublic(path).status, 404);
    EXPECT_EQ(removeAll(QStringLiteral("avatars"), {QStringLiteral("a/b")}, ada).status, 404);
    EXPECT_TRUE(filesBelow(storageDir()).isEmpty());
}

TEST_F(StorageApiTest, WritesNeedASignedInUser)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("public-artifacts/%1/f.txt").arg(ada.id);
    ASSERT_EQ(upload(path, "kept", ada).status, 200);
    // One user with an empty token and one with ada's real id but a token that does not verify.
    // The id alone must count for nothing.
    const RestUser nobody;
    const RestUser forged{ada.id, QStringLiteral("not.a.token")};
    for (const RestUser& as : {nobody, forged}) {
        // A fresh key, so the refusal can't be mistaken for a conflict with the object stored
        // above.
        EXPECT_EQ(upload(QStringLiteral("public-artifacts/%1/g.txt").arg(ada.id), "x", as).status,
                  401);
        EXPECT_EQ(write("PUT", kObject + path, "x", as).status, 401);
        EXPECT_EQ(removeAll(QStringLiteral("public-artifacts"), {ada.id + "/f.txt"}, as).status,
                  401);
        EXPECT_EQ(readAs(path, as).status, 401);
    }
    EXPECT_EQ(readPublic(path).body, QByteArray("kept"));
    // Proves that g.txt was never written and f.txt not removed.
    EXPECT_EQ(filesBelow(storageDir()), QStringList{path});
}

// Others get 404 and not 403, the same answer as for an object that does not exist, so a reply
// does not reveal that there is one.
TEST_F(StorageApiTest, TranscriptionsAreReadOnlyByTheirOwner)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const QString path = QStringLiteral("lecture-transcriptions/%1/t.txt").arg(ada.id);
    ASSERT_EQ(upload(path, "notes", ada, {{"Content-Type", "text/plain"}}).status, 200);
    EXPECT_EQ(readPublic(path).status, 404);
    EXPECT_EQ(readAs(path, bob).status, 404);
    const Reply own = readAs(path, ada);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, QByteArray("notes"));
    // The address with authenticated/ in front leads to the same object under the same rule.
    EXPECT_EQ(readAs(QStringLiteral("authenticated/") + path, ada).body, QByteArray("notes"));
}

TEST_F(StorageApiTest, BodiesOverTheServerLimitAreRefused)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("public-artifacts/%1/big.bin").arg(ada.id);
    // That is 66560 bytes, more than the fixture's server accepts. The request fails as a whole,
    // with neither a row nor a partial file.
    EXPECT_EQ(upload(path, QByteArray(65 * 1024, 'b'), ada).status, 413);
    EXPECT_EQ(readPublic(path).status, 404);
    EXPECT_TRUE(filesBelow(storageDir()).isEmpty());
}

TEST_F(StorageApiTest, SegmentsUpToTheFileNameLimitAreStoredAndOverwritten)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // The limit counts bytes, not characters. The letter U+00FC takes two bytes in UTF-8, so half
    // as many of them fill a segment.
    const QString longest(kMaxKeySegmentBytes, QLatin1Char('k'));
    const QString umlauts(kMaxKeySegmentBytes / 2, QChar(0xfc));
    // The limit is tried on a file name, on a folder name one byte shorter, and on a name with
    // two-byte letters.
    for (const QString& key : {longest, longest.chopped(1) + QStringLiteral("/f"), umlauts}) {
        const QString path = QStringLiteral("public-artifacts/%1/%2").arg(ada.id, key);
        const Reply stored = upload(path, "x", ada);
        EXPECT_EQ(stored.status, 200) << stored.body.toStdString();
        const QString own = QStringLiteral("lecture-transcriptions/%1/%2").arg(ada.id, key);
        ASSERT_EQ(upload(own, "first", ada).status, 200);
        // Overwriting goes through a temporary file too, whose name must also fit when the key's
        // last segment is already as long as a file name may be.
        const Reply again = upload(own, "second", ada, {{"x-upsert", "true"}});
        EXPECT_EQ(again.status, 200) << again.body.toStdString();
        EXPECT_EQ(readAs(own, ada).body, QByteArray("second"));
    }
    EXPECT_TRUE(filesBelow(storageDir()).filter(QStringLiteral(".upload-")).isEmpty());
}

// On disk a key's folders are folders: no other key may name one of them as an object, nor
// an object's key be the folder of others.
TEST_F(StorageApiTest, AKeyCannotBeBothAnObjectAndAFolder)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString mine = QStringLiteral("public-artifacts/") + ada.id;
    ASSERT_EQ(upload(mine + QStringLiteral("/a"), "file", ada).status, 200);
    ASSERT_EQ(upload(mine + QStringLiteral("/b/c"), "file", ada).status, 200);
    // Here /a is a file, so /a/x and /a/x/y would need it to be a folder, while /b is already the
    // folder that holds /b/c. The clash is reported as 409, not as a server error.
    for (const QString& key :
         {QStringLiteral("/a/x"), QStringLiteral("/a/x/y"), QStringLiteral("/b")}) {
        const Reply reply = upload(mine + key, "clash", ada);
        EXPECT_EQ(reply.status, 409) << key.toStdString() << ' ' << reply.body.toStdString();
        // A 404 shows that the refused upload left no row behind for a file that could not be
        // written.
        EXPECT_EQ(readPublic(mine + key).status, 404) << key.toStdString();
    }
    EXPECT_EQ(readPublic(mine + QStringLiteral("/a")).body, QByteArray("file"));
}

TEST_F(StorageApiTest, ErrorsComeInTheStorageApisShape)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString mine = QStringLiteral("public-artifacts/") + ada.id;
    ASSERT_EQ(upload(mine + QStringLiteral("/f"), "x", ada).status, 200);
    struct Case {
        const char* what;
        Reply reply;
        int status;
        QString error;
    };
    // The requests run while the table is being filled, in the order written. The case of the
    // existing key relies on the upload just above.
    const Case cases[] = {
        {"missing object", readPublic(mine + QStringLiteral("/none")), 404,
         QStringLiteral("not_found")},
        {"unknown bucket", readPublic(QStringLiteral("avatars/x")), 404,
         QStringLiteral("bucket_not_found")},
        {"existing key", upload(mine + QStringLiteral("/f"), "y", ada), 409,
         QStringLiteral("Duplicate")},
        {"bad key", upload(mine + QStringLiteral("/a%5Cb"), "y", ada), 400,
         QStringLiteral("invalid_key")},
        {"no user", upload(mine + QStringLiteral("/g"), "y", RestUser{}), 401,
         QStringLiteral("no_authorization")},
        {"other method", send("PATCH", kObject + mine + QStringLiteral("/f")), 405,
         QStringLiteral("method_not_allowed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.reply.status, c.status);
        // A JSON object gives its keys in sorted order, so this compares the complete set: one
        // field more or less fails.
        EXPECT_EQ(c.reply.json.keys(), QStringList({"error", "message", "statusCode"}))
            << c.reply.body.toStdString();
        // The status is compared as a string: a JSON number 404 would not be equal to "404".
        EXPECT_EQ(c.reply.json.value(QStringLiteral("statusCode")), QString::number(c.status));
        EXPECT_EQ(c.reply.json.value(QStringLiteral("error")), c.error);
        EXPECT_FALSE(c.reply.json.value(QStringLiteral("message")).toString().isEmpty());
    }
}

// An uploader picks the content type; what a browser would run must not run as a page of this
// server's origin. What the App shows stays inline.
TEST_F(StorageApiTest, ActiveContentIsServedAsADownload)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // Upper case and parameters must not change the decision, as in TEXT/HTML; charset=utf-8. An
    // unknown type counts as a download, so being shown inline is the exception a type has to be
    // listed for.
    const struct {
        QByteArray type;
        bool download;
    } cases[]{
        {"text/html", true},
        {"TEXT/HTML; charset=utf-8", true},
        {"application/xhtml+xml", true},
        {"image/svg+xml", true},
        {"text/xml", true},
        {"application/xml", true},
        {"text/javascript", true},
        {"application/javascript", true},
        {"application/x-unknown", true},
        {"image/png", false},
        {"image/jpeg", false},
        {"audio/mp4", false},
        {"audio/mpeg", false},
        {"application/pdf", false},
        {"text/plain; charset=utf-8", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const QString path = QStringLiteral("public-artifacts/%1/f%2").arg(ada.id).arg(++n);
        ASSERT_EQ(upload(path, "<svg onload=alert(1)>", ada, {{"Content-Type", c.type}}).status,
                  200);
        const Reply read = readPublic(path);
        ASSERT_EQ(read.status, 200);
        // The type comes back exactly as it was sent, even for downloads; the protection lies in
        // the headers checked next.
        EXPECT_EQ(read.headers.value("content-type"), c.type);
        EXPECT_EQ(read.headers.value("x-content-type-options"), QByteArray("nosniff"));
        // A header that was not sent reads as an empty value, so the same comparison also proves
        // that inline types carry neither header.
        EXPECT_EQ(read.headers.value("content-disposition"),
                  c.download ? QByteArray("attachment") : QByteArray());
        EXPECT_EQ(read.headers.value("content-security-policy"),
                  c.download ? QByteArray("sandbox") : QByteArray());
    }
}

TEST_F(StorageApiTest, AFormUploadStoresItsFileWithItsTypeAndCacheTime)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("public-artifacts/%1/form.txt").arg(ada.id);
    // As stock clients upload a Blob: the cache time as a field, the file as a nameless one.
    const QByteArray body = "------b0undary\r\n"
                            "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
                            "120\r\n"
                            "------b0undary\r\n"
                            "Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                            "Content-Type: text/plain\r\n\r\n"
                            "line one\r\nline two\r\n"
                            "------b0undary--\r\n";
    // The header names the boundary ----b0undary, and each delimiter in the body has two more
    // dashes in front, hence six. The closing one has two after it as well.
    const Reply stored =
        upload(path, body, ada, {{"Content-Type", "multipart/form-data; boundary=----b0undary"}});
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    const Reply read = readPublic(path);
    // The line break before a delimiter belongs to the delimiter, so the one after "line two" is
    // dropped while the one inside the text stays.
    EXPECT_EQ(read.body, QByteArray("line one\r\nline two"));
    EXPECT_EQ(read.headers.value("content-type"), QByteArray("text/plain"));
    EXPECT_EQ(read.headers.value("cache-control"), QByteArray("max-age=120"));
    // This form closes before any part, so there is no file to store. The key is taken and its
    // bucket never overwrites, yet the answer is 400: the form is judged before the conflict.
    const Reply empty = upload(
        path, "------b0undary--\r\n", ada,
        {{"Content-Type", "multipart/form-data; boundary=----b0undary"}, {"x-upsert", "true"}});
    EXPECT_EQ(empty.status, 400) << empty.body.toStdString();
}

TEST_F(StorageApiTest, AContentTypeListIsRefusedOrServedByItsLastType)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("public-artifacts/%1/page").arg(ada.id);
    // A comma makes a list, with or without parameters before it. Programs may disagree on which
    // entry counts, so a list is refused even when both types are harmless images.
    for (const QByteArray& type :
         {QByteArray("image/png;a=b,text/html"), QByteArray("image/png, image/jpeg")}) {
        const Reply refused =
            upload(path, "<script>alert(1)</script>", ada, {{"Content-Type", type}});
        EXPECT_EQ(refused.status, 400) << type.constData();
        EXPECT_EQ(refused.json.value(QStringLiteral("error")), QStringLiteral("invalid_mime_type"));
    }
    // One stored before lists were refused is handed over as a download.
    ASSERT_EQ(
        upload(path, "<script>alert(1)</script>", ada, {{"Content-Type", "image/png"}}).status,
        200);
    // Set directly in the database, because the upload would now refuse this value. The section
    // after the first slash cuts off the bucket, leaving the id and "page", which is what the name
    // column holds.
    database()->exec(QStringLiteral("update storage.objects set content_type = "
                                    "'image/png;a=b,text/html' where name = $1"),
                     {path.section(QLatin1Char('/'), 1)});
    const Reply read = readPublic(path);
    ASSERT_EQ(read.status, 200);
    // The list begins with an image type, which alone would be shown inline; its last entry,
    // text/html, makes it a download.
    EXPECT_EQ(read.headers.value("content-disposition"), QByteArray("attachment"));
    EXPECT_EQ(read.headers.value("content-security-policy"), QByteArray("sandbox"));
}

TEST_F(StorageApiTest, ListingShowsOneFolderLevelAsTheHostedApiDoes)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const QString own = QStringLiteral("public-artifacts/") + ada.id;
    // Uploaded with b before a, so the expected order must come from the server's sorting and not
    // from the order of arrival.
    for (const QString& key :
         {QStringLiteral("/b.txt"), QStringLiteral("/a.txt"), QStringLiteral("/notes/one.txt"),
          QStringLiteral("/notes/two.txt")}) {
        ASSERT_EQ(upload(own + key, "hello", ada, {{"Content-Type", "text/plain"}}).status, 200);
    }
    ASSERT_EQ(
        upload(QStringLiteral("lecture-transcriptions/%1/secret.txt").arg(ada.id), "x", ada).status,
        200);
    const auto list = [&](const QString& bucket, const QJsonObject& body, const RestUser& as) {
        return write("POST", kObject + QStringLiteral("list/") + bucket,
                     QJsonDocument(body).toJson(), as, {{"Content-Type", "application/json"}});
    };
    // Unlike removedNames this does not sort, since the order is part of what is tested.
    const auto names = [](const Reply& reply) {
        QStringList names;
        for (const QJsonValue& entry : QJsonDocument::fromJson(reply.body).array()) {
            names.append(entry.toObject().value(QStringLiteral("name")).toString());
        }
        return names;
    };
    struct Case {
        const char* what;
        QJsonObject body;
        QStringList names;
    };
    // Folders come before objects and count as entries in paging: of notes, a.txt and b.txt, an
    // offset of 1 with a limit of 1 leaves a.txt. The search for "B." finds b.txt, so it ignores
    // case. A prefix works with or without its final slash, and an unknown one gives an empty
    // list.
    const Case cases[] = {
        {"the top level",
         {{QStringLiteral("prefix"), ada.id}},
         {QStringLiteral("notes"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}},
        {"a folder",
         {{QStringLiteral("prefix"), ada.id + QStringLiteral("/notes/")}},
         {QStringLiteral("one.txt"), QStringLiteral("two.txt")}},
        {"a page",
         {{QStringLiteral("prefix"), ada.id},
          {QStringLiteral("limit"), 1},
          {QStringLiteral("offset"), 1}},
         {QStringLiteral("a.txt")}},
        {"newest first",
         {{QStringLiteral("prefix"), ada.id + QStringLiteral("/notes")},
          {QStringLiteral("sortBy"),
           QJsonObject{{QStringLiteral("column"), QStringLiteral("name")},
                       {QStringLiteral("order"), QStringLiteral("desc")}}}},
         {QStringLiteral("two.txt"), QStringLiteral("one.txt")}},
        {"a search",
         {{QStringLiteral("prefix"), ada.id}, {QStringLiteral("search"), QStringLiteral("B.")}},
         {QStringLiteral("b.txt")}},
        {"nothing there", {{QStringLiteral("prefix"), QStringLiteral("nobody")}}, {}},
    };
    for (const Case& c : cases) {
        // Asked as bob, to show that any signed-in user can list a public bucket.
        const Reply reply = list(QStringLiteral("public-artifacts"), c.body, bob);
        EXPECT_EQ(reply.status, 200) << c.what << reply.body.toStdString();
        EXPECT_EQ(names(reply), c.names) << c.what;
    }
    const QJsonArray top = QJsonDocument::fromJson(list(QStringLiteral("public-artifacts"),
                                                        {{QStringLiteral("prefix"), ada.id}}, ada)
                                                       .body)
                               .array();
    ASSERT_EQ(top.size(), 3);
    // A folder has no row of its own, so its id is null. isNull is false for a missing field, so
    // the field has to be there.
    EXPECT_TRUE(top[0].toObject().value(QStringLiteral("id")).isNull());
    // Entry 1 is a.txt, the first object after the folder; its size of 5 is the length of "hello".
    const QJsonObject metadata = top[1].toObject().value(QStringLiteral("metadata")).toObject();
    EXPECT_EQ(metadata.value(QStringLiteral("size")).toInt(), 5);
    EXPECT_EQ(metadata.value(QStringLiteral("mimetype")), QStringLiteral("text/plain"));
    // Transcriptions stay their owner's; listing needs a user.
    EXPECT_EQ(names(list(QStringLiteral("lecture-transcriptions"),
                         {{QStringLiteral("prefix"), ada.id}}, bob)),
              QStringList());
    EXPECT_EQ(names(list(QStringLiteral("lecture-transcriptions"),
                         {{QStringLiteral("prefix"), ada.id}}, ada)),
              QStringList{QStringLiteral("secret.txt")});
    // Even a public bucket is listed only for a signed-in user, although its objects can be read
    // without one.
    EXPECT_EQ(list(QStringLiteral("public-artifacts"), {}, RestUser()).status, 401);
    EXPECT_EQ(list(QStringLiteral("elsewhere"), {}, ada).status, 404);
}

TEST_F(StorageApiTest, SignedAddressesReadOneObjectUntilTheyExpire)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const QString key = ada.id + QStringLiteral("/talk.txt");
    ASSERT_EQ(upload(QStringLiteral("lecture-transcriptions/") + key, "the talk", ada,
                     {{"Content-Type", "text/plain"}})
                  .status,
              200);
    const auto sign = [&](const QString& path, const QJsonObject& body, const RestUser& as) {
        return write("POST", kObject + QStringLiteral("sign/") + path, QJsonDocument(body).toJson(),
                     as, {{"Content-Type", "application/json"}});
    };
    // The lifetime is in seconds and is used up further down by moving the clock.
    const Reply signedOne = sign(QStringLiteral("lecture-transcriptions/") + key,
                                 {{QStringLiteral("expiresIn"), 60}}, ada);
    ASSERT_EQ(signedOne.status, 200) << signedOne.body.toStdString();
    const QString address = signedOne.json.value(QStringLiteral("signedURL")).toString();
    // The address is relative to /storage/v1, which the client has to put in front, as the next
    // request does.
    ASSERT_TRUE(address.startsWith(QStringLiteral("/object/sign/lecture-transcriptions/")));
    // Read without a key or a token, by anybody holding the address.
    const Reply read = send("GET", QStringLiteral("/storage/v1") + address);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, QByteArray("the talk"));
    // Only that object, and only until it expires.
    const QString token = address.section(QStringLiteral("token="), 1);
    // A token is bound to its object. The other object does not exist either, yet the answer is
    // 400 and not 404, so nothing can be found out about keys by trying a token on them.
    EXPECT_EQ(
        send("GET", kObject + QStringLiteral("sign/lecture-transcriptions/%1/other.txt?token=%2")
                                  .arg(ada.id, token))
            .status,
        400);
    // Ada's sign-in token is a real token, but of another kind, and must not work in an address.
    EXPECT_EQ(send("GET", kObject + QStringLiteral("sign/lecture-transcriptions/") + key +
                              QStringLiteral("?token=") + ada.token)
                  .status,
              400);
    // One second past the 60 granted. The fixture's clock is moved, so the test need not wait.
    advanceClock(61);
    EXPECT_EQ(send("GET", QStringLiteral("/storage/v1") + address).status, 400);

    // Nobody signs what he may not read, or what is not there.
    EXPECT_EQ(sign(QStringLiteral("lecture-transcriptions/") + key,
                   {{QStringLiteral("expiresIn"), 60}}, bob)
                  .status,
              404);
    // Signing looks the object up first, so an address is never handed out for a key that holds
    // nothing.
    EXPECT_EQ(sign(QStringLiteral("lecture-transcriptions/%1/none.txt").arg(ada.id),
                   {{QStringLiteral("expiresIn"), 60}}, ada)
                  .status,
              404);
    // A lifetime of zero would give an address that has already expired, so it is refused.
    EXPECT_EQ(sign(QStringLiteral("lecture-transcriptions/") + key,
                   {{QStringLiteral("expiresIn"), 0}}, ada)
                  .status,
              400);
    // Several at once: each path signed or told why not.
    const Reply many =
        sign(QStringLiteral("lecture-transcriptions"),
             {{QStringLiteral("expiresIn"), 60},
              {QStringLiteral("paths"), QJsonArray{key, ada.id + QStringLiteral("/none.txt")}}},
             ada);
    // The request as a whole succeeds even though one of its paths fails, so a client has to look
    // at each entry.
    ASSERT_EQ(many.status, 200) << many.body.toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(many.body).array();
    ASSERT_EQ(entries.size(), 2);
    // Entries follow the order of the paths sent, and each has both fields, with null in the one
    // that does not apply.
    EXPECT_TRUE(entries[0].toObject().value(QStringLiteral("error")).isNull());
    EXPECT_FALSE(entries[0].toObject().value(QStringLiteral("signedURL")).toString().isEmpty());
    EXPECT_TRUE(entries[1].toObject().value(QStringLiteral("signedURL")).isNull());
    EXPECT_EQ(entries[1].toObject().value(QStringLiteral("error")),
              QStringLiteral("Object not found"));
}

// Storage deep in the file system: keys that fit the key rules can still make a path longer
// than the system takes.
class DeepStorageTest : public StorageApiTest {
protected:
    BackendOptions options() override
    {
        // Starts from the usual options, so only the location of the storage differs from the
        // other tests.
        BackendOptions options = StorageApiTest::options();
        // Fourteen names of 250 characters with 13 slashes between them make 3513 characters,
        // while each name alone stays short enough for a file system that takes 255 bytes.
        options.storageDir = m_files.filePath(
            QStringList(14, QString(250, QLatin1Char('d'))).join(QLatin1Char('/')));
        return options;
    }
};

TEST_F(DeepStorageTest, KeysTooLongForTheStorageFolderAreRefused)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString mine = QStringLiteral("public-artifacts/") + ada.id;
    // The longest path the system takes has PATH_MAX - 1 bytes.
    const qsizetype room = PATH_MAX - 1 - (options().storageDir + u'/' + mine + u'/').size();
    // keyOf needs more than 251 bytes to build its second segment. If the temporary folder has a
    // long path of its own, the test stops here instead of failing further down for a misleading
    // reason.
    ASSERT_GT(room, 300);
    // Builds a key of exactly the given length from two segments, since one would break the
    // segment limit: for 400 bytes that is 250, a slash and 149.
    const auto keyOf = [](qsizetype bytes) {
        return QString(250, QLatin1Char('k')) + u'/' + QString(bytes - 251, QLatin1Char('k'));
    };
    // One byte over the limit. It has to be reported as a bad key, not surface as a failed write.
    const Reply tooLong = upload(mine + u'/' + keyOf(room + 1), "x", ada);
    EXPECT_EQ(tooLong.status, 400) << tooLong.body.toStdString();
    EXPECT_EQ(tooLong.json.value(QStringLiteral("error")), QStringLiteral("invalid_key"));
    // One byte less and the same kind of key works, so the limit is exact and leaves no usable
    // length out.
    const Reply fits = upload(mine + u'/' + keyOf(room), "x", ada);
    EXPECT_EQ(fits.status, 200) << fits.body.toStdString();
    EXPECT_EQ(readPublic(mine + u'/' + keyOf(room)).body, QByteArray("x"));
}

} // namespace
} // namespace tavora::backend::test
