// Saving and loading a large library (2,000 sets holding 100,000 cards in all), each beside a
// reference JSON library doing the same job in the same run:
//
//   tavora_bench --benchmark_filter=Library
//
// Library/Load: the App's load (read the file on the writer thread, check the UTF-8, build the
// records on a pool thread), and in the same iterations a DOM parse of the same file, read
// included, by RapidJSON and by simdjson (its parser reused, its best case). Counters: *_cpu_ms
// the CPU time (all threads) of the fastest iteration of each, ratio_* the App's over the
// reference's, pair_ratio_* the median of the per-iteration ratios (each iteration runs all
// three in turn); wall_ms the App's fastest wall time. CPU time, because the machine is shared.
// Library/Save: the App's encoding of the records (CPU time of all its threads) and RapidJSON's
// Writer turning the same records into the same document on one thread. Counters as above, in
// CPU milliseconds; wall_ms is the App's wall time.
// Library/Save/Write: the whole save as the App runs it (snapshot, encode, write, fsync, rename).
// Library/Memory: the peak resident memory each case adds to a fresh process of its own, so no
// case pays for another: *_peak_MB, and *_x_file the same as a multiple of the file's size.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget> // engine_context.h needs the full class; the app targets get it from their PCH
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <qcoro/qcorotask.h>
#include <random>
// Its fastest build: blanks and plain text runs skipped with SSE2.
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>
#include <string>
#include <vector>

#include "bench/big_library.h"
#include "bench/peak_memory.h"
#include "src/core/engine_context.h"
#include "src/core/json.h"
#include "src/core/text.h"
#include "src/shared/data/repository/library_document.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using benchlib::buildLibrary;
using benchlib::kSets;
constexpr int kRounds = 7;
const QString kUserId = QStringLiteral("5b0c8a4e-4a4f-4c1e-9a53-2f1d6a0c9e11");

// ---- The reference encoder: RapidJSON's Writer over the same records, each text handed over
// as UTF-8 (QString::toUtf8).

using ReferenceWriter = rapidjson::Writer<rapidjson::StringBuffer>;

class ReferenceEncoder {
public:
    std::string encode(const LibraryRecords& records)
    {
        // Room for the whole text from the start, as the App's writer never copies its text.
        rapidjson::StringBuffer buffer(nullptr, std::size_t(64) << 20);
        ReferenceWriter writer(buffer);
        m_out = &writer;
        writer.StartObject();
        key("userId");
        text(kUserId);
        key("folders");
        writer.StartArray();
        for (const FlashFolder& folder : records.folders)
            writeFolder(folder);
        writer.EndArray();
        key("sets");
        writer.StartArray();
        for (const FlashSet& set : records.sets)
            writeSet(set);
        writer.EndArray();
        writer.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize());
    }

private:
    void key(const char* name) { m_out->Key(name); }
    void text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        m_out->String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    }
    void textOrNull(const std::optional<QString>& value)
    {
        if (value)
            text(*value);
        else
            m_out->Null();
    }
    void ascii(QLatin1String value)
    {
        m_out->String(value.data(), rapidjson::SizeType(value.size()));
    }
    void time(const Timestamp& value)
    {
        char iso[Timestamp::kMaxIsoText];
        const int length = value.writeIsoText(iso, m_zone);
        ascii(QLatin1String(iso, length));
    }
    template <typename List>
    void texts(const List& list)
    {
        m_out->StartArray();
        for (const QString& item : list)
            text(item);
        m_out->EndArray();
    }

    void writeFolder(const FlashFolder& folder)
    {
        m_out->StartObject();
        key("id");
        text(folder.id);
        key("name");
        text(folder.name);
        key("subtitle");
        text(folder.subtitle);
        key("color");
        m_out->Uint(folder.color);
        key("icon");
        textOrNull(folder.icon);
        key("iconFontFamily");
        m_out->Null();
        key("setIds");
        texts(folder.setIds);
        key("files");
        m_out->StartArray();
        m_out->EndArray();
        key("sortOrder");
        m_out->Int64(folder.sortOrder);
        key("parentId");
        textOrNull(folder.parentId);
        if (folder.updatedAt) {
            key("updatedAt");
            time(*folder.updatedAt);
        }
        m_out->EndObject();
    }

    void writeAttachment(const CardAttachment& a)
    {
        m_out->StartObject();
        key("path");
        text(a.path);
        key("type");
        ascii(attachmentTypeName(a.type));
        if (a.label) {
            key("label");
            text(*a.label);
        }
        key("side");
        ascii(attachmentSideName(a.side));
        if (a.storageKey) {
            key("storageKey");
            text(*a.storageKey);
        }
        if (a.mimeType) {
            key("mimeType");
            text(*a.mimeType);
        }
        if (a.byteSize) {
            key("byteSize");
            m_out->Int64(*a.byteSize);
        }
        if (a.checksum) {
            key("checksum");
            text(*a.checksum);
        }
        key("isUploaded");
        m_out->Bool(a.isUploaded);
        m_out->EndObject();
    }

    void writeCard(const FlashCard& card)
    {
        m_out->StartObject();
        key("id");
        text(card.id);
        key("question");
        text(card.question);
        key("answer");
        text(card.answer);
        key("status");
        ascii(cardStatusName(card.status));
        key("attachments");
        m_out->StartArray();
        for (const CardAttachment& attachment : card.attachments)
            writeAttachment(attachment);
        m_out->EndArray();
        key("options");
        texts(card.options);
        if (card.nextReviewDate) {
            key("nextReviewDate");
            time(*card.nextReviewDate);
        }
        key("reviewInterval");
        m_out->Int64(card.reviewInterval);
        if (card.updatedAt) {
            key("updatedAt");
            time(*card.updatedAt);
        }
        key("isFlagged");
        m_out->Bool(card.isFlagged);
        if (!card.savedHints.isEmpty()) {
            key("savedHints");
            texts(card.savedHints);
        }
        m_out->EndObject();
    }

    void writeSet(const FlashSet& set)
    {
        m_out->StartObject();
        key("id");
        text(set.id);
        key("name");
        text(set.name);
        key("context");
        text(set.context);
        key("color");
        m_out->Uint(set.color);
        key("emoji");
        text(set.emoji);
        key("iconAsset");
        textOrNull(set.iconAsset);
        key("folderId");
        textOrNull(set.folderId);
        key("averageGoodMs");
        m_out->Null();
        key("cards");
        m_out->StartArray();
        for (const FlashCard& card : set.cards)
            writeCard(card);
        m_out->EndArray();
        key("isShared");
        m_out->Bool(set.isShared);
        key("sharedMode");
        textOrNull(set.sharedMode);
        key("sharedBy");
        textOrNull(set.sharedBy);
        key("sharedAt");
        m_out->Null();
        key("originSharedId");
        textOrNull(set.originSharedId);
        key("isPublic");
        m_out->Bool(set.isPublic);
        key("sortOrder");
        m_out->Int64(set.sortOrder);
        if (set.updatedAt) {
            key("updatedAt");
            time(*set.updatedAt);
        }
        key("tags");
        texts(set.tags);
        key("origin");
        text(set.origin);
        key("showInLanguageApp");
        m_out->Bool(set.showInLanguageApp);
        m_out->EndObject();
    }

    ReferenceWriter* m_out = nullptr;
    LocalZoneCache m_zone;
};

// ---- The reference loads: a DOM of the whole file.

std::size_t rapidJsonLoad(const QString& path)
{
    const QByteArray bytes = test::contentOf(path);
    rapidjson::Document document;
    document.Parse(bytes.constData(), std::size_t(bytes.size()));
    if (document.HasParseError() || !document.IsObject())
        return 0;
    return document["sets"].Size();
}

std::size_t simdjsonLoad(simdjson::dom::parser& parser, const QString& path)
{
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path.toStdString()).get(text))
        return 0;
    simdjson::dom::element document;
    if (parser.parse(text).get(document))
        return 0;
    simdjson::dom::array sets;
    if (document["sets"].get_array().get(sets))
        return 0;
    return sets.size();
}

// ---- Timing

double nowMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename Run>
double timed(clockid_t clock, Run run)
{
    const double start = nowMs(clock);
    run();
    return nowMs(clock) - start;
}

double fastest(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// The median of a[i] / b[i]: each pair ran in the same seconds, so meets the same load.
double medianRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    if (ratios.empty())
        return 0.0;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

struct Fixture {
    LibraryRecords library = buildLibrary();
    QTemporaryDir dir;
    EngineContext context{QStringLiteral("bench"), AppPaths::under(dir.path())};
    std::unique_ptr<FlashStorage> storage = createFlashStorage(libraryPlaceOf(context));

    QString filePath() const
    {
        return context.paths().appSupport + QStringLiteral("/flash_store.json");
    }
    bool writeFile()
    {
        const LibraryRecords snapshot = library;
        return QCoro::waitFor(storage->write([snapshot] {
                   return LibraryDocument::encode(kUserId, snapshot);
               }))
            .ok;
    }
};

// Wall time and CPU time (all threads) of one run.
struct Spent {
    double wall = 0;
    double cpu = 0;
};

template <typename Run>
Spent spent(Run run)
{
    Spent result;
    result.cpu =
        timed(CLOCK_PROCESS_CPUTIME_ID, [&] { result.wall = timed(CLOCK_MONOTONIC, run); });
    return result;
}

void load(benchmark::State& state, Fixture& fixture)
{
    if (!fixture.writeFile()) {
        state.SkipWithError("cannot write the library");
        return;
    }
    const QString path = fixture.filePath();
    simdjson::dom::parser parser;
    std::vector<double> app, appWall, rapid, simd;
    qsizetype cards = 0;
    for (auto _ : state) {
        LibraryDocument::Loaded loaded;
        const Spent mine = spent([&] {
            loaded = QCoro::waitFor(fixture.storage->readAndParse<LibraryDocument::Loaded>(
                LibraryDocument::parser(kUserId)));
        });
        if (loaded.kind != LibraryDocument::Loaded::Kind::loaded) {
            state.SkipWithError(loaded.error.toStdString().c_str());
            return;
        }
        cards = 0;
        for (const FlashSet& set : std::as_const(loaded.records.sets))
            cards += set.cards.size();
        loaded = {};
        state.SetIterationTime(mine.wall / 1e3);
        app.push_back(mine.cpu);
        appWall.push_back(mine.wall);
        std::size_t sets = 0;
        rapid.push_back(spent([&] { sets = rapidJsonLoad(path); }).cpu);
        simd.push_back(spent([&] { sets += simdjsonLoad(parser, path); }).cpu);
        if (sets != 2 * std::size_t(kSets)) {
            state.SkipWithError("a reference could not read the file");
            return;
        }
    }
    state.counters["cards"] = double(cards);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["app_cpu_ms"] = fastest(app);
    state.counters["wall_ms"] = fastest(appWall);
    state.counters["rapidjson_cpu_ms"] = fastest(rapid);
    state.counters["simdjson_cpu_ms"] = fastest(simd);
    state.counters["ratio_rapidjson"] = fastest(app) / fastest(rapid);
    state.counters["ratio_simdjson"] = fastest(app) / fastest(simd);
    state.counters["pair_ratio_rapidjson"] = medianRatio(app, rapid);
    state.counters["pair_ratio_simdjson"] = medianRatio(app, simd);
}

void save(benchmark::State& state, Fixture& fixture)
{
    std::vector<double> appCpu, appWall, referenceCpu;
    qsizetype appSize = 0;
    std::size_t referenceSize = 0;
    for (auto _ : state) {
        FileContent content;
        double wall = 0;
        appCpu.push_back(timed(CLOCK_PROCESS_CPUTIME_ID, [&] {
            wall = timed(CLOCK_MONOTONIC,
                         [&] { content = LibraryDocument::encode(kUserId, fixture.library); });
        }));
        appWall.push_back(wall);
        state.SetIterationTime(wall / 1e3);
        appSize = content.size();
        content = {};
        std::string text;
        referenceCpu.push_back(timed(CLOCK_PROCESS_CPUTIME_ID,
                                     [&] { text = ReferenceEncoder().encode(fixture.library); }));
        referenceSize = text.size();
    }
    state.counters["file_MB"] = double(appSize) / 1e6;
    state.counters["reference_MB"] = double(referenceSize) / 1e6;
    state.counters["app_cpu_ms"] = fastest(appCpu);
    state.counters["wall_ms"] = fastest(appWall);
    state.counters["rapidjson_cpu_ms"] = fastest(referenceCpu);
    state.counters["ratio_cpu"] = fastest(appCpu) / fastest(referenceCpu);
}

// What a save costs, from the call to its result on the main thread.
void saveAndWrite(benchmark::State& state, Fixture& fixture)
{
    for (auto _ : state) {
        WriteResult result;
        const double ms = timed(CLOCK_MONOTONIC, [&] {
            const LibraryRecords snapshot = fixture.library; // shares the data, as the App does
            result = QCoro::waitFor(fixture.storage->write(
                [snapshot] { return LibraryDocument::encode(kUserId, snapshot); }));
        });
        state.SetIterationTime(ms / 1e3);
        if (!result.ok)
            state.SkipWithError(result.error.toStdString().c_str());
    }
}

// ---- Peak memory, each case in a process of its own

constexpr char kMemoryCase[] = "--memory-case=";

// Runs one case and prints the resident memory it added at its peak, in kilobytes.
int runMemoryCase(const std::string& name, const QString& path)
{
    LibraryRecords records;
    if (name == "save")
        records = LibraryDocument::parse(readFlashFile(path), kUserId).records;
    malloc_trim(0);
    resetPeak();
    const long before = statusKilobytes("VmRSS:");
    std::size_t check = 0;
    if (name == "load") {
        // The App's load: the file read, its UTF-8 checked, the records built.
        const LibraryDocument::Loaded loaded = LibraryDocument::parse(readFlashFile(path), kUserId);
        check = std::size_t(loaded.records.sets.size());
    } else if (name == "rapidjson") {
        check = rapidJsonLoad(path);
    } else if (name == "simdjson") {
        simdjson::dom::parser parser;
        check = simdjsonLoad(parser, path);
    } else if (name == "save") {
        const FileContent content = LibraryDocument::encode(kUserId, records);
        if (writeFileSynced(path + QStringLiteral(".saved"), content))
            return 1;
        check = kSets;
    }
    if (check != std::size_t(kSets))
        return 1;
    const long peak = statusKilobytes("VmHWM:");
    std::printf("%ld\n", peak - before);
    return 0;
}

void memory(benchmark::State& state, Fixture& fixture)
{
    if (!fixture.writeFile()) {
        state.SkipWithError("cannot write the library");
        return;
    }
    const QString path = fixture.filePath();
    const double fileMb = double(QFileInfo(path).size()) / 1e6;
    const auto peakMb = [&path](const char* name) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kMemoryCase) + QLatin1String(name), path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return -1.0;
        return double(child.readAllStandardOutput().trimmed().toLong()) * 1024.0 / 1e6;
    };
    for (auto _ : state) {
        for (const char* name : {"load", "rapidjson", "simdjson", "save"}) {
            const double mb = peakMb(name);
            if (mb < 0) {
                state.SkipWithError("a memory case failed");
                return;
            }
            state.counters[std::string(name) + "_peak_MB"] = mb;
            state.counters[std::string(name) + "_x_file"] = mb / fileMb;
        }
    }
    state.counters["file_MB"] = fileMb;
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    if (argc == 3 && std::string(argv[1]).rfind(kMemoryCase, 0) == 0) {
        QCoreApplication app(argc, argv);
        return runMemoryCase(std::string(argv[1]).substr(std::strlen(kMemoryCase)),
                             QString::fromLocal8Bit(argv[2]));
    }

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Fixture fixture;
    const auto add = [&fixture](const char* name, auto run, int iterations) {
        benchmark::RegisterBenchmark(
            name, [&fixture, run](benchmark::State& state) { run(state, fixture); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
    };
    add("Library/Load", load, kRounds);
    add("Library/Save", save, kRounds);
    add("Library/Save/Write", saveAndWrite, kRounds);
    add("Library/Memory", memory, 1);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
