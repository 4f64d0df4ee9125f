/*
 * Drives the uploader through a client engine against the backend of the base fixture, and against
 * a small local host that records requests. A typical test signs up, creates a deck, writes real
 * files into the attachments folder and uploads them, then checks the returned record, the log
 * lines and what a reader without credentials gets back. A deck has to be created by the signed-in
 * user before an upload under it can succeed. Log captures start just before the upload under
 * test, so that lines from earlier steps do not count.
 */
#include "src/shared/data/attachments/attachment_uploader_io.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/client_test_fixture.h"

namespace tavora::test {
namespace {

const QString kPassword = QStringLiteral("pass-word-1");

// The explicit length of 10 keeps the zero byte, at which a plain C string would end. Different
// tails give files of the same type with different checksums.
QByteArray jpegBytes(const QByteArray& tail = "jpeg body")
{
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + tail;
}

// The literal is split after "\x18" because a hex escape takes in all hex digits that follow, and
// the "f" of "ftyp" is one. The length is 4 + 12 = 16 bytes, zeros included.
QByteArray mp4Bytes()
{
    return QByteArray("\x00\x00\x00\x18"
                      "ftypM4A \x00\x00\x02\x00",
                      16) +
           "audio frames";
}

QByteArray pngBytes()
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + "png body";
}

QByteArray pdfBytes()
{
    return QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
}

// Joins the opener for the kind and the text with one space, so an expected line also pins down
// the kind it was logged under.
QString line(LogKind kind, const QString& text)
{
    return logOpener(kind) + u' ' + text;
}

// What a public read returned; a status of 0 means that no HTTP response arrived.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray cacheControl;
    QByteArray contentType;
};

// Another host: answers every request with 404 and keeps the request heads it got.
class RecordingHost : public QObject {
public:
    // Listens on a port picked by the system, so url() has to ask the server for the number.
    RecordingHost()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // One entry per complete request head, in lower case, so header names can be matched whatever
    // their spelling. The request path is lowered with them.
    QByteArrayList heads;

private:
    void read(QTcpSocket* socket)
    {
        // A head can arrive in pieces. What has come so far is kept on the socket itself, and
        // nothing is answered until the blank line that ends the head is in.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        heads << buffer.left(end).toLower();
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the pending reply has been written out, so the client still gets the
        // 404.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Gives each test its own engine, uploader and attachments folder, and new deck and card ids.
// Nobody is signed in and no deck exists until the test sees to it.
class AttachmentUploaderTest : public BackendClientTestBase {
protected:
    void SetUp() override
    {
        // Has to run first, since the engine and the paths used below come from the base.
        BackendClientTestBase::SetUp();
        engine = makeEngine();
        await(engine->client->initialize());
        attachmentsDir = paths.appSupport + QStringLiteral("/attachments");
        // The folder must exist: a missing one has no canonical path, and the uploader would then
        // refuse the files as lying outside it.
        ASSERT_TRUE(QDir().mkpath(attachmentsDir));
        uploader = createAttachmentUploader(*engine->client,
                                            paths.appSupport + QStringLiteral("/attachments"));
        deckId = newUuidV4();
        cardId = newUuidV4();
    }

    // Also leaves the engine's client signed in as the new user, which createDeck and the uploads
    // rely on.
    QString signUp(const QString& email)
    {
        const SignUpResult result = await(engine->client->signUp(email, kPassword));
        return result.user->id;
    }

    // Inserts the row as the signed-in user, who may then write under this deck. The JSON is
    // joined by hand, so the id must need no escaping, as is the case for a UUID.
    void createDeck(const QString& id)
    {
        const QByteArray row = "{\"id\":\"" + id.toUtf8() + "\",\"name\":\"Deck\"}";
        await(engine->client->sendChecked("POST", QStringLiteral("/rest/v1/decks"), {}, row));
    }

    // Signed in as the owner of `deckId`.
    void signUpWithDeck()
    {
        signUp(QStringLiteral("ana@example.com"));
        createDeck(deckId);
    }

    // Replaces the content of an existing file, which the overwrite test uses. The file is closed,
    // and so flushed, before the caller gets to use the path.
    QString writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    QString writeAttachment(const QString& name, const QByteArray& bytes)
    {
        return writeFile(attachmentsDir + u'/' + name, bytes);
    }

    // Leaves the stored key, type, size and checksum unset, so values found in a result come from
    // the uploader.
    static CardAttachment attachment(const QString& path, AttachmentType type)
    {
        CardAttachment a;
        a.path = path;
        a.type = type;
        return a;
    }

    // The card comes before the deck, as in uploadOrSkip, although the key starts with the deck.
    // Both are strings, so swapped arguments would still compile.
    std::optional<AttachmentUploadResult> upload(const CardAttachment& a, const QString& card,
                                                 const QString& deck,
                                                 std::optional<QString> known = std::nullopt)
    {
        return await(uploader->uploadOrSkip(a, card, deck, std::move(known)));
    }

    std::optional<AttachmentUploadResult> upload(const CardAttachment& a,
                                                 std::optional<QString> known = std::nullopt)
    {
        return upload(a, cardId, deckId, std::move(known));
    }

    // Read the way anybody would: no project key, no token.
    static Fetched get(const QUrl& url)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        EXPECT_TRUE(runUntil([reply] { return reply->isFinished(); }));
        Fetched fetched;
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fetched.body = reply->readAll();
        fetched.cacheControl = reply->rawHeader("Cache-Control");
        fetched.contentType = reply->rawHeader("Content-Type");
        // Deleted while the local manager, its parent, is still alive; the values needed were
        // copied out above.
        delete reply;
        return fetched;
    }

    Fetched readPublic(const QString& bucket, const QString& key)
    {
        return get(attachmentPublicUrl(settings, bucket, key));
    }

    // Places a source object without going through the uploader. The content type is a neutral
    // one, so an image type seen later can only come from the bytes. The key goes into the URL as
    // it is and must need no encoding.
    void putObject(const QString& bucket, const QString& key, const QByteArray& bytes)
    {
        await(engine->client->sendChecked(
            "POST", QStringLiteral("/storage/v1/object/") + bucket + u'/' + key, {}, bytes,
            {{"Content-Type", "application/octet-stream"}}));
    }

    // Declared before the uploader, and so destroyed after it, since the uploader works through
    // this engine's client.
    std::unique_ptr<ClientEngine> engine;
    std::unique_ptr<AttachmentUploader> uploader;
    QString attachmentsDir;
    QString deckId;
    QString cardId;
};

TEST_F(AttachmentUploaderTest, EachTypeGoesToItsBucketAndReadsBackPubliclyByteForByte)
{
    signUpWithDeck();
    const QString images = QString::fromLatin1(kImagesBucket);
    const QString audio = QString::fromLatin1(kAudioBucket);
    struct Case {
        AttachmentType type;
        QString name;
        QByteArray bytes;
        QString bucket;
        QString mime;
    };
    // Only the audio type uses the audio bucket; drawings and documents share the one for images.
    // The WAV head counts 4 + 4 + 8 = 16 bytes, zeros included.
    const std::vector<Case> cases = {
        {AttachmentType::image, "1765868400000001.jpg", jpegBytes(), images, "image/jpeg"},
        {AttachmentType::audio, "1765868400000002.m4a", mp4Bytes(), audio, "audio/mp4"},
        {AttachmentType::drawing, "1765868400000003.png", pngBytes(), images, "image/png"},
        {AttachmentType::document, "1765868400000004.pdf", pdfBytes(), images, "application/pdf"},
        {AttachmentType::audio, "1765868400000005.wav",
         QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + "samples", audio, "audio/wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = writeAttachment(c.name, c.bytes);
        const QString key = deckId + u'/' + cardId + u'/' + c.name;
        // A new capture for each file, so a line logged for an earlier one cannot satisfy the
        // checks.
        LogCapture log;
        const auto result = upload(attachment(path, c.type));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->storageKey, key);
        EXPECT_EQ(result->mimeType, c.mime);
        EXPECT_EQ(result->byteSize, c.bytes.size());
        EXPECT_EQ(result->checksum, sha256Hex(c.bytes));
        EXPECT_TRUE(result->isUploaded);
        EXPECT_TRUE(
            log.has(line(LogKind::Upload, "uploader: deck=" + deckId + " card=" + cardId +
                                              " type=AttachmentType." + attachmentTypeName(c.type) +
                                              " path=" + path)));
        EXPECT_TRUE(log.has(line(LogKind::Upload, "uploader: uploading to bucket=" + c.bucket +
                                                      " key=" + key +
                                                      " size=" + QString::number(c.bytes.size()))));
        EXPECT_TRUE(log.has(line(LogKind::Success, "uploader: upload success key=" + key)));

        const Fetched fetched = readPublic(c.bucket, key);
        EXPECT_EQ(fetched.status, 200);
        EXPECT_EQ(fetched.body, c.bytes);
        // The uploader sends the bare number of seconds; the server gives it back as a "max-age"
        // directive.
        EXPECT_EQ(fetched.cacheControl, QByteArray("max-age=31536000"));
        EXPECT_EQ(fetched.contentType, c.mime.toUtf8());
        // The same key in the other bucket must find nothing, which a wrong choice of bucket would
        // not pass.
        EXPECT_EQ(readPublic(c.bucket == images ? audio : images, key).status, 404);
    }
}

TEST_F(AttachmentUploaderTest, KnownChecksumSkipsTheUploadAndChangedContentOverwrites)
{
    signUpWithDeck();
    const QString images = QString::fromLatin1(kImagesBucket);
    const QString path = writeAttachment(QStringLiteral("1765868400000001.jpg"), jpegBytes("v1"));
    const auto first = upload(attachment(path, AttachmentType::image));
    ASSERT_TRUE(first);

    // Same file, new bytes, the old checksum: sent again over the object already there.
    writeFile(path, jpegBytes("version two"));
    // The old checksum does not match the new bytes, so the upload goes ahead. The file name is
    // unchanged, so the key is too, and the object is replaced in place.
    const auto second = upload(attachment(path, AttachmentType::image), first->checksum);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->storageKey, first->storageKey);
    EXPECT_EQ(second->checksum, sha256Hex(jpegBytes("version two")));
    EXPECT_EQ(readPublic(images, second->storageKey).body, jpegBytes("version two"));

    // Unchanged bytes: nothing is sent, so an object removed meanwhile stays away.
    await(engine->client->sendChecked(
        "DELETE", QStringLiteral("/storage/v1/object/flashcard-images/") + second->storageKey));
    // Starts after the two real uploads, whose "uploading to bucket" lines would otherwise break
    // the check below.
    LogCapture log;
    const auto third = upload(attachment(path, AttachmentType::image), second->checksum);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->storageKey, second->storageKey);
    EXPECT_EQ(third->mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(third->byteSize, jpegBytes("version two").size());
    EXPECT_EQ(third->checksum, second->checksum);
    EXPECT_TRUE(third->isUploaded);
    EXPECT_FALSE(log.contains(QStringLiteral("uploading to bucket")));
    // The object deleted above is still gone, which shows on the server's side that the third call
    // sent nothing, although its record is complete.
    EXPECT_EQ(readPublic(images, second->storageKey).status, 404);
}

TEST_F(AttachmentUploaderTest, CurriculumPathsAreRecordedWithoutAnUpload)
{
    // Signed out on purpose: any upload would be refused.
    CardAttachment stored =
        attachment(QStringLiteral("curriculum/bio/cell.png"), AttachmentType::image);
    // The key and the type differ from what the path would give: "cell-v2.png" against "cell.png",
    // and WebP for a ".png" name. A derived value would therefore fail the checks.
    stored.storageKey = QStringLiteral("curriculum/bio/cell-v2.png");
    stored.mimeType = QStringLiteral("image/webp");
    stored.byteSize = 1234;
    stored.checksum = QStringLiteral("abc");
    LogCapture log;
    const auto kept = upload(stored);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->storageKey, *stored.storageKey);
    EXPECT_EQ(kept->mimeType, *stored.mimeType);
    EXPECT_EQ(kept->byteSize, 1234);
    EXPECT_EQ(kept->checksum, QStringLiteral("abc"));
    EXPECT_TRUE(kept->isUploaded);

    // With only a path to go by, the path becomes the key and the type comes from the extension,
    // here in upper case. Size and checksum stay empty because nothing is read.
    const auto bare =
        upload(attachment(QStringLiteral("curriculum/chem/table.MP3"), AttachmentType::audio));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->storageKey, QStringLiteral("curriculum/chem/table.MP3"));
    EXPECT_EQ(bare->mimeType, QStringLiteral("audio/mpeg"));
    EXPECT_FALSE(bare->byteSize);
    EXPECT_FALSE(bare->checksum);
    EXPECT_FALSE(log.contains(QStringLiteral("uploading")));
}

TEST_F(AttachmentUploaderTest, NothingUploadableGivesNoneWithItsReason)
{
    signUpWithDeck();
    const QString outside = dir.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString private_ = writeFile(outside + QStringLiteral("/tax.pdf"), pdfBytes());
    // The link sits inside the attachments folder but leads out of it. It passes the existence
    // check, which follows links, and must be stopped by the folder check.
    const QString linked = attachmentsDir + QStringLiteral("/linked.pdf");
    ASSERT_TRUE(QFile::link(private_, linked));
    const QString missing = attachmentsDir + QStringLiteral("/1765868400000009.jpg");
    const QString text = writeAttachment(QStringLiteral("notes.txt"), "just some words\n");
    // Three bytes are the start of a JPEG but too little to be recognised, so the ".jpg" name must
    // not decide the type.
    const QString tiny = writeAttachment(QStringLiteral("tiny.jpg"), QByteArray("\xFF\xD8\xFF", 3));
    // A storage key in place of a path is relative and finds no local file, so it is reported as
    // missing.
    const QString asKey = deckId + u'/' + cardId + QStringLiteral("/1765868400000001.jpg");

    struct Case {
        QString path;
        AttachmentType type;
        QString logged;
    };
    // "PRIVATE" marks user content inside the inline data and the diagram; it must not show up in
    // the log.
    const std::vector<Case> cases = {
        {missing, AttachmentType::image, "uploader: file missing at " + missing},
        {asKey, AttachmentType::image, "uploader: file missing at " + asKey},
        {"data:image/png;base64,iVBORw0KGgoPRIVATE", AttachmentType::image,
         "uploader: file missing at data:image/png;base64,\u2026"},
        {R"({"nodes":["PRIVATE"]})", AttachmentType::diagram,
         "uploader: file missing at (diagram)"},
        {text, AttachmentType::document,
         "uploader: rejected file with unrecognised magic bytes at " + text},
        {tiny, AttachmentType::image,
         "uploader: rejected file with unrecognised magic bytes at " + tiny},
        {private_, AttachmentType::document,
         "uploader: refused file outside the attachments folder at " + private_},
        {linked, AttachmentType::document,
         "uploader: refused file outside the attachments folder at " + linked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        LogCapture log;
        EXPECT_FALSE(upload(attachment(c.path, c.type)));
        EXPECT_TRUE(log.has(line(LogKind::Warning, c.logged)))
            << log.lines().join(u'\n').toStdString();
        // Matches the line that either sending route writes before its upload, but not the
        // "uploader:" prefix of the other lines.
        EXPECT_FALSE(log.contains(QStringLiteral("uploading")));
        EXPECT_FALSE(log.contains(QStringLiteral("PRIVATE")));
    }
    // Looks under the key that the refused file would have had.
    EXPECT_EQ(readPublic(QString::fromLatin1(kImagesBucket),
                         deckId + u'/' + cardId + QStringLiteral("/tax.pdf"))
                  .status,
              404);
}

// The deck exists and belongs to the user who has just signed out, so the 401 comes from the
// missing session and not from the deck.
TEST_F(AttachmentUploaderTest, UploadWhileSignedOutFailsToTheCaller)
{
    signUpWithDeck();
    await(engine->client->signOut(SignOutScope::local));
    const QString path = writeAttachment(QStringLiteral("1765868400000001.jpg"), jpegBytes());
    try {
        upload(attachment(path, AttachmentType::image));
        FAIL() << "uploaded while signed out";
    } catch (const BackendError& error) {
        EXPECT_EQ(error.status(), 401);
    }
    EXPECT_EQ(readPublic(QString::fromLatin1(kImagesBucket),
                         deckId + u'/' + cardId + QStringLiteral("/1765868400000001.jpg"))
                  .status,
              404);
}

TEST_F(AttachmentUploaderTest, DecksTheUserMayNotWriteAreRefusedToTheCaller)
{
    signUpWithDeck();
    await(engine->client->signOut(SignOutScope::local));
    signUp(QStringLiteral("ben@example.com"));
    const QString path = writeAttachment(QStringLiteral("1765868400000001.jpg"), jpegBytes());
    // The first deck belongs to the other user and the second does not exist; both must give the
    // same 403.
    for (const QString& deck : {deckId, newUuidV4()}) {
        SCOPED_TRACE(deck.toStdString());
        try {
            upload(attachment(path, AttachmentType::image), cardId, deck);
            FAIL() << "wrote under a deck of somebody else";
        } catch (const BackendError& error) {
            EXPECT_EQ(error.status(), 403);
        }
        EXPECT_EQ(readPublic(QString::fromLatin1(kImagesBucket),
                             deck + u'/' + cardId + QStringLiteral("/1765868400000001.jpg"))
                      .status,
                  404);
    }
}

// Backslashes, percent signs and control characters become "_", so "%2e%2e" is stored as "_2e_2e".
// "?", "#", spaces and accents stay in the key and are encoded only in the URL. The names need a
// file system that accepts backslashes and line breaks.
TEST_F(AttachmentUploaderTest, FileNamesStayInsideTheirKey)
{
    signUpWithDeck();
    struct Case {
        QString fileName;
        QString keyName;
    };
    const std::vector<Case> cases = {
        {"a%2F..%2Fb.jpg", "a_2F.._2Fb.jpg"},
        {"..\\..\\x.jpg", ".._.._x.jpg"},
        {"%2e%2e", "_2e_2e"},
        {"new\nline.jpg", "new_line.jpg"},
        {"what?#x.jpg", "what?#x.jpg"},
        {"\u00e9t\u00e9 1.jpg", "\u00e9t\u00e9 1.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // The bytes contain the file's own name, so an object stored for another case cannot pass
        // the comparison.
        const QByteArray bytes = jpegBytes(c.fileName.toUtf8());
        const auto result =
            upload(attachment(writeAttachment(c.fileName, bytes), AttachmentType::image));
        ASSERT_TRUE(result);
        const QString key = deckId + u'/' + cardId + u'/' + c.keyName;
        EXPECT_EQ(result->storageKey, key);
        EXPECT_EQ(readPublic(QString::fromLatin1(kImagesBucket), key).body, bytes);
    }
}

TEST_F(AttachmentUploaderTest, IdsThatAreNotOneKeySegmentUploadNothing)
{
    signUpWithDeck();
    const QString path = writeAttachment(QStringLiteral("1765868400000001.jpg"), jpegBytes());
    // Nothing is stored at this address. The ids are checked before the fetch, so a fetch made
    // anyway would log a different warning and fail the test.
    const QString remote = attachmentPublicUrl(settings, QString::fromLatin1(kImagesBucket),
                                               QStringLiteral("x/y/z.jpg"))
                               .toString();
    // Each pair spoils one id and leaves the other valid: a slash, "..", an empty id, percent
    // signs, a backslash or a line break.
    const std::vector<std::pair<QString, QString>> ids = {
        {"../" + deckId, cardId}, {deckId, "a/b"},  {deckId, ".."},          {deckId, ""},
        {"%2e%2e", cardId},       {deckId, "c\\d"}, {deckId + "\n", cardId},
    };
    for (const auto& [deck, card] : ids) {
        SCOPED_TRACE((deck + u' ' + card).toStdString());
        for (const QString& source : {path, remote}) {
            LogCapture log;
            EXPECT_FALSE(upload(attachment(source, AttachmentType::image), card, deck));
            EXPECT_TRUE(log.hasStart(
                line(LogKind::Warning, QStringLiteral("uploader: ids cannot form a storage key"))));
            EXPECT_FALSE(log.contains(QStringLiteral("uploading")));
        }
    }
}

// Calls buildStorageKey directly with made-up paths, since the key depends on the text of the path
// and not on a file.
TEST_F(AttachmentUploaderTest, StorageKeyTakesTheLastPathSegment)
{
    // A UUID is 32 hex digits and 4 hyphens, so 36 characters, with no extension added.
    const QRegularExpression uuidKey(QStringLiteral("^s/c/[0-9a-f-]{36}$"));
    struct Case {
        QString path;
        QString key; // empty: a fresh UUID
    };
    const std::vector<Case> cases = {
        {"/home/u/attachments/1765868400000001.jpg", "s/c/1765868400000001.jpg"},
        {"/home/u/attachments/rec.m4a//", "s/c/rec.m4a"},
        {"plain.png", "s/c/plain.png"},
        {"/home/u/attachments/..", ""},
        {"/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto key = buildStorageKey(QStringLiteral("s"), QStringLiteral("c"),
                                         attachment(c.path, AttachmentType::image));
        ASSERT_TRUE(key);
        if (c.key.isEmpty())
            EXPECT_TRUE(uuidKey.match(*key).hasMatch()) << key->toStdString();
        else
            EXPECT_EQ(*key, c.key);
    }
}

TEST_F(AttachmentUploaderTest, RemoteAttachmentIsStoredUnderANewKeyEachTime)
{
    signUpWithDeck();
    const QString images = QString::fromLatin1(kImagesBucket);
    // Lies under the user's own deck so that the write is allowed. The ".bin" name gives no hint
    // of the type, so the ".png" ending of the new key has to come from the bytes.
    const QString sourceKey = deckId + QStringLiteral("/source/remote.bin");
    putObject(images, sourceKey, pngBytes());
    const QString url = attachmentPublicUrl(settings, images, sourceKey).toString();
    // The "4" that opens the third group is the version digit of a random UUID.
    const QRegularExpression keyPattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(deckId + u'/' + cardId + u'/') +
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.png")));

    QStringList keys;
    for (int round = 0; round < 2; ++round) {
        LogCapture log;
        // The checksum passed in matches the content, yet remote attachments ignore it: both
        // rounds fetch and store again, under different keys.
        const auto result = upload(attachment(url, AttachmentType::image), sha256Hex(pngBytes()));
        ASSERT_TRUE(result);
        EXPECT_TRUE(keyPattern.match(result->storageKey).hasMatch())
            << result->storageKey.toStdString();
        EXPECT_EQ(result->mimeType, QStringLiteral("image/png"));
        EXPECT_EQ(result->byteSize, pngBytes().size());
        EXPECT_EQ(result->checksum, sha256Hex(pngBytes()));
        EXPECT_TRUE(result->isUploaded);
        EXPECT_TRUE(log.has(line(
            LogKind::Upload, "uploader: uploading remote-sourced attachment to bucket=" + images +
                                 " key=" + result->storageKey +
                                 " size=" + QString::number(pngBytes().size()))));
        EXPECT_TRUE(
            log.has(line(LogKind::Success, "uploader: upload success key=" + result->storageKey)));
        const Fetched fetched = readPublic(images, result->storageKey);
        EXPECT_EQ(fetched.body, pngBytes());
        EXPECT_EQ(fetched.cacheControl, QByteArray("max-age=31536000"));
        keys << result->storageKey;
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST_F(AttachmentUploaderTest, RemoteFetchFailuresGiveNone)
{
    signUpWithDeck();
    const QString images = QString::fromLatin1(kImagesBucket);
    const QString textKey = deckId + QStringLiteral("/source/words.txt");
    putObject(images, textKey, "plain words, no image");
    const QString absent =
        attachmentPublicUrl(settings, images, deckId + QStringLiteral("/x/no.png")).toString();
    const QString textUrl = attachmentPublicUrl(settings, images, textKey).toString();
    RecordingHost host;
    const QString elsewhere = host.url(QStringLiteral("/pic.png"));
    // Relies on nothing listening on port 1, so the connection fails and no HTTP status arrives.
    const QString unreachable = QStringLiteral("http://127.0.0.1:1/x.png");

    struct Case {
        QString url;
        QString logStart;
    };
    // In the second case the token must be gone from the log while the address before the query
    // remains. The last case ends in ": " because the network error text that follows is not
    // fixed.
    const std::vector<Case> cases = {
        {absent, "uploader: remote fetch failed (404) for " + absent},
        {absent + "?access_token=sekrit", "uploader: remote fetch failed (404) for " + absent},
        {elsewhere, "uploader: remote fetch failed (404) for " + elsewhere},
        {textUrl,
         "uploader: rejected remote attachment with unrecognised magic bytes at " + textUrl},
        {unreachable, "uploader: remote fetch error for " + unreachable + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        LogCapture log;
        EXPECT_FALSE(upload(attachment(c.url, AttachmentType::image)));
        EXPECT_TRUE(log.hasStart(line(LogKind::Warning, c.logStart)))
            << log.lines().join(u'\n').toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("sekrit")));
        EXPECT_FALSE(log.contains(QStringLiteral("uploading")));
    }
    // Neither the project key nor the user's token goes to another host.
    ASSERT_EQ(host.heads.size(), 1);
    // Only the "elsewhere" case goes to this host, so its single recorded head is the one to
    // inspect, in the lower case it was kept in.
    EXPECT_TRUE(host.heads[0].startsWith("get /pic.png ")) << host.heads[0].toStdString();
    EXPECT_FALSE(host.heads[0].contains("authorization")) << host.heads[0].toStdString();
    EXPECT_FALSE(host.heads[0].contains("apikey")) << host.heads[0].toStdString();
}

} // namespace
} // namespace tavora::test
