/*
 * Maps an attachment's path and storage key to a single place to read from: inline bytes, a local
 * file or a URL. The viewer and chip methods test the path's form in a fixed order, and they
 * differ in when the storage key is used. Local files must pass isOwnFile before they become a
 * source. A form that cannot be resolved ends as a source of kind none.
 */
#include "media_source.h"

#include "src/core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tavora::cards {

namespace {

const QString kImageBucket = QStringLiteral("flashcard-images");
const QString kAudioBucket = QStringLiteral("flashcard-audio");

MediaSource fromUrl(const QUrl& url)
{
    MediaSource source;
    // An empty or invalid URL leaves the kind at none, so callers can pass on a failed lookup
    // unchecked.
    if (url.isValid() && !url.isEmpty()) {
        source.kind = MediaSource::Kind::url;
        source.url = url;
    }
    return source;
}

MediaSource fromBytes(QByteArray bytes)
{
    MediaSource source;
    source.kind = MediaSource::Kind::bytes;
    source.bytes = std::move(bytes);
    return source;
}

MediaSource fromFile(const QString& file)
{
    MediaSource source;
    source.kind = MediaSource::Kind::localFile;
    source.file = file;
    return source;
}

} // namespace

std::optional<QByteArray> decodeDataUri(const QString& path)
{
    if (!path.startsWith(u"data:"))
        return std::nullopt;
    const qsizetype comma = path.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // For "data:image/png;base64,aGk=" the meta part is "image/png;base64" and the payload is
    // "aGk=", which decodes to "hi".
    const QString meta = path.mid(5, comma - 5);
    const QByteArray payload = path.mid(comma + 1).toUtf8();
    if (meta.endsWith(u";base64", Qt::CaseInsensitive)) {
        // Percent-decoding comes first because the Base64 text may itself be escaped, for example
        // "%3D" for "=". The abort option rejects foreign characters, which would otherwise be
        // skipped.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

bool hasUriScheme(const QString& text)
{
    // Any leading word followed by a colon matches, so "note: hello" counts as having a scheme
    // too.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(text).hasMatch();
}

bool isWebAddress(const QString& text)
{
    return text.startsWith(u"http://") || text.startsWith(u"https://");
}

bool isSpeakableText(const QString& path)
{
    const QString text = path.trimmed();
    if (text.isEmpty() || hasUriScheme(text) || text.startsWith(u'/'))
        return false;
    // A storage key: one word with a separator and a file extension.
    static const QRegularExpression key(QStringLiteral("^\\S+/\\S+\\.[A-Za-z0-9]{1,5}$"));
    // "u1/clip.m4a" is taken as a key, while "und/oder" has no extension and stays speakable.
    return !key.match(text).hasMatch();
}

MediaResolver::MediaResolver(QString attachmentsDir, PublicUrl publicUrl)
    : m_attachmentsDir(std::move(attachmentsDir)), m_publicUrl(std::move(publicUrl))
{
}

bool MediaResolver::isOwnFile(const QString& path) const
{
    if (m_attachmentsDir.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // The canonical path is empty when the folder does not exist, and every path is then refused.
    const QString root = QFileInfo(m_attachmentsDir).canonicalFilePath();
    const QFileInfo info(path);
    // Resolving links first keeps a link inside the folder from reaching out of it.
    const QString file = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(path);
    // The added slash keeps a sibling such as "attachments2" from matching the root "attachments".
    return !root.isEmpty() && file.startsWith(root + u'/');
}

QUrl MediaResolver::storageUrl(const QString& bucket, const QString& key) const
{
    return m_publicUrl ? m_publicUrl(bucket, key) : QUrl();
}

// The storage key is consulted only when the path is empty. A data address that fails to decode or
// a refused local path gives none, even if a key is present.
MediaSource MediaResolver::viewerImage(const CardAttachment& attachment) const
{
    const QString& path = attachment.path;
    if (path.startsWith(u"data:")) {
        const auto bytes = decodeDataUri(path);
        return bytes ? fromBytes(*bytes) : MediaSource{};
    }
    if (path.startsWith(u'/'))
        return isOwnFile(path) ? fromFile(path) : MediaSource{};
    if (!path.isEmpty())
        return fromUrl(isWebAddress(path) ? QUrl(path) : storageUrl(kImageBucket, path));
    const QString key = attachment.storageKey.value_or(QString());
    logLine(LogKind::Warning, QStringLiteral("AttachmentViewer: empty path, storageKey=") +
                                  (attachment.storageKey ? key : QStringLiteral("null")));
    if (key.isEmpty())
        return {};
    const QUrl url = storageUrl(kImageBucket, key);
    logPlain(QStringLiteral("🔗 AttachmentViewer: resolving via storageKey → ") +
             redactSecrets(url.toString()));
    return fromUrl(url);
}

MediaSource MediaResolver::viewerAudio(const QString& path) const
{
    // The data address is handed on whole as a URL here, whereas chipAudio decodes it into bytes.
    if (path.startsWith(u"data:"))
        return fromUrl(QUrl(path));
    if (path.startsWith(u'/'))
        return isOwnFile(path) ? fromFile(path) : MediaSource{};
    return fromUrl(isWebAddress(path) ? QUrl(path) : storageUrl(kAudioBucket, path));
}

std::optional<QUrl> MediaResolver::chipStorageUrl(const CardAttachment& attachment) const
{
    QString key = attachment.storageKey.value_or(QString()).trimmed();
    const QString path = attachment.path.trimmed();
    // Without a storage key, a relative path that has no scheme is itself taken as the key, such
    // as "u1/abc.png".
    if (key.isEmpty() && !path.isEmpty() && !hasUriScheme(path) && !QDir::isAbsolutePath(path))
        key = path;
    if (key.isEmpty())
        return std::nullopt;
    return storageUrl(kImageBucket, key);
}

MediaSource MediaResolver::chipImage(const CardAttachment& attachment) const
{
    const QString path = attachment.path.trimmed();
    if (path.startsWith(u"data:")) {
        // An address that fails to decode is not final: control falls through to the storage key.
        if (const auto bytes = decodeDataUri(path))
            return fromBytes(*bytes);
    }
    const std::optional<QUrl> url = chipStorageUrl(attachment);
    // A storage key wins over the web address in the path, the reverse of viewerImage.
    if (isWebAddress(path))
        return fromUrl(url ? *url : QUrl(path));
    if (!path.isEmpty() && (QDir::isAbsolutePath(path) || path.startsWith(u"file:"))) {
        const QString file = path.startsWith(u"file:") ? QUrl(path).toLocalFile() : path;
        // isOwnFile also accepts a file that does not exist, so existence is checked separately.
        // Failing either test leads to the storage key below.
        if (isOwnFile(file) && QFileInfo::exists(file))
            return fromFile(file);
    }
    return url ? fromUrl(*url) : MediaSource{};
}

MediaSource MediaResolver::chipAudio(const QString& path) const
{
    if (path.startsWith(u"data:")) {
        const auto bytes = decodeDataUri(path);
        return bytes ? fromBytes(*bytes) : MediaSource{};
    }
    if (isWebAddress(path))
        return fromUrl(QUrl(path));
    // Relative paths end as none, since isOwnFile demands an absolute one. No storage lookup is
    // tried for chip audio.
    return isOwnFile(path) ? fromFile(path) : MediaSource{};
}

} // namespace tavora::cards
