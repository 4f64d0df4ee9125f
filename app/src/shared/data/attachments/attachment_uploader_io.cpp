/*
 * Turns a card attachment into a storage record and sends its bytes to the backend when needed.
 * The form of the path picks the route: curriculum paths are recorded as they stand, web addresses
 * are fetched and stored under a fresh key, and anything else must be a file inside the
 * attachments folder. Both sending routes take the MIME type from the bytes and end in the same
 * upload coroutine. Unfit input logs a warning and gives none, while a refused upload throws.
 * Because the client can disappear during a wait, the coroutines hold it by guarded pointer.
 */
#include "src/shared/data/attachments/attachment_uploader_io.h"
#include "src/shared/models/attachment_kinds.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <functional>
#include <qcoro/qcoronetworkreply.h>

#include "src/core/engine_context.h"
#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/shared/data/attachments/attachment_saver_io.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace {

// One year: a key's content only changes when the file does, and then a new upload
// replaces it.
constexpr auto kCacheControl = "31536000";
// A remote host that stops sending for this long counts as a failed fetch.
constexpr int kRemoteStallMs = 60'000;
// Caps the logged header too, since the text before the comma can be of any length.
constexpr qsizetype kLoggedDataHead = 48;

// The result of a single read, so the checksum, the type and the bytes sent all describe the same
// content even if the file changes later.
struct LocalContent {
    QByteArray bytes;
    QString checksum;
    std::optional<QString> mimeType;
};

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
}

// An id that the server will take as exactly one segment of the key, as written.
bool isKeySegment(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    // A slash would add a segment, and a percent sign could be decoded again on the way: "%2e%2e"
    // would turn into "..".
    for (const QChar c : id)
        if (c == u'/' || c == u'\\' || c == u'%' || isControl(c))
            return false;
    return true;
}

// Inline data and diagrams are the user's content, and can be large: only their kind is
// logged.
QString loggablePath(const CardAttachment& attachment)
{
    const QString& path = attachment.path;
    if (path.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = path.indexOf(u',');
        // The header ends at the first comma, so "data:image/png;base64,iVBO" is logged as
        // "data:image/png;base64," and an ellipsis. With no comma the header cannot be told from
        // the content, and only the scheme is kept.
        const QString head = comma < 0 ? QStringLiteral("data:") : path.left(comma + 1);
        return head.left(kLoggedDataHead) + u'\u2026';
    }
    if (attachment.type == AttachmentType::diagram)
        return QStringLiteral("(diagram)");
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return redactSecrets(path);
    return path;
}

// Encodes segment by segment so that the slashes between them survive: "a b/c?.jpg" becomes
// "a%20b/c%3F.jpg". Unencoded, a "?" or "#" in a file name would end the URL's path early.
QString encodeKey(const QString& key)
{
    QStringList segments = key.split(u'/');
    for (QString& segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

// Canonical paths have links and ".." resolved, so a link in the folder that points elsewhere does
// not pass. A path that does not exist has an empty canonical form and gives false. The added "/"
// keeps "/a/attachments-old/x" from matching "/a/attachments".
bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString dir = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !dir.isEmpty() && file.startsWith(dir + u'/');
}

LocalContent readLocal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AttachmentUploadError(
            (QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString())
                .toStdString());
    LocalContent content;
    content.bytes = file.readAll();
    // readAll() returns what it got before an error, so only the error state tells a broken read
    // from a short file.
    if (file.error() != QFileDevice::NoError)
        throw AttachmentUploadError(
            (QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString())
                .toStdString());
    content.checksum = sha256Hex(content.bytes);
    content.mimeType = detectMimeFromBytes(content.bytes);
    return content;
}

void logRefusedIds(const QString& setId, const QString& cardId)
{
    logLine(LogKind::Warning, QStringLiteral("uploader: ids cannot form a storage key: deck=") +
                                  setId + QStringLiteral(" card=") + cardId);
}

QCoro::Task<> putObject(QPointer<BackendClient> client, QString bucket, QString key,
                        QByteArray bytes, QString mimeType)
{
    if (!client)
        throw AttachmentUploadError("the engine has shut down");
    // "x-upsert" lets the POST replace an object already under the key. A changed local file keeps
    // its key, so without this header its second upload would be refused.
    QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArrayLiteral("Content-Type"), mimeType.toUtf8()},
        {QByteArrayLiteral("cache-control"), QByteArray(kCacheControl)},
        {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("true")},
    };
    const QString path = QStringLiteral("/storage/v1/object/") + bucket + u'/' + encodeKey(key);
    auto pending = client->sendChecked(QByteArrayLiteral("POST"), path, {}, std::move(bytes),
                                       std::move(headers));
    co_await pending;
}

// A plain GET: neither the project key nor the user's token goes to another host.
QCoro::Task<std::optional<QByteArray>> fetchRemote(QPointer<BackendClient> client, QString url)
{
    const QString shown = redactSecrets(url);
    if (!client)
        throw AttachmentUploadError("the engine has shut down");
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(kRemoteStallMs);
    // The reply belongs to the network manager and can be deleted with it during the wait; the
    // guarded pointer is then null, which is tested before any use.
    const QPointer<QNetworkReply> reply = client->network().get(request);
    auto finished = qCoro(reply.data()).waitForFinished();
    co_await finished;
    if (!reply) {
        logLine(LogKind::Warning, QStringLiteral("uploader: remote fetch error for ") + shown +
                                      QStringLiteral(": cancelled"));
        co_return std::nullopt;
    }
    reply->deleteLater();
    // Without an HTTP response the attribute is unset and toInt() gives 0, which separates a
    // failed connection from an HTTP error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        logLine(LogKind::Warning, QStringLiteral("uploader: remote fetch error for ") + shown +
                                      QStringLiteral(": ") + redactSecrets(reply->errorString()));
        co_return std::nullopt;
    }
    if (status != 200) {
        logLine(LogKind::Warning, QStringLiteral("uploader: remote fetch failed (") +
                                      QString::number(status) + QStringLiteral(") for ") + shown);
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

// Checks the ids before fetching, so unfit ones cost no network traffic. It is not given the known
// checksum, and so stores a new object on each successful call.
QCoro::Task<std::optional<AttachmentUploadResult>> uploadFromUrl(QPointer<BackendClient> client,
                                                                 CardAttachment attachment,
                                                                 QString cardId, QString setId)
{
    if (!isKeySegment(setId) || !isKeySegment(cardId)) {
        logRefusedIds(setId, cardId);
        co_return std::nullopt;
    }
    const QString shown = redactSecrets(attachment.path);
    auto fetching = fetchRemote(client, attachment.path);
    std::optional<QByteArray> body = co_await fetching;
    if (!body)
        co_return std::nullopt;
    const std::optional<QString> mimeType = detectMimeFromBytes(*body);
    if (!mimeType) {
        logLine(LogKind::Warning,
                QStringLiteral("uploader: rejected remote attachment with unrecognised magic "
                               "bytes at ") +
                    shown);
        co_return std::nullopt;
    }
    AttachmentUploadResult result;
    // The extension follows the detected type, not the address: PNG bytes from "remote.bin" get a
    // key ending in ".png".
    result.storageKey = setId + u'/' + cardId + u'/' + newUuidV4() + extFromMime(*mimeType);
    result.mimeType = mimeType;
    result.byteSize = body->size();
    result.checksum = sha256Hex(*body);
    const QString bucket = attachmentBucket(attachment.type);
    logLine(LogKind::Upload,
            QStringLiteral("uploader: uploading remote-sourced attachment to bucket=") + bucket +
                QStringLiteral(" key=") + result.storageKey + QStringLiteral(" size=") +
                QString::number(*result.byteSize));
    auto put = putObject(client, bucket, result.storageKey, std::move(*body), *mimeType);
    co_await put;
    logLine(LogKind::Success, QStringLiteral("uploader: upload success key=") + result.storageKey);
    co_return result;
}

} // namespace

IoAttachmentUploader::IoAttachmentUploader(BackendClient& client, QString attachmentsDir)
    : m_client(&client), m_attachmentsDir(std::move(attachmentsDir))
{
}

// The order of the checks matters. Curriculum and web prefixes are handled first, as neither names
// a local file. Existence comes before the folder check, which also fails for a missing file and
// would log the wrong reason. The ids of a local file are checked after the read, when the key is
// built.
QCoro::Task<std::optional<AttachmentUploadResult>>
IoAttachmentUploader::uploadOrSkip(CardAttachment attachment, QString cardId, QString setId,
                                   std::optional<QString> knownChecksum)
{
    // The uploader may go away while this waits; only these copies are used after a wait.
    const QPointer<BackendClient> client = m_client;
    const QString attachmentsDir = m_attachmentsDir;
    const QString path = attachment.path;

    logLine(LogKind::Upload, QStringLiteral("uploader: deck=") + setId + QStringLiteral(" card=") +
                                 cardId + QStringLiteral(" type=AttachmentType.") +
                                 attachmentTypeName(attachment.type) + QStringLiteral(" path=") +
                                 loggablePath(attachment));

    // Treated as already stored, so the client is not used and this works signed out. The
    // attachment's own values win; the path fills in for a missing key or type.
    if (path.startsWith(QLatin1String("curriculum/"))) {
        AttachmentUploadResult result;
        result.storageKey = attachment.storageKey.value_or(path);
        result.mimeType = attachment.mimeType ? attachment.mimeType : mimeFromPath(path);
        result.byteSize = attachment.byteSize;
        result.checksum = attachment.checksum;
        co_return result;
    }

    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        auto remote =
            uploadFromUrl(client, std::move(attachment), std::move(cardId), std::move(setId));
        co_return co_await remote;
    }

    // Inline data and diagram text also end here, since they name no file.
    if (!QFileInfo(path).isFile()) {
        logLine(LogKind::Warning,
                QStringLiteral("uploader: file missing at ") + loggablePath(attachment));
        co_return std::nullopt;
    }
    if (!isInsideFolder(path, attachmentsDir)) {
        logLine(LogKind::Warning,
                QStringLiteral("uploader: refused file outside the attachments folder at ") + path);
        co_return std::nullopt;
    }

    std::function<LocalContent()> job = [path] { return readLocal(path); };
    auto reading = runInBackground<LocalContent>(std::move(job));
    LocalContent content = co_await reading;
    if (!content.mimeType) {
        logLine(LogKind::Warning,
                QStringLiteral("uploader: rejected file with unrecognised magic bytes at ") + path);
        co_return std::nullopt;
    }
    const std::optional<QString> key = buildStorageKey(setId, cardId, attachment);
    if (!key) {
        logRefusedIds(setId, cardId);
        co_return std::nullopt;
    }

    // Filled in before the checksum is compared, so a skipped upload returns the same record as a
    // sent one, and before the bytes are moved away.
    AttachmentUploadResult result;
    result.storageKey = *key;
    result.mimeType = content.mimeType;
    result.byteSize = content.bytes.size();
    result.checksum = content.checksum;
    // The server is not asked whether the object is still there; an equal checksum alone skips the
    // upload.
    if (knownChecksum && *knownChecksum == content.checksum)
        co_return result;

    const QString bucket = attachmentBucket(attachment.type);
    logLine(LogKind::Upload, QStringLiteral("uploader: uploading to bucket=") + bucket +
                                 QStringLiteral(" key=") + *key + QStringLiteral(" size=") +
                                 QString::number(*result.byteSize));
    auto put = putObject(client, bucket, *key, std::move(content.bytes), *content.mimeType);
    co_await put;
    logLine(LogKind::Success, QStringLiteral("uploader: upload success key=") + *key);
    co_return result;
}

QString attachmentBucket(AttachmentType type)
{
    return QString::fromLatin1(isSoundAttachment(type) ? kAudioBucket : kImagesBucket);
}

// An unfit id is refused while a file name is repaired, because an altered id would name a
// different deck or card.
std::optional<QString> buildStorageKey(const QString& setId, const QString& cardId,
                                       const CardAttachment& attachment)
{
    if (!isKeySegment(setId) || !isKeySegment(cardId))
        return std::nullopt;
    QStringView path = attachment.path;
    while (path.endsWith(u'/'))
        path.chop(1);
    // Without a slash lastIndexOf() gives -1, so "plain.png" is taken whole from position 0.
    QString name = path.mid(path.lastIndexOf(u'/') + 1).toString();
    for (QChar& c : name)
        if (c == u'\\' || c == u'%' || isControl(c))
            c = u'_';
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = newUuidV4();
    return setId + u'/' + cardId + u'/' + name;
}

// Encodes the key exactly as putObject does, so pass it unencoded; an encoded "%20" would become
// "%2520" and miss the object.
QUrl attachmentPublicUrl(const BackendSettings& settings, const QString& bucket,
                         const QString& storageKey)
{
    return settings.endpoint(QStringLiteral("/storage/v1/object/public/") + bucket + u'/' +
                             encodeKey(storageKey));
}

} // namespace tavora
