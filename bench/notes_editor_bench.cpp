// The notes editor screen, offscreen at 1280×800:
//
//   tavora_notes_editor_bench
//
// NotesEditor/OpenFirstPaint: wall time from creating the editor page over a window's
// document library holding a note of 200 pages (100 blocks each: mostly styled text, some
// lists, tables, code and quotes) to the end of the first paint of its canvas, with the
// document read, decoded and the views of its first page's blocks in view built
// (`blocks_built`; the rest follow after the paint); mean of the rounds. `ready_ms`: until the
// editor state had the document; `read_ms`, `decode_ms`, `encode_ms`: the library's read of
// the text (file thread), its decode and one encode of the pages (the history's first
// snapshot), each timed on its own, fastest of 3.
// NotesEditor/Keystroke: one character typed into a text block in the middle of a page of 500
// blocks, all of their views built: the key event and then each turn of the event loop until the
// text block's model, the editor state (autosave restarted, not run: the clock stands still) and
// the view (height, layout and repaint) have followed it. `handler_ms` is the key event alone
// (mean), `longest_ms` the worst keystroke. NotesEditor/FirstPaint/<pages>: the same open for notes
// of 60 and 200 pages, each round in turn with a QTextEdit given the note's text read from a file,
// to the end of its first paint
// (`textedit_ms`), after one untimed round of each; `ratio` is the mean of the note over the
// mean of the QTextEdit.
// NotesEditor/Autosave/<pages>: the window thread's CPU time of the autosave after one letter
// typed into a text block of the first page, from the autosave timer until the file is written
// and the page has followed (the file thread's work not counted); notes of 20 and 200 pages.
// NotesEditor/Undo/<pages>: the window thread's CPU time of one undo step of a saved letter in
// the same notes, the editor state alone (pages restored, the history, the write started);
// NotesEditor/UndoWithView/<pages> the same in the editor page, with the canvas rebuilding the
// page the step restored.

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>

#include "notes_documents.h"
#include "src/core/clock.h"
#include "src/features/notes/canvas/block_chrome.h"
#include "src/features/notes/canvas/canvas_area.h"
#include "src/features/notes/canvas/text_block_view.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace bench;

constexpr int kPages = 200;
constexpr int kTypingBlocks = 500;

DocumentPages longPage()
{
    DocumentPages pages;
    pages.push_back(
        makePage(QStringLiteral("long"), QStringLiteral("Lecture notes"), kTypingBlocks, false));
    return pages;
}

// Counts paints inside the current canvas of a page once the page is ready.
class CanvasPaints : public QObject {
public:
    explicit CanvasPaints(NotesEditorPage* page) : m_page(page) {}
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_page->isReady() && m_page->canvasArea() &&
            watched->isWidgetType() &&
            m_page->canvasArea()->isAncestorOf(static_cast<QWidget*>(watched)))
            ++paints;
        return false;
    }

private:
    NotesEditorPage* m_page;
};

// The note's text as a plain-text editor would hold it: titles and the blocks' texts, one
// paragraph each.
QString plainTextOf(const DocumentPages& pages)
{
    QStringList lines;
    for (const DocumentPageData& page : pages) {
        lines << page.title;
        for (const BlockNode& node : page.nodes) {
            if (const TextContent* text = TextContent::of(node))
                lines << text->plainText();
            else if (const TableContent* table = TableContent::of(node))
                for (const std::vector<QString>& row : table->cells)
                    lines << QStringList(row.begin(), row.end()).join(u'\t');
            else if (const CodeContent* code = CodeContent::of(node))
                lines << code->code;
            else if (const QuoteContent* quote = QuoteContent::of(node))
                lines << quote->text;
        }
    }
    return lines.join(u'\n');
}

// Counts the paints of one widget.
class Paints : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Fixture {
    Fixture()
    {
        QDir().mkpath(docs);
        for (const int pages : {20, 60, 200}) {
            const DocumentPages made = bench::bigDocument(pages);
            sizedIds[pages] =
                test::await(library.create(std::nullopt, QStringLiteral("Biology"), made)).id;
            QFile text(textPath(pages));
            if (text.open(QIODevice::WriteOnly))
                text.write(plainTextOf(made).toUtf8());
        }
        bigId = sizedIds[kPages];
        longId =
            test::await(library.create(std::nullopt, QStringLiteral("Lecture"), longPage())).id;
        window.resize(1280, 800);
        window.show();
        test::drainEvents();
    }

    // Makes the editor page over `documentId` and returns once its canvas has painted the
    // loaded document's first page.
    // `readyMs`: when the state had loaded the document (ms after the call).
    std::unique_ptr<NotesEditorPage> open(const QString& documentId, double* readyMs = nullptr)
    {
        const timespec start = monotonicNow();
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, documentId);
        auto page = std::make_unique<NotesEditorPage>(state, NotesEditorPage::Options{}, &window);
        CanvasPaints paints(page.get());
        qApp->installEventFilter(&paints);
        page->resize(window.size());
        page->show();
        bool ready = false;
        while (paints.paints == 0) {
            QCoreApplication::processEvents();
            if (!ready && page->isReady()) {
                ready = true;
                if (readyMs)
                    *readyMs = msSince(start);
            }
        }
        qApp->removeEventFilter(&paints);
        return page;
    }

    QString textPath(int pages) const
    {
        return dir.path() + QStringLiteral("/note-%1.txt").arg(pages);
    }

    // A QTextEdit given the note's text from its file; ms until its first paint.
    double openTextEdit(int pages)
    {
        const timespec start = monotonicNow();
        QFile file(textPath(pages));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        auto edit = std::make_unique<QTextEdit>(&window);
        edit->setPlainText(QString::fromUtf8(file.readAll()));
        Paints paints;
        edit->viewport()->installEventFilter(&paints);
        edit->resize(window.size());
        edit->show();
        while (paints.paints == 0)
            QCoreApplication::processEvents();
        const double spent = msSince(start);
        edit->viewport()->removeEventFilter(&paints);
        return spent;
    }

    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    std::map<int, QString> sizedIds;
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    QString bigId;
    QString longId;
    QWidget window;
};

void openFirstPaint(benchmark::State& state, Fixture& fixture)
{
    int blocks = 0;
    double ready = 0;
    for (auto _ : state) {
        const timespec start = monotonicNow();
        double readyMs = 0;
        auto page = fixture.open(fixture.bigId, &readyMs);
        ready += readyMs;
        state.SetIterationTime(msSince(start) / 1e3);
        if (!page->state().document().isLoaded() ||
            page->state().pages().size() != std::size_t(kPages)) {
            state.SkipWithError("the document did not load");
            return;
        }
        blocks = int(page->canvasArea()->chromes().size());
        page.reset();
        // A write the close started ends before the next round (the file thread runs one
        // job after another).
        test::await(fixture.library.list(std::nullopt));
        test::drainEvents();
    }
    state.counters["pages"] = kPages;
    state.counters["blocks_built"] = blocks;
    state.counters["ready_ms"] = benchmark::Counter(ready, benchmark::Counter::kAvgIterations);
    // Parts of the way to ready, each on its own (fastest of 3): the library's read of the
    // text (file thread), its decode into pages and one encode of them (the history's first
    // snapshot), both on the window's thread.
    double read = 1e9;
    double decode = 1e9;
    double encode = 1e9;
    qsizetype bytes = 0;
    for (int round = 0; round < 3; ++round) {
        timespec start = monotonicNow();
        const std::optional<QByteArray> text =
            test::await(fixture.library.loadEncoded(std::nullopt, fixture.bigId));
        read = std::min(read, msSince(start));
        if (!text)
            break;
        bytes = text->size();
        start = monotonicNow();
        const std::optional<DocumentPages> pages = PersistenceService::decode(*text);
        decode = std::min(decode, msSince(start));
        if (!pages)
            break;
        start = monotonicNow();
        PersistenceService::encode(*pages);
        encode = std::min(encode, msSince(start));
    }
    state.counters["read_ms"] = read;
    state.counters["decode_ms"] = decode;
    state.counters["encode_ms"] = encode;
    state.counters["doc_MB"] = double(bytes) / 1e6;
}

void keystroke(benchmark::State& state, Fixture& fixture)
{
    auto page = fixture.open(fixture.longId);
    canvas::CanvasArea* area = page->canvasArea();
    // Every view built, as after the page has been open a moment.
    test::runUntil([&] { return !area->buildingPending(); });
    const std::vector<BlockNode>& nodes = page->state().currentPage()->nodes;
    canvas::TextBlockView* view = nullptr;
    for (std::size_t i = nodes.size() / 2; i < nodes.size() && !view; ++i)
        view = area->textViewFor(nodes[i].id);
    if (area->chromes().size() != kTypingBlocks || !view) {
        state.SkipWithError("the page has no text block in its middle");
        return;
    }
    area->scrollArea()->ensureWidgetVisible(view);
    view->focusAtEnd();
    test::drainEvents();
    const QString before = view->content()->plainText();

    double longest = 0;
    double handler = 0;
    int round = 0;
    for (auto _ : state) {
        const char key = round % 6 == 5 ? ' ' : char('a' + round % 26);
        ++round;
        timespec start = monotonicNow();
        QTest::keyClick(view->editor(), key);
        double spent = msSince(start);
        handler += spent;
        double sum = spent;
        // The layout and the repaint it asked for.
        for (int i = 0; i < 3; ++i) {
            start = monotonicNow();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            sum += msSince(start);
        }
        state.SetIterationTime(sum / 1e3);
        longest = std::max(longest, sum);
    }
    if (view->content()->plainText().size() != before.size() + round ||
        !page->state().document().isDirty()) {
        state.SkipWithError("the typing did not reach the model and the state");
        return;
    }
    state.counters["blocks"] = kTypingBlocks;
    state.counters["handler_ms"] = benchmark::Counter(handler, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
}

void firstPaintAgainstTextEdit(benchmark::State& state, Fixture& fixture)
{
    const int pages = int(state.range(0));
    // One untimed round of each first: the process's first texts fill the font database and
    // make the fonts' engines, which a window has done long before a note opens and which
    // would otherwise fall on whichever side goes first.
    fixture.open(fixture.sizedIds[pages]).reset();
    test::await(fixture.library.list(std::nullopt));
    test::drainEvents();
    fixture.openTextEdit(pages);
    test::drainEvents();
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        const timespec start = monotonicNow();
        auto page = fixture.open(fixture.sizedIds[pages]);
        const double spent = msSince(start);
        ours += spent;
        state.SetIterationTime(spent / 1e3);
        if (page->state().pages().size() != std::size_t(pages)) {
            state.SkipWithError("the document did not load");
            return;
        }
        page.reset();
        test::await(fixture.library.list(std::nullopt));
        test::drainEvents();
        reference += fixture.openTextEdit(pages);
        test::drainEvents();
    }
    const double rounds = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["textedit_ms"] = reference / rounds;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

// The editor page over the note, with the keyboard in a text block of the first page.
canvas::TextBlockView* typingView(NotesEditorPage& page)
{
    // The views still to build after the open would count in the measures that follow.
    test::runUntil([&] { return !page.canvasArea()->buildingPending(); });
    const std::vector<BlockNode>& nodes = page.state().currentPage()->nodes;
    for (std::size_t i = nodes.size() / 2; i < nodes.size(); ++i)
        if (auto* view = page.canvasArea()->textViewFor(nodes[i].id)) {
            page.canvasArea()->scrollArea()->ensureWidgetVisible(view);
            view->focusAtEnd();
            test::drainEvents();
            return view;
        }
    return nullptr;
}

// Types one letter and lets its autosave run to the end; the window thread's CPU ms of the
// autosave. Waits block rather than spin, so that waiting costs no CPU.
double typeAndSave(Fixture& fixture, NotesEditorPage& page, canvas::TextBlockView& view, int round,
                   double* timerPart = nullptr)
{
    QTest::keyClick(view.editor(), char('a' + round % 26));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const double start = threadCpuMs();
    fixture.clock.advance(EditorDocument::kAutosaveDelay);
    if (timerPart)
        *timerPart += threadCpuMs() - start;
    while (page.state().document().isSaving())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return threadCpuMs() - start;
}

void autosaveAfterALetter(benchmark::State& state, Fixture& fixture)
{
    const int pages = int(state.range(0));
    auto page = fixture.open(fixture.sizedIds[pages]);
    canvas::TextBlockView* view = typingView(*page);
    if (!view) {
        state.SkipWithError("the first page has no text block");
        return;
    }
    int round = 0;
    double encoded = 0;
    double timerPart = 0;
    for (auto _ : state) {
        state.SetIterationTime(typeAndSave(fixture, *page, *view, round++, &timerPart) / 1e3);
        encoded += page->state().document().pagesEncodedLastTime();
    }
    if (page->state().document().isDirty()) {
        state.SkipWithError("the letters were not saved");
        return;
    }
    state.counters["pages"] = pages;
    state.counters["pages_encoded"] =
        benchmark::Counter(encoded, benchmark::Counter::kAvgIterations);
    state.counters["timer_ms"] = benchmark::Counter(timerPart, benchmark::Counter::kAvgIterations);
}

void undoAStep(benchmark::State& state, Fixture& fixture)
{
    const int pages = int(state.range(0));
    // The editor state alone: the step's own cost, without the canvas it makes rebuild.
    NotesEditorState editor(fixture.library, fixture.settings, fixture.clock, std::nullopt,
                            fixture.sizedIds[pages]);
    test::await(editor.start());
    const QString blockId = QStringLiteral("page-0-block-51");
    BlockNode* block = editor.findBlockById(blockId);
    if (!block || !TextContent::of(*block)) {
        state.SkipWithError("the first page has no text block in its middle");
        return;
    }
    const QString before = TextContent::of(*block)->plainText();
    int round = 0;
    for (auto _ : state) {
        // A letter typed and saved: one undo step.
        block = editor.findBlockById(blockId);
        const QString typed = TextContent::of(*block)->plainText() + QChar(u'a' + round++ % 26);
        TextContent::of(*block)->setText(typed);
        editor.blocks().onBlockTextChanged(blockId, typed);
        test::await(editor.document().saveNow());
        const double start = threadCpuMs();
        editor.document().triggerUndo();
        state.SetIterationTime((threadCpuMs() - start) / 1e3);
        // The write the step started ends before the next round.
        test::await(fixture.library.list(std::nullopt));
    }
    block = editor.findBlockById(blockId);
    if (!block || TextContent::of(*block)->plainText() != before) {
        state.SkipWithError("the undo did not restore the text");
        return;
    }
    state.counters["pages"] = pages;
    state.counters["pages_encoded"] = editor.document().pagesEncodedLastTime();
    editor.dispose();
    test::drainEvents();
}

// The same step in the editor page: the state's step and the canvas rebuilding the page.
void undoWithView(benchmark::State& state, Fixture& fixture)
{
    const int pages = int(state.range(0));
    auto page = fixture.open(fixture.sizedIds[pages]);
    int round = 0;
    for (auto _ : state) {
        canvas::TextBlockView* view = typingView(*page);
        if (!view) {
            state.SkipWithError("the first page has no text block");
            return;
        }
        typeAndSave(fixture, *page, *view, round++);
        const double start = threadCpuMs();
        page->state().document().triggerUndo();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        state.SetIterationTime((threadCpuMs() - start) / 1e3);
        test::await(fixture.library.list(std::nullopt));
    }
    state.counters["pages"] = pages;
}

} // namespace
} // namespace tavora::notes

int main(int argc, char** argv)
{
    using namespace tavora::notes;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    benchmark::RegisterBenchmark(
        "NotesEditor/OpenFirstPaint",
        [&fixture](benchmark::State& state) { openFirstPaint(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("NotesEditor/Keystroke",
                                 [&fixture](benchmark::State& state) { keystroke(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(100);
    benchmark::RegisterBenchmark(
        "NotesEditor/FirstPaint",
        [&fixture](benchmark::State& state) { firstPaintAgainstTextEdit(state, fixture); })
        ->Arg(60)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark(
        "NotesEditor/Autosave",
        [&fixture](benchmark::State& state) { autosaveAfterALetter(state, fixture); })
        ->Arg(20)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("NotesEditor/Undo",
                                 [&fixture](benchmark::State& state) { undoAStep(state, fixture); })
        ->Arg(20)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    benchmark::RegisterBenchmark(
        "NotesEditor/UndoWithView",
        [&fixture](benchmark::State& state) { undoWithView(state, fixture); })
        ->Arg(20)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
