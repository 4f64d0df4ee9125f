// The Markdown import of a large outline:
//
//   tavora_mindmap_import_bench
//
// MindMapImport/Flat: 5,000 bullets under one title, all at the first level.
// MindMapImport/Deep: 5,000 bullets, each one level deeper than the one before (the model keeps
// the branch at its depth limit).
// MindMapImport/Bushy: 5,000 bullets, 10 top items of 10 children of 50 grandchildren each,
// every other one with a check box, an emoji and a quote line.
// Goal: well under 1 s per import (the window waits for it).

#include <QString>
#include <benchmark/benchmark.h>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmap {
namespace {

constexpr int kBullets = 5'000;

QString flat()
{
    QString text = QStringLiteral("# Flat\n\n---\n\n- Root\n");
    for (int i = 0; i < kBullets - 1; ++i)
        text += QStringLiteral("  - Item %1\n").arg(i);
    return text;
}

QString deep()
{
    QString text = QStringLiteral("# Deep\n\n");
    for (int i = 0; i < kBullets; ++i)
        text += QString(2 * i, u' ') + QStringLiteral("- Level %1\n").arg(i);
    return text;
}

QString bushy()
{
    QString text = QStringLiteral("# Bushy\n\n- Root\n");
    int n = 0;
    for (int a = 0; a < 10; ++a) {
        text += QStringLiteral("  - Topic %1\n").arg(a);
        for (int b = 0; b < 10; ++b) {
            text += QStringLiteral("    - [x] 🎯 Part %1.%2\n").arg(a).arg(b);
            for (int c = 0; c < 48; ++c, ++n) {
                text += n % 2
                            ? QStringLiteral("      - Detail %1\n").arg(n)
                            : QStringLiteral("      - [ ] 📌 Detail %1\n        > why %1\n").arg(n);
            }
        }
    }
    return text;
}

void import(benchmark::State& state, const QString& text)
{
    for (auto _ : state) {
        const MindMapData map = MindMapService::importFromMarkdown(text);
        benchmark::DoNotOptimize(map.nodeCount());
    }
    state.counters["nodes"] = double(MindMapService::importFromMarkdown(text).nodeCount());
}

} // namespace
} // namespace tavora::mindmap

int main(int argc, char** argv)
{
    using namespace tavora::mindmap;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString flatText = flat();
    const QString deepText = deep();
    const QString bushyText = bushy();
    benchmark::RegisterBenchmark("MindMapImport/Flat", [&](benchmark::State& s) {
        import(s, flatText);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MindMapImport/Deep", [&](benchmark::State& s) {
        import(s, deepText);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MindMapImport/Bushy", [&](benchmark::State& s) {
        import(s, bushyText);
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
