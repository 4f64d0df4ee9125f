#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>

#include "src/shared/models/flash_entities.h"

namespace tavora {

// How an attachment shows: as a picture, as a sound to play, as a file to open, or as a
// diagram drawn from its JSON.
enum class AttachmentView { picture, sound, file, diagram };

// One kind of card attachment and what every place that shows, stores or exports it does
// with it. The places read this table instead of switching on the type.
struct AttachmentKind {
    AttachmentType type;
    QLatin1String name; // as stored and sent
    QString label;      // "Image"; the card tile's tooltip
    QString tileIcon;   // the card tile's badge
    QString chipIcon;   // the composer chip of an attachment without a picture
    QString fileIcon;   // a folder's stored file
    AttachmentView view;
    QString fileSuffix; // of a saved file whose name gives none
    bool hasMediaMime;  // uploads name a MIME type guessed from the file's suffix
};

// Every kind, in the order of AttachmentType.
const QList<AttachmentKind>& attachmentKinds();
const AttachmentKind& attachmentKind(AttachmentType type);

inline bool isPictureAttachment(AttachmentType type)
{
    return attachmentKind(type).view == AttachmentView::picture;
}
inline bool isSoundAttachment(AttachmentType type)
{
    return attachmentKind(type).view == AttachmentView::sound;
}

} // namespace tavora
