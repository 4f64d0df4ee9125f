#pragma once

#include "src/shell/screen_request.h"

// The importers' screens.
namespace tavora::import {

inline constexpr char kAnkiImportScreen[] = "ankiImport"; // args: setId (optional)
inline constexpr char kVovavaCsvImportScreen[] = "vovavaCsvImport";
inline constexpr char kDocumentImportScreen[] = "documentImport"; // args: setId
inline constexpr char kOcrImportScreen[] = "ocrImport";           // args: setId

inline ScreenRequest vovavaCsvImportRequest()
{
    return screenRequest(QString::fromLatin1(kVovavaCsvImportScreen),
                         QStringLiteral("Import Vovava CSV"));
}

} // namespace tavora::import
