/*
 * Carries the files that notes refer to between the local assets folder and the signed-in user's
 * folder in the backend storage. Uploading collects paths from a document's JSON, keeps the files
 * that lie in the App's own folders and sends those whose recorded size differs. In the other
 * direction, resolve points references at local paths and starts a download for what is missing.
 * Both directions share a record of names and sizes per user, kept on disk, and sets of names
 * under way that prevent double transfers. After a wait the coroutines check a guard before they
 * touch members again.
 */
#include "note_assets.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <functional>
#include <qcoro/qcoronetworkreply.h>

#include "image_store.h"
#include "library_files.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/notes/blocks/block_assets.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora::notes {

namespace {

const QString kKeyFolder = QStringLiteral("notes_assets");
// Beside the libraries, outside the assets folder, so that no document can name it.
const QString kRecordFile = QStringLiteral("pages_documents/.notes_assets_uploaded.json");
// Compared with QString::size(), so it counts UTF-16 units and not bytes.
constexpr qsizetype kMaxNameLength = 200;
// Bounds the recursion over a document's JSON; values nested deeper than this are passed over
// without an error.
constexpr int kMaxJsonDepth = 64;
// A record file above this size, 4194304 bytes, is not read, and the entries in memory are used
// alone.
constexpr qint64 kMaxRecordBytes = 4LL * 1024 * 1024;
// A storage host that stops sending for this long counts as a failed download.
constexpr int kStallMs = 60'000;

void logAssets(const QString& text)
{
    logTagged(u"NoteAssets", text);
}

// Recordings were written straight into the documents folder before they went to the
// assets folder: "rec-<milliseconds>.<extension>".
bool isRecordingName(const QString& name)
{
    if (!name.startsWith(QLatin1String("rec-")))
        return false;
    const qsizetype dot = name.indexOf(u'.');
    // Index 4 is the first place after "rec-", so at least one character must stand before the
    // dot, and 1 to 16 after it. In "rec-17.m4a" the dot is at 6 and 10 - 6 - 1 = 3 characters
    // follow. A name without a dot gives -1 and fails the first test.
    if (dot <= 4 || dot == name.size() - 1 || name.size() - dot - 1 > 16)
        return false;
    // isDigit also accepts the digits of other scripts; the limit of 127 leaves 0 to 9.
    for (qsizetype i = 4; i < dot; ++i)
        if (!name[i].isDigit() || name[i].unicode() > 127)
            return false;
    // The search above found the first dot, so a second one lands in this loop and is refused, as
    // in "rec-1.tar.gz".
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

bool isOtherFolder(const QString& folder, const QString& own)
{
    // Equal strings settle it without touching the disk. Otherwise the canonical paths decide, so
    // one folder reached through a link or another spelling still counts as the same. A folder
    // that does not exist has an empty canonical path.
    return folder != own &&
           QFileInfo(folder).canonicalFilePath() != QFileInfo(own).canonicalFilePath();
}

// A file of another data folder's assets, or a recording in another data folder's documents
// folder (one that holds libraries).
bool isForeignAsset(const QString& reference, const QString& ownAssetsDir,
                    const QString& ownDocumentsDir)
{
    // Without any slash, left(-1) returns the whole reference; the name taken below is then empty
    // and the answer is false.
    const QString folder = reference.left(reference.lastIndexOf(u'/'));
    if (folder.endsWith(QLatin1String("/pages_documents/imported_assets")))
        return isOtherFolder(folder, ownAssetsDir);
    // The name is tested first, so the disk is asked about a folder just for references that look
    // like recordings.
    return isRecordingName(reference.mid(folder.size() + 1)) &&
           QFileInfo(folder + QStringLiteral("/pages_documents")).isDir() &&
           isOtherFolder(folder, ownDocumentsDir);
}

// The part after the last "/"; what a reference of another device names.
QString lastSegment(const QString& reference)
{
    // Without a slash lastIndexOf gives -1, so the text is taken from 0 and returned whole.
    return reference.mid(reference.lastIndexOf(u'/') + 1);
}

// SmartArt items keep their pictures under "image", a key other blocks use for other things.
void collectSmartArtImages(const Json& nodes, int depth, QStringList& out)
{
    if (depth > kMaxJsonDepth || !nodes.is_array())
        return;
    for (const Json& node : nodes) {
        if (!node.is_object())
            continue;
        const auto image = node.find("image");
        if (image != node.end() && image->is_string()) {
            const QString path = QString::fromStdString(image->get<std::string>());
            if (!path.isEmpty() && !out.contains(path))
                out.append(path);
        }
        // Passed on without a type check, since the call returns at once for anything but an
        // array.
        const auto children = node.find("children");
        if (children != node.end())
            collectSmartArtImages(*children, depth + 1, out);
    }
}

// Gathers the strings under "imagePath", "filePath" and "imagePaths" from the whole tree, in the
// order found and without duplicates. An object whose kind is "smartart" is left to
// collectSmartArtImages, and nothing in it outside "nodes" is looked at.
void collectPaths(const Json& value, int depth, QStringList& out)
{
    if (depth > kMaxJsonDepth)
        return;
    if (value.is_object()) {
        const auto kind = value.find("kind");
        if (kind != value.end() && kind->is_string() && kind->get<std::string>() == "smartart") {
            const auto nodes = value.find("nodes");
            if (nodes != value.end())
                collectSmartArtImages(*nodes, depth + 1, out);
            return;
        }
    }
    const auto add = [&out](const Json& text) {
        if (!text.is_string())
            return;
        const QString path = QString::fromStdString(text.get<std::string>());
        if (!path.isEmpty() && !out.contains(path))
            out.append(path);
    };
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "imagePath" || it.key() == "filePath") {
                add(it.value());
            } else if (it.key() == "imagePaths" && it.value().is_array()) {
                for (const Json& item : it.value())
                    add(item);
            } else {
                collectPaths(it.value(), depth + 1, out);
            }
        }
    } else if (value.is_array()) {
        for (const Json& item : value)
            collectPaths(item, depth + 1, out);
    }
}

} // namespace

NoteAssets::NoteAssets(BackendClient& client, ImageStore& store, QString documentsDir,
                       QObject* parent)
    : QObject(parent), m_client(&client), m_store(store), m_documentsDir(std::move(documentsDir))
{
}

NoteAssets::~NoteAssets() = default;

// The rule for names from documents and from the record, applied before a name becomes part of a
// path or a storage key. A name passes when cleaning would change nothing in it; the ban on a
// leading dot also shuts out "." and "..".
bool NoteAssets::isAssetName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength || name.startsWith(u'.'))
        return false;
    return ImageStore::cleanName(name) == name;
}

QStringList NoteAssets::referencedPaths(const Json& document)
{
    QStringList out;
    collectPaths(document, 0, out);
    return out;
}

// User "u1" and name "a.png" give "u1/notes_assets/a.png". Upload and download both build their
// address from this, so a change here would cut off files already stored.
QString NoteAssets::storageKey(const QString& userId, const QString& name)
{
    return userId + u'/' + kKeyFolder + u'/' + name;
}

std::optional<NoteAssets::Candidate> NoteAssets::ownAsset(const QString& reference) const
{
    if (reference.isEmpty() || ImageStore::isRemote(reference) || ImageStore::isBlob(reference))
        return std::nullopt;
    // isFile follows links, so a link to a file gets past this point; the canonical path below
    // decides about it.
    const QFileInfo info(reference);
    if (!info.isFile())
        return std::nullopt;
    const QString name = info.fileName();
    if (!isAssetName(name))
        return std::nullopt;
    // The real file must lie right in one of the App's folders: a link out of them, or a
    // document naming any other file of the user, publishes nothing.
    const QString real = info.canonicalFilePath();
    const QString assets = QFileInfo(m_store.assetsDir()).canonicalFilePath();
    const QString documents = QFileInfo(m_documentsDir).canonicalFilePath();
    // The name is part of the comparison: if a.png links to b.png in the same folder, the real
    // path ends in b.png and does not match. The test for an empty folder matters because a
    // missing folder has no canonical path, and the comparison would then be with "/" and the
    // name, a file in the root directory.
    if (!assets.isEmpty() && real == assets + u'/' + name)
        return Candidate{name, real};
    // The documents folder holds other things as well, so here a file must also be named like a
    // recording.
    if (!documents.isEmpty() && isRecordingName(name) && real == documents + u'/' + name)
        return Candidate{name, real};
    return std::nullopt;
}

QString NoteAssets::recordPath() const
{
    return m_documentsDir + u'/' + kRecordFile;
}

void NoteAssets::loadRecord()
{
    if (m_recordLoaded)
        return;
    // Set before reading, so a missing or broken record is not tried again on each call.
    m_recordLoaded = true;
    mergeRecordFile();
}

// Adds the entries on disk to those in memory. What memory already holds for a name wins, as it
// may be newer than the file. When the file is absent, too large or not a JSON object, memory
// stays as it was.
void NoteAssets::mergeRecordFile()
{
    const QFileInfo info(recordPath());
    if (!info.isFile() || info.size() > kMaxRecordBytes)
        return;
    std::optional<QByteArray> bytes;
    try {
        bytes = files::readFile(recordPath());
    } catch (const std::exception& error) {
        logAssets(QStringLiteral("record unreadable: ") + QString::fromUtf8(error.what()));
        return;
    }
    const std::optional<Json> record = bytes ? tryParseJson(*bytes) : std::nullopt;
    if (!record || !record->is_object())
        return;
    for (auto user = record->begin(); user != record->end(); ++user) {
        if (!user.value().is_object())
            continue;
        // The reference stays valid through the inner loop because that changes the inner hash
        // alone; the next user's lookup may move the outer one.
        QHash<QString, qint64>& names = m_uploaded[QString::fromStdString(user.key())];
        for (auto entry = user.value().begin(); entry != user.value().end(); ++entry) {
            const QString name = QString::fromStdString(entry.key());
            // The record is plain text on disk, so names go through the same rule as those in
            // documents, and values that are not integers are skipped.
            if (isAssetName(name) && entry.value().is_number_integer() && !names.contains(name))
                names.insert(name, entry.value().get<qint64>());
        }
    }
}

void NoteAssets::saveRecord()
{
    // Other windows over the same folder keep records of their own uploads in it.
    mergeRecordFile();
    // The records of all users are written, not just the current one's, because the file is
    // replaced as a whole.
    Json record = Json::object();
    for (auto user = m_uploaded.cbegin(); user != m_uploaded.cend(); ++user) {
        Json names = Json::object();
        for (auto entry = user->cbegin(); entry != user->cend(); ++entry)
            names[entry.key().toStdString()] = entry.value();
        record[user.key().toStdString()] = std::move(names);
    }
    try {
        files::ensureDir(QFileInfo(recordPath()).path());
        files::writeAtomically(recordPath(), QByteArray::fromStdString(dumpJson(record)));
    } catch (const std::exception& error) {
        // Only costs another upload of the same files later.
        logAssets(QStringLiteral("record not written: ") + QString::fromUtf8(error.what()));
    }
}

// Goes by the name alone and does not compare sizes as uploadPaths does. With nobody signed in the
// answer is false.
bool NoteAssets::isUploaded(const QString& name)
{
    loadRecord();
    const std::optional<QString> userId = m_client ? m_client->currentUserId() : std::nullopt;
    return userId && m_uploaded.value(*userId).contains(name);
}

void NoteAssets::settleIfIdle()
{
    if (!busy())
        emit settled();
}

// Not a coroutine itself: the tree is walked at once on the calling thread, and the task of
// uploadPaths is handed on to the caller.
QCoro::Task<> NoteAssets::uploadReferenced(Json document)
{
    return uploadPaths(referencedPaths(document));
}

QCoro::Task<> NoteAssets::uploadReferencedIn(QByteArray document)
{
    if (!m_client || !m_client->currentUserId())
        co_return;
    // Busy from here, so that nobody takes the parse for the end of the uploads.
    ++m_uploading;
    const ObjectGuard alive(this);
    // Captures the bytes and not this, so the job can finish after the object is gone.
    std::function<QStringList()> job = [document] {
        // Most notes name no file at all: their text is not parsed.
        static constexpr QByteArrayView kKeys[] = {R"("imagePath")", R"("imagePaths")",
                                                   R"("filePath")", R"("image")"};
        // A plain search for the quoted keys. A hit in ordinary text costs a needless parse and
        // nothing else, since the tree walk then decides. A key newly handled by collectPaths has
        // to be listed here too, or notes that use it alone are skipped.
        if (std::none_of(std::begin(kKeys), std::end(kKeys),
                         [&](QByteArrayView key) { return document.contains(key); }))
            return QStringList();
        const std::optional<Json> tree = tryParseJson(document);
        return tree ? referencedPaths(*tree) : QStringList();
    };
    auto reading = runInBackground<QStringList>(std::move(job));
    const QStringList references = co_await reading;
    if (!alive)
        co_return;
    // QCoro tasks start running when called, so on return uploadPaths has either raised
    // m_uploading for itself or found nothing to send. Only then is the count from above given
    // back; the other way round, settled could be emitted between the parse and the uploads.
    auto uploading = uploadPaths(references);
    --m_uploading;
    settleIfIdle();
    co_await uploading;
}

// First picks the files that are due, without any wait, then sends them one after another. The
// user id is read once, so the storage key and the record entry name the same user even if the
// sign-in changes meanwhile.
QCoro::Task<> NoteAssets::uploadPaths(QStringList references)
{
    const std::optional<QString> userId = m_client ? m_client->currentUserId() : std::nullopt;
    if (!userId)
        co_return;
    loadRecord();
    QList<Candidate> due;
    for (const QString& reference : references) {
        const std::optional<Candidate> asset = ownAsset(reference);
        if (!asset || m_inFlight.contains(asset->name))
            continue;
        const qint64 size = QFileInfo(asset->path).size();
        if (size > kMaxAssetBytes) {
            logAssets(QStringLiteral("not uploaded, larger than 50 MB: ") + asset->name);
            continue;
        }
        // The default of -1 equals no file size, so an unrecorded file is due, as is one recorded
        // with a different size.
        if (m_uploaded.value(*userId).value(asset->name, -1) == size)
            continue;
        due.append(*asset);
        // Every due name is marked before the first wait, so a second call arriving during the
        // uploads does not send the same files.
        m_inFlight.insert(asset->name);
    }
    if (due.isEmpty())
        co_return;

    ++m_uploading;
    const ObjectGuard alive(this);
    const QPointer<BackendClient> client = m_client;
    for (const Candidate& asset : due) {
        bool stored = false;
        qint64 size = 0;
        try {
            // Just the path is captured, so the job needs neither this object nor the asset list.
            std::function<std::optional<QByteArray>()> job = [path = asset.path] {
                return files::readFile(path);
            };
            auto reading = runInBackground<std::optional<QByteArray>>(std::move(job));
            const std::optional<QByteArray> bytes = co_await reading;
            if (!alive)
                co_return;
            // The size was checked before the wait, but the file may have vanished or grown since,
            // and the client may be gone. Each case ends in the catch below as a failure of this
            // one asset.
            if (!bytes || !client || bytes->size() > kMaxAssetBytes)
                throw std::runtime_error("the file cannot be read");
            size = bytes->size();
            const QString type =
                QMimeDatabase().mimeTypeForFileNameAndData(asset.name, *bytes).name();
            // With x-upsert the request asks the storage to replace an object already under the
            // key, which is needed when a file is sent again because its size changed.
            QList<QPair<QByteArray, QByteArray>> headers{
                {QByteArrayLiteral("Content-Type"), type.toUtf8()},
                {QByteArrayLiteral("cache-control"), QByteArrayLiteral("3600")},
                {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("true")},
            };
            const QString path = QStringLiteral("/storage/v1/object/") + QLatin1String(kBucket) +
                                 u'/' + storageKey(*userId, asset.name);
            auto sending = client->sendChecked(QByteArrayLiteral("POST"), path, {}, *bytes,
                                               std::move(headers));
            co_await sending;
            // Reached when the wait ended without an exception; a failed request must not get into
            // the record.
            stored = true;
        } catch (...) {
            // Logged and not thrown on, so the remaining files are still sent. The failed one
            // stays out of the record and is due again at the next call.
            logLine(LogKind::Failure, QStringLiteral("[NoteAssets] upload failed for ") +
                                          asset.name + QStringLiteral(": ") +
                                          describeException(std::current_exception()));
        }
        // Needed after the catch as well, because the object may have gone while a request was
        // failing. The counter and the sets went with it, so nothing is left to undo.
        if (!alive)
            co_return;
        m_inFlight.remove(asset.name);
        if (stored) {
            // Records the size of the bytes actually sent, not the one measured earlier, and saves
            // after every file, so that uploads already done are remembered if the program ends
            // midway.
            m_uploaded[*userId].insert(asset.name, size);
            saveRecord();
            logAssets(QStringLiteral("uploaded ") + asset.name);
        }
    }
    --m_uploading;
    settleIfIdle();
}

// Turns references written on other devices or under other data folders into paths of this one,
// and returns whether any changed. An absent file is given the path where its download will land,
// before it has arrived: "/other/place/img-1.png" becomes "img-1.png" in the own assets folder.
bool NoteAssets::resolve(DocumentPages& pages)
{
    const QString assetsDir = m_store.assetsDir();
    bool changed = false;
    const auto fix = [&](QString& reference) {
        if (reference.isEmpty() || ImageStore::isRemote(reference) || ImageStore::isBlob(reference))
            return;
        // Another data folder's asset is not read even where it exists (two profiles or
        // copies of the App on one machine): this device keeps its own copy.
        if (QFileInfo::exists(reference) && !isForeignAsset(reference, assetsDir, m_documentsDir))
            return;
        const QString name = lastSegment(reference);
        if (!isAssetName(name)) {
            logAssets(QStringLiteral("refused asset name: ") + name.left(200));
            return;
        }
        // The places are tried in order: the assets folder, then, for recordings, the documents
        // folder, and last a download. The download runs detached, so resolve does not wait for
        // it; repeated references to one name do not start a second, as fetch checks the names
        // under way.
        QString local = assetsDir + u'/' + name;
        const QString legacyRecording = m_documentsDir + u'/' + name;
        if (!QFileInfo::exists(local) && isRecordingName(name) &&
            QFileInfo(legacyRecording).isFile())
            local = legacyRecording;
        else if (!QFileInfo::exists(local))
            detach(fetch(name), QStringLiteral("[NoteAssets] download"));
        // A reference already pointing at the local place is no change, so calling again while the
        // download is running does not report one.
        if (reference != local) {
            reference = local;
            changed = true;
        }
    };
    // Only the blocks' own pictures and files are note assets; card attachments keep their paths.
    visitDocumentAssets(pages, AssetVisitor([&fix](QString& reference, AssetUse use) {
                            if (use != AssetUse::cardAttachment)
                                fix(reference);
                            return true;
                        }));
    return changed;
}

// Gives the local path when the file is there or has arrived, and none otherwise. None also comes
// back when another call is already fetching the name; that call announces the arrival through the
// store.
QCoro::Task<std::optional<QString>> NoteAssets::fetch(QString name)
{
    if (!isAssetName(name)) {
        logAssets(QStringLiteral("refused asset name: ") + name.left(200));
        co_return std::nullopt;
    }
    const QString target = m_store.assetsDir() + u'/' + name;
    if (QFileInfo::exists(target))
        co_return target;
    const std::optional<QString> userId = m_client ? m_client->currentUserId() : std::nullopt;
    if (!userId || m_fetching.contains(name))
        co_return std::nullopt;
    m_fetching.insert(name);
    const ObjectGuard alive(this);
    // A copy of its own, because this object and its members may be gone after a wait while the
    // client may still be there, or the other way round.
    const QPointer<BackendClient> client = m_client;
    std::optional<QString> arrived;
    try {
        auto asking = client->bearerToken();
        const QByteArray bearer = co_await asking;
        if (!alive)
            co_return std::nullopt;
        if (!client)
            throw std::runtime_error("the engine has shut down");
        QNetworkRequest request(
            client->settings().endpoint(QStringLiteral("/storage/v1/object/authenticated/") +
                                        QLatin1String(kBucket) + u'/' + storageKey(*userId, name)));
        // Redirects are not followed, so the key and the bearer token set below go to the
        // configured endpoint alone. A redirect status then fails the test for 200.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kStallMs);
        request.setRawHeader("apikey", client->settings().anonKey);
        request.setRawHeader("Authorization", "Bearer " + bearer);
        const QPointer<QNetworkReply> reply = client->network().get(request);
        // Stops an oversized transfer early instead of holding it all in memory. The total is -1
        // when the server gives no length, so the received count is checked too.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply](qint64 received, qint64 total) {
                             if (received > kMaxAssetBytes || total > kMaxAssetBytes)
                                 reply->abort();
                         });
        auto finished = qCoro(reply.data()).waitForFinished();
        co_await finished;
        // The reply may be destroyed during the wait, for instance together with its network
        // manager; the pointer is then null.
        if (!reply)
            throw std::runtime_error("cancelled");
        // Asked for before the guard is checked, so the reply is released on both ways out.
        // Deletion waits for the event loop, so reading from it below, with no wait in between,
        // still works.
        reply->deleteLater();
        if (!alive)
            co_return std::nullopt;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200)
            throw std::runtime_error((QStringLiteral("status ") + QString::number(status) +
                                      QStringLiteral(", ") + reply->errorString())
                                         .toStdString());
        QByteArray bytes = reply->readAll();
        if (bytes.size() > kMaxAssetBytes)
            throw std::runtime_error("larger than 50 MB");
        // Taken before the bytes are moved into the job, after which they can no longer be counted
        // here.
        const qint64 size = bytes.size();
        std::function<bool()> job = [target, bytes = std::move(bytes)] {
            // Another window may have brought it meanwhile.
            if (QFileInfo::exists(target))
                return false;
            files::ensureDir(QFileInfo(target).path());
            files::writeAtomically(target, bytes);
            return true;
        };
        auto writing = runInBackground<bool>(std::move(job));
        // The result is not needed: whether this job or another window wrote the file, it is at
        // the target now. A failed write throws and is logged below.
        co_await writing;
        arrived = target;
        // What came from the user's folder need not go back there.
        if (alive) {
            loadRecord();
            // Entered under the downloaded size, so uploadPaths finds the sizes equal and skips
            // the file.
            m_uploaded[*userId].insert(name, size);
            saveRecord();
        }
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("[NoteAssets] download failed for ") + name +
                                      QStringLiteral(": ") +
                                      describeException(std::current_exception()));
    }
    // The path is returned even when this object has gone, since the file was written; just the
    // bookkeeping is left out.
    if (!alive)
        co_return arrived;
    m_fetching.remove(name);
    if (arrived) {
        logAssets(QStringLiteral("downloaded ") + name);
        // Comes after the file is complete at its path, because resolve may have pointed notes
        // there while it was still missing.
        m_store.announceArrival(*arrived);
    }
    settleIfIdle();
    co_return arrived;
}

} // namespace tavora::notes
