// Saving and loading a large library: 2,000 sets holding 100,000 cards in all.
//
//   tavora_bench --benchmark_filter=Library
//
// Save is what the App does (records encoded on several threads, written unjoined);
// SaveSequential the plain way (one JSON tree, dumpJson), with its two halves.
// Counters: file_MB is the size of the library file; library_rss_MB the peak resident
// memory once the library is built in memory, peak_rss_MB the peak so far (getrusage);
// cards the number of cards read back.

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget> // engine_context.h needs the full class; the app targets get it from their PCH
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <random>
#include <sys/resource.h>

#include "src/core/engine_context.h"
#include "src/core/json.h"
#include "src/shared/data/repository/library_file_writer.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {
namespace {

constexpr int kSets = 2000;
constexpr int kCards = 100000;
constexpr int kFolders = 100;

constexpr const char* kWords[] = {
    "the",
    "cell",
    "membrane",
    "controls",
    "what",
    "enters",
    "and",
    "leaves",
    "Mitochondrium",
    "Zellkern",
    "Fotosynthese",
    "Übersetzung",
    "élément",
    "naïve",
    "Straße",
    "año",
    "während",
    "électron",
    "photosynthesis",
    "chlorophyll",
    "energy",
    "light",
    "reaction",
    "equation",
    "Pythagoras",
    "triangle",
    "hypotenuse",
    "square",
    "sum",
    "of",
    "revolution",
    "1789",
    "Bastille",
    "Napoleon",
    "empire",
    "treaty",
    "Vokabel",
    "Grammatik",
    "Konjugation",
    "subjonctif",
    "passé",
    "composé",
    "derivative",
    "integral",
    "limit",
    "function",
    "x²",
    "∑",
    "日本語",
    "漢字",
    "ひらがな",
    "capital",
    "Paris",
    "Berlin",
    "🙂",
    "🧪",
    "river",
    "mountain",
    "ocean",
    "climate",
};

QString words(std::mt19937& rng, int minLength, int maxLength)
{
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    const int target = length(rng);
    QString text;
    while (text.size() < target) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf8(kWords[pick(rng)]);
    }
    return text;
}

Timestamp someTime(std::mt19937& rng, bool utc)
{
    std::uniform_int_distribution<std::int64_t> micros(1'650'000'000'000'000,
                                                       1'720'000'000'000'000);
    return Timestamp::fromMicrosecondsSinceEpoch(micros(rng), utc);
}

CardAttachment someAttachment(std::mt19937& rng, int index)
{
    CardAttachment a;
    const bool audio = index % 3 == 0;
    a.type = audio ? AttachmentType::audio : AttachmentType::image;
    const QString name = QString::number(1714546800000000LL + index) + (audio ? ".m4a" : ".jpg");
    a.label = audio ? QStringLiteral("Recording") : QStringLiteral("IMG_%1.HEIC").arg(index);
    a.side = AttachmentSide(index % 3);
    a.mimeType = audio ? QStringLiteral("audio/mp4") : QStringLiteral("image/jpeg");
    a.byteSize = std::uniform_int_distribution<int>(20'000, 900'000)(rng);
    if (index % 2 == 0) {
        a.path = QStringLiteral("deck/card/") + name;
        a.storageKey = a.path;
        a.checksum = sha256Hex(name.toUtf8());
        a.isUploaded = true;
    } else {
        a.path = QStringLiteral("/home/someone/.local/share/Tavora/attachments/") + name;
    }
    return a;
}

struct Library {
    QList<FlashFolder> folders;
    QList<FlashSet> sets;
};

Library buildLibrary()
{
    std::mt19937 rng(20240501);
    std::uniform_int_distribution<int> percent(0, 99);
    Library library;
    for (int f = 0; f < kFolders; ++f) {
        FlashFolder folder;
        folder.name = words(rng, 5, 30);
        folder.subtitle = words(rng, 0, 40);
        folder.sortOrder = f;
        folder.updatedAt = someTime(rng, false);
        library.folders.append(folder);
    }
    int attachmentIndex = 0;
    for (int s = 0; s < kSets; ++s) {
        FlashSet set;
        set.name = words(rng, 8, 40);
        set.context = words(rng, 0, 120);
        set.sortOrder = s;
        set.updatedAt = someTime(rng, false);
        set.tags = {QStringLiteral("biology"), QStringLiteral("exam")};
        if (percent(rng) < 80) {
            FlashFolder& folder = library.folders[s % kFolders];
            set.folderId = folder.id;
            folder.setIds.insert(set.id);
        }
        const int cardCount = s % 2 == 0 ? 30 : 70; // 100,000 in all
        set.cards.reserve(cardCount);
        for (int c = 0; c < cardCount; ++c) {
            FlashCard card;
            card.id = newUuidV4();
            card.question = words(rng, 20, 200);
            card.answer = words(rng, 20, 200);
            card.status = CardStatus(percent(rng) % 4);
            card.updatedAt = someTime(rng, false);
            if (percent(rng) < 70) {
                card.nextReviewDate = someTime(rng, false);
                card.reviewInterval = percent(rng) % 30;
            }
            if (percent(rng) < 15) {
                card.attachments.append(someAttachment(rng, attachmentIndex++));
                if (percent(rng) < 30)
                    card.attachments.append(someAttachment(rng, attachmentIndex++));
            }
            if (percent(rng) < 20)
                card.options = {words(rng, 5, 40), words(rng, 5, 40), words(rng, 5, 40)};
            card.isFlagged = percent(rng) < 5;
            if (percent(rng) < 5)
                card.savedHints = {words(rng, 20, 80)};
            set.cards.append(card);
        }
        library.sets.append(std::move(set));
    }
    return library;
}

// The file's document, as the repository's snapshot builds it.
Json libraryDocument(const Library& library)
{
    Json folders = Json::array();
    for (const FlashFolder& folder : library.folders)
        folders.push_back(folder.toJson());
    Json sets = Json::array();
    for (const FlashSet& set : library.sets)
        sets.push_back(set.toJson());
    Json document = Json::object();
    document["userId"] = "5b0c8a4e-4a4f-4c1e-9a53-2f1d6a0c9e11";
    document["folders"] = std::move(folders);
    document["sets"] = std::move(sets);
    return document;
}

// The straightforward way: the whole document as one tree, then dumpJson.
FileContent encodeSequentially(const Library& library)
{
    const std::string text = dumpJson(libraryDocument(library));
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The same text, with the long lists encoded on several threads and written unjoined.
FileContent encodeInParallel(const Library& library)
{
    std::vector<std::pair<std::string, JsonPieces>> members;
    members.emplace_back("userId",
                         JsonPieces{dumpJson(Json("5b0c8a4e-4a4f-4c1e-9a53-2f1d6a0c9e11"))});
    members.emplace_back("folders", encodeArrayInParallel(library.folders, writeFolderText));
    members.emplace_back("sets", encodeArrayInParallel(library.sets, writeSetText));
    return jsonObjectContent(std::move(members));
}

struct Parsed {
    QList<FlashFolder> folders;
    QList<FlashSet> sets;
    QString error;
};

Parsed parseLibrary(const FlashReadResult& read)
{
    Parsed parsed;
    try {
        const Json document = parseJson(read.bytes);
        if (const Json* folders = optArray(document, "folders"))
            for (const Json& folder : *folders)
                parsed.folders.append(FlashFolder::fromJson(folder));
        if (const Json* sets = optArray(document, "sets")) {
            parsed.sets.reserve(qsizetype(sets->size()));
            for (const Json& set : *sets)
                parsed.sets.append(FlashSet::fromJson(set));
        }
    } catch (const std::exception& e) {
        parsed.error = QString::fromUtf8(e.what());
    }
    return parsed;
}

double peakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

struct Fixture {
    Library library = buildLibrary();
    double rssAfterBuild = peakRssMegabytes();
    QTemporaryDir dir;
    EngineContext context{QStringLiteral("bench"), AppPaths::under(dir.path())};
    std::unique_ptr<FlashStorage> storage = createFlashStorage(context);
};

using Encoder = FileContent (*)(const Library&);

void encode(benchmark::State& state, Fixture& fixture, Encoder encoder)
{
    qsizetype size = 0;
    for (auto _ : state) {
        const FileContent content = encoder(fixture.library);
        size = content.size();
        benchmark::DoNotOptimize(&content);
    }
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

// The two halves of the straightforward encoding.
void buildDocument(benchmark::State& state, Fixture& fixture)
{
    for (auto _ : state) {
        const Json document = libraryDocument(fixture.library);
        benchmark::DoNotOptimize(&document);
    }
}

void dumpDocument(benchmark::State& state, Fixture& fixture)
{
    const Json document = libraryDocument(fixture.library);
    for (auto _ : state) {
        const std::string text = dumpJson(document);
        benchmark::DoNotOptimize(text.data());
    }
}

// What a save costs, from the call to its result on the main thread: snapshot, encoding on
// the writer thread, write, flush and rename.
void save(benchmark::State& state, Fixture& fixture, Encoder encoder)
{
    for (auto _ : state) {
        const Library snapshot = fixture.library; // shares the data, as the repository does
        const WriteResult result = QCoro::waitFor(
            fixture.storage->write([snapshot, encoder] { return encoder(snapshot); }));
        if (!result.ok)
            state.SkipWithError(result.error.toStdString().c_str());
    }
    const QString path = fixture.context.paths().appSupport + QStringLiteral("/flash_store.json");
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["library_rss_MB"] = fixture.rssAfterBuild;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

void writeOnly(benchmark::State& state, Fixture& fixture)
{
    const QByteArray bytes = encodeSequentially(fixture.library).bytes; // shared, not copied
    for (auto _ : state) {
        const WriteResult result = QCoro::waitFor(fixture.storage->write(bytes));
        if (!result.ok)
            state.SkipWithError(result.error.toStdString().c_str());
    }
}

// What a start costs: the read on the writer thread, then parsing and building the records
// on a pool thread.
void load(benchmark::State& state, Fixture& fixture)
{
    if (!QCoro::waitFor(fixture.storage->write(encodeSequentially(fixture.library).bytes)).ok) {
        state.SkipWithError("cannot write the library");
        return;
    }
    qsizetype cards = 0;
    for (auto _ : state) {
        const Parsed parsed = QCoro::waitFor(fixture.storage->readAndParse<Parsed>(parseLibrary));
        if (!parsed.error.isEmpty()) {
            state.SkipWithError(parsed.error.toStdString().c_str());
            break;
        }
        cards = 0;
        for (const FlashSet& set : parsed.sets)
            cards += set.cards.size();
    }
    state.counters["cards"] = double(cards);
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

// The halves of a load: the text to a JSON tree, the tree to records.
void parseOnly(benchmark::State& state, Fixture& fixture)
{
    const QByteArray bytes = encodeSequentially(fixture.library).bytes;
    for (auto _ : state) {
        const Json document = parseJson(bytes);
        benchmark::DoNotOptimize(&document);
    }
}

void buildRecords(benchmark::State& state, Fixture& fixture)
{
    const Json document = parseJson(encodeSequentially(fixture.library).bytes);
    const Json& sets = *optArray(document, "sets");
    for (auto _ : state) {
        QList<FlashSet> records;
        records.reserve(qsizetype(sets.size()));
        for (const Json& set : sets)
            records.append(FlashSet::fromJson(set));
        benchmark::DoNotOptimize(records.constData());
    }
}

} // namespace
} // namespace tavora

int main(int argc, char** argv)
{
    using namespace tavora;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Fixture fixture;
    const auto add = [&fixture](const char* name, auto run) {
        benchmark::RegisterBenchmark(
            name, [&fixture, run](benchmark::State& state) { run(state, fixture); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    };
    add("Library/Save", [](auto& state, Fixture& f) { save(state, f, encodeInParallel); });
    add("Library/Save/EncodeParallel",
        [](auto& state, Fixture& f) { encode(state, f, encodeInParallel); });
    add("Library/Save/WriteOnly", writeOnly);
    add("Library/SaveSequential",
        [](auto& state, Fixture& f) { save(state, f, encodeSequentially); });
    add("Library/SaveSequential/Encode",
        [](auto& state, Fixture& f) { encode(state, f, encodeSequentially); });
    add("Library/SaveSequential/Encode/BuildDocument", buildDocument);
    add("Library/SaveSequential/Encode/DumpJson", dumpDocument);
    add("Library/Load", load);
    add("Library/Load/ParseJson", parseOnly);
    add("Library/Load/BuildRecords", buildRecords);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
