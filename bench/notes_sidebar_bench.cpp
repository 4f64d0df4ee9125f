// The notes editor's navigator over a large document, offscreen:
//
//   tavora_notes_sidebar_bench
//
// The document: 200 pages of 100 blocks each (20,000 blocks): headings, body texts, lists,
// images, tables, charts, SmartArt and reminders; every other page a sub-page of the one before.
//
// NotesSidebar/PageRows: the page list the navigator works out on every rebuild: the tree
// order, a preview per page and each page's outline (to know whether it can unfold), with the
// current page's outline open. Goal: at most 8 ms, half a frame.
// NotesSidebar/Outline: the outline of one page of 100 blocks.
// NotesSidebar/SetViewUnchanged: what a rebuild costs the panel when nothing it shows changed
// (the editor rebuilds after every keystroke). Goal: at most 8 ms.
// NotesSidebar/SetViewNewPage: another page becomes current: the rows worked out again and the
// first rows made afresh as widgets. Goal: at most 50 ms.
// NotesSidebar/Typing: a character typed into a body text of the current page, whose outline
// is open, and the rebuild that follows. Goal: at most 2 ms (half a keystroke's budget).

#include <QApplication>
#include <benchmark/benchmark.h>

#include "src/features/notes/editor/navigator/navigator_model.h"
#include "src/features/notes/editor/navigator/page_sidebar.h"
#include "src/features/notes/thumbnails/thumbnail_cache.h"

namespace tavora::notes {
namespace {

constexpr int kPages = 200;
constexpr int kBlocksPerPage = 100;

BlockNode textBlock(const QString& id, const QString& plain, int heading = 0,
                    TextBlockType style = TextBlockType::body)
{
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), plain);
    content->headingLevel = heading;
    content->blockType = style;
    return BlockNode(id, std::move(content), BlockType::text);
}

BlockNode blockAt(const QString& id, int i)
{
    const QString data = id + QStringLiteral("-data");
    switch (i % 10) {
    case 0:
        return textBlock(id, QStringLiteral("Section %1").arg(i), 1);
    case 1:
        return textBlock(id, QStringLiteral("Part %1").arg(i), 2);
    case 2:
    case 3:
        return textBlock(
            id, QStringLiteral("Cells divide by mitosis; the body text of block %1.").arg(i));
    case 4:
        return textBlock(id, QStringLiteral("item %1").arg(i), 0, TextBlockType::bulletList);
    case 5: {
        auto image = std::make_unique<ImageContent>(data, QStringLiteral("a.png"));
        if (i % 20 == 5)
            image->caption = QStringLiteral("Figure %1").arg(i);
        return BlockNode(id, std::move(image), BlockType::image);
    }
    case 6:
        return BlockNode(id, std::make_unique<TableContent>(data, 4, 6), BlockType::table);
    case 7:
        return BlockNode(id,
                         std::make_unique<ChartContent>(data, ChartType::line, QStringList{},
                                                        std::vector<ChartSeries>{}),
                         BlockType::chart);
    case 8:
        return BlockNode(id, std::make_unique<SmartArtContent>(data), BlockType::smartart);
    default: {
        auto reminder = std::make_unique<TextContent>(data, QStringLiteral("Revise %1").arg(i));
        reminder->isReminder = true;
        return BlockNode(id, std::move(reminder), BlockType::reminder);
    }
    }
}

DocumentPages bigDocument()
{
    DocumentPages pages;
    pages.reserve(kPages);
    for (int p = 0; p < kPages; ++p) {
        const QString pageId = QStringLiteral("page-%1").arg(p);
        std::vector<BlockNode> nodes;
        nodes.reserve(kBlocksPerPage);
        for (int i = 0; i < kBlocksPerPage; ++i)
            nodes.push_back(blockAt(pageId + QStringLiteral("-b%1").arg(i), i));
        pages.emplace_back(pageId, QStringLiteral("Page %1").arg(p), std::move(nodes));
        if (p % 2 == 1) {
            pages.back().parentPageId = pages[std::size_t(p - 1)].id;
            pages[std::size_t(p - 1)].childPageIds.append(pageId);
        }
    }
    return pages;
}

const DocumentPages& document()
{
    static const DocumentPages pages = bigDocument();
    return pages;
}

void pageRows(benchmark::State& state)
{
    const DocumentPages& pages = document();
    const QSet<QString> expanded{pages[100].id};
    qsizetype lines = 0;
    for (auto _ : state) {
        const QList<PageRowModel> rows = buildPageRows(pages, 100, expanded);
        lines = rows[0].outline.size() + rows.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["pages"] = kPages;
    state.counters["blocks"] = kPages * kBlocksPerPage;
}

void outline(benchmark::State& state)
{
    const DocumentPages& pages = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildOutline(pages[7]).size());
}

void setView(benchmark::State& state, bool changePage)
{
    const DocumentPages& pages = document();
    ThumbnailCache cache;
    PageSidebarActions actions;
    actions.onSwitchDocument = [](const QString&) {};
    PageSidebar sidebar(cache, actions);
    sidebar.resize(PageSidebar::kDockedWidth, 900);
    sidebar.show();
    int current = 0;
    sidebar.setView(PageSidebarView{.pages = &pages, .currentIndex = current, .docked = true});
    for (auto _ : state) {
        if (changePage)
            current = (current + 37) % kPages;
        sidebar.setView(PageSidebarView{.pages = &pages, .currentIndex = current, .docked = true});
    }
    state.counters["rows_built"] = sidebar.builtRowCount();
}

// One character typed into a body text of the current page, whose outline is open: the
// rebuild that follows puts the new text into the line already made.
void typing(benchmark::State& state)
{
    DocumentPages pages = bigDocument();
    ThumbnailCache cache;
    PageSidebarActions actions;
    PageSidebar sidebar(cache, actions);
    sidebar.resize(PageSidebar::kDockedWidth, 900);
    sidebar.show();
    sidebar.setView(PageSidebarView{.pages = &pages, .currentIndex = 0, .docked = true});
    TextContent* typed = TextContent::of(pages[0].nodes[2]);
    QString text = typed->plainText();
    for (auto _ : state) {
        text += QLatin1Char('a');
        if (text.size() > 400)
            text.truncate(60);
        typed->setText(text);
        sidebar.setView(PageSidebarView{.pages = &pages, .currentIndex = 0, .docked = true});
    }
    state.counters["rows_built"] = sidebar.builtRowCount();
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
    benchmark::RegisterBenchmark("NotesSidebar/PageRows", pageRows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotesSidebar/Outline", outline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("NotesSidebar/SetViewUnchanged", [](benchmark::State& s) {
        setView(s, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotesSidebar/SetViewNewPage", [](benchmark::State& s) {
        setView(s, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotesSidebar/Typing", typing)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
