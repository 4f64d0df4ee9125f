#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "src/shared/models/flash_entities.h"

namespace tavora::cards {

// Where an attachment's bytes come from.
struct MediaSource {
    enum class Kind { none, bytes, localFile, url };
    Kind kind = Kind::none;
    QByteArray bytes;
    QString file;
    QUrl url;
};

// The bytes of a "data:" address (Base64 or percent-encoded); none when it has no data part.
std::optional<QByteArray> decodeDataUri(const QString& path);

// Decides where attachments are read from. Cards of shared sets come from other users, so a
// local path is opened only inside the App's own attachments folder.
class MediaResolver {
public:
    using PublicUrl = std::function<QUrl(const QString& bucket, const QString& key)>;

    MediaResolver(QString attachmentsDir, PublicUrl publicUrl);

    bool isOwnFile(const QString& path) const;
    QUrl storageUrl(const QString& bucket, const QString& key) const;

    // The attachment viewer's image source; none shows the error box.
    MediaSource viewerImage(const CardAttachment& attachment) const;
    // The audio tile's source.
    MediaSource viewerAudio(const QString& path) const;
    // The composer chip's image source, which falls back on the storage key.
    MediaSource chipImage(const CardAttachment& attachment) const;
    // The composer chip's audio source.
    MediaSource chipAudio(const QString& path) const;

private:
    std::optional<QUrl> chipStorageUrl(const CardAttachment& attachment) const;

    QString m_attachmentsDir;
    PublicUrl m_publicUrl;
};

bool hasUriScheme(const QString& text);
bool isWebAddress(const QString& text);

// Pronunciation attachments carry an address of generated speech; only plain text is spoken.
bool isSpeakableText(const QString& path);

} // namespace tavora::cards
