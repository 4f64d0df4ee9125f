#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "src/shared/models/flash_entities.h"

namespace tavora {

class Clock;

// The picked file could not be read, or its copy could not be written.
class AttachmentSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies a file the user attached to a card into the app's own attachments directory, so
// that the card no longer depends on where the file came from.
class AttachmentSaver {
public:
    virtual ~AttachmentSaver();

    // `fileName` is the picked file's display name (its extension counts), `sourcePath`
    // where to read it. The attachment comes back with side `answer`; the caller sets the
    // side the user chose. Throws AttachmentSaveError when reading or writing fails; an
    // image that cannot be decoded is stored as it was read, never refused.
    virtual QCoro::Task<CardAttachment> save(QString fileName, QString sourcePath,
                                             AttachmentType type) = 0;
};

// Files under `appSupport` + "/attachments", named by `clock`.
std::unique_ptr<AttachmentSaver> createAttachmentSaver(Clock& clock, QString appSupport);

} // namespace tavora
