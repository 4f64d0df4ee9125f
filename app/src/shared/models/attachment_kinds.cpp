#include "src/shared/models/attachment_kinds.h"

namespace tavora {

const QList<AttachmentKind>& attachmentKinds()
{
    static const QList<AttachmentKind> kinds{
        {AttachmentType::image, QLatin1String("image"), QStringLiteral("Image"),
         QStringLiteral("image"), QStringLiteral("description"),
         QStringLiteral("insert_drive_file"), AttachmentView::picture, QStringLiteral(".png"),
         true},
        {AttachmentType::audio, QLatin1String("audio"), QStringLiteral("Audio"),
         QStringLiteral("graphic_eq"), QStringLiteral("music_note"), QStringLiteral("audiotrack"),
         AttachmentView::sound, QStringLiteral(".m4a"), true},
        {AttachmentType::drawing, QLatin1String("drawing"), QStringLiteral("Drawing"),
         QStringLiteral("brush"), QStringLiteral("description"),
         QStringLiteral("insert_drive_file"), AttachmentView::picture, QStringLiteral(".png"),
         true},
        {AttachmentType::document, QLatin1String("document"), QStringLiteral("Document"),
         QStringLiteral("description"), QStringLiteral("description"),
         QStringLiteral("insert_drive_file"), AttachmentView::file, QStringLiteral(".pdf"), false},
        {AttachmentType::diagram, QLatin1String("diagram"), QStringLiteral("Diagram"),
         QStringLiteral("account_tree"), QStringLiteral("account_tree"),
         QStringLiteral("insert_drive_file"), AttachmentView::diagram, QStringLiteral(".json"),
         false},
    };
    return kinds;
}

const AttachmentKind& attachmentKind(AttachmentType type)
{
    return attachmentKinds().at(qsizetype(type));
}

} // namespace tavora
