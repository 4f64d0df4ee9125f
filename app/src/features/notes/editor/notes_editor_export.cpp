/*
 * Turns the open note into PDF, Markdown, Word or bundle files or printed pages, and brings chosen
 * files in as new documents. The constructor fills the hooks left empty with the real dialogs,
 * folders and builders, so the actions call a hook without testing it. Each action is a coroutine
 * that takes its data from the editor state, may wait for a dialog or a worker, and reports on the
 * snack bar. Because the screen owns this object and can be destroyed during a wait, an action
 * that uses members afterwards first tests a QPointer to itself. Saves to a chosen place meet in
 * saveExport, while copies for the Downloads folder skip the dialog and end in showSavedCopy.
 */
#include "notes_editor_export.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <memory>

#include "notes_editor_state.h"
#include "panels/export_sheet.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/timestamp.h"
#include "src/features/notes/export/export_files.h"
#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/export/pdf_print.h"
#include "src/features/notes/export/word_export.h"
#include "src/features/notes/import/pdf_import.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/working_indicator.h"

namespace tavora::notes {

namespace {

// Shows the save dialog and resumes with the chosen path, or with none when it was cancelled, left
// empty or deleted before it answered. The arguments come by value so that the coroutine's frame
// owns them across the wait.
QCoro::Task<std::optional<QString>> runExportSaveDialog(QPointer<QWidget> anchor,
                                                        QString suggestedName, QString extension)
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(dialogOwner(anchor), QStringLiteral("Export document"), start);
    dialog->setObjectName(QStringLiteral("exportSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog: the same under every desktop and drivable under a virtual display.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The extension "pdf" gives the filter "PDF (*.pdf)".
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension));
    dialog->selectFile(suggestedName);
    // The dialog can be deleted during the wait, for example together with its window. After the
    // wait only this guard may be used, since the raw pointer could dangle.
    const QPointer<QFileDialog> guard(dialog);
    auto answer = dialogResult(dialog);
    const int result = co_await std::move(answer);
    if (!guard)
        co_return std::nullopt;
    const QStringList chosen = guard->selectedFiles();
    // The choice is copied out first. Deferring the deletion to the event loop matters because
    // this coroutine may be resumed from within one of the dialog's own signals.
    guard->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

// Only the first chosen file counts. An empty list or an empty first name is treated as a
// cancelled dialog.
QCoro::Task<std::optional<QString>> runImportOpenDialog(QPointer<QWidget> anchor)
{
    auto choosing =
        chooseFilesToOpen(anchor, QStringLiteral("Import document"),
                          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                          QString(), false, QStringLiteral("importOpenDialog"));
    const QStringList chosen = co_await std::move(choosing);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

// Files past this are not read into memory for an import.
constexpr qint64 kMaxImportBytes = qint64(512) * 1024 * 1024;

// The printer is a reference and is not copied into the coroutine's frame, so the caller must keep
// it alive until the task ends. The dialog stores the user's choices in that same printer, which
// the caller then draws on.
QCoro::Task<bool> runExportPrintDialog(QPointer<QWidget> anchor, QPrinter& printer)
{
    auto* dialog = new QPrintDialog(&printer, dialogOwner(anchor));
    dialog->setObjectName(QStringLiteral("exportPrintDialog"));
    auto answer = dialogAccepted(dialog);
    co_return co_await std::move(answer);
}

} // namespace

// The returned function keeps a pointer to the state, which must therefore outlive it. The target
// folder is read when an import starts, not when the function is made.
EditorExportHooks::Importer pdfImporter(NotesEditorState& state)
{
    NotesEditorState* editor = &state;
    return [editor](
               QByteArray bytes, QString name,
               std::shared_ptr<ReadControl> control) -> QCoro::Task<EditorExportHooks::Imported> {
        // The captured pointer is used only before the wait. A lambda coroutine reaches its
        // captures through the closure object, and that object may be gone when the coroutine
        // resumes.
        auto reading =
            importing::importPdfWithRefusal(&editor->library(), editor->folderId(),
                                            std::move(bytes), std::move(name), std::move(control));
        importing::PdfImportResult result = co_await std::move(reading);
        co_return EditorExportHooks::Imported{std::move(result.meta), std::move(result.refusal)};
    };
}

// The screen is the QObject parent, so this object is destroyed with it. The state is held by
// reference and must live at least as long as the actions use it. The default hooks that capture
// `this` are stored in a member of the same object.
NotesEditorExports::NotesEditorExports(NotesEditorState& state, QWidget* screen,
                                       EditorExportHooks hooks,
                                       std::function<exporting::PdfRasterSources()> sources)
    : QObject(screen), m_state(state), m_screen(screen), m_hooks(std::move(hooks)),
      m_sources(std::move(sources))
{
    if (!m_hooks.buildPdf)
        m_hooks.buildPdf = &exporting::buildPdfDocument;
    if (!m_hooks.chooseSavePath)
        m_hooks.chooseSavePath = [this](QString name, QString extension) {
            return runExportSaveDialog(m_screen, std::move(name), std::move(extension));
        };
    if (!m_hooks.askPrinter)
        m_hooks.askPrinter = [this](QPrinter& printer) {
            return runExportPrintDialog(m_screen, printer);
        };
    if (!m_hooks.downloadsFolder)
        m_hooks.downloadsFolder = &NotesEditorExports::defaultDownloadsFolder;
    if (!m_hooks.openUrl)
        m_hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_hooks.chooseImportPath)
        m_hooks.chooseImportPath = [this] { return runImportOpenDialog(m_screen); };
    // A list that was handed in stands as it is; the PDF importer is added only when there is none
    // at all.
    if (m_hooks.importers.isEmpty())
        m_hooks.importers.append({QStringLiteral(".pdf"), pdfImporter(m_state)});
}

NotesEditorExports::~NotesEditorExports() = default;

// Opens the sheet over the screen and gives each entry a callback that starts its action. Returns
// null when the screen is already gone.
Sheet* NotesEditorExports::showExportSheet()
{
    if (!m_screen)
        return nullptr;
    const QPointer<NotesEditorExports> self(this);
    // Makes a callback from a member function and a log label. The object is tested at the click
    // rather than here, since it may go away while the sheet is still held. `what` is kept as a
    // bare pointer, so it must be a string literal.
    const auto start = [self](QCoro::Task<> (NotesEditorExports::*action)(), const char* what) {
        return [self, action, what] {
            if (self)
                detach((self.data()->*action)(), QString::fromLatin1(what));
        };
    };
    ExportSheetActions actions;
    actions.exportPdf = start(&NotesEditorExports::exportPdf, "[PDF] export");
    actions.printPdf = start(&NotesEditorExports::printPdf, "[PDF] print");
    actions.sharePdf = start(&NotesEditorExports::sharePdf, "[PDF] share");
    actions.exportMarkdown = start(&NotesEditorExports::exportMarkdown, "[MD] export");
    actions.exportWord = start(&NotesEditorExports::exportWord, "[Word] export");
    actions.saveBundle = start(&NotesEditorExports::saveBundle, "[Bundle] save");
    actions.exportBundle = start(&NotesEditorExports::exportBundle, "[Bundle] export");
    actions.importDocument = start(&NotesEditorExports::importDocument, "[Import]");
    return openExportSheet(m_screen, exportSheetEntries(*l10n(m_screen), actions));
}

// Builds the PDF without suspending and turns what the builder throws into an error text, so that
// callers need to test only ok(). The image sources are asked for anew at each build.
exporting::PdfExportResult NotesEditorExports::build()
{
    // The build holds the event loop for a moment on a long note.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set needs exactly one restore; the guard gives it on
    // every way out.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (!m_theme)
        m_theme = exporting::PdfTheme::load();
    exporting::PdfExportResult result;
    try {
        result = m_hooks.buildPdf(m_state.pages(), m_state.document().docTitle(), *m_theme,
                                  m_sources ? m_sources() : exporting::PdfRasterSources{});
    } catch (const std::exception& e) {
        result = {};
        result.error = QString::fromUtf8(e.what());
    } catch (...) {
        result = {};
        result.error = QStringLiteral("unknown error");
    }
    // A failed result must carry a text: sharePdf decides by the error text alone, and an empty
    // one would be announced there as a saved copy.
    if (!result.ok() && result.error.isEmpty())
        result.error = QStringLiteral("the PDF is empty");
    return result;
}

// Drops the message when the screen is gone or hidden. Export failures are logged by the callers
// before they come here, so those leave a trace anyway.
void NotesEditorExports::showText(const QString& text, bool error)
{
    if (!m_screen || !m_screen->isVisible())
        return;
    if (SnackBarHost* host = SnackBarHost::of(m_screen))
        host->showMessage(SnackBarMessage{.text = text, .error = error});
}

// Builds before asking for a place, so a failed build never opens the dialog. Nothing of this
// object is used after the wait, hence no guard here.
QCoro::Task<> NotesEditorExports::exportPdf()
{
    const exporting::PdfExportResult pdf = build();
    if (!pdf.ok()) {
        logTagged(u"PDF", QStringLiteral("Export error: ") + pdf.error);
        showText(QStringLiteral("PDF export failed: ") + pdf.error, true);
        co_return;
    }
    auto saving = saveExport(
        pdf.bytes, suggestedFileName(m_state.document().docTitle(), QStringLiteral("pdf")),
        QStringLiteral("pdf"));
    co_await saving;
}

// Same order as exportPdf, but this builder reports failure by throwing.
QCoro::Task<> NotesEditorExports::exportMarkdown()
{
    QByteArray bytes;
    try {
        bytes = exporting::MarkdownExportService::encodeBytes(
            exporting::MarkdownExportService::buildDocument(m_state.pages(),
                                                            m_state.document().docTitle()));
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        logTagged(u"MD", QStringLiteral("export error: ") + error);
        showText(QStringLiteral("Markdown export failed: ") + error, true);
        co_return;
    }
    auto saving =
        saveExport(bytes, suggestedFileName(m_state.document().docTitle(), QStringLiteral("md")),
                   QStringLiteral("md"));
    co_await saving;
}

// The bytes are a parameter by value, so they stay valid however long the dialog is open.
QCoro::Task<> NotesEditorExports::saveExport(QByteArray bytes, QString suggestedName,
                                             QString extension)
{
    const QPointer<NotesEditorExports> self(this);
    auto asking = m_hooks.chooseSavePath(suggestedName, extension);
    const std::optional<QString> chosen = co_await asking;
    // `self` comes first: once the object is gone, no member may be touched, not even to show a
    // message.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    // With the extension "pdf", "notes" becomes "notes.pdf", while "Report.PDF" is kept as typed.
    const QString path = exporting::pathWithExtension(*chosen, extension);
    // An empty text means that the file was written.
    const QString error = exporting::writeExportFile(path, bytes);
    if (!error.isEmpty()) {
        logTagged(u"export", QStringLiteral("save failed: ") + error);
        showText(QStringLiteral("Export failed: ") + error, true);
        co_return;
    }
    showText(QStringLiteral("Saved to ") + path, false);
}

// The PDF is built first and its finished bytes are drawn after the dialog, so edits made to the
// note while the dialog is open do not reach the paper.
QCoro::Task<> NotesEditorExports::printPdf()
{
    const QPointer<NotesEditorExports> self(this);
    const exporting::PdfExportResult pdf = build();
    if (!pdf.ok()) {
        logTagged(u"PDF", QStringLiteral("Print error: ") + pdf.error);
        showText(QStringLiteral("PDF print failed: ") + pdf.error, true);
        co_return;
    }
    // Owned here: the dialog and the drawing use it until the end.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Name and paper are set before the dialog opens so that it starts out with them.
    printer->setDocName(m_state.document().docTitle());
    printer->setPageSize(QPageSize(QPageSize::A4));
    auto asking = m_hooks.askPrinter(*printer);
    const bool print = co_await asking;
    if (!self || !print)
        co_return;
    const exporting::PdfPrintResult printed = exporting::printPdfPages(pdf.bytes, *printer);
    // A failure without a text still gets one here. A successful print shows no message.
    if (!printed.ok) {
        const QString error =
            printed.error.isEmpty() ? QStringLiteral("nothing was printed") : printed.error;
        logTagged(u"PDF", QStringLiteral("Print error: ") + error);
        showText(QStringLiteral("PDF print failed: ") + error, true);
    }
}

// Runs through without waiting for anyone. `error` collects the first failure of three steps, the
// build, the folder and the write, and is reported in one place.
QCoro::Task<> NotesEditorExports::sharePdf()
{
    const exporting::PdfExportResult pdf = build();
    QString error = pdf.error;
    QString folder;
    QString path;
    if (pdf.ok()) {
        folder = m_hooks.downloadsFolder();
        // mkpath also succeeds when the folder already exists.
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            error = QStringLiteral("Cannot create folder ") + folder;
        } else {
            // The same title leads to the same path, so sharing again replaces the earlier copy.
            path = exporting::safeFilePath(folder, m_state.document().docTitle(),
                                           QStringLiteral("pdf"));
            error = exporting::writeExportFile(path, pdf.bytes);
        }
    }
    if (!error.isEmpty()) {
        logTagged(u"PDF", QStringLiteral("Share error: ") + error);
        showText(QStringLiteral("PDF share failed: ") + error, true);
        co_return;
    }
    showSavedCopy(path, folder);
}

// The button's callback holds copies of the opener and the folder instead of `this`, so it does
// not depend on this object being alive when it is pressed.
void NotesEditorExports::showSavedCopy(const QString& path, const QString& folder)
{
    if (!m_screen || !m_screen->isVisible())
        return;
    if (SnackBarHost* host = SnackBarHost::of(m_screen))
        host->showMessage(SnackBarMessage{.text = QStringLiteral("Saved to ") + path,
                                          .actionLabel = QStringLiteral("Open folder")},
                          [open = m_hooks.openUrl, folder] { open(QUrl::fromLocalFile(folder)); });
}

// Gives the bundle its way to the bytes of images. Without an image store the reader answers none
// for whatever it is asked.
exporting::DocumentBundleService::AssetReader NotesEditorExports::assetReader() const
{
    const exporting::PdfRasterSources sources =
        m_sources ? m_sources() : exporting::PdfRasterSources{};
    if (sources.imageStore)
        return exporting::DocumentBundleService::imageStoreReader(*sources.imageStore);
    return [](const QString&) { return std::optional<QByteArray>(); };
}

QCoro::Task<> NotesEditorExports::exportWord()
{
    QByteArray bytes;
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared inside the try block so that the normal cursor is back before the handler shows
        // its message and before the save dialog opens.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        bytes = exporting::WordExportService::buildDocument(
            m_state.pages(), m_state.document().docTitle(),
            m_sources ? m_sources() : exporting::PdfRasterSources{});
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        logTagged(u"Word", QStringLiteral("export error: ") + error);
        showText(QStringLiteral("Word export failed: ") + error, true);
        co_return;
    }
    auto saving =
        saveExport(bytes, suggestedFileName(m_state.document().docTitle(), QStringLiteral("docx")),
                   QStringLiteral("docx"));
    co_await saving;
}

// With no document open there is nothing to store and the answer is true at once. After the wait
// only the local guard is read, as `this` may be gone.
QCoro::Task<bool> NotesEditorExports::saveOpenDocument()
{
    const QPointer<NotesEditorExports> self(this);
    if (m_state.document().openDocumentId()) {
        auto saving = m_state.document().saveNow();
        co_await saving;
    }
    co_return bool(self);
}

QCoro::Task<> NotesEditorExports::saveBundle()
{
    auto saving = saveOpenDocument();
    // False means that this object no longer exists, so leaving at once is the only thing allowed.
    if (!co_await saving)
        co_return;
    QByteArray bytes;
    try {
        bytes = exporting::DocumentBundleService::buildBundle(
            m_state.pages(), m_state.document().docTitle(), assetReader(), Timestamp::systemNow());
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        logTagged(u"Bundle", QStringLiteral("save error: ") + error);
        showText(QStringLiteral("Save failed: ") + error, true);
        co_return;
    }
    // suggestedFileName puts its own dot between stem and extension, so one kept here would appear
    // twice in the suggestion.
    const QString extension =
        exporting::DocumentBundleService::kExtension.mid(1); // without its dot
    auto asking =
        saveExport(bytes, suggestedFileName(m_state.document().docTitle(), extension), extension);
    co_await asking;
}

// Like saveBundle up to the stored document, but exportToFile chooses the name inside the folder
// and returns the full path. Its exceptions join the folder failure in `error`.
QCoro::Task<> NotesEditorExports::exportBundle()
{
    auto saving = saveOpenDocument();
    if (!co_await saving)
        co_return;
    const QString folder = m_hooks.downloadsFolder();
    QString path;
    QString error;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create folder ") + folder;
    } else {
        try {
            path = exporting::DocumentBundleService::exportToFile(
                m_state.pages(), m_state.document().docTitle(), assetReader(),
                Timestamp::systemNow(), folder);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        logTagged(u"Bundle", QStringLiteral("export error: ") + error);
        showText(QStringLiteral("Export failed: ") + error, true);
        co_return;
    }
    showSavedCopy(path, folder);
}

// Reads the chosen file whole, picks an importer by the file's ending, runs it under a working
// indicator and switches the editor to the new document. Each wait is followed by a test of
// `self`.
QCoro::Task<> NotesEditorExports::importDocument()
{
    const QPointer<NotesEditorExports> self(this);
    auto choosing = m_hooks.chooseImportPath();
    const std::optional<QString> path = co_await choosing;
    if (!self || !path || path->isEmpty())
        co_return;
    const QString fileName = QFileInfo(*path).fileName();
    // The importer gets the file's name without its ending as the fallback name: "Lecture 3.PDF"
    // gives "Lecture 3".
    const QString fallback = exporting::stripExtension(fileName);
    QFile file(*path);
    QByteArray bytes;
    // The size is checked before anything is read. A file of exactly 536870912 bytes still passes;
    // one byte more is refused. In that case the file object has no error, which is how the log
    // line tells "too large" from a failed open.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxImportBytes) {
        logTagged(u"Import", QStringLiteral("could not read file: ") +
                                 (file.error() != QFile::NoError ? file.errorString()
                                                                 : QStringLiteral("too large")));
    } else {
        bytes = file.readAll();
    }
    // One test covers a file that did not open, one that was too large, one whose read gave
    // nothing and one that is really empty.
    if (bytes.isEmpty()) {
        showText(QStringLiteral("Could not read that file."), true);
        co_return;
    }
    const QString lower = fileName.toLower();
    // The first importer whose ending fits wins. The name is lower-cased, so the endings in the
    // list must be lower case too: "Lecture 3.PDF" matches ".pdf".
    const auto found = std::find_if(m_hooks.importers.cbegin(), m_hooks.importers.cend(),
                                    [&](const auto& entry) { return lower.endsWith(entry.first); });
    if (found == m_hooks.importers.cend()) {
        showText(QStringLiteral("Unsupported file. Choose a .vidazurero, .docx, .pdf or .pages "
                                "file."),
                 true);
        co_return;
    }
    showText(QStringLiteral("Importing…"), false);
    // Shared because the importer and the Cancel callback both hold it, and neither can know which
    // of them ends last.
    auto control = std::make_shared<ReadControl>(kImportReadTime);
    control->stopWith(this);
    std::optional<EditorExportHooks::Imported> imported;
    {
        // The inner block bounds the indicator's life: it goes away when the reading ends, before
        // the result is reported or the new document is opened.
        const WorkingIndicator working(
            m_screen, QStringLiteral("Importing “") + fileName + QStringLiteral("”…"),
            [control] { control->cancel(); });
        // The bytes are moved, which spares a second copy of what can be hundreds of megabytes.
        // `found` points into a member's list and is not used again after the wait.
        auto importing = found->second(std::move(bytes), fallback, control);
        imported = co_await std::move(importing);
    }
    if (!self)
        co_return;
    const std::optional<DocumentMeta> meta = std::move(imported->meta);
    if (!meta) {
        // An importer may give no reason; the general text then stands in for the empty message.
        showText(imported->message.isEmpty() ? QStringLiteral("Could not import that file.")
                                             : imported->message,
                 true);
        co_return;
    }
    // Opening it saves the open document first.
    auto opening = m_state.document().switchDocument(meta->id);
    co_await opening;
    if (!self)
        co_return;
    showText(QStringLiteral("Imported “") + meta->name + QStringLiteral("”."), false);
}

// Replaces path separators and control characters by dashes, cuts to the length limit, trims, and
// falls back to "document". "Cell/biology" with "pdf" gives "Cell-biology.pdf".
QString NotesEditorExports::suggestedFileName(const QString& title, const QString& extension)
{
    QString stem;
    stem.reserve(std::min<qsizetype>(title.size(), exporting::kMaxSafeFileNameLength));
    for (const QChar c : title) {
        // The limit counts UTF-16 units of the stem alone; the dot and the extension come on top.
        if (stem.size() >= exporting::kMaxSafeFileNameLength)
            break;
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            stem.append(u'-');
        else
            stem.append(c);
    }
    // A cut through a surrogate pair would leave half a character.
    if (!stem.isEmpty() && stem.back().isHighSurrogate())
        stem.chop(1);
    // Trimming comes after the cut, which may have left a space at the end, and before the test
    // for dots, so that " .. " is recognised as ".." and becomes "document".
    stem = stem.trimmed();
    // A name of dots alone would name this folder or its parent.
    if (stem.isEmpty() || stem.count(u'.') == stem.size())
        stem = QStringLiteral("document");
    return stem + u'.' + extension;
}

// The folder is only named here and may not exist yet; the actions create it before writing. The
// comparison is made on QDir objects, so a trailing slash alone does not make two paths differ.
QString NotesEditorExports::defaultDownloadsFolder()
{
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A download folder set to the home folder itself means the desktop names none.
    if (!desktop.isEmpty() && QDir(desktop) != QDir(home))
        return desktop;
    return home + QStringLiteral("/Downloads");
}

} // namespace tavora::notes
