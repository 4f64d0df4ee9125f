/*
 * Creates the file-backed saver behind the abstract interface, so callers need not know the
 * concrete class or its header.
 */
#include "src/shared/data/attachments/attachment_saver.h"

#include "src/shared/data/attachments/attachment_saver_io.h"

namespace tavora {

AttachmentSaver::~AttachmentSaver() = default;

std::unique_ptr<AttachmentSaver> createAttachmentSaver(Clock& clock, QString appSupport)
{
    return std::make_unique<FileAttachmentSaver>(clock, std::move(appSupport));
}

} // namespace tavora
