#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

#include "src/shared/data/attachments/attachment_uploader.h"

namespace tavora {

class BackendClient;
struct BackendSettings;

inline constexpr auto kImagesBucket = "flashcard-images";
inline constexpr auto kAudioBucket = "flashcard-audio";

// Uploads through the engine's BackendClient. Only files inside the engine's attachments
// folder are read: attachment paths also arrive with other people's rows and imports, and
// must not be able to publish any other file of the user.
class IoAttachmentUploader final : public AttachmentUploader {
public:
    IoAttachmentUploader(BackendClient& client, QString attachmentsDir);

    QCoro::Task<std::optional<AttachmentUploadResult>>
    uploadOrSkip(CardAttachment attachment, QString cardId, QString setId,
                 std::optional<QString> knownChecksum) override;

private:
    QPointer<BackendClient> m_client;
    QString m_attachmentsDir;
};

// "flashcard-audio" for audio, "flashcard-images" for every other type.
QString attachmentBucket(AttachmentType type);

// "<set id>/<card id>/<file name>": the file name is the last segment of the attachment's
// path (trailing separators ignored) with backslashes, percent signs and control
// characters made "_", or a new UUID when that leaves nothing, "." or "..". None when an
// id could not stand as one key segment.
std::optional<QString> buildStorageKey(const QString& setId, const QString& cardId,
                                       const CardAttachment& attachment);

// Where anybody reads an object without signing in.
QUrl attachmentPublicUrl(const BackendSettings& settings, const QString& bucket,
                         const QString& storageKey);

} // namespace tavora
