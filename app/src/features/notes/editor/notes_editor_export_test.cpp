/*
 * Exercises the exports and the import through a whole editor page in a real window, with hooks
 * that record what they are given and answer from the fixture's members. Each test calls open(),
 * which stores a note in a temporary library and waits until its page is ready. The flags for real
 * dialogs and for images are read there and must be set before; the build result and the answers
 * are read at each call and may change between actions. Actions run to their end through run(), or
 * alongside the test when it has to operate a dialog meanwhile. Outcomes are judged by files on
 * disk, snack bar texts and recorded calls.
 */
#include "notes_editor_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "panels/editor_toolbar.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/file_dialogs.h"
#include "tests/support/hostile_files.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;
using exporting::PdfExportResult;

// Has no wait of its own, so an action that awaits it goes on without any dialog.
QCoro::Task<std::optional<QString>> answerPath(std::optional<QString> path)
{
    co_return path;
}

QCoro::Task<bool> answerPrint(bool print)
{
    co_return print;
}

// A real one-page PDF, for the printer to draw.
QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is destroyed before the writer, and both before the bytes are returned.
        // Ending them is what completes the PDF in the buffer, hence the inner block.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 200), QStringLiteral("Cells divide"));
    }
    return bytes;
}

// An editor over a note named `title`, in a window with a snack bar, whose exports build
// what `result` holds and whose dialogs answer as the test says.
class EditorExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(docs));
        window.resize(1200, 800);
        snacks = new SnackBarHost(&window, clock);
        // The window owns this layout; open() adds the page to it.
        new QVBoxLayout(&window);
    }
    // The page goes before the fixture's members do. Its hooks capture the fixture, and members
    // such as `result` are declared after the window, so they would be destroyed before the window
    // could delete the page.
    void TearDown() override { delete page; }

    // Stores a note with one page and one text block, builds the editor page over it with the
    // hooks in place, and shows it. ASSERT macros only leave this function, so a failure here does
    // not by itself stop the calling test.
    void open(const QString& title)
    {
        std::vector<BlockNode> nodes;
        nodes.emplace_back(
            QStringLiteral("b0"),
            std::make_unique<TextContent>(QStringLiteral("c0"), QStringLiteral("Cells divide")),
            BlockType::text);
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"), std::move(nodes));
        const DocumentMeta made = await(library.create(std::nullopt, title, pages));
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, made.id);
        NotesEditorPage::Options options;
        options.onBack = [] {};
        options.imageStore = withImages ? &images : nullptr;
        // Records title and page count, such as "Cell biology / 1", and returns `result` as it is
        // at the time of the call.
        options.exports.buildPdf = [this](const DocumentPages& pages, const QString& title,
                                          const exporting::PdfTheme&,
                                          const exporting::PdfRasterSources&) {
            built << title + QStringLiteral(" / ") + QString::number(pages.size());
            return result;
        };
        // When the real dialog is wanted the hook stays empty, and the exports then put in their
        // own. The print and import hooks below work the same way.
        if (!realSaveDialog)
            options.exports.chooseSavePath = [this](QString name, QString extension) {
                asked << name + QStringLiteral(" / ") + extension;
                return answerPath(chosen);
            };
        if (!realPrintDialog)
            options.exports.askPrinter = [this](QPrinter& printer) {
                // Name and paper are noted as the action set them, before the printer is turned to
                // a file.
                printerName = printer.docName();
                printerPaper = printer.pageLayout().pageSize().id();
                // Printing into a PDF file needs no printer on the machine and leaves something to
                // check.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(printedPath);
                return answerPrint(print);
            };
        options.exports.downloadsFolder = [this] { return downloads; };
        if (!realImportDialog)
            options.exports.chooseImportPath = [this] {
                ++importAsks;
                return answerPath(importPath);
            };
        // Noting the address instead of opening it keeps the desktop's file manager out of the
        // test.
        options.exports.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        page = new NotesEditorPage(state, std::move(options), &window);
        window.layout()->addWidget(page);
        window.show();
        ASSERT_TRUE(runUntil([&] { return page->isReady(); }));
    }

    // The text showing now, or an empty string when the bar is empty.
    QString snack() const
    {
        const auto* current = snacks->queue().current();
        return current ? current->message.text : QString();
    }
    // Drains the snack bar: the last of what was said ("Importing…" may come first).
    QString lastSnack()
    {
        QString last;
        // Dismissing the current message brings up the next one in the queue, so the loop ends
        // with the bar empty and ready for the next case.
        while (!snack().isEmpty()) {
            last = snack();
            snacks->dismissCurrent();
        }
        return last;
    }
    // A file of `bytes` in `out`.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        EXPECT_TRUE(QDir().mkpath(out));
        QFile file(out + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its contents flushed, when `file` is destroyed on return; the
        // caller gets a finished file.
        return file.fileName();
    }
    // Starts the import of the file the open dialog answers; `finished` turns true at its end.
    QCoro::Task<> startImport(bool& finished)
    {
        // The lambda captures nothing on purpose. It is a temporary that is gone once this
        // function returns, while the coroutine runs on, so page and flag are passed as arguments
        // and live in its frame. The flag is a reference and must outlive the task.
        return [](NotesEditorPage* editor, bool& done) -> QCoro::Task<> {
            auto importing = editor->exports().importDocument();
            co_await importing;
            done = true;
        }(page, finished);
    }
    // What importing `path` said last.
    QString importOf(std::optional<QString> path)
    {
        // The hook reads this when the import asks for a file, so it has to be set before the
        // start.
        importPath = std::move(path);
        bool finished = false;
        // The task is held in a variable while the event loop runs below.
        auto running = startImport(finished);
        EXPECT_TRUE(runUntil([&] { return finished; }, std::chrono::seconds(60)));
        return lastSnack();
    }
    // The window's file dialog of that name once it shows; null when none does.
    QPointer<QFileDialog> shownDialog(const QString& name)
    {
        QPointer<QFileDialog> dialog;
        runUntil([&] {
            dialog = window.findChild<QFileDialog*>(name);
            return dialog && dialog->isVisible();
        });
        // Tested again because the wait above can also end by running out of time.
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Hidden files are listed too, so a leftover temporary file with a hidden name would spoil the
    // counts in the tests.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
    void run(QCoro::Task<> task) { await(std::move(task)); }

    // Comes first because the paths below are built from it. Members are destroyed in reverse
    // order, so the folder is removed after everything that works inside it is gone.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    QString out = dir.path() + QStringLiteral("/out");
    // Not created by the fixture, so that a test can tell from its existence whether an action got
    // as far as making it.
    QString downloads = dir.path() + QStringLiteral("/home/Downloads");
    QString printedPath = dir.path() + QStringLiteral("/printed.pdf");
    // The clock and the hub stand before the library, settings and image store that are
    // constructed with them, and therefore outlive them.
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    ImageStore images{clock, docs};
    // With an image store the editor brings its own importers, as in the App.
    bool withImages = false;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    NotesEditorPage* page = nullptr;

    // Enough for saving and sharing, which write the bytes without reading them. Tests that print
    // successfully replace it with a real PDF.
    PdfExportResult result{.bytes = QByteArrayLiteral("%PDF-1.4 fake"), .error = {}};
    // No value plays the cancelled dialog; the same holds for `importPath`.
    std::optional<QString> chosen;
    std::optional<QString> importPath;
    int importAsks = 0;
    // These three flags count only when set before open(), which decides there which hooks to
    // install.
    bool realSaveDialog = false;
    bool realPrintDialog = false;
    bool realImportDialog = false;
    bool print = true;
    // One entry for each build, as "title / page count"; `asked` holds "suggested name /
    // extension" for each save dialog.
    QStringList built;
    QStringList asked;
    QString printerName;
    std::optional<QPageSize::PageSizeId> printerPaper;
    QList<QUrl> opened;
};

TEST_F(EditorExportTest, ExportWritesTheBytesUnderTheChosenNameWithTheExtension)
{
    open(QStringLiteral("Cell biology"));
    ASSERT_TRUE(QDir().mkpath(out));
    struct Case {
        QString typed;
        QString written;
    };
    // A bare name gets the extension, an extension in another case is kept as typed, and only the
    // last ending counts: "draft.pdf.txt" becomes "draft.pdf.txt.pdf".
    const QList<Case> cases = {
        {QStringLiteral("notes"), QStringLiteral("notes.pdf")},
        {QStringLiteral("Report.PDF"), QStringLiteral("Report.PDF")},
        {QStringLiteral("draft.pdf.txt"), QStringLiteral("draft.pdf.txt.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        chosen = out + u'/' + c.typed;
        run(page->exports().exportPdf());
        const QString path = out + u'/' + c.written;
        EXPECT_EQ(contentOf(path), result.bytes);
        EXPECT_EQ(snack(), QStringLiteral("Saved to ") + path);
        snacks->dismissCurrent();
    }
    // The builder had the note's pages and name; the dialog suggested the name as a PDF.
    EXPECT_EQ(built.value(0), QStringLiteral("Cell biology / 1"));
    EXPECT_EQ(asked.value(0), QStringLiteral("Cell biology.pdf / pdf"));
    // Three cases must leave exactly three files, so no temporary file stayed behind.
    EXPECT_EQ(filesIn(out).size(), cases.size());
}

TEST_F(EditorExportTest, AWriteThatFailsSaysSoAndLeavesNoFile)
{
    open(QStringLiteral("Cell biology"));
    // A folder that cannot be: its parent is a file.
    QFile blocker(dir.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    chosen = blocker.fileName() + QStringLiteral("/notes");
    run(page->exports().exportPdf());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Export failed: "))) << snack().toStdString();
    EXPECT_FALSE(QFile::exists(chosen.value() + QStringLiteral(".pdf")));
}

TEST_F(EditorExportTest, CancellingTheSaveDialogShowsAndWritesNothing)
{
    open(QStringLiteral("Cell biology"));
    chosen = std::nullopt;
    run(page->exports().exportPdf());
    // Shows that the action did reach the dialog, so the missing file comes from the cancelling
    // and not from an earlier failure.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(snacks->queue().current(), nullptr);
    // Only files directly in the temporary folder are listed; the library's own files lie in a
    // subfolder and do not count.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST_F(EditorExportTest, ABuildThatFailsIsReportedByEachActionAndNothingIsAskedOrWritten)
{
    open(QStringLiteral("Cell biology"));
    // Empty bytes with an error are what a builder returns for a failure that it reports without
    // throwing.
    result = PdfExportResult{.bytes = {}, .error = QStringLiteral("page too tall")};
    chosen = out + QStringLiteral("/notes");
    struct Case {
        QCoro::Task<> (NotesEditorExports::*action)();
        QString shown;
        QString logged;
    };
    const QList<Case> cases = {
        {&NotesEditorExports::exportPdf, QStringLiteral("PDF export failed: page too tall"),
         QStringLiteral("[PDF] Export error: page too tall")},
        {&NotesEditorExports::printPdf, QStringLiteral("PDF print failed: page too tall"),
         QStringLiteral("[PDF] Print error: page too tall")},
        {&NotesEditorExports::sharePdf, QStringLiteral("PDF share failed: page too tall"),
         QStringLiteral("[PDF] Share error: page too tall")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // A fresh capture for each case, so a line logged by an earlier action cannot satisfy the
        // check.
        LogCapture log;
        run((page->exports().*c.action)());
        EXPECT_EQ(snack(), c.shown);
        EXPECT_TRUE(log.contains(c.logged));
        snacks->dismissCurrent();
    }
    // Neither dialog hook was called, and neither folder was created, because each action stops at
    // the failed build.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(printerName.isEmpty());
    EXPECT_FALSE(QFile::exists(downloads));
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(EditorExportTest, ShareSavesASafelyNamedCopyInDownloadsAndOpensItsFolder)
{
    // A name that would climb out of the folder and is not a file name at all.
    const QString title = QStringLiteral("../../etc/Cell: biology?");
    open(title);
    run(page->exports().sharePdf());
    // The expected path comes from the same function that the action uses, so the next check
    // confirms separately that it lies directly in the downloads folder.
    const QString path = exporting::safeFilePath(downloads, title, QStringLiteral("pdf"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(downloads).absolutePath());
    EXPECT_EQ(contentOf(path), result.bytes);
    EXPECT_EQ(filesIn(downloads), QStringList{QFileInfo(path).fileName()});
    const auto* shown = snacks->queue().current();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->message.text, QStringLiteral("Saved to ") + path);
    EXPECT_FALSE(shown->message.text.contains(QStringLiteral("shared"), Qt::CaseInsensitive));
    EXPECT_EQ(shown->message.actionLabel, QStringLiteral("Open folder"));
    // The button must lead to the folder rather than to the file.
    snacks->actionButton()->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(downloads)});

    // Sharing again replaces the copy.
    result.bytes = QByteArrayLiteral("%PDF-1.4 second");
    run(page->exports().sharePdf());
    EXPECT_EQ(contentOf(path), result.bytes);
    EXPECT_EQ(filesIn(downloads).size(), 1);
}

TEST_F(EditorExportTest, PrintNamesTheJobProposesA4AndDrawsThePdfOnlyWhenAsked)
{
    open(QStringLiteral("Cell biology"));
    // Printing reads the bytes back as a PDF, so the fixture's fake ones would not do.
    result.bytes = onePagePdf();
    // The first round answers no. The printer's name and paper are still recorded, which shows
    // that they were set before the question.
    print = false;
    run(page->exports().printPdf());
    EXPECT_EQ(printerName, QStringLiteral("Cell biology"));
    EXPECT_EQ(printerPaper, QPageSize::A4);
    EXPECT_FALSE(QFile::exists(printedPath));
    EXPECT_EQ(snacks->queue().current(), nullptr);

    print = true;
    run(page->exports().printPdf());
    EXPECT_TRUE(contentOf(printedPath).startsWith("%PDF"));
    EXPECT_EQ(snacks->queue().current(), nullptr);

    // Bytes the printer cannot read are a print failure, not a silent nothing.
    result.bytes = QByteArrayLiteral("not a pdf");
    run(page->exports().printPdf());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("PDF print failed: "))) << snack().toStdString();
}

TEST_F(EditorExportTest, ImportOpensAPdfAsANewDocumentAndSaysWhatWentWrongOtherwise)
{
    open(QStringLiteral("Biology"));
    const auto write = [&](const char* name, const QByteArray& bytes) {
        return writeFile(QString::fromUtf8(name), bytes);
    };
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        QPainter painter(&writer);
        painter.drawText(QPointF(300, 300), QStringLiteral("Mitosis has four phases."));
    }
    // `expected` is the last message the import leaves; it is empty for the cancelled one, which
    // says nothing at all.
    struct Case {
        const char* name;
        std::optional<QString> path;
        QString expected;
    };
    // The successful case stands last, since the checks after the loop look at the document that
    // it leaves open. Its upper-case ending also shows that endings match in either case and are
    // cut from the document's name.
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, QString()},
        {"missing file", out + QStringLiteral("/gone.pdf"), "Could not read that file."},
        {"other ending", write("notes.txt", "text"),
         "Unsupported file. Choose a .vidazurero, .docx, .pdf or .pages file."},
        {"not really a PDF", write("broken.pdf", "%PDF-1.4 broken"), "Could not import that file."},
        {"a PDF", write("Lecture 3.PDF", pdf.data()), "Imported “Lecture 3”."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importOf(c.path), c.expected);
    }
    EXPECT_EQ(page->state().document().currentDocName(), QStringLiteral("Lecture 3"));
    const DocumentPages& opened = page->state().pages();
    ASSERT_FALSE(opened.empty());
    ASSERT_FALSE(opened[0].nodes.empty());
    // The words drawn into the PDF come back as the text of the new document's first block.
    EXPECT_EQ(TextContent::of(opened[0].nodes[0])->paragraphNode().text.text(),
              QStringLiteral("Mitosis has four phases."));
}

// The editor's own importers, as the App has them: a large real note and a Word file each come
// in as a new document and open.
TEST_F(EditorExportTest, TheEditorsImportersBringInRealFiles)
{
    // Has to be set before open(), which hands over the image store only then.
    withImages = true;
    open(QStringLiteral("Biology"));
    DocumentPages big;
    // 50 pages of 100 blocks make 5000 blocks. Each holds a sentence of 37 characters, its
    // trailing space included, 8 times over: 296 characters a block and 1480000 in all.
    for (int p = 0; p < 50; ++p) {
        big.emplace_back(QStringLiteral("p%1").arg(p), QStringLiteral("Chapter %1").arg(p));
        for (int b = 0; b < 100; ++b) {
            const QString id = QStringLiteral("b%1-%2").arg(p).arg(b);
            big.back().nodes.emplace_back(
                id, std::make_unique<TextContent>(
                        id, QStringLiteral("Cells divide by mitosis and meiosis. ").repeated(8)));
        }
    }
    // The page counts differ, 50 and 1, so the second case cannot pass on the document that the
    // first one left open.
    const struct {
        QString file;
        QString name;
        std::size_t pages;
    } cases[] = {
        {writeFile("Cells.vidazurero",
                   exporting::DocumentBundleService::buildBundle(
                       big, "Cells", [](const QString&) { return std::optional<QByteArray>(); },
                       Timestamp::fromParts(2026, 3, 1, 10, 0))),
         "Cells", 50},
        {writeFile("Essay.docx", docx({"Mitosis has four phases."})), "Essay", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(importOf(c.file), QStringLiteral("Imported “") + c.name + QStringLiteral("”."));
        EXPECT_EQ(page->state().document().currentDocName(), c.name);
        EXPECT_EQ(page->state().pages().size(), c.pages);
    }
}

// A PDF whose pages take poppler most of a minute each: while it is read the window shows
// that it is working, and its Cancel stops the reading with the message, importing nothing.
TEST_F(EditorExportTest, AnImportThatRunsLongShowsItsProgressAndCancelStopsIt)
{
    open(QStringLiteral("Biology"));
    importPath = writeFile(QStringLiteral("Piled.pdf"), operatorHeavyPdf(50, 20'000));
    bool finished = false;
    auto running = startImport(finished);
    const auto progress = [&] { return window.findChild<ProgressDialog*>(); };
    // Also stops when the import ends, so a reading that was too quick fails at the next line with
    // its reason instead of after a long wait.
    ASSERT_TRUE(runUntil([&] { return progress() != nullptr || finished; }));
    ASSERT_NE(progress(), nullptr) << "the reading ended before the dialog showed";
    QPushButton* cancel = nullptr;
    // The button is found by its label, as a user would find it.
    for (QPushButton* button : progress()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return finished; }));
    // "Importing…" was queued before, which is why the last message is taken and not the first.
    EXPECT_EQ(lastSnack(), kReadCancelledText);
    EXPECT_EQ(page->state().document().currentDocName(), QStringLiteral("Biology"));
    // One document, the note made by open(): the cancelled import stored nothing.
    EXPECT_EQ(await(library.list(std::nullopt)).size(), 1);
    // Lets pending deletions run before the dialog is looked for again.
    drainEvents();
    EXPECT_EQ(window.findChild<ProgressDialog*>(), nullptr);
}

TEST_F(EditorExportTest, TheToolbarSheetListsThePdfEntriesAndEachStartsItsAction)
{
    open(QStringLiteral("Cell biology"));
    chosen = out + QStringLiteral("/notes");
    ASSERT_TRUE(QDir().mkpath(out));
    // The print row needs bytes that a printer can draw.
    result.bytes = onePagePdf();
    struct Case {
        int row;
        std::function<bool()> started;
    };
    // Each row is paired with the trace its action leaves. The files stay from one round to the
    // next, so row 6 filters by ending: row 2 has already put a PDF in the same folder. Row 7 only
    // counts the question, because `importPath` is unset and the import ends as cancelled.
    const QList<Case> cases = {
        {0, [&] { return QFile::exists(out + QStringLiteral("/notes.pdf")); }},
        {1, [&] { return QFile::exists(printedPath); }},
        {2, [&] { return !filesIn(downloads).isEmpty(); }},
        {3, [&] { return QFile::exists(out + QStringLiteral("/notes.md")); }},
        {4, [&] { return QFile::exists(out + QStringLiteral("/notes.docx")); }},
        {5, [&] { return QFile::exists(out + QStringLiteral("/notes.vidazurero")); }},
        {6, [&] { return filesIn(downloads).filter(QStringLiteral(".vidazurero")).size() == 1; }},
        {7, [&] { return importAsks == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QToolButton* button = page->editorToolbar()->button(QStringLiteral("export"));
        ASSERT_NE(button, nullptr);
        button->click();
        // Looked up anew in each round, since every row closes its sheet.
        QPointer<Sheet> sheet = window.findChild<Sheet*>(QStringLiteral("exportSheetOverlay"));
        ASSERT_TRUE(sheet);
        QStringList titles;
        const QList<QPushButton*> rows =
            sheet->findChildren<QPushButton*>(QStringLiteral("exportSheetRow"));
        for (const QPushButton* row : rows)
            titles << row->accessibleName();
        EXPECT_EQ(
            titles,
            (QStringList{QStringLiteral("Export as PDF"), QStringLiteral("Print PDF"),
                         QStringLiteral("Share as PDF"), QStringLiteral("Export as Markdown"),
                         QStringLiteral("Export as Word"), QStringLiteral("Save Mirel' Notes file"),
                         QStringLiteral("Share as Mirel' Notes file"),
                         QStringLiteral("Import document…")}));
        // Must hold before a row is picked by index below.
        ASSERT_EQ(rows.size(), 8);
        rows[c.row]->click();
        // The click only starts the action, so its effect has to be waited for.
        EXPECT_TRUE(runUntil(c.started));
        // Closed before its action ran.
        EXPECT_TRUE(sheet->isDone());
        // The sheet is deleted through the event loop, after it has already reported itself done.
        drainEvents();
        EXPECT_TRUE(sheet.isNull());
    }
}

TEST_F(EditorExportTest, TheSaveDialogIsQtsOwnAndTheEditorRunsOnWhileItIsOpen)
{
    realSaveDialog = true;
    // The slash checks that the suggestion reaches the real dialog as a file name and not as a
    // path.
    open(QStringLiteral("Cell/biology"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Cancelling comes first, so the single file found at the end shows that this round wrote
    // nothing.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool finished = false;
        // Captures by reference, so both the lambda and `finished` must stay in scope until the
        // coroutine ends; the wait at the bottom of the loop sees to that.
        const auto body = [&]() -> QCoro::Task<> {
            auto exporting = page->exports().exportPdf();
            co_await exporting;
            finished = true;
        };
        detach(body(), QStringLiteral("export"));
        const QPointer<QFileDialog> dialog = shownDialog(QStringLiteral("exportSaveDialog"));
        ASSERT_TRUE(dialog);
        // Open without a nested loop: the export waits, it does not block.
        EXPECT_FALSE(finished);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export document"));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
        // The suggestion cannot name another folder.
        EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                  QStringLiteral("Cell-biology.pdf"));
        if (accept) {
            // Typed without an ending; the file is expected as "lecture.pdf".
            acceptFileDialog(dialog, out + QStringLiteral("/lecture"));
        } else {
            dialog->reject();
        }
        ASSERT_TRUE(runUntil([&] { return finished; }));
        // The dialog is released with deleteLater, so it is gone only after the events have run.
        drainEvents();
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("lecture.pdf")});
    EXPECT_EQ(snack(), QStringLiteral("Saved to ") + out + QStringLiteral("/lecture.pdf"));
}

TEST_F(EditorExportTest, TheImportDialogIsTheKitsOpenDialogAndItsChoiceIsImported)
{
    realImportDialog = true;
    open(QStringLiteral("Biology"));
    const QString path = writeFile(QStringLiteral("Lecture 4.pdf"), onePagePdf());
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool finished = false;
        auto running = startImport(finished);
        const QPointer<QFileDialog> dialog = shownDialog(QStringLiteral("importOpenDialog"));
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(finished);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import document"));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // Both sides are made canonical, so a symbolic link in the path does not count as a
        // difference.
        EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                  QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                      .canonicalFilePath());
        if (accept) {
            acceptFileDialog(dialog, path);
        } else {
            dialog->reject();
        }
        ASSERT_TRUE(runUntil([&] { return finished; }, std::chrono::seconds(60)));
        // After a cancelled dialog not even "Importing…" may have been shown.
        EXPECT_EQ(lastSnack(), accept ? QStringLiteral("Imported “Lecture 4”.") : QString());
    }
    EXPECT_EQ(page->state().document().currentDocName(), QStringLiteral("Lecture 4"));
}

TEST_F(EditorExportTest, ThePrintDialogIsAwaitedAndCancellingItPrintsNothing)
{
    realPrintDialog = true;
    open(QStringLiteral("Cell biology"));
    result.bytes = onePagePdf();
    bool finished = false;
    // Sets the flag after the action has ended, which lets the test tell an action still waiting
    // from a finished one.
    const auto body = [&]() -> QCoro::Task<> {
        auto printing = page->exports().printPdf();
        co_await printing;
        finished = true;
    };
    detach(body(), QStringLiteral("print"));
    QPointer<QPrintDialog> dialog;
    ASSERT_TRUE(runUntil([&] {
        dialog = window.findChild<QPrintDialog*>(QStringLiteral("exportPrintDialog"));
        return dialog && dialog->isVisible();
    }));
    // The dialog is visible and the action has not ended, yet the test goes on: printPdf is
    // suspended and does not block.
    EXPECT_FALSE(finished);
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Cell biology"));
    EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    dialog->reject();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(snacks->queue().current(), nullptr);
}

// A dialog deleted before it answers (its window closed) ends the action, which then writes
// and prints nothing.
TEST_F(EditorExportTest, ADialogGoneBeforeItAnsweredEndsTheActionWithNothingDone)
{
    realSaveDialog = true;
    realPrintDialog = true;
    open(QStringLiteral("Cell biology"));
    result.bytes = onePagePdf();
    ASSERT_TRUE(QDir().mkpath(out));
    // Pairs an action with the way to find its dialog, so that both dialogs go through the same
    // steps.
    struct Case {
        const char* name;
        std::function<QCoro::Task<>()> action;
        std::function<QDialog*()> dialog;
    };
    const std::vector<Case> cases{
        {"save", [&] { return page->exports().exportPdf(); },
         [&]() -> QDialog* { return shownDialog(QStringLiteral("exportSaveDialog")); }},
        {"print", [&] { return page->exports().printPdf(); },
         [&]() -> QDialog* {
             QPointer<QPrintDialog> dialog;
             // The result is not tested here; a dialog that never came gives null and fails the
             // check in the loop.
             runUntil([&] {
                 dialog = window.findChild<QPrintDialog*>(QStringLiteral("exportPrintDialog"));
                 return dialog && dialog->isVisible();
             });
             return dialog;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        const auto body = [&]() -> QCoro::Task<> {
            auto running = c.action();
            co_await running;
            finished = true;
        };
        detach(body(), QStringLiteral("dialog gone"));
        QDialog* dialog = c.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(finished);
        // Stands for a window that closes with the dialog still open. The save path then finds its
        // guard null and answers none; the print path gets no acceptance.
        delete dialog;
        // The waiting coroutine must still be resumed although nobody answered. Without that, the
        // action would hang and this wait would fail.
        ASSERT_TRUE(runUntil([&] { return finished; }));
        EXPECT_TRUE(filesIn(out).isEmpty());
        EXPECT_FALSE(QFile::exists(printedPath));
        EXPECT_EQ(snacks->queue().current(), nullptr);
    }
}

} // namespace
} // namespace tavora::notes
