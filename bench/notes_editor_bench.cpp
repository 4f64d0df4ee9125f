// The notes editor screen, offscreen at 1280×800:
//
//   tavora_notes_editor_bench
//
// NotesEditor/OpenFirstPaint: wall time from creating the editor page over a window's
// document library holding a note of 200 pages (100 blocks each: mostly styled text, some
// lists, tables, code and quotes) to the end of the first paint of its canvas, with the
// document read, decoded and its first page built; mean of the rounds. `ready_ms`: until the
// editor state had the document; `read_ms`, `decode_ms`, `encode_ms`: the library's read of
// the text (file thread), its decode and one encode of the pages (the history's first
// snapshot), each timed on its own, fastest of 3.
// NotesEditor/Keystroke: one character typed into a text block in the middle of a page of 500
// blocks: the key event and then each turn of the event loop until the text block's model,
// the editor state (autosave restarted, not run: the clock stands still) and the view (height,
// layout and repaint) have followed it. `handler_ms` is the key event alone (mean),
// `longest_ms` the worst keystroke.

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <ctime>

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

constexpr int kPages = 200;
constexpr int kBlocksPerPage = 100;
constexpr int kTypingBlocks = 500;

const QString kSentences[] = {
    QStringLiteral("The mitochondrion is the powerhouse of the cell and makes most of its ATP."),
    QStringLiteral("Photosynthesis turns light, water and carbon dioxide into glucose and oxygen."),
    QStringLiteral("Enzymes lower the activation energy of reactions without being used up."),
    QStringLiteral("Diffusion moves particles from high to low concentration — no energy needed."),
    QStringLiteral("Zellmembranen bestehen aus einer Doppelschicht von Phospholipiden."),
};

double msSince(const timespec& start)
{
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

timespec monotonicNow()
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at;
}

std::unique_ptr<BlockContent> textBlock(const QString& id, int n)
{
    QString body = kSentences[n % 5];
    if (n % 3 == 0)
        body += QLatin1Char(' ') + kSentences[(n + 1) % 5];
    AttributedText text(body);
    text.addAttribution(NamedAttribution{kBold}, 0, 3);
    text.addAttribution(NamedAttribution{kItalics}, 10, 20);
    text.addAttribution(ColorAttribution{0xFF2563EBu}, 22, 30);
    TextContent::Style style;
    style.headingLevel = n % 25 == 0 ? 1 : 0;
    style.fontSize = n % 25 == 0 ? 22 : 14;
    if (n % 10 == 3 || n % 10 == 4)
        style.blockType = TextBlockType::bulletList;
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text, style);
    if (n % 5 == 0)
        content->document.append(DocNode::paragraph(id + QStringLiteral("-p2"),
                                                    AttributedText(kSentences[(n + 2) % 5])));
    return content;
}

DocumentPageData makePage(const QString& pageId, const QString& title, int blocks, bool mixed)
{
    DocumentPageData page(pageId, title);
    for (int b = 0; b < blocks; ++b) {
        const QString id = pageId + QStringLiteral("-block-%1").arg(b);
        const QString contentId = id + QStringLiteral("-data");
        std::unique_ptr<BlockContent> content;
        if (mixed && b % 20 == 5) {
            auto table = std::make_unique<TableContent>(contentId, 4, 3);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    table->cells[r][c] = QStringLiteral("r%1c%2").arg(r).arg(c);
            content = std::move(table);
        } else if (mixed && b % 20 == 10) {
            content = std::make_unique<CodeContent>(
                contentId, QStringLiteral("for (int i = 0; i < n; ++i)\n    sum += a[i];"),
                QStringLiteral("cpp"));
        } else if (mixed && b % 20 == 17) {
            content = std::make_unique<QuoteContent>(contentId, kSentences[b % 5]);
        } else {
            content = textBlock(id, b);
        }
        page.nodes.emplace_back(id, std::move(content));
    }
    return page;
}

DocumentPages bigDocument()
{
    DocumentPages pages;
    pages.reserve(kPages);
    for (int p = 0; p < kPages; ++p)
        pages.push_back(makePage(QStringLiteral("page-%1").arg(p),
                                 QStringLiteral("Chapter %1").arg(p + 1), kBlocksPerPage, true));
    return pages;
}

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

struct Fixture {
    Fixture()
    {
        QDir().mkpath(docs);
        bigId =
            test::await(library.create(std::nullopt, QStringLiteral("Biology"), bigDocument())).id;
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

    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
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
        if (!page->state().isLoaded() || page->state().pages().size() != std::size_t(kPages)) {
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
    const QList<canvas::BlockChrome*> chromes = area->chromes();
    canvas::TextBlockView* view = nullptr;
    for (int i = int(chromes.size()) / 2; i < int(chromes.size()) && !view; ++i)
        view = qobject_cast<canvas::TextBlockView*>(chromes[i]->view());
    if (chromes.size() != kTypingBlocks || !view) {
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
    if (view->content()->plainText().size() != before.size() + round || !page->state().isDirty()) {
        state.SkipWithError("the typing did not reach the model and the state");
        return;
    }
    state.counters["blocks"] = kTypingBlocks;
    state.counters["handler_ms"] = benchmark::Counter(handler, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
