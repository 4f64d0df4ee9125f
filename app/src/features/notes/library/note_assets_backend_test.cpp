/*
 * Runs note assets between Account objects signed in as one user, each over its own folders, so
 * each behaves as a separate device. Saving a document through DocumentLibrary sets off the
 * uploads, and loading it elsewhere rewrites the references and sets off the downloads. Both go on
 * after the awaited call has returned, so the tests poll with eventually() before they look at
 * files, upload records or the storage listing. What is expected is then compared by file name, by
 * bytes and by the names actually stored.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <chrono>
#include <functional>

#include "document_library.h"
#include "image_store.h"
#include "note_assets.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/features/notes/notes_feature.h"
#include "src/shared/data/account_data_fixture.h"

namespace tavora::notes {
namespace note_assets_test {

using namespace tavora::test;
using std::chrono::seconds;

const DocumentLibrary::Folder kRoot = std::nullopt;

// Encodes a 4 by 3 picture of one colour in memory. Tests pass different colours where pictures
// must differ in their bytes.
QByteArray png(QRgb colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened gives the same empty result as an empty file, so a comparison is
// only telling against bytes that are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders first, since QFile does not. The assertion leaves only this
// helper: the calling test goes on after a failed open, though it is marked as failed. The data is
// flushed when the local QFile is destroyed on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Polls until the check holds or 30 seconds have passed, running pending events between tries so
// that coroutines on this thread can advance. The check may run many times and must tolerate that.
bool eventually(const std::function<bool()>& check)
{
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (check())
            return true;
        drainEvents();
    }
    // One last try, for a condition that came true during the final round of events.
    return check();
}

// A page with one picture block per picture and one file block per file.
DocumentPages pagesWith(const QStringList& pictures, const QStringList& files)
{
    std::vector<BlockNode> nodes;
    // The counter runs on from pictures to files, so block ids stay unique within the page: one
    // picture and two files give b1, b2 and b3, with contents b1c, b2c and b3c.
    int n = 0;
    for (const QString& picture : pictures) {
        const QString id = QStringLiteral("b%1").arg(++n);
        nodes.emplace_back(id, std::make_unique<ImageContent>(id + u'c', picture),
                           BlockType::image);
    }
    for (const QString& path : files) {
        const QString id = QStringLiteral("b%1").arg(++n);
        auto file = std::make_unique<FileContent>(id + u'c');
        file->filePath = path;
        file->fileName = QFileInfo(path).fileName();
        nodes.emplace_back(id, std::move(file), BlockType::file);
    }
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

// Gathers references in block order, which lets a test compare them with the lists given to
// pagesWith(). Only picture and file blocks are read; SmartArt blocks add nothing here.
QStringList referencesOf(const DocumentPages& pages)
{
    QStringList out;
    for (const DocumentPageData& page : pages)
        for (const BlockNode& node : page.nodes) {
            if (const auto* image = dynamic_cast<const ImageContent*>(node.content.get()))
                out += image->imagePaths;
            else if (const auto* file = dynamic_cast<const FileContent*>(node.content.get()))
                out += file->filePath;
        }
    return out;
}

class NoteAssetsBackendTest : public AccountDataTest {
protected:
    // A second Account for the same user over new paths, so it shares no local files with the
    // first. It signs in rather than signing up, which means the account must exist already: tests
    // call account(kAda) before this.
    std::unique_ptr<Account> anotherDevice(const QString& email)
    {
        auto made = std::make_unique<Account>(email, newDevicePaths(), settings);
        await(made->client().initialize());
        await(made->client().signInWithPassword(email, kAccountPassword));
        return made;
    }

    // Like the two helpers below, this defines the services before asking for one, so a test can
    // call the three in any order and as often as it likes on the same device.
    static DocumentLibrary& libraryOf(Account& device)
    {
        defineServices(device.context());
        return device.context().service<DocumentLibrary>();
    }
    static NoteAssets& assetsOf(Account& device)
    {
        defineServices(device.context());
        return device.context().service<NoteAssets>();
    }
    static ImageStore& storeOf(Account& device)
    {
        defineServices(device.context());
        return device.context().service<ImageStore>();
    }

    // The key is appended as it stands, so it has to start with the user id, as the keys of
    // NoteAssets::storageKey() do.
    static QString objectPath(const QString& key)
    {
        return QStringLiteral("/storage/v1/object/") + QLatin1String(NoteAssets::kBucket) + u'/' +
               key;
    }

    // The names stored in the user's notes folder of the storage.
    static QStringList storedNames(Account& device)
    {
        const Json body{{"prefix", toJson(device.id() + QStringLiteral("/notes_assets"))},
                        {"limit", 1000}};
        const HttpReply reply = await(device.client().sendChecked(
            "POST", QStringLiteral("/storage/v1/object/list/") + QLatin1String(NoteAssets::kBucket),
            {}, QByteArray::fromStdString(dumpJson(body))));
        QStringList names;
        // Entries with a null id are folders inside the prefix rather than stored objects, and are
        // left out.
        for (const Json& entry : parseJson(reply.body))
            if (!entry["id"].is_null())
                names.append(readString(entry, "name"));
        // Sorted so that expectations do not depend on the order of the server's answer; expected
        // lists must be written in name order too.
        names.sort();
        return names;
    }
};

// Follows three assets from laptop to phone and back: a stored picture, a recording in the assets
// folder and one in the documents folder.
TEST_F(NoteAssetsBackendTest, APictureAndARecordingFollowTheNoteToAnotherDevice)
{
    auto laptop = account(kAda);
    auto phone = anotherDevice(kAda);
    DocumentLibrary& onLaptop = libraryOf(*laptop);
    NoteAssets& laptopAssets = assetsOf(*laptop);
    ImageStore& laptopStore = storeOf(*laptop);

    const QByteArray pictureBytes = png(qRgb(200, 30, 30));
    const QByteArray soundBytes = QByteArray("fake m4a sound ") + QByteArray(5000, '\x07');
    const QString picture = laptopStore.storeBytes(pictureBytes, QStringLiteral("png"));
    // Written into the folder directly instead of through storeBytes(), so the upload has to
    // recognise it by where it lies and what it is called.
    const QString recording = laptopStore.assetsDir() + QStringLiteral("/rec-1797565104560.m4a");
    writeFile(recording, soundBytes);
    // Recordings were once written straight into the documents folder.
    const QString oldRecording =
        laptop->context().paths().documents + QStringLiteral("/rec-1700000000000.wav");
    writeFile(oldRecording, QByteArray("RIFF old recording"));
    const QString pictureName = QFileInfo(picture).fileName();
    const QString recordingName = QFileInfo(recording).fileName();
    const QString oldName = QFileInfo(oldRecording).fileName();

    // No upload method is called here: creating the document alone must set the uploads going.
    const DocumentMeta made = await(onLaptop.createEncoded(
        kRoot, QStringLiteral("Lecture"),
        PersistenceService::encode(pagesWith({picture}, {recording, oldRecording}))));
    ASSERT_TRUE(eventually([&] {
        return laptopAssets.isUploaded(pictureName) && laptopAssets.isUploaded(recordingName) &&
               laptopAssets.isUploaded(oldName);
    }));
    // Name order, not document order: the picture sorts before "rec-", and rec-17000... before
    // rec-17975....
    EXPECT_EQ(storedNames(*laptop), (QStringList{pictureName, oldName, recordingName}));

    // The phone has neither file; opening the note points the blocks at its own folder and
    // brings the bytes there.
    DocumentLibrary& onPhone = libraryOf(*phone);
    ImageStore& phoneStore = storeOf(*phone);
    // The spy has to exist before the first load, because that load can start the downloads and an
    // earlier signal would be missed.
    QSignalSpy arrivals(&phoneStore, &ImageStore::assetArrived);
    // The document's own row may reach the backend after its files.
    std::optional<DocumentPages> pages;
    ASSERT_TRUE(eventually([&] {
        pages = await(onPhone.load(kRoot, made.id));
        return pages.has_value();
    }));
    const QString phonePicture = phoneStore.assetsDir() + u'/' + pictureName;
    const QString phoneRecording = phoneStore.assetsDir() + u'/' + recordingName;
    const QString phoneOld = phoneStore.assetsDir() + u'/' + oldName;
    // Document order again. The references already name the phone's assets folder, whether or not
    // the bytes have come, and the old recording moves there too, although it lay in the documents
    // folder on the laptop.
    EXPECT_EQ(referencesOf(*pages), (QStringList{phonePicture, phoneRecording, phoneOld}));
    ASSERT_TRUE(eventually([&] {
        return QFileInfo::exists(phonePicture) && QFileInfo::exists(phoneRecording) &&
               QFileInfo::exists(phoneOld);
    }));
    EXPECT_EQ(fileBytes(phonePicture), pictureBytes);
    EXPECT_EQ(fileBytes(phoneRecording), soundBytes);
    EXPECT_EQ(fileBytes(phoneOld), QByteArray("RIFF old recording"));
    // Waited for separately from the files, since a file can exist before its arrival is
    // announced. One signal is expected for each of the three.
    ASSERT_TRUE(eventually([&] { return arrivals.size() == 3; }));
    QStringList announced;
    for (const QList<QVariant>& arrival : arrivals)
        announced.append(arrival[0].toString());
    announced.sort();
    EXPECT_EQ(announced, (QStringList{phonePicture, phoneOld, phoneRecording}));

    // Saved on the phone with its paths, the note opens on the laptop with the laptop's
    // files, found by name.
    phone->clock().advance(seconds(60));
    await(onPhone.saveEncoded(kRoot, made.id, PersistenceService::encode(*pages),
                              QStringLiteral("edited")));
    // loadEncoded() shows the stored text with the phone's paths still in it. Waiting for them
    // matters: the laptop's earlier copy already held the laptop's paths, so the comparison below
    // would pass on it without resolving anything.
    ASSERT_TRUE(eventually([&] {
        const auto text = await(libraryOf(*laptop).loadEncoded(kRoot, made.id));
        return text && text->contains(phonePicture.toUtf8());
    }));
    std::optional<DocumentPages> back = await(onLaptop.load(kRoot, made.id));
    ASSERT_TRUE(back);
    // The old recording is found again in the documents folder, not only in the assets folder.
    EXPECT_EQ(referencesOf(*back), (QStringList{picture, recording, oldRecording}));
}

// SmartArt keeps picture references in its nodes rather than in a picture block, so both
// collecting and rewriting must reach into them.
TEST_F(NoteAssetsBackendTest, SmartArtPicturesFollowTheNoteToAnotherDevice)
{
    auto laptop = account(kAda);
    auto phone = anotherDevice(kAda);
    ImageStore& laptopStore = storeOf(*laptop);
    const QByteArray faceBytes = png(qRgb(20, 160, 90));
    const QString face = laptopStore.storeBytes(faceBytes, QStringLiteral("png"));
    const QString name = QFileInfo(face).fileName();

    smartart::SmartArtNode member(QStringLiteral("Ada"));
    member.imageRef = face;
    smartart::SmartArtNode remote(QStringLiteral("Web"));
    // A web address is no local file: it must be neither uploaded nor rewritten.
    remote.imageRef = QStringLiteral("https://example.com/w.png");
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("s1"),
                       std::make_unique<SmartArtContent>(smartart::SmartArtContent(
                           QStringLiteral("s1c"), smartart::SmartArtLayout::teamGrid,
                           QStringLiteral("blue"), std::vector{member, remote})),
                       BlockType::smartart);
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::move(nodes));

    const DocumentMeta made = await(libraryOf(*laptop).createEncoded(
        kRoot, QStringLiteral("Team"), PersistenceService::encode(pages)));
    ASSERT_TRUE(eventually([&] { return assetsOf(*laptop).isUploaded(name); }));
    EXPECT_EQ(storedNames(*laptop), QStringList{name});

    std::optional<DocumentPages> onPhone;
    ASSERT_TRUE(eventually([&] {
        onPhone = await(libraryOf(*phone).load(kRoot, made.id));
        return onPhone.has_value();
    }));
    // The cast to a reference throws if the block came back as another content type, which fails
    // the test.
    const auto& art = dynamic_cast<const SmartArtContent&>(*(*onPhone)[0].nodes[0].content);
    const QString phoneFace = storeOf(*phone).assetsDir() + u'/' + name;
    EXPECT_EQ(art.data.nodes[0].imageRef, phoneFace);
    EXPECT_EQ(art.data.nodes[1].imageRef, QStringLiteral("https://example.com/w.png"));
    ASSERT_TRUE(eventually([&] { return QFileInfo::exists(phoneFace); }));
    EXPECT_EQ(fileBytes(phoneFace), faceBytes);
}

// Checks both directions: names that break the asset name rule lead to no download or rewriting,
// and files outside the App's own assets are not uploaded.
TEST_F(NoteAssetsBackendTest, NamesFromADocumentNeverLeaveTheAssetsFolder)
{
    auto laptop = account(kAda);
    NoteAssets& assets = assetsOf(*laptop);
    const QString assetsDir = storeOf(*laptop).assetsDir();
    // Each entry breaks the rule in its own way: a leading dot, a space, a percent sign, an empty
    // name, backslashes and a colon, a letter outside ASCII, and 201 characters where 200 is the
    // limit.
    const QStringList hostile{
        QStringLiteral("/elsewhere/.."),
        QStringLiteral("/elsewhere/..."),
        QStringLiteral("/elsewhere/.bashrc"),
        QStringLiteral("/elsewhere/a b.png"),
        QStringLiteral("/elsewhere/%2e%2e"),
        QStringLiteral("/elsewhere/"),
        QStringLiteral("C:\\Users\\x\\..\\..\\evil.png"),
        QStringLiteral("/elsewhere/pic\u00e9.png"),
        QStringLiteral("/elsewhere/") + QString(201, u'a'),
    };
    for (const QString& reference : hostile) {
        SCOPED_TRACE(reference.toStdString());
        DocumentPages pages = pagesWith({reference}, {reference});
        EXPECT_FALSE(assets.resolve(pages));
        EXPECT_EQ(referencesOf(pages), (QStringList{reference, reference}));
        EXPECT_FALSE(await(assets.fetch(QFileInfo(reference).fileName())));
    }
    // The loop passes only the last path segment, so names that contain separators are tried here
    // directly.
    EXPECT_FALSE(await(assets.fetch(QStringLiteral("../../x.png"))));
    EXPECT_FALSE(await(assets.fetch(QStringLiteral("a/b.png"))));
    // Hidden entries are listed as well, otherwise a file such as .bashrc would go unnoticed. This
    // check must stay ahead of the lines below, which put files into the folder themselves.
    EXPECT_TRUE(QDir(assetsDir)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    // Only the App's own files are uploaded: not another file of the user that a document
    // names, nor a link in the assets folder that leads out of it.
    const QString own = storeOf(*laptop).storeBytes(png(qRgb(1, 2, 3)), QStringLiteral("png"));
    const QString outside = laptop->context().paths().appSupport + QStringLiteral("/secret.png");
    writeFile(outside, png(qRgb(9, 9, 9)));
    // The link has an acceptable name and lies in the right folder; only its target is elsewhere.
    const QString link = assetsDir + QStringLiteral("/img-1-1_link.png");
    ASSERT_TRUE(QFile::link(outside, link));
    // The documents folder alone does not make a file an asset: the recording in the first test is
    // uploaded from there, this picture must not be.
    const QString stray = laptop->context().paths().documents + QStringLiteral("/holiday.png");
    writeFile(stray, png(qRgb(4, 4, 4)));
    await(libraryOf(*laptop).createEncoded(
        kRoot, QStringLiteral("Note"),
        PersistenceService::encode(pagesWith({outside, link, stray, own}, {}))));
    ASSERT_TRUE(eventually([&] { return !assets.busy(); }));
    // Finding the App's own picture shows that the upload pass ran, so the absence of the other
    // three means they were refused.
    EXPECT_EQ(storedNames(*laptop), (QStringList{QFileInfo(own).fileName()}));
}

// Covers the upload record: a failure leaves no entry, a later save tries again, and an entry
// survives a restart and prevents a second upload.
TEST_F(NoteAssetsBackendTest, AFailedUploadIsRetriedOnTheNextSaveAndADoneOneIsNotRepeated)
{
    auto laptop = account(kAda);
    DocumentLibrary& library = libraryOf(*laptop);
    NoteAssets& assets = assetsOf(*laptop);
    const QByteArray bytes = png(qRgb(10, 200, 10));
    const QString picture = storeOf(*laptop).storeBytes(bytes, QStringLiteral("png"));
    const QString name = QFileInfo(picture).fileName();
    const QString key = NoteAssets::storageKey(laptop->id(), name);

    // An object named as the folder of the asset's key makes the server refuse that key.
    const QString blocker = objectPath(laptop->id() + QStringLiteral("/notes_assets"));
    await(laptop->client().sendChecked("POST", blocker, {}, QByteArray("x"),
                                       {{"Content-Type", "text/plain"}}));
    const QByteArray json = PersistenceService::encode(pagesWith({picture}, {}));
    const DocumentMeta made = await(library.createEncoded(kRoot, QStringLiteral("Note"), json));
    ASSERT_TRUE(eventually([&] { return !assets.busy(); }));
    EXPECT_FALSE(assets.isUploaded(name));

    await(laptop->client().sendChecked("DELETE", blocker));
    laptop->clock().advance(seconds(5));
    // The same bytes are saved again, so it is the save that brings the retry, not a change in the
    // document.
    await(library.saveEncoded(kRoot, made.id, json, QString()));
    ASSERT_TRUE(eventually([&] { return assets.isUploaded(name); }));
    {
        // The record outlives the engine: the App started again over the same folder knows.
        Account again(kAda, laptop->context().paths(), settings);
        await(again.client().initialize());
        // The record is kept per user, so the next check says something about it only if the
        // session was restored from the same folders.
        ASSERT_TRUE(again.client().currentUserId());
        EXPECT_TRUE(assetsOf(again).isUploaded(name));
    }
    auto phone = anotherDevice(kAda);
    // Fetched by name alone: the phone has loaded no document. The bytes compared below show that
    // the retry really stored the picture.
    const std::optional<QString> fetched = await(assetsOf(*phone).fetch(name));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fileBytes(*fetched), bytes);

    // Uploaded once: a later save sends nothing, so an object removed meanwhile stays away.
    await(laptop->client().sendChecked("DELETE", objectPath(key)));
    laptop->clock().advance(seconds(5));
    await(library.saveEncoded(kRoot, made.id, json, QString()));
    ASSERT_TRUE(eventually([&] { return !assets.busy(); }));
    // One more round of events gives a late upload the chance to show itself before the listing is
    // read.
    drainEvents();
    EXPECT_TRUE(storedNames(*laptop).isEmpty());
}

} // namespace note_assets_test
} // namespace tavora::notes
