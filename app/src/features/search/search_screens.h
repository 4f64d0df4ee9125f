#pragma once

#include <optional>

#include "src/shell/screen_request.h"

// The search feature's own screens, which the Search tab opens.
namespace tavora::search {

// args: name, and deckId, publisherId, description, emoji for a public set, or sharedSetId
// for a set shared with the user.
inline constexpr char kPublicSetPreviewScreen[] = "publicSetPreview";
// args: name, subtitle.
inline constexpr char kPublicFolderPreviewScreen[] = "publicFolderPreview";

// args: documentId, folderId (optional): publishes or unpublishes the note.
inline constexpr char kPublishNoteScreen[] = "publishNote";

inline ScreenRequest publishNoteRequest(const QString& documentId,
                                        const std::optional<QString>& folderId)
{
    QVariantMap args{{QStringLiteral("documentId"), documentId}};
    if (folderId && !folderId->isEmpty())
        args.insert(QStringLiteral("folderId"), *folderId);
    return screenRequest(QString::fromLatin1(kPublishNoteScreen), QStringLiteral("Publish note"),
                         std::move(args));
}

// args: folderId: the "Published" dialog with the folder's public link.
inline constexpr char kFolderLinkScreen[] = "publicFolderLink";

inline ScreenRequest folderLinkRequest(const QString& folderId)
{
    return screenRequest(QString::fromLatin1(kFolderLinkScreen), QStringLiteral("Public link"),
                         {{QStringLiteral("folderId"), folderId}});
}

} // namespace tavora::search
