/*
 * Builds the concrete uploader behind its abstract interface, so callers need not include the io
 * header; the caller owns the returned object.
 */
#include "src/shared/data/attachments/attachment_uploader.h"

#include "src/shared/data/attachments/attachment_uploader_io.h"

namespace tavora {

AttachmentUploader::~AttachmentUploader() = default;

std::unique_ptr<AttachmentUploader> createAttachmentUploader(BackendClient& client,
                                                             QString attachmentsDir)
{
    return std::make_unique<IoAttachmentUploader>(client, std::move(attachmentsDir));
}

} // namespace tavora
