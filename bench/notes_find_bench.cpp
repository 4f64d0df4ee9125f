// Find in a large notes document (200 pages, 20,000 blocks: mostly text with styled runs and
// a second paragraph now and then, some tables, code, images with captions, quotes and
// formulas):
//
//   tavora_notes_find_bench
//
// NotesFind/FirstResults: one search as the find bar runs it for a typed query, a word that
// many blocks hold ("mitochondrion"), every match found in page order. Goal: at most 50 ms.
// NotesFind/NoMatch: a query no block holds, so every block is read to its end.
// NotesFind/Refresh: the same query searched again after an edit, keeping the current match.
// NotesFind/Repetitive: 20,000 blocks of 1,100 times one letter against a 1,000-letter query
// that almost matches everywhere, the input that makes a naive search quadratic.

#include <benchmark/benchmark.h>

#include "src/features/notes/editor/document_find.h"

namespace tavora::notes {
namespace {

constexpr int kPages = 200;
constexpr int kBlocksPerPage = 100;

// The first sentence is the one holding the words that the searches below look for, and none may
// contain "ribosome". The text builder indexes the array modulo 5, so a changed number of entries
// needs that modulus changed too.
const QString kSentences[] = {
    QStringLiteral("The mitochondrion is the powerhouse of the cell and makes most of its ATP."),
    QStringLiteral("Photosynthesis turns light, water and carbon dioxide into glucose and oxygen."),
    QStringLiteral("Enzymes lower the activation energy of reactions without being used up."),
    QStringLiteral("Diffusion moves particles from high to low concentration — no energy needed."),
    QStringLiteral("Zellmembranen bestehen aus einer Doppelschicht von Phospholipiden."),
};

// Builds a text block whose wording depends only on `n`, so each run searches the same text. For
// example, n = 9 gives the last sentence followed by the first, since 9 % 3 is 0 and (9 + 1) % 5
// is 0, while n = 4 gives the last sentence alone.
std::unique_ptr<BlockContent> textContent(const QString& id, int n)
{
    QString body = kSentences[n % 5];
    if (n % 3 == 0)
        body += QLatin1Char(' ') + kSentences[(n + 1) % 5];
    AttributedText text(body);
    // The spans are fixed offsets that end at 30 at the latest, which fits because even the
    // shortest sentence is longer than that.
    text.addAttribution(NamedAttribution{kBold}, 0, 3);
    text.addAttribution(NamedAttribution{kItalics}, 10, 20);
    text.addAttribution(ColorAttribution{0xFF2563EBu}, 22, 30);
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text);
    // `n` is a multiple of 5 here, so the second paragraph is the enzyme sentence each time and
    // adds no hit for the searched words.
    if (n % 5 == 0)
        content->document.append(DocNode::paragraph(id + QStringLiteral("-p2"),
                                                    AttributedText(kSentences[(n + 2) % 5])));
    return content;
}

DocumentPages buildDocument()
{
    DocumentPages pages;
    for (int p = 0; p < kPages; ++p) {
        const QString pageId = QStringLiteral("page-%1").arg(p);
        DocumentPageData page(pageId, QStringLiteral("Chapter %1").arg(p + 1));
        for (int b = 0; b < kBlocksPerPage; ++b) {
            const QString id = pageId + QStringLiteral("-block-%1").arg(b);
            const QString contentId = id + QStringLiteral("-data");
            std::unique_ptr<BlockContent> content;
            // The remainder of `b` by 20 fixes the mix: in 20 blocks there is one each of table,
            // code, image, quote and formula, leaving 15 text blocks, or 75 on a page of 100.
            if (b % 20 == 5) {
                auto table = std::make_unique<TableContent>(contentId, 4, 3);
                table->title = QStringLiteral("Organelles");
                // The loop bounds must stay within the 4 rows and 3 columns given to the
                // constructor.
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c)
                        table->cells[r][c] = QStringLiteral("r%1c%2").arg(r).arg(c);
                content = std::move(table);
            } else if (b % 20 == 10) {
                content = std::make_unique<CodeContent>(
                    contentId, QStringLiteral("for (int i = 0; i < n; ++i)\n    sum += a[i];"),
                    QStringLiteral("cpp"));
            } else if (b % 20 == 15) {
                auto image = std::make_unique<ImageContent>(contentId, QStringLiteral("img.png"));
                image->caption = QStringLiteral("A stained plant cell under the microscope");
                content = std::move(image);
            } else if (b % 20 == 19) {
                content =
                    std::make_unique<MathContent>(contentId, QStringLiteral("\\int_0^1 x^2\\,dx"));
            } else if (b % 20 == 17) {
                content = std::make_unique<QuoteContent>(contentId, kSentences[b % 5]);
            } else {
                // Passes the block's id rather than `contentId`, because `textContent` appends the
                // "-data" suffix itself. The number runs on across pages: as 100 is not a multiple
                // of 3, the blocks with a second sentence shift from page to page.
                content = textContent(id, p * kBlocksPerPage + b);
            }
            page.nodes.emplace_back(id, std::move(content));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

DocumentPages repetitiveDocument()
{
    DocumentPages pages;
    const QString filler(1100, QLatin1Char('a'));
    for (int p = 0; p < kPages; ++p) {
        DocumentPageData page(QStringLiteral("page-%1").arg(p), QStringLiteral("A"));
        for (int b = 0; b < kBlocksPerPage; ++b) {
            const QString id = QStringLiteral("b-%1-%2").arg(p).arg(b);
            page.nodes.emplace_back(
                id, std::make_unique<TextContent>(id + QStringLiteral("-d"), filler));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// Built on the first call and then shared read-only by the benchmarks. They fetch it before their
// timed loop, so the construction is not measured even though the library may call a benchmark
// function several times.
const DocumentPages& document()
{
    static const DocumentPages pages = buildDocument();
    return pages;
}

void firstResults(benchmark::State& state)
{
    const DocumentPages& pages = document();
    DocumentFind find;
    for (auto _ : state) {
        find.run(pages, QStringLiteral("mitochondrion"));
        benchmark::DoNotOptimize(find.matches().data());
    }
    // Read after the loop, so this counts the matches of the last run. The word stands once in
    // 2,000 blocks: 1,000 that start with the first sentence and 1,000 that have it appended.
    state.counters["matches"] = double(find.matches().size());
    state.counters["blocks"] = double(kPages * kBlocksPerPage);
}

void noMatch(benchmark::State& state)
{
    const DocumentPages& pages = document();
    DocumentFind find;
    for (auto _ : state) {
        find.run(pages, QStringLiteral("ribosome"));
        benchmark::DoNotOptimize(find.matches().data());
    }
}

// The search and the steps forward happen before the timed loop, leaving only `refresh` in the
// measure. The word occurs 2,000 times in the document, so 500 steps put the current match well
// inside the results rather than at their start.
void refresh(benchmark::State& state)
{
    const DocumentPages& pages = document();
    DocumentFind find;
    find.run(pages, QStringLiteral("powerhouse"));
    for (int i = 0; i < 500; ++i)
        find.next();
    for (auto _ : state) {
        find.refresh(pages);
        benchmark::DoNotOptimize(find.current());
    }
}

void repetitive(benchmark::State& state)
{
    static const DocumentPages pages = repetitiveDocument();
    // The final "b" occurs nowhere in the filler, so there is no match. A left-to-right comparison
    // at each offset would pass 999 letters before failing, at 1100 - 1000 + 1 = 101 offsets:
    // about 101,000 comparisons a block and two billion over the document.
    const QString query = QString(999, QLatin1Char('a')) + QLatin1Char('b');
    DocumentFind find;
    for (auto _ : state) {
        find.run(pages, query);
        benchmark::DoNotOptimize(find.matches().data());
    }
}

} // namespace
} // namespace tavora::notes

int main(int argc, char** argv)
{
    using namespace tavora::notes;
    // Takes the library's own flags out of `argv`, so whatever the next check finds left over is a
    // mistyped or unknown argument and ends the program before a document is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("NotesFind/FirstResults", firstResults)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotesFind/NoMatch", noMatch)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotesFind/Refresh", refresh)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotesFind/Repetitive", repetitive)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
