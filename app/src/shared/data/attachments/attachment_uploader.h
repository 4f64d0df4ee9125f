#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "src/shared/models/flash_entities.h"

namespace tavora {

class BackendClient;

// What a card's attachment records once its content is in the backend's storage.
struct AttachmentUploadResult {
    QString storageKey;
    std::optional<QString> mimeType;
    std::optional<std::int64_t> byteSize;
    std::optional<QString> checksum; // SHA-256, 64 lower-case hex digits
    bool isUploaded = true;
};

// A local attachment file that exists but cannot be read.
class AttachmentUploadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Puts the content of card attachments into the backend's file storage, under
// "<set id>/<card id>/<file name>" in "flashcard-images" or "flashcard-audio".
class AttachmentUploader {
public:
    virtual ~AttachmentUploader();

    // The storage record for `attachment`, or none when there is nothing the uploader may
    // upload (missing file, a file outside the attachments folder, unrecognised content,
    // an unreadable web address, ids that cannot form a key): the caller then keeps the
    // attachment as it is. `knownChecksum` is the attachment's checksum as the caller has
    // it; a local file with that checksum is not sent again. A refused upload (signed out,
    // a deck the user may not write) throws BackendError, an unreadable local file
    // AttachmentUploadError.
    virtual QCoro::Task<std::optional<AttachmentUploadResult>>
    uploadOrSkip(CardAttachment attachment, QString cardId, QString setId,
                 std::optional<QString> knownChecksum) = 0;
};

// Sends through `client`; reads only below `attachmentsDir`.
std::unique_ptr<AttachmentUploader> createAttachmentUploader(BackendClient& client,
                                                             QString attachmentsDir);

} // namespace tavora
