#pragma once

#include "src/shell/screen_request.h"

// The library's screens, which other features open too.
namespace tavora::library {

inline constexpr char kLibraryTabScreen[] = "libraryTab";
inline constexpr char kCreateSheetScreen[] = "createSheet";   // args: folderId (optional)
inline constexpr char kFolderEditorScreen[] = "folderEditor"; // args: folderId (optional)
inline constexpr char kSetEditorScreen[] = "setEditor"; // args: setId, folderId (both optional)
inline constexpr char kPublishFolderScreen[] = "publishFolder"; // args: folderId

inline ScreenRequest publishFolderRequest(const QString& folderId)
{
    return screenRequest(QString::fromLatin1(kPublishFolderScreen),
                         QStringLiteral("Publish folder"),
                         {{QStringLiteral("folderId"), folderId}});
}

inline ScreenRequest createSheetRequest()
{
    return screenRequest(QString::fromLatin1(kCreateSheetScreen), QStringLiteral("Create"));
}

inline ScreenRequest newFolderRequest()
{
    return screenRequest(QString::fromLatin1(kFolderEditorScreen), QStringLiteral("New folder"));
}

inline ScreenRequest newSetRequest()
{
    return screenRequest(QString::fromLatin1(kSetEditorScreen), QStringLiteral("New set"));
}

} // namespace tavora::library
