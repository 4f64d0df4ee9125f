#pragma once

#include "src/shell/screen_request.h"

// The importers' screens.
namespace tavora::import {

inline constexpr char kAnkiImportScreen[] = "ankiImport"; // args: setId (optional)
inline constexpr char kVovavaCsvImportScreen[] = "vovavaCsvImport";
inline constexpr char kDocumentImportScreen[] = "documentImport"; // args: setId
inline constexpr char kOcrImportScreen[] = "ocrImport";           // args: setId

// The document or OCR import into the set.
inline ScreenRequest setImportRequest(const char* screen, const QString& title,
                                      const QString& setId)
{
    return screenRequest(QString::fromLatin1(screen), title, {{QStringLiteral("setId"), setId}});
}

inline ScreenRequest vovavaCsvImportRequest()
{
    return screenRequest(QString::fromLatin1(kVovavaCsvImportScreen),
                         QStringLiteral("Import Vovava CSV"));
}

} // namespace tavora::import
