// Writing and reading a large notes document (200 pages, 20,000 blocks: mostly text with
// spans, some tables, code, images, quotes and formulas, a SmartArt diagram and a mind map on
// every tenth page), each beside RapidJSON doing the same job on the same text in the same run:
//
//   tavora_notes_bench
//
// NotesDocument/Encode: PersistenceService::encode of the pages, and RapidJSON's Writer writing
// its own DOM of the same document (parsed beforehand) back to text. Counters: app_cpu_ms,
// rapidjson_cpu_ms (fastest of each), ratio_rapidjson the first over the second, doc_MB.
// NotesDocument/Decode: PersistenceService::decode of the text into new pages, and RapidJSON's
// DOM parse of the same text. Counters as above, and where the App's time goes:
// utf8_check_cpu_ms (the UTF-8 check every decode starts with) and cursor_walk_cpu_ms (the
// streaming reader passing over the whole text without building anything). CPU time, because
// the machine is shared.

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <string>
#include <vector>
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "src/core/json_cursor.h"
#include "src/core/text.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {
namespace {

// Builds a large notes document in memory and times PersistenceService against RapidJSON on the
// same text. buildDocument chooses the kind of each block from its position, with textBlock making
// the styled text, and Fixture encodes the result once. Both benchmarks read that shared fixture,
// take turns between the application and RapidJSON within each round, and report only the
// application's time to the library as manual time. The rest goes into counters, which use the
// fastest round. Content depends on page and block numbers alone, so every run measures the same
// document.
constexpr int kPages = 200;
constexpr int kBlocksPerPage = 100;
constexpr int kRounds = 7;

const QString kSentences[] = {
    QStringLiteral("The mitochondrion is the powerhouse of the cell and makes most of its ATP."),
    QStringLiteral("Photosynthesis turns light, water and carbon dioxide into glucose and oxygen."),
    QStringLiteral("Enzymes lower the activation energy of reactions without being used up."),
    QStringLiteral("Diffusion moves particles from high to low concentration — no energy needed."),
    QStringLiteral("Zellmembranen bestehen aus einer Doppelschicht von Phospholipiden."),
};

std::unique_ptr<BlockContent> textBlock(const QString& id, int n)
{
    // The divisors of n mix the features. For n = 120 the body is sentences 0 and 1, with a font
    // size over the whole text, a highlight, heading level 1 at size 22, and a second paragraph
    // holding sentence 2.
    QString body = kSentences[n % 5];
    if (n % 3 == 0)
        body += QLatin1Char(' ') + kSentences[(n + 1) % 5];
    AttributedText text(body);
    const int length = text.length();
    // The fixed ranges below reach position 40, so each entry of kSentences must be longer than
    // that; the shortest now has 66 characters.
    text.addAttribution(NamedAttribution{kBold}, 0, 3);
    text.addAttribution(NamedAttribution{kItalics}, 10, 20);
    text.addAttribution(ColorAttribution{0xFF2563EBu}, 22, 30);
    // The end is the last character, hence length - 1; it follows the body, which may be one or
    // two sentences long.
    if (n % 2 == 0)
        text.addAttribution(FontSizeAttribution{16}, 0, length - 1);
    if (n % 4 == 0)
        text.addAttribution(HighlightAttribution{0x80FFEB3Bu}, 31, 40);
    TextContent::Style style;
    style.headingLevel = n % 10 == 0 ? 1 : 0;
    style.fontSize = n % 10 == 0 ? 22 : 14;
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text, style);
    // The second paragraph gets its own id, derived from the block id like that of the first.
    if (n % 5 == 0) {
        content->document.append(DocNode::paragraph(id + QStringLiteral("-p2"),
                                                    AttributedText(kSentences[(n + 2) % 5])));
    }
    return content;
}

DocumentPages buildDocument()
{
    DocumentPages pages;
    for (int p = 0; p < kPages; ++p) {
        const QString pageId = QStringLiteral("page-%1").arg(p);
        DocumentPageData page(pageId, QStringLiteral("Chapter %1").arg(p + 1));
        page.inkStrokes.push_back({{{10.5, 20.25}, {30, 40.5}, {50.125, 60}}, 0xFF1A1A1Au, 3, false});
        for (int b = 0; b < kBlocksPerPage; ++b) {
            const QString id = pageId + QStringLiteral("-block-%1").arg(b);
            const QString contentId = id + QStringLiteral("-data");
            std::unique_ptr<BlockContent> content;
            // The two special kinds must be tested before the remainders by 20. Block 50 would
            // otherwise be code, since 50 % 20 is 10, and block 60 would be text. On pages 0, 10,
            // 20 and so on, they take those places; other pages have 75 text blocks and five each
            // of tables, code, images, formulas and quotes.
            if (b == 50 && p % 10 == 0) {
                content = std::make_unique<SmartArtContent>(contentId,
                                                            smartart::SmartArtLayout::basicCycle);
            } else if (b == 60 && p % 10 == 0) {
                auto map = std::make_unique<MindmapContent>(contentId);
                map->mapData.title = QStringLiteral("Cells");
                for (int i = 0; i < 8; ++i) {
                    mindmap::MindMapNode node;
                    // Ids are set by hand from the content id, which keeps them distinct between
                    // maps and the same in every run.
                    node.id = contentId + QStringLiteral("-n%1").arg(i);
                    node.label = kSentences[i % 5].left(24);
                    node.parentId = QStringLiteral("root");
                    map->mapData.insertNode(node);
                }
                // The loop gives each node its parent but adds nothing to a child list; the tree
                // is repaired once all eight nodes are in.
                map->mapData.repairTree();
                content = std::move(map);
            } else if (b % 20 == 5) {
                // The loops below fill every cell, so their bounds must match the 4 rows and 3
                // columns given here.
                auto table = std::make_unique<TableContent>(contentId, 4, 3);
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c)
                        table->cells[r][c] = QStringLiteral("r%1c%2").arg(r).arg(c);
                content = std::move(table);
            } else if (b % 20 == 10) {
                content = std::make_unique<CodeContent>(
                    contentId, QStringLiteral("for (int i = 0; i < n; ++i)\n    sum += a[i];"),
                    QStringLiteral("cpp"));
            } else if (b % 20 == 15) {
                content = std::make_unique<ImageContent>(
                    contentId, QStringLiteral("/home/u/Documents/pages_documents/imported_assets/img-%1.png").arg(b));
            } else if (b % 20 == 19) {
                content = std::make_unique<MathContent>(contentId, QStringLiteral("\\int_0^1 x^2\\,dx"));
            } else if (b % 20 == 17) {
                // b % 5 is 2 for 17, 37, 57, 77 and 97, so all quotes hold the same sentence.
                content = std::make_unique<QuoteContent>(contentId, kSentences[b % 5]);
            } else {
                // Takes the block id, not contentId, because textBlock adds the -data suffix
                // itself. The number runs on across pages: page 3, block 7 gives 307. As 100 is
                // divisible by 2, 4, 5 and 10 but not by 3, only the added sentence varies between
                // pages for a given block.
                content = textBlock(id, p * kBlocksPerPage + b);
            }
            page.nodes.emplace_back(id, std::move(content));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

double nowMs()
{
    timespec t{};
    // Counts the CPU time of all threads of the process, so work spread over several threads is
    // summed.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename Run>
double cpuMs(Run run)
{
    // Only the difference of two readings has a meaning; anything built or freed outside run stays
    // out of it.
    const double start = nowMs();
    run();
    return nowMs() - start;
}

double fastest(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

struct Fixture {
    // Must stay declared before text, which is encoded from it during initialisation.
    DocumentPages pages = buildDocument();
    QByteArray text = PersistenceService::encode(pages);
};

void encode(benchmark::State& state, Fixture& fixture)
{
    rapidjson::Document dom;
    // Parsed once, before the rounds, so that RapidJSON is timed for writing only. The length is
    // passed explicitly.
    dom.Parse(fixture.text.constData(), std::size_t(fixture.text.size()));
    if (dom.HasParseError()) {
        state.SkipWithError("RapidJSON cannot read the document");
        return;
    }
    std::vector<double> app, rapid;
    std::size_t appSize = 0, rapidSize = 0;
    for (auto _ : state) {
        QByteArray text;
        // The result lives outside the lambda, so freeing it falls outside the measured time.
        const double mine = cpuMs([&] { text = PersistenceService::encode(fixture.pages); });
        state.SetIterationTime(mine / 1e3);
        app.push_back(mine);
        appSize = std::size_t(text.size());
        rapid.push_back(cpuMs([&] {
            // The capacity exceeds the size of the application's text by 4096 bytes, to spare
            // RapidJSON from regrowing its buffer while it is timed.
            rapidjson::StringBuffer buffer(nullptr, std::size_t(fixture.text.size()) + 4096);
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            dom.Accept(writer);
            rapidSize = buffer.GetSize();
        }));
    }
    state.counters["doc_MB"] = double(appSize) / 1e6;
    // Reported beside doc_MB because the two writers may format the same values at different
    // lengths, which the time ratio alone would not show.
    state.counters["rapidjson_MB"] = double(rapidSize) / 1e6;
    state.counters["app_cpu_ms"] = fastest(app);
    state.counters["rapidjson_cpu_ms"] = fastest(rapid);
    state.counters["ratio_rapidjson"] = fastest(app) / fastest(rapid);
}

void decode(benchmark::State& state, Fixture& fixture)
{
    std::vector<double> app, rapid, utf8, walk;
    std::size_t blocks = 0;
    for (auto _ : state) {
        bool valid = false;
        // This check and the cursor walk are separate measurements for the breakdown; their time
        // is not added to that of the decode.
        utf8.push_back(cpuMs([&] { valid = isValidUtf8(fixture.text); }));
        walk.push_back(cpuMs([&] {
            // The view refers to the fixture's bytes without copying them, so the walk is not
            // charged for a copy.
            tavora::JsonCursor cursor(std::string_view(fixture.text.constData(),
                                                       std::size_t(fixture.text.size())));
            cursor.skip();
            cursor.finish();
        }));
        if (!valid) {
            state.SkipWithError("the document is not UTF-8");
            // Reporting the error does not leave the function, so the return is needed to stop the
            // loop.
            return;
        }
        std::optional<DocumentPages> pages;
        const double mine = cpuMs([&] { pages = PersistenceService::decode(fixture.text); });
        if (!pages) {
            state.SkipWithError("the document cannot be read");
            return;
        }
        // Reset in each round, so the counter shows the blocks of one document, 20,000, and not a
        // sum over the rounds.
        blocks = 0;
        for (const DocumentPageData& page : *pages)
            blocks += page.nodes.size();
        // The pages are freed here, after the timer has stopped, so the application's figure
        // leaves out their destruction. RapidJSON's DOM is a local of its lambda and is freed
        // within its time.
        pages.reset();
        state.SetIterationTime(mine / 1e3);
        app.push_back(mine);
        bool ok = false;
        rapid.push_back(cpuMs([&] {
            rapidjson::Document dom;
            dom.Parse(fixture.text.constData(), std::size_t(fixture.text.size()));
            // The parse error is tested first, since looking up pages needs a parsed object. The
            // page count shows that the whole document was read.
            ok = !dom.HasParseError() && dom["pages"].Size() == kPages;
        }));
        if (!ok) {
            state.SkipWithError("RapidJSON cannot read the document");
            return;
        }
    }
    state.counters["utf8_check_cpu_ms"] = fastest(utf8);
    state.counters["cursor_walk_cpu_ms"] = fastest(walk);
    state.counters["blocks"] = double(blocks);
    state.counters["doc_MB"] = double(fixture.text.size()) / 1e6;
    state.counters["app_cpu_ms"] = fastest(app);
    state.counters["rapidjson_cpu_ms"] = fastest(rapid);
    state.counters["ratio_rapidjson"] = fastest(app) / fastest(rapid);
}

} // namespace
} // namespace tavora::notes

int main(int argc, char** argv)
{
    using namespace tavora::notes;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Built only after the arguments are accepted, so a mistyped option ends the program before
    // the document is made.
    Fixture fixture;
    const auto add = [&fixture](const char* name, auto run) {
        // The library calls this lambda later, from RunSpecifiedBenchmarks: run is therefore
        // copied, and fixture is referred to because it outlives that call.
        benchmark::RegisterBenchmark(
            name, [&fixture, run](benchmark::State& state) { run(state, fixture); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRounds);
    };
    add("NotesDocument/Encode", encode);
    add("NotesDocument/Decode", decode);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
