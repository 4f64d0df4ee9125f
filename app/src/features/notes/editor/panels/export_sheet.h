#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace tavora {
class AppLocalizations;
class Sheet;
} // namespace tavora

namespace tavora::notes {

struct ExportSheetEntry {
    QString icon; // a Material icon name
    QString title;
    QString subtitle; // empty: none
    std::function<void()> action;
    bool dividerAbove = false;
};

// What the export sheet's entries start.
struct ExportSheetActions {
    std::function<void()> exportPdf;
    std::function<void()> printPdf;
    std::function<void()> sharePdf;
    std::function<void()> exportMarkdown;
    std::function<void()> exportWord;
    std::function<void()> saveBundle;
    std::function<void()> exportBundle;
    std::function<void()> importDocument; // below a divider
};

// The sheet's entries top to bottom; an entry whose action is missing is left out.
QList<ExportSheetEntry> exportSheetEntries(const AppLocalizations& texts,
                                           const ExportSheetActions& actions);

// Opens the sheet over the window of `anchor`, at most 85 % of its height and scrolling beyond.
// Choosing an entry closes the sheet, then starts the entry's action.
Sheet* openExportSheet(QWidget* anchor, QList<ExportSheetEntry> entries);

} // namespace tavora::notes
