#include "src/shared/data/attachments/attachment_saver.h"

#include "src/shared/data/attachments/attachment_saver_io.h"

namespace tavora {

AttachmentSaver::~AttachmentSaver() = default;

std::unique_ptr<AttachmentSaver> createAttachmentSaver(EngineContext& context)
{
    return std::make_unique<FileAttachmentSaver>(context);
}

} // namespace tavora
