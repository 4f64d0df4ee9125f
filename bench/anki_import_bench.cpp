// Importing a large Anki package: 20,000 notes with HTML in their fields, one in twenty with a
// sound and one in a hundred with a picture, read into cards with their media stored:
//
//   tavora_import_bench
//
// AnkiImport/20000: wall time of the whole import (unpacking, reading the collection, cleaning
// the fields, storing the media), mean of the rounds. AnkiImport/Memory: the peak resident
// memory the import adds, in a fresh process of its own (peak_MB), beside the package size.

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <malloc.h>

#include "bench/peak_memory.h"
#include "src/features/import/anki_package_fixture.h"
#include "src/features/import/anki_package_importer.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora {
namespace {

// Both cases compare the number of imported cards with this, so the package must give one card per
// note.
constexpr int kNotes = 20'000;
constexpr char kMemoryCase[] = "--memory-case=";

void writePackage(const QString& path)
{
    test::AnkiPackageSpec spec;
    spec.media = {{QStringLiteral("picture.png"), test::pngBytes(320, 240)},
                  {QStringLiteral("sound.mp3"), QByteArray(48 * 1024, 'm')}};
    // Index 0 counts too: 20,000 / 20 = 1,000 notes get the sound and 20,000 / 100 = 200 the
    // picture. As 100 is a multiple of 20, the notes with a picture have the sound as well.
    for (int index = 0; index < kNotes; ++index) {
        QString question = QStringLiteral("<div><b>Word %1</b></div><div>in a sentence &amp; "
                                          "more&nbsp;text</div>")
                               .arg(index);
        QString answer = QStringLiteral("Meaning %1<br>second line <i>with</i> markup").arg(index);
        if (index % 20 == 0)
            question += QStringLiteral("[sound:sound.mp3]");
        if (index % 100 == 0)
            answer += QStringLiteral("<img src=\"picture.png\">");
        spec.notes.append({question, answer, QStringLiteral("extra field")});
    }
    test::writeAnkiPackage(path, spec);
}

struct Fixture {
    Fixture()
    {
        paths = AppPaths::under(dir.path());
        paths.ensureExist();
        package = dir.filePath(QStringLiteral("deck.apkg"));
        writePackage(package);
    }

    // A fresh library each time, so stored media do not pile up between rounds.
    qsizetype importOnce()
    {
        QTemporaryDir library;
        const AppPaths libraryPaths = AppPaths::under(library.path());
        libraryPaths.ensureExist();
        test::RepoEngine engine(QStringLiteral("bench"), libraryPaths, process);
        test::await(engine.repo().ensureInitialized());
        const auto cards =
            test::await(import::importAnkiFile(package, engine.repo(), libraryPaths.temp));
        // Awaited inside the timed call, so whatever it waits for counts in the import's time.
        test::await(engine.repo().settled());
        return cards.size();
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString package;
    std::shared_ptr<ProcessServices> process = std::make_shared<ProcessServices>();
};

// Runs in the child process that importMemory() starts. The parent has already written the
// package, so making it adds nothing to the memory measured here. The growth goes to standard
// output in kilobytes for the parent to parse; a wrong card count gives exit code 1 instead.
int runMemoryCase(const QString& package)
{
    std::shared_ptr<ProcessServices> process = std::make_shared<ProcessServices>();
    QTemporaryDir library;
    const AppPaths libraryPaths = AppPaths::under(library.path());
    libraryPaths.ensureExist();
    test::RepoEngine engine(QStringLiteral("bench"), libraryPaths, process);
    test::await(engine.repo().ensureInitialized());
    // Gives freed heap pages back to the system, so that memory left over from the setup does not
    // raise the starting value and hide part of the import's growth.
    malloc_trim(0);
    resetPeak();
    // VmRSS is the resident size now, VmHWM its high-water mark: the difference is what the import
    // added at its highest point.
    const long before = statusKilobytes("VmRSS:");
    const auto cards =
        test::await(import::importAnkiFile(package, engine.repo(), libraryPaths.temp));
    const long peak = statusKilobytes("VmHWM:");
    if (cards.size() != kNotes)
        return 1;
    std::printf("%ld\n", peak - before);
    return 0;
}

void importTime(benchmark::State& state, Fixture& fixture)
{
    for (auto _ : state) {
        timespec start{}, end{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const qsizetype cards = fixture.importOnce();
        clock_gettime(CLOCK_MONOTONIC, &end);
        // Seconds and nanoseconds are subtracted apart, and a negative second part corrects the
        // first: from 1.9 s to 3.1 s gives 2 - 0.8 = 1.2 s.
        state.SetIterationTime(double(end.tv_sec - start.tv_sec) +
                               double(end.tv_nsec - start.tv_nsec) / 1e9);
        if (cards != kNotes)
            state.SkipWithError("not every note became a card");
    }
    state.counters["notes"] = kNotes;
}

void importMemory(benchmark::State& state, Fixture& fixture)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kMemoryCase) + fixture.package});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the memory case failed");
            return;
        }
        // From units of 1,024 bytes to megabytes of 1,000,000: 100,000 kB become 102.4. package_MB
        // uses the same megabyte, so the two can be compared.
        state.counters["peak_MB"] =
            double(child.readAllStandardOutput().trimmed().toLong()) * 1024.0 / 1e6;
    }
    state.counters["package_MB"] = double(QFileInfo(fixture.package).size()) / 1e6;
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    // Qt chooses its platform plugin while the application object is made, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked before the benchmark library sees the arguments, as it would refuse this one, and
    // before the Fixture, so that the child does not write a package of its own.
    if (argc == 2 && std::string(argv[1]).rfind(kMemoryCase, 0) == 0)
        return runMemoryCase(QString::fromLocal8Bit(argv[1] + std::strlen(kMemoryCase)));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    benchmark::RegisterBenchmark(
        "AnkiImport/20000", [&fixture](benchmark::State& state) { importTime(state, fixture); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("AnkiImport/Memory", [&fixture](benchmark::State& state) {
        importMemory(state, fixture);
    })->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
