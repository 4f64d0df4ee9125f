#pragma once

// The texts of publishing from a folder's page: names, search text and the folder's summary.

#include <QString>
#include <QStringList>

namespace tavora::search {

inline constexpr qsizetype kMaxExportSearchText = 100'000;

// Trimmed; characters file systems refuse become "_"; "Untitled" when nothing is left.
QString safeExportName(const QString& name);
// The texts that are not blank, unchanged, one a line, cut to kMaxExportSearchText characters.
QString boundedSearchText(const QStringList& texts);
// "3 sets · 1 note · 0 mindmaps".
QString folderSummaryLine(int sets, int notes, int mindmaps);
// "Could not update this folder: " and its siblings for "note" and "mindmap".
QString exportFailurePrefix(const QString& kind);

} // namespace tavora::search
