#pragma once

// The editor's ways of letting a note leave the App as a PDF: saved where the user chooses,
// printed, or put in the Downloads folder (there is no share sheet on the desktop).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/read_control.h"

#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/export/pdf_export.h"
#include "src/features/notes/library/document_meta.h"

class QPrinter;
class QUrl;
class QWidget;

namespace tavora {
class Sheet;
}

namespace tavora::notes {

class NotesEditorState;

using PdfBuilder = std::function<exporting::PdfExportResult(
    const DocumentPages& pages, const QString& title, const exporting::PdfTheme& theme,
    const exporting::PdfRasterSources& sources)>;

// Stand-ins for what the exports reach outside the editor; each one missing is the real one.
struct EditorExportHooks {
    PdfBuilder buildPdf;
    // The save dialog, given the suggested file name and the one extension allowed: the
    // chosen path, none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QString extension)>
        chooseSavePath;
    // The print dialog over a printer already named and sized: true to print.
    std::function<QCoro::Task<bool>(QPrinter& printer)> askPrinter;
    // Where shared copies go.
    std::function<QString()> downloadsFolder;
    std::function<bool(const QUrl& url)> openUrl;
    // The open dialog of the import: the chosen file, none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> chooseImportPath;
    // What an importer made: the new document, or none and the message that says why (empty:
    // the file could not be imported).
    struct Imported {
        std::optional<DocumentMeta> meta;
        QString message;
    };
    // Importers by lower-cased file ending (".docx", ".pdf", ...): the bytes and the fallback
    // name give the new document. The file is read on a worker until `control` stops it.
    using Importer = std::function<QCoro::Task<Imported>(QByteArray bytes, QString name,
                                                         std::shared_ptr<ReadControl> control)>;
    QList<std::pair<QString, Importer>> importers;
};

// The PDF importer of the editor's current folder.
EditorExportHooks::Importer pdfImporter(NotesEditorState& state);

// The export sheet and the actions behind it, for one editor screen. Messages go to the
// snack bar of the screen's window while the screen is shown.
class NotesEditorExports : public QObject {
    Q_OBJECT
public:
    NotesEditorExports(NotesEditorState& state, QWidget* screen, EditorExportHooks hooks,
                       std::function<exporting::PdfRasterSources()> sources);
    ~NotesEditorExports() override;

    Sheet* showExportSheet();

    QCoro::Task<> exportPdf();
    QCoro::Task<> printPdf();
    QCoro::Task<> sharePdf();
    QCoro::Task<> exportMarkdown();
    QCoro::Task<> exportWord();
    // The note bundle: saved where the user chooses, or (no share sheet here) put in the
    // Downloads folder. The open document is saved first, so the file equals what is stored.
    QCoro::Task<> saveBundle();
    QCoro::Task<> exportBundle();
    // Picks a file, imports it as a new document of the current folder and opens it. While the
    // file is read the window shows that it is working, with a Cancel.
    QCoro::Task<> importDocument();
    // Asks where, adds the extension when the name lacks it, writes all or nothing and says
    // where; reports its own failures.
    QCoro::Task<> saveExport(QByteArray bytes, QString suggestedName, QString extension);

    // The save dialog's suggestion for a title: path separators and control characters
    // cannot smuggle in another folder.
    static QString suggestedFileName(const QString& title, const QString& extension);
    // The user's download folder: the desktop's own, else "Downloads" in the home folder.
    static QString defaultDownloadsFolder();

private:
    exporting::PdfExportResult build();
    void showText(const QString& text, bool error);
    void showSavedCopy(const QString& path, const QString& folder);
    // The open document stored as it is, so that a bundle equals it; false when this object
    // went away meanwhile.
    QCoro::Task<bool> saveOpenDocument();
    exporting::DocumentBundleService::AssetReader assetReader() const;

    NotesEditorState& m_state;
    QPointer<QWidget> m_screen;
    EditorExportHooks m_hooks;
    std::function<exporting::PdfRasterSources()> m_sources;
    // Loaded on the first export: most sessions never export.
    std::optional<exporting::PdfTheme> m_theme;
};

} // namespace tavora::notes
