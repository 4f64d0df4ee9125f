/*
 * Stores objects as a row in storage.objects plus a file under a root folder, and offers them over
 * HTTP for upload, copy, listing, signing, download and deletion. The row decides whether an
 * object exists; the file holds its bytes. Handlers turn a path or body into a Target with
 * parseTarget, then ask mayWrite before a change or requireRead before an authenticated read or a
 * signature. Uploads, copies and storeObject end in write, which stages the file, wins the row,
 * renames and commits in that order; downloads and readObject end in serve. Permission queries go
 * through selectAs, which opens a transaction of its own, so they must be done before a handler
 * opens one.
 */
#include "storage_api.h"

#include "auth_api.h"
#include "database.h"
#include "database_pool.h"
#include "jwt.h"
#include "router.h"
#include "storage_keys.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <climits>
#include <cmath>
#include <unistd.h>

namespace tavora::backend {

namespace {

// The routes are registered under this prefix and the handlers cut it off request.path by its
// length, so both must keep using the same constant.
const QString kObjectPrefix = QStringLiteral("/storage/v1/object/");
// In the two flashcard buckets the first segment of a key names a deck, and the right to write
// follows that deck.
const QString kFlashcardImages = QStringLiteral("flashcard-images");
const QString kFlashcardAudio = QStringLiteral("flashcard-audio");
// Keys here start with the uploader's user id. Uploads create and do not overwrite, whatever
// x-upsert says.
const QString kPublicArtifacts = QStringLiteral("public-artifacts");
// Keys here start with the owner's user id, and that user alone may read, list or sign them
// through the HTTP handlers.
const QString kLectureTranscriptions = QStringLiteral("lecture-transcriptions");
// In seconds. Used when an upload names no cache time, and for objects stored through storeObject.
constexpr int kDefaultMaxAge = 3600;
constexpr qsizetype kMaxContentTypeLength = 255;

// The closed list of buckets. A bucket name becomes a folder name in bucketDir, so nothing outside
// this list may get that far; a new bucket has to be added here before parseTarget and list accept
// it.
bool isKnownBucket(const QString& bucket)
{
    return bucket == kFlashcardImages || bucket == kFlashcardAudio || bucket == kPublicArtifacts ||
           bucket == kLectureTranscriptions;
}

// Tells the buckets whose keys start with a deck id from those whose keys start with a user id.
// mayWrite and copy choose their rule by it.
bool isDeckBucket(const QString& bucket)
{
    return bucket == kFlashcardImages || bucket == kFlashcardAudio;
}

// "d1/a.png" gives "d1". A key without a slash gives an empty string, not the key itself: such a
// key belongs to no deck or user, and mayWrite refuses it.
QString firstSegment(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

// The added slash keeps siblings apart: "/data/storage-old" starts with "/data/storage" but is not
// inside it. Both paths must be in the same form, since the comparison is purely textual.
bool isInside(const QString& path, const QString& dir)
{
    return path == dir || path.startsWith(dir + QLatin1Char('/'));
}

// Accepts "3600" as the clients send it as well as "max-age=3600".
int maxAgeOf(const QByteArray& header)
{
    // "max-age=60" and "60" both give 60, in any letter case. The whole remainder must be a
    // number, so "max-age=60, public" is refused, as are negative values and numbers too large for
    // an int.
    QByteArray value = header.trimmed().toLower();
    if (value.isEmpty()) {
        return kDefaultMaxAge;
    }
    if (value.startsWith("max-age=")) {
        value = value.mid(8);
    }
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (!ok || seconds < 0) {
        throw HttpError(400, QStringLiteral("invalid_cache_control"),
                        QStringLiteral("cache-control must be a number of seconds"));
    }
    return seconds;
}

// Takes the declared type as it stands, parameters included, since it is stored and later sent
// back as the Content-Type. A missing type becomes application/octet-stream, so the row has a type
// to serve.
QString contentTypeOf(const HttpRequest& request)
{
    const QString type = QString::fromLatin1(request.header("content-type").trimmed());
    if (type.isEmpty()) {
        return QStringLiteral("application/octet-stream");
    }
    if (type.size() > kMaxContentTypeLength) {
        throw HttpError(400, QStringLiteral("invalid_mime_type"),
                        QStringLiteral("Content-Type is too long"));
    }
    // "image/png;a=b,text/html" is HTML to a browser, which reads the last type of a list.
    if (type.contains(QLatin1Char(','))) {
        throw HttpError(400, QStringLiteral("invalid_mime_type"),
                        QStringLiteral("Content-Type must name one type"));
    }
    return type;
}

// Types a browser shows without running anything in them. Anything else (HTML, SVG, XML,
// scripts) could become a page of this server's origin, so it is only handed over as a file.
bool isShownInline(const QString& contentType)
{
    static const QStringList kImages{
        QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),  QStringLiteral("image/jpg"),
        QStringLiteral("image/gif"),  QStringLiteral("image/webp"),  QStringLiteral("image/avif"),
        QStringLiteral("image/bmp"),  QStringLiteral("image/heic"),  QStringLiteral("image/heif"),
        QStringLiteral("image/tiff"), QStringLiteral("image/x-icon")};
    // A list (stored before lists were refused) counts by its last type, as browsers read it.
    const QString last = contentType.section(QLatin1Char(','), -1);
    // Parameters and letter case do not count: "Text/Plain; charset=utf-8" is compared as
    // "text/plain".
    const QString essence = last.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return kImages.contains(essence) || essence.startsWith(QLatin1String("audio/")) ||
           essence.startsWith(QLatin1String("video/")) ||
           essence == QLatin1String("application/pdf") || essence == QLatin1String("text/plain") ||
           essence == QLatin1String("application/json") ||
           essence == QLatin1String("application/octet-stream");
}

// An object is written to a temporary file beside its own and renamed over it once its row is
// won, so that readers see the old bytes or the new ones, and a writer that loses the row leaves
// nothing behind. The temporary name is short and of a fixed length, so that a file name up to
// the file system's limit still leaves room for it.
const QString kTemporaryPrefix = QStringLiteral(".upload-");
// The 8 bytes of ".upload-" and the 32 hex digits of a UUID in Id128 form. filePath reserves this
// much room, so the number must change together with the prefix or the UUID format.
constexpr qsizetype kTemporaryNameBytes = 8 + 32;

// Owns the temporary file from construction until moveIntoPlace. If the object is destroyed before
// that, the file goes with it, so every early return or exception in write cleans up by itself.
class StagedFile {
public:
    // The folder of the target must exist already; filePath creates it when asked to. m_temporary
    // is built from m_path, so m_path has to stay the first of the two members.
    StagedFile(QString path, const QByteArray& bytes)
        : m_path(std::move(path)),
          m_temporary(QFileInfo(m_path).path() + QLatin1Char('/') + kTemporaryPrefix +
                      QUuid::createUuid().toString(QUuid::Id128))
    {
        QFile file(m_temporary);
        // NewOnly makes opening fail when the name exists, so the bytes of another writer are not
        // truncated.
        const bool opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        // Each step runs only if the one before it succeeded. The fsync puts the bytes on disk
        // before the rename can make them visible; without it a crash could leave a committed row
        // with an empty or partial file.
        const bool written = opened && file.write(bytes) == bytes.size() && file.flush() &&
                             ::fsync(file.handle()) == 0;
        file.close();
        // A constructor that throws gets no destructor call, so the half-written file has to be
        // removed here.
        if (!written) {
            // A name that was taken is not ours to remove.
            if (opened) {
                QFile::remove(m_temporary);
            }
            throw std::runtime_error("cannot write an object");
        }
    }
    ~StagedFile()
    {
        // An empty name means that the file was moved into place and there is nothing left to
        // remove.
        if (!m_temporary.isEmpty()) {
            QFile::remove(m_temporary);
        }
    }
    // Two copies would own the same temporary file, and the first to be destroyed would delete it
    // under the other.
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void moveIntoPlace()
    {
        // Both names lie in the same folder, hence normally on one file system, where rename
        // replaces an existing target in a single step. On failure m_temporary keeps its name, so
        // the destructor still removes the file.
        if (::rename(QFile::encodeName(m_temporary).constData(),
                     QFile::encodeName(m_path).constData()) != 0) {
            throw std::runtime_error("cannot write an object");
        }
        // Ends the ownership: the destructor must not touch the name any more.
        m_temporary.clear();
    }

private:
    QString m_path;
    // Empty once the file has been moved into place.
    QString m_temporary;
};

// The file of a multipart/form-data upload, as stock clients send a Blob or File: its bytes,
// its type and the form's cacheControl.
struct FormUpload {
    QByteArray bytes;
    // Empty when the part names no type; contentTypeOf then supplies the default.
    QByteArray contentType;
    // Empty when the form has no such field; upload then keeps the value taken from the request's
    // header.
    QByteArray cacheControl;
};

// Finds one parameter of a header value: for "name" in 'form-data; name="cacheControl"' it gives
// cacheControl without the quotes. The name must be passed in lower case, because it is compared
// with a lowered copy of the item.
QByteArray formParameter(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& part : header.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith(name + '=')) {
            // Cut from the item as it was sent, not from the lowered copy: a boundary is
            // case-sensitive and has to match the body byte for byte.
            QByteArray value = item.mid(name.size() + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

// Splits the body at its boundary and collects the first file and the cacheControl field. Gives
// nullopt when the boundary is missing, empty or over 200 bytes, when a part is unterminated or
// has no blank line after its headers, or when no part carries a file name.
std::optional<FormUpload> formUpload(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray boundary = formParameter(contentType, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200) {
        return std::nullopt;
    }
    const QByteArray delimiter = "\r\n--" + boundary;
    // A delimiter includes the line break before it, but the first one may stand at the very start
    // of the body. The added line break lets one search pattern find them all.
    const QByteArray text = "\r\n" + body;
    FormUpload upload;
    bool found = false;
    qsizetype at = text.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (text.mid(start, 2) == "--") {
            break; // the closing delimiter
        }
        // The delimiter that ends this part also opens the next one, so the loop carries on from
        // it. A part without one is cut short, and the whole form is refused rather than storing a
        // truncated file.
        const qsizetype next = text.indexOf(delimiter, start);
        if (next < 0) {
            return std::nullopt;
        }
        // With boundary "b", the text "\r\n--b\r\nHEADERS\r\n\r\nABC\r\n--b--" gives the part
        // "\r\nHEADERS\r\n\r\nABC". The line break before the closing delimiter belongs to the
        // delimiter, so the content is exactly ABC.
        const QByteArray part = text.mid(start, next - start);
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return std::nullopt;
        }
        QByteArray disposition;
        QByteArray type;
        // Splitting at the line feed leaves a carriage return at the end of each line, which the
        // trimming below takes off.
        for (const QByteArray& line : part.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition") {
                disposition = line.mid(colon + 1).trimmed();
            } else if (name == "content-type") {
                type = line.mid(colon + 1).trimmed();
            }
        }
        // Skips the four bytes of the blank line. File content is not trimmed, since white space
        // at its ends is part of the file.
        const QByteArray content = part.mid(headEnd + 4);
        // The cacheControl field may come before or after the file. Among several files the first
        // wins, and other fields are ignored.
        if (formParameter(disposition, "name") == "cacheControl") {
            upload.cacheControl = content.trimmed();
        } else if (disposition.contains("filename=") && !found) {
            upload.bytes = content;
            upload.contentType = type;
            found = true;
        }
        at = next;
    }
    if (!found) {
        return std::nullopt;
    }
    return upload;
}

// Used both for a missing object and for one the caller may not read, so that the answer does not
// reveal which of the two it is.
HttpError notFound()
{
    return HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
}

} // namespace

// Picks the root folder: storageDir if set, else "storage" under dataDir, else "storage" under the
// working directory.
StorageApi::StorageApi(DatabasePool& pool, AuthApi& auth, const BackendOptions& options)
    : m_pool(pool), m_auth(auth), m_secret(options.jwtSecret), m_clock(options.clock)
{
    if (!options.storageDir.isEmpty()) {
        m_rootDir = options.storageDir;
    } else if (!options.dataDir.isEmpty()) {
        m_rootDir = QDir(options.dataDir).filePath(QStringLiteral("storage"));
    } else {
        m_rootDir = QDir::current().filePath(QStringLiteral("storage"));
    }
    // Made absolute once, so that a later change of the working directory does not move the store,
    // and cleaned, because bucketDir appends to it as text.
    m_rootDir = QDir::cleanPath(QDir(m_rootDir).absolutePath());
    // Must stay in the constructor, before this object can stage an upload: the sweep cannot tell
    // a file in progress from one left behind. It already queries the database, so the pool has to
    // be usable by now.
    removeStrayUploads();
}

// Deletes the temporary files of uploads that ended before their rename or cleanup, for instance
// when the process was killed. QDir::Hidden is needed because their names start with a dot, and
// the search covers subfolders because each file is staged beside its target.
void StorageApi::removeStrayUploads()
{
    // Symbolic links are neither followed nor removed: what they point at is not ours.
    QDirIterator it(m_rootDir, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    int removed = 0;
    while (it.hasNext()) {
        const QFileInfo file = it.nextFileInfo();
        if (!file.fileName().startsWith(kTemporaryPrefix)) {
            continue;
        }
        // A key may itself look like a temporary name; such an object stays.
        const QString relative = QDir(m_rootDir).relativeFilePath(file.filePath());
        // The first segment below the root is the bucket and the rest is the key:
        // "flashcard-images/d1/.upload-x" is looked up as "d1/.upload-x" in flashcard-images. A
        // file directly in the root has no bucket and can be no object, so it is removed without a
        // lookup.
        const qsizetype slash = relative.indexOf(QLatin1Char('/'));
        if (slash > 0 && !m_pool.connection()
                              .exec(QStringLiteral("select 1 from storage.objects where "
                                                   "bucket_id = $1 and name = $2"),
                                    {relative.left(slash), relative.mid(slash + 1)})
                              .isEmpty()) {
            continue;
        }
        removed += QFile::remove(file.filePath()) ? 1 : 0;
    }
    if (removed > 0) {
        qInfo().noquote() << "storage: removed" << removed << "unfinished uploads";
    }
}

// The error body of all storage routes. The status goes out twice, as the HTTP status and as a
// string in the JSON body.
HttpResponse storageErrorResponse(const HttpError& error)
{
    return HttpResponse::json(error.status(),
                              {{QStringLiteral("statusCode"), QString::number(error.status())},
                               {QStringLiteral("error"), error.errorCode()},
                               {QStringLiteral("message"), error.message()}});
}

// Registers one wildcard route per method and tells the operations apart by what follows the
// prefix. storageErrorResponse is passed with each route, so that errors have the same shape
// everywhere.
void StorageApi::addRoutes(Router& router)
{
    const QString all = kObjectPrefix + QLatin1Char('*');
    router.add(
        "POST", all,
        [this](const HttpRequest& request) {
            const QString rest = request.path.mid(kObjectPrefix.size());
            // These words are tested before the path is read as a bucket and key, so no bucket may
            // be called "list" or "sign". Both prefixes are five characters long, which is what
            // mid(5) drops.
            if (rest.startsWith(QLatin1String("list/"))) {
                return list(request, rest.mid(5));
            }
            if (rest.startsWith(QLatin1String("sign/"))) {
                return sign(request, rest.mid(5));
            }
            if (rest == QLatin1String("copy")) {
                return copy(request);
            }
            return upload(request, false);
        },
        storageErrorResponse);
    // PUT changes an object that exists and answers 404 otherwise; POST creates one, or overwrites
    // when x-upsert is true.
    router.add(
        "PUT", all, [this](const HttpRequest& request) { return upload(request, true); },
        storageErrorResponse);
    router.add(
        "GET", all, [this](const HttpRequest& request) { return download(request); },
        storageErrorResponse);
    router.add(
        "DELETE", all, [this](const HttpRequest& request) { return remove(request); },
        storageErrorResponse);
}

// Splits at the first slash: "flashcard-audio/d1/a.mp3" gives the bucket flashcard-audio and the
// key "d1/a.mp3". Without a slash the key is empty and is left to objectKeyProblem to judge. Other
// methods rely on a Target having passed through here before it reaches SQL or the disk.
StorageApi::Target StorageApi::parseTarget(const QString& rest)
{
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    Target target{slash < 0 ? rest : rest.left(slash), slash < 0 ? QString() : rest.mid(slash + 1)};
    if (!isKnownBucket(target.bucket)) {
        throw HttpError(404, QStringLiteral("bucket_not_found"),
                        QStringLiteral("Bucket not found"));
    }
    // An empty text means that the key is acceptable; otherwise it is the reason, which is passed
    // on to the client.
    const QString problem = objectKeyProblem(target.key);
    if (!problem.isEmpty()) {
        throw HttpError(400, QStringLiteral("invalid_key"),
                        QStringLiteral("Invalid key: ") + problem);
    }
    return target;
}

// Decides by the first segment of the key alone and does not look at whether the object exists, so
// it serves creation, overwriting and deletion alike. For deck buckets it opens a transaction
// through selectAs, so it must not be called inside another one.
bool StorageApi::mayWrite(const QString& userId, const Target& target)
{
    const QString owner = firstSegment(target.key);
    if (owner.isEmpty()) {
        return false;
    }
    // Outside the deck buckets the first segment has to be the caller's own id.
    if (!isDeckBucket(target.bucket)) {
        return owner == userId;
    }
    // The deck's owner and its active collaborators, by the same rule as its card rows.
    return selectAs(userId, QStringLiteral("select sharing.may_write_deck($1) as allowed"), {owner})
        .boolean(0, u"allowed");
}

QString StorageApi::bucketDir(const QString& bucket) const
{
    return m_rootDir + QLatin1Char('/') + bucket;
}

// Maps a target to its path on disk and refuses paths that leave the bucket. With createParents,
// as write calls it, the parent folders are made and clashes reported; without it nothing on disk
// changes.
QString StorageApi::filePath(const Target& target, bool createParents) const
{
    const QString dir = bucketDir(target.bucket);
    const QString path = objectPath(dir, target.key);
    const HttpError outside(400, QStringLiteral("invalid_key"),
                            QStringLiteral("Invalid key: outside its bucket"));
    if (path.isEmpty()) {
        throw outside;
    }
    // The limit covers the final path and the temporary one beside it, whichever is longer.
    // PATH_MAX counts the terminating zero byte, hence ">=". With a PATH_MAX of 4096, a parent of
    // 4055 bytes gives 4055 + 1 + 40 = 4096 and is refused, while 4054 still fits.
    const QString parent = QFileInfo(path).path();
    if (std::max(QFile::encodeName(path).size(),
                 QFile::encodeName(parent).size() + 1 + kTemporaryNameBytes) >= PATH_MAX) {
        throw HttpError(400, QStringLiteral("invalid_key"),
                        QStringLiteral("Invalid key: too long for the storage folder"));
    }
    if (createParents) {
        // Files and folders share names: a key cannot name an object and a folder of others.
        const HttpError clash(409, QStringLiteral("key_conflict"),
                              QStringLiteral("The key or one of its folders is taken by "
                                             "another object's key"));
        for (QString folder = parent; isInside(folder, dir) && folder != dir;
             folder = QFileInfo(folder).path()) {
            // An object "d1/a" blocks the key "d1/a/b", because "a" would have to be a folder as
            // well.
            if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()) {
                throw clash;
            }
        }
        // The opposite case: with an object "d1/a/b" on disk, "d1/a" is a folder and cannot become
        // a file.
        if (QFileInfo(path).isDir()) {
            throw clash;
        }
        // Has to come before the canonical paths are taken below, since those are empty for
        // folders that do not exist.
        if (!QDir().mkpath(parent)) {
            throw std::runtime_error("cannot create the folder of an object");
        }
    }
    // Canonical paths have symbolic links resolved. The textual checks so far would not notice a
    // folder inside the bucket that links to somewhere else.
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    if (canonicalDir.isEmpty() || canonicalParent.isEmpty()) {
        if (createParents) {
            throw std::runtime_error("the folder of an object vanished");
        }
        return path; // nothing there yet, so nothing to read
    }
    // The first test covers the folders on the way; the second covers the file itself, which could
    // be a link even in a proper folder.
    if (!isInside(canonicalParent, canonicalDir) || QFileInfo(path).isSymLink()) {
        throw outside;
    }
    return path;
}

// Handles POST (update false) and PUT (update true). The caller and the key are checked before the
// body is parsed, so a refused request does not cost the work of splitting a form.
HttpResponse StorageApi::upload(const HttpRequest& request, bool update)
{
    const AuthApi::Caller caller = m_auth.requireUser(request);
    const Target target = parseTarget(request.path.mid(kObjectPrefix.size()));
    if (!mayWrite(caller.userId, target)) {
        throw HttpError(403, QStringLiteral("unauthorized"),
                        QStringLiteral("You may not write to this key"));
    }
    QString contentType = contentTypeOf(request);
    int maxAge = maxAgeOf(request.header("cache-control"));
    QByteArray bytes = request.body;
    // For a form, the outer type describes only the envelope. The type and bytes of the file part
    // replace it, or the object would be stored as multipart data.
    if (contentType.startsWith(QLatin1String("multipart/form-data"), Qt::CaseInsensitive)) {
        std::optional<FormUpload> form = formUpload(request.body, contentType.toLatin1());
        if (!form) {
            throw HttpError(400, QStringLiteral("invalid_request"),
                            QStringLiteral("The form holds no file"));
        }
        // A throwaway request that carries just the part's type, so that contentTypeOf applies the
        // same default, length limit and one-type rule to it.
        HttpRequest part;
        part.headers.insert("content-type", form->contentType);
        contentType = contentTypeOf(part);
        // The form's own value takes precedence over the header. The header has been parsed by
        // then, so a malformed one is refused even when the form has a good value.
        if (!form->cacheControl.isEmpty()) {
            maxAge = maxAgeOf(form->cacheControl);
        }
        bytes = std::move(form->bytes);
    }
    const bool upsert =
        update || request.header("x-upsert").trimmed().toLower() == QByteArrayLiteral("true");

    // A PUT to this bucket ends in an error below, and a POST is forced to Create mode, so a
    // published address keeps its content.
    const bool published = target.bucket == kPublicArtifacts;
    if (published && update) {
        // Nothing is written: an existing one stays, a missing one is not there to update.
        const bool exists = !m_pool.connection()
                                 .exec(QStringLiteral("select 1 from storage.objects where "
                                                      "bucket_id = $1 and name = $2"),
                                       {target.bucket, target.key})
                                 .isEmpty();
        throw exists ? HttpError(409, QStringLiteral("Duplicate"),
                                 QStringLiteral("Public artifacts are never overwritten"))
                     : notFound();
    }
    // The published test comes first, so x-upsert has no effect there. PUT outranks the upsert
    // flag, which is also set for it: Replace must not create a missing object.
    const WriteMode mode = published ? WriteMode::Create
                           : update  ? WriteMode::Replace
                           : upsert  ? WriteMode::Upsert
                                     : WriteMode::Create;
    const std::optional<QString> id =
        write(target, caller.userId, contentType, maxAge, bytes, mode);
    // What a missing id means depends on the mode: for Replace there was no row to update, for
    // Create the row was there already.
    if (!id && mode == WriteMode::Replace) {
        throw notFound();
    }
    if (!id) {
        throw HttpError(409, QStringLiteral("Duplicate"),
                        published ? QStringLiteral("Public artifacts are never overwritten")
                                  : QStringLiteral("The resource already exists"));
    }
    return HttpResponse::json(
        200, {{QStringLiteral("Key"), target.bucket + QLatin1Char('/') + target.key},
              {QStringLiteral("Id"), *id}});
}

// Copies within one bucket, named once for both keys, and overwrites an existing destination. The
// source is judged by the rules below and the destination by mayWrite; both must pass before any
// bytes are read.
HttpResponse StorageApi::copy(const HttpRequest& request)
{
    const AuthApi::Caller caller = m_auth.requireUser(request);
    const QJsonObject body = request.jsonBody();
    const QString bucket = body.value(QStringLiteral("bucketId")).toString();
    const Target from =
        parseTarget(bucket + QLatin1Char('/') + body.value(QStringLiteral("sourceKey")).toString());
    const Target to = parseTarget(bucket + QLatin1Char('/') +
                                  body.value(QStringLiteral("destinationKey")).toString());
    // Both rules below are narrower than the read rule, transcriptions' included.
    if (isDeckBucket(bucket)) {
        // Only a file of a card attachment of the named deck, which the caller may read: a row
        // naming another user's key gives no right to that key.
        const QString deckId = body.value(QStringLiteral("sourceDeckId")).toString();
        // Without a deck id the query is skipped and the copy refused.
        const bool allowed =
            !deckId.isEmpty() &&
            selectAs(caller.userId,
                     QStringLiteral("select publishing.may_copy_attachment($1, $2) as allowed"),
                     {deckId, from.key})
                .boolean(0, u"allowed");
        if (!allowed) {
            throw HttpError(403, QStringLiteral("unauthorized"),
                            QStringLiteral("This object belongs to no attachment of that deck"));
        }
    } else if (bucket == kPublicArtifacts || firstSegment(from.key) != caller.userId) {
        // The one bucket that gets past this test is lecture-transcriptions, and there the source
        // must lie under the caller's own id.
        throw HttpError(403, QStringLiteral("unauthorized"),
                        QStringLiteral("You may not copy this object"));
    }
    if (!mayWrite(caller.userId, to)) {
        throw HttpError(403, QStringLiteral("unauthorized"),
                        QStringLiteral("You may not write to this key"));
    }
    // Holds the whole object in memory and finishes reading before write starts, so copying a key
    // onto itself works too.
    const std::optional<StoredObject> source = readObject(from.bucket, from.key);
    if (!source) {
        throw notFound();
    }
    // The copy keeps the type of its source but not its cache time: it gets 31536000 seconds,
    // which is 365 days. An upsert has no "already exists" outcome, so the result is not examined;
    // failures arrive as exceptions.
    write(to, caller.userId, source->contentType, maxAgeOf("max-age=31536000"), source->bytes,
          WriteMode::Upsert);
    return HttpResponse::json(200,
                              {{QStringLiteral("Key"), to.bucket + QLatin1Char('/') + to.key}});
}

// Writes the row and the file of one object together and gives the row's id, or nullopt when the
// mode did not fit: Create found a row, or Replace found none. It does not ask mayWrite; callers
// must have settled the permission and taken the target from parseTarget.
std::optional<QString> StorageApi::write(const Target& target, const QString& ownerId,
                                         const QString& contentType, int maxAge,
                                         const QByteArray& bytes, WriteMode mode)
{
    // The insert and the update number their parameters alike, $1 to $6, so one parameter list
    // serves all three statements.
    static const QString kInsert = QStringLiteral(
        "insert into storage.objects (bucket_id, name, owner, content_type, cache_max_age, size) "
        "values ($1, $2, $3::uuid, $4, $5::integer, $6::bigint) on conflict (bucket_id, name) ");
    static const QString kSet = QStringLiteral(
        "owner = $3::uuid, content_type = $4, cache_max_age = $5::integer, size = $6::bigint, "
        "updated_at = now() ");
    // "do nothing" returns no row on a conflict and a plain update returns none for a missing key;
    // the empty result below depends on this.
    const QString sql = mode == WriteMode::Create ? kInsert + QStringLiteral("do nothing")
                        : mode == WriteMode::Upsert
                            ? kInsert + QStringLiteral("do update set ") + kSet
                            : QStringLiteral("update storage.objects set ") + kSet +
                                  QStringLiteral("where bucket_id = $1 and name = $2");
    // Staged before the transaction starts, so the row is not locked while the bytes go to disk.
    // Being declared first, the file is also destroyed last: on failure the transaction ends
    // before the temporary file is removed.
    StagedFile file(filePath(target, true), bytes);
    Transaction transaction(m_pool.connection());
    // A concurrent writer of the same key waits here for this one's commit: a create then finds
    // the row and gives up, an overwrite goes after it, row and file alike.
    SqlResult row;
    try {
        // Takes the lock on the row and reports through its id whether this writer won it.
        row = m_pool.connection().exec(sql + QStringLiteral(" returning id::text as id"),
                                       {target.bucket, target.key, ownerId, contentType,
                                        QString::number(maxAge), QString::number(bytes.size())});
    } catch (const DatabaseError& error) {
        // The database's own refusal of this write (a rule on the key), not a failure here.
        if (error.sqlState() == "42501") {
            // SQLSTATE 42501 is PostgreSQL's insufficient_privilege. Only the first line of the
            // text is kept and its severity removed, so "ERROR:  not allowed" followed by context
            // lines reaches the client as "not allowed".
            QString message = QString::fromUtf8(error.what()).section(u'\n', 0, 0);
            message.remove(QRegularExpression(QStringLiteral("^[A-Z]+:\\s+")));
            throw HttpError(403, QStringLiteral("unauthorized"), message.trimmed());
        }
        throw;
    }
    // The row was not won. Leaving here drops the staged file and leaves the file in place
    // untouched.
    if (row.isEmpty()) {
        return std::nullopt;
    }
    // The rename must come before the commit, which releases the row. The other way round, a
    // waiting writer could put its file in place first and have it overwritten by this older one,
    // leaving its row with the wrong bytes. If the rename fails, the row change is not committed
    // either.
    file.moveIntoPlace();
    transaction.commit();
    return row.text(0, u"id");
}

// Entry for other parts of the server, without a request or a permission check: the caller decides
// who may store what. It overwrites an existing object, and throws HttpError for an unknown bucket
// or an invalid key.
void StorageApi::storeObject(const QString& bucket, const QString& key, const QString& ownerId,
                             const QString& contentType, const QByteArray& bytes)
{
    write(parseTarget(bucket + QLatin1Char('/') + key), ownerId, contentType, kDefaultMaxAge, bytes,
          WriteMode::Upsert);
}

// Reads an object with its type, without a permission check; the caller must have made one. An
// unknown bucket, an invalid key and a missing object all give nullopt, while errors other than
// HttpError pass through.
std::optional<StorageApi::StoredObject> StorageApi::readObject(const QString& bucket,
                                                               const QString& key)
{
    try {
        const HttpResponse response = serve(parseTarget(bucket + QLatin1Char('/') + key));
        // Relies on serve putting Content-Type first among its headers.
        return StoredObject{response.body, QString::fromLatin1(response.headers.value(0).second)};
    } catch (const HttpError&) {
        return std::nullopt;
    }
}

// Tells four address forms apart: signed, public, "authenticated/" and the plain bucket and key.
// The first two need no signed-in user; the last two follow the same rule.
HttpResponse StorageApi::download(const HttpRequest& request)
{
    QString rest = request.path.mid(kObjectPrefix.size());
    if (rest.startsWith(QLatin1String("sign/"))) {
        return serveSigned(request, rest.mid(5));
    }
    const QString publicPrefix = QStringLiteral("public/");
    if (rest.startsWith(publicPrefix)) {
        const Target target = parseTarget(rest.mid(publicPrefix.size()));
        // Transcripts are private notes, so they have no public address.
        if (target.bucket == kLectureTranscriptions) {
            throw notFound();
        }
        return serve(target);
    }
    const QString authenticatedPrefix = QStringLiteral("authenticated/");
    // The prefix is optional: with or without it, the caller must be signed in and pass
    // requireRead.
    if (rest.startsWith(authenticatedPrefix)) {
        rest = rest.mid(authenticatedPrefix.size());
    }
    const AuthApi::Caller caller = m_auth.requireUser(request);
    const Target target = parseTarget(rest);
    requireRead(caller, target);
    return serve(target);
}

// Returns quietly when the caller may read the object and throws 404 otherwise. The query runs
// under the caller's identity, so a row hidden from that user looks the same as a missing one.
void StorageApi::requireRead(const AuthApi::Caller& caller, const Target& target)
{
    // Tested apart from the database's rule, so a transcript stays with its owner even where the
    // query would show the row to someone else.
    if (target.bucket == kLectureTranscriptions && firstSegment(target.key) != caller.userId) {
        throw notFound();
    }
    if (selectAs(caller.userId,
                 QStringLiteral("select 1 from storage.objects where bucket_id = $1 and "
                                "name = $2"),
                 {target.bucket, target.key})
            .isEmpty()) {
        throw notFound();
    }
}

// Runs one query as the given user and gives its result. The user id and the role are set first,
// in the same transaction, so that the database's rules judge the query for that user and not for
// the server's own connection.
SqlResult StorageApi::selectAs(const QString& userId, const QString& sql,
                               const QList<SqlParam>& params)
{
    // Never committed: the transaction only scopes the caller's identity and role.
    Transaction transaction(m_pool.connection(), true);
    // The third argument of set_config limits both settings to this transaction, so the pooled
    // connection does not carry a user's identity into later queries. last() picks the result of
    // the caller's query, not that of the settings.
    return transaction
        .run({{QStringLiteral("select set_config('request.jwt.claim.sub', $1, true), "
                              "set_config('role', 'authenticated', true)"),
               {userId}},
              {sql, params}},
             false)
        .last();
}

// Lists one level below a prefix, as a folder view does. With the keys "d1/a.png" and
// "d1/x/b.png", the prefix "d1" gives the object "a.png" and the folder "x". The optional search
// text is matched against these entry names without regard to case, not against whole keys.
HttpResponse StorageApi::list(const HttpRequest& request, const QString& bucket)
{
    const AuthApi::Caller caller = m_auth.requireUser(request);
    if (!isKnownBucket(bucket)) {
        throw HttpError(404, QStringLiteral("bucket_not_found"),
                        QStringLiteral("Bucket not found"));
    }
    const QJsonObject body = request.jsonBody();
    QString prefix = body.value(QStringLiteral("prefix")).toString();
    // "d1", "d1/" and "d1//" all end up as "d1/". The single closing slash added below keeps "d1"
    // from matching keys under "d10/".
    while (prefix.endsWith(QLatin1Char('/'))) {
        prefix.chop(1);
    }
    if (!prefix.isEmpty()) {
        const QString problem = objectKeyProblem(prefix);
        if (!problem.isEmpty()) {
            throw HttpError(400, QStringLiteral("invalid_key"),
                            QStringLiteral("Invalid prefix: ") + problem);
        }
        prefix += QLatin1Char('/');
    }
    // A missing limit means 100 and a missing offset 0. Values out of range are refused, not
    // clipped, so a client notices that its page is not what it asked for.
    const int limit = body.value(QStringLiteral("limit")).toInt(100);
    const int offset = body.value(QStringLiteral("offset")).toInt(0);
    if (limit < 1 || limit > 1000 || offset < 0) {
        throw HttpError(400, QStringLiteral("invalid_request"),
                        QStringLiteral("limit must be 1 to 1000 and offset 0 or more"));
    }
    const QJsonObject sortBy = body.value(QStringLiteral("sortBy")).toObject();
    const QString column = sortBy.value(QStringLiteral("column")).toString(QStringLiteral("name"));
    const QString order = sortBy.value(QStringLiteral("order")).toString(QStringLiteral("asc"));
    // The sort column and direction become part of the SQL text, where parameters cannot be used,
    // so they must come from fixed choices.
    static const QStringList kColumns{QStringLiteral("name"), QStringLiteral("created_at"),
                                      QStringLiteral("updated_at"),
                                      QStringLiteral("last_accessed_at")};
    if (!kColumns.contains(column) ||
        (order.compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0 &&
         order.compare(QLatin1String("desc"), Qt::CaseInsensitive) != 0)) {
        throw HttpError(400, QStringLiteral("invalid_request"),
                        QStringLiteral("sortBy takes name, created_at, updated_at or "
                                       "last_accessed_at, asc or desc"));
    }
    // Transcriptions are their owner's alone, in listings too.
    const QString onlyUnder =
        bucket == kLectureTranscriptions ? caller.userId + QLatin1Char('/') : QString();
    // Each entry is the next segment of a key below the prefix: a folder when more follow.
    const QString sortColumn = column == QLatin1String("name") ? QStringLiteral("entry")
                               : column == QLatin1String("last_accessed_at")
                                   ? QStringLiteral("updated_at")
                                   : column;
    // starts_with is leakproof, so the prefix may be tested before the read policy: listing one
    // deck does not judge every object of the bucket.
    const SqlResult rows = selectAs(
        caller.userId,
        QStringLiteral(
            "select * from (select distinct on (entry) entry, folder, id, size, content_type, "
            "cache_max_age, created_at, updated_at from (select "
            "split_part(substr(name, length($2) + 1), '/', 1) as entry, "
            "strpos(substr(name, length($2) + 1), '/') > 0 as folder, id::text as id, size, "
            "content_type, cache_max_age, "
            "to_char(created_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') as "
            "created_at, "
            "to_char(updated_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') as "
            "updated_at "
            "from storage.objects where bucket_id = $1 and starts_with(name, $2) "
            "and starts_with(name, $3)) as _e where entry <> '' "
            "and ($4 = '' or strpos(lower(entry), lower($4)) > 0) "
            "order by entry, folder desc) as _l "
            "order by folder desc, %1 %2 nulls last, entry limit $5::integer offset $6::integer")
            .arg(sortColumn, order.toLower() == QLatin1String("desc") ? QStringLiteral("desc")
                                                                      : QStringLiteral("asc")),
        {bucket, prefix, onlyUnder, body.value(QStringLiteral("search")).toString(),
         QString::number(limit), QString::number(offset)});
    // The rows hold one entry per name, folders ahead of objects in either sort direction. Where a
    // name is both, the inner order puts the folder row first and "distinct on" keeps that one.
    QJsonArray entries;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString name = rows.text(row, u"entry");
        // The id, size and dates of a folder row come from some object beneath it and say nothing
        // about the folder, so the answer carries nulls instead.
        if (rows.boolean(row, u"folder")) {
            entries.append(QJsonObject{{QStringLiteral("name"), name},
                                       {QStringLiteral("id"), QJsonValue()},
                                       {QStringLiteral("updated_at"), QJsonValue()},
                                       {QStringLiteral("created_at"), QJsonValue()},
                                       {QStringLiteral("last_accessed_at"), QJsonValue()},
                                       {QStringLiteral("metadata"), QJsonValue()}});
            continue;
        }
        // Stands in for the last access too: sorting by last_accessed_at uses updated_at, so the
        // value shown agrees with the order.
        const QString updated = rows.text(row, u"updated_at");
        const qint64 size = rows.integer(row, u"size");
        entries.append(QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("id"), rows.text(row, u"id")},
            {QStringLiteral("updated_at"), updated},
            {QStringLiteral("created_at"), rows.text(row, u"created_at")},
            {QStringLiteral("last_accessed_at"), updated},
            {QStringLiteral("metadata"),
             QJsonObject{{QStringLiteral("size"), size},
                         {QStringLiteral("mimetype"), rows.text(row, u"content_type")},
                         {QStringLiteral("cacheControl"),
                          QStringLiteral("max-age=") + rows.text(row, u"cache_max_age")},
                         {QStringLiteral("lastModified"), updated},
                         {QStringLiteral("contentLength"), size},
                         {QStringLiteral("httpStatusCode"), 200}}}});
    }
    return {200,
            {{"Content-Type", "application/json; charset=utf-8"}},
            QJsonDocument(entries).toJson(QJsonDocument::Compact)};
}

// Makes time-limited addresses that work without signing in. "bucket/key" in the path asks for one
// address; a bucket alone asks for one per key in the body's "paths".
HttpResponse StorageApi::sign(const HttpRequest& request, const QString& rest)
{
    const AuthApi::Caller caller = m_auth.requireUser(request);
    const QJsonObject body = request.jsonBody();
    const QJsonValue expiresIn = body.value(QStringLiteral("expiresIn"));
    // A missing or non-numeric value becomes -1 and is refused. Whole numbers from 1 to 31536000
    // (365 days) pass, and comparing with floor rejects fractions such as 1.5.
    const double seconds = expiresIn.toDouble(-1);
    if (!expiresIn.isDouble() || seconds < 1 || seconds > 365.0 * 24 * 3600 ||
        seconds != std::floor(seconds)) {
        throw HttpError(400, QStringLiteral("invalid_request"),
                        QStringLiteral("expiresIn must be a whole number of seconds, at least 1"));
    }
    // Read once, so that all addresses of a batch expire at the same moment.
    const QDateTime now = m_clock();
    // The address of one object, or an error when the caller may not read it or it is gone.
    const auto signedUrl = [&](const Target& target) -> QString {
        // The right to read is checked here, when the address is made; serveSigned does not check
        // it again.
        requireRead(caller, target);
        const QString url = target.bucket + QLatin1Char('/') + target.key;
        // The url claim ties the token to one object. At time 1000 with expiresIn 60, iat is 1000
        // and exp is 1060.
        const QByteArray token =
            signJwt({{QStringLiteral("url"), url},
                     {QStringLiteral("iat"), now.toSecsSinceEpoch()},
                     {QStringLiteral("exp"), now.toSecsSinceEpoch() + qint64(seconds)}},
                    m_secret);
        // The path is percent-encoded except for its slashes, so "d1/a b.png" becomes
        // "d1/a%20b.png", while the claim keeps the plain text. The address starts below
        // "/storage/v1", which the client has to put in front.
        return QStringLiteral("/object/sign/") +
               QString::fromLatin1(QUrl::toPercentEncoding(url, "/")) + QStringLiteral("?token=") +
               QString::fromLatin1(token);
    };
    if (rest.contains(QLatin1Char('/'))) {
        return HttpResponse::json(200,
                                  {{QStringLiteral("signedURL"), signedUrl(parseTarget(rest))}});
    }
    const QJsonValue paths = body.value(QStringLiteral("paths"));
    if (!paths.isArray() || paths.toArray().size() > 1000) {
        throw HttpError(400, QStringLiteral("invalid_request"),
                        QStringLiteral("paths must be an array of at most 1000 keys"));
    }
    QJsonArray signedUrls;
    // Each path gets its own entry, in the order asked. One that is missing, unreadable or not a
    // string carries an error text and a null address and does not fail the rest.
    for (const QJsonValue& path : paths.toArray()) {
        QJsonObject entry{{QStringLiteral("path"), path}};
        try {
            if (!path.isString()) {
                throw notFound();
            }
            entry.insert(QStringLiteral("signedURL"),
                         signedUrl(parseTarget(rest + QLatin1Char('/') + path.toString())));
            entry.insert(QStringLiteral("error"), QJsonValue());
        } catch (const HttpError& error) {
            entry.insert(QStringLiteral("signedURL"), QJsonValue());
            entry.insert(QStringLiteral("error"), error.message());
        }
        signedUrls.append(entry);
    }
    return {200,
            {{"Content-Type", "application/json; charset=utf-8"}},
            QJsonDocument(signedUrls).toJson(QJsonDocument::Compact)};
}

// Serves an object on the strength of its token, with no signed-in user. The reader's rights are
// not asked again, so an address works until the token expires, as long as the object exists.
HttpResponse StorageApi::serveSigned(const HttpRequest& request, const QString& rest)
{
    const Target target = parseTarget(rest);
    const JwtCheck check =
        verifyJwt(request.queryValue(QStringLiteral("token")).toLatin1(), m_secret, m_clock());
    // A token names the one object it was made for; an access token has no "url".
    if (!check.claims || check.claims->value(QStringLiteral("url")).toString() !=
                             target.bucket + QLatin1Char('/') + target.key) {
        throw HttpError(400, QStringLiteral("InvalidSignature"),
                        check.claims ? QStringLiteral("The token is for another object")
                                     : QStringLiteral("Invalid token: ") + check.failure);
    }
    return serve(target);
}

// Builds the response for one object and makes no permission check: callers must have made theirs.
// The row is asked first, so a file without a row is not served, and a row whose file cannot be
// opened answers 404 as well.
HttpResponse StorageApi::serve(const Target& target)
{
    const SqlResult row = m_pool.connection().exec(
        QStringLiteral("select content_type, cache_max_age from storage.objects where "
                       "bucket_id = $1 and name = $2"),
        {target.bucket, target.key});
    if (row.isEmpty()) {
        throw notFound();
    }
    QFile file(filePath(target, false));
    if (!file.open(QIODevice::ReadOnly)) {
        throw notFound();
    }
    const QString contentType = row.text(0, u"content_type");
    // Content-Type must stay the first header, because readObject takes the type from that
    // position.
    HttpResponse response{
        200,
        {{"Content-Type", contentType.toLatin1()},
         {"Cache-Control", "max-age=" + QByteArray::number(row.integer(0, u"cache_max_age"))},
         // Uploaders choose the type; browsers must not guess a more dangerous one.
         {"X-Content-Type-Options", "nosniff"}},
        file.readAll()};
    // The attachment header makes a browser save the file instead of opening it, and the sandbox
    // policy keeps scripts from running should it be shown as a page after all.
    if (!isShownInline(contentType)) {
        response.headers +=
            {{"Content-Disposition", "attachment"}, {"Content-Security-Policy", "sandbox"}};
    }
    return response;
}

// Deletes one object named in the path, or several of one bucket named in the body, and answers
// with the ones that were really removed.
HttpResponse StorageApi::remove(const HttpRequest& request)
{
    const AuthApi::Caller caller = m_auth.requireUser(request);
    const QString rest = request.path.mid(kObjectPrefix.size());
    QList<Target> targets;
    if (rest.contains(QLatin1Char('/'))) {
        targets.append(parseTarget(rest));
    } else {
        // Despite the field's name, each entry is a full key and deletes that one object, not
        // everything beneath it. All keys are parsed before anything is deleted, so one invalid
        // key refuses the whole request.
        const QJsonValue prefixes = request.jsonBody().value(QStringLiteral("prefixes"));
        if (!prefixes.isArray()) {
            throw HttpError(400, QStringLiteral("invalid_request"),
                            QStringLiteral("prefixes must be an array of keys"));
        }
        for (const QJsonValue& key : prefixes.toArray()) {
            if (!key.isString()) {
                throw HttpError(400, QStringLiteral("invalid_request"),
                                QStringLiteral("prefixes must be an array of keys"));
            }
            targets.append(parseTarget(rest + QLatin1Char('/') + key.toString()));
        }
    }

    // Objects the caller may not write are left alone, as if they were not there. Asked
    // before the transaction, which the ownership check would otherwise end.
    QList<Target> allowed;
    for (const Target& target : targets) {
        if (mayWrite(caller.userId, target)) {
            allowed.append(target);
        }
    }
    QJsonArray removed;
    QStringList files;
    // One transaction for all rows: if any step fails before the commit, no row is gone and no
    // file has been touched.
    Transaction transaction(m_pool.connection());
    for (const Target& target : allowed) {
        const SqlResult row = m_pool.connection().exec(
            QStringLiteral("delete from storage.objects where bucket_id = $1 and name = $2 "
                           "returning id::text as id, content_type, size"),
            {target.bucket, target.key});
        // No row means that the object did not exist, or that its key came twice in the list;
        // either way it is left out of the answer.
        if (row.isEmpty()) {
            continue;
        }
        // The path is worked out now but used after the commit, so a path that is refused still
        // stops the whole deletion.
        files.append(filePath(target, false));
        removed.append(QJsonObject{{QStringLiteral("bucket_id"), target.bucket},
                                   {QStringLiteral("name"), target.key},
                                   {QStringLiteral("id"), row.text(0, u"id")},
                                   {QStringLiteral("size"), row.integer(0, u"size")}});
    }
    transaction.commit();
    // Files go only after the commit. Removed earlier, they would be lost if the commit failed,
    // leaving rows without bytes. A file that cannot be removed has no row any more, so serve
    // answers 404 for it.
    for (const QString& path : files) {
        QFile::remove(path);
    }
    return {200,
            {{"Content-Type", "application/json; charset=utf-8"}},
            QJsonDocument(removed).toJson(QJsonDocument::Compact)};
}

} // namespace tavora::backend
