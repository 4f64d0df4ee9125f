// The notes editor's command palette, offscreen:
//
//   tavora_notes_palette_bench
//
// NotesPalette/Filter: the palette model's list for a one-letter query over the editor's
// commands and 20,000 "open" commands of a big library (every note, set and folder), filtered
// afresh each round.
// NotesPalette/Keystroke: one character typed into the palette's search field over the same
// entries: the key event, the new list and the panel laid out again, then one paint.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include "src/features/notes/editor/command_palette_model.h"
#include "src/features/notes/editor/panels/command_palette.h"

namespace tavora::notes {
namespace {

constexpr int kOpenCommands = 20000;

QList<CommandEntry> bigEntries()
{
    QList<CommandEntry> entries;
    for (int i = 0; i < 200; ++i) {
        CommandEntry e;
        e.title = QStringLiteral("Editor command %1").arg(i);
        e.keywords = {QStringLiteral("insert"), QStringLiteral("format")};
        e.featured = i < 28;
        entries.append(e);
    }
    for (int i = 0; i < kOpenCommands; ++i) {
        CommandEntry e;
        e.title = QStringLiteral("Open note: Lecture %1 on cell biology").arg(i);
        e.keywords = {QStringLiteral("note"), QStringLiteral("biology")};
        entries.append(e);
    }
    return entries;
}

void filter(benchmark::State& state)
{
    CommandPaletteModel model(bigEntries());
    int i = 0;
    for (auto _ : state) {
        model.setQuery(i++ % 2 ? QStringLiteral("e") : QStringLiteral("l"));
        benchmark::DoNotOptimize(model.filtered());
    }
}
BENCHMARK(filter)->Name("NotesPalette/Filter")->Unit(benchmark::kMillisecond);

void keystroke(benchmark::State& state)
{
    QWidget area;
    area.resize(1280, 800);
    auto* palette = new CommandPalette(bigEntries(), {}, {}, &area);
    area.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Alternate between adding and removing a letter so the list keeps its size.
        if (i++ % 2)
            QTest::keyClick(palette->searchField(), Qt::Key_Backspace);
        else
            QTest::keyClick(palette->searchField(), Qt::Key_L);
        palette->repaint();
    }
}
BENCHMARK(keystroke)->Name("NotesPalette/Keystroke")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavora::notes

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
