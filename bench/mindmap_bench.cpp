// A mind map of 5,000 nodes (8 branches on the four sides, 10 topics in each, about 60 points
// under each topic, study-note labels, every tenth node with notes and tags, 200 free
// connections) read, written and laid out:
//
//   tavora_mindmap_bench
//
// MindMap/Decode: the stored text to a map (JSON parse + MindMapData::fromJson), and beside it
// the JSON parse of the same text alone. Counters: app_cpu_ms, parse_cpu_ms (fastest of each),
// ratio_parse the first over the second. Goal: ratio_parse at most 2.
// MindMap/Encode: MindMapData::toJson + dump, beside a dump of the parsed JSON of the same map.
// Counters as above, with dump_cpu_ms and ratio_dump.
// MindMap/Organise: MindMapService::organiseLayout on the map, undo snapshot included.
// Goal: at most 100 ms.
// CPU time, because the machine is shared.

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <string>
#include <vector>

#include "src/core/json.h"
#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmap {
namespace {

// Builds one synthetic mind map and its JSON text, then times decoding, encoding and laying it
// out. main makes a single Fixture once the arguments are accepted, and the registered functions
// share it by const reference. Each round measures the application's own work with cpuMs and
// passes that alone to the library as manual time. decode and encode then time a plain JSON job in
// the same round, so that both sides meet a similar machine load. The time counters take the
// fastest round, the one least disturbed.
constexpr int kBranches = 8;
constexpr int kTopics = 10;
constexpr int kNodes = 5'000;
constexpr int kConnections = 200;
constexpr int kRounds = 9;

const QString kSubjects[] = {
    QStringLiteral("Cell respiration"), QStringLiteral("The French Revolution"),
    QStringLiteral("Linear algebra"),   QStringLiteral("Organic chemistry"),
    QStringLiteral("Macroeconomics"),   QStringLiteral("Romantic poetry"),
    QStringLiteral("Plate tectonics"),  QStringLiteral("Operating systems"),
};
const QString kPoints[] = {
    QStringLiteral("Key definition to learn by heart"),
    QStringLiteral("Worked example from the lecture"),
    QStringLiteral("Common mistake in past exams"),
    QStringLiteral("Link to the previous chapter"),
    QStringLiteral("Formula and its conditions"),
    QStringLiteral("Date, place and who was involved"),
};
const char* const kSides[] = {"right", "left", "top", "bottom"};

double cpuMs(auto&& work)
{
    timespec start{};
    timespec end{};
    // The process clock adds up the CPU time of all threads and leaves out time spent waiting.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    // The nanosecond difference may be negative and the sum still holds: from 1 s 900 ms to 2 s
    // 100 ms gives 1000 - 800 = 200 ms.
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

double fastest(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

MindMapData bigMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Exam revision"));
    // Starts at 1 for the root, which counts towards kNodes but never enters the list of ids
    // below.
    int made = 1;
    int counter = 0;
    QStringList all;
    auto child = [&](const QString& parent, const QString& label) {
        MindMapNode node;
        node.label = label;
        node.parentId = parent;
        ++counter;
        // The counter is already raised here, so the 10th, 20th, 30th child and so on are picked;
        // 20 and 40 are also completed, 30 is not.
        if (counter % 10 == 0) {
            node.notes = QStringLiteral("Revise this before the mock exam; see chapter %1.")
                             .arg(counter % 17 + 1);
            node.tags = {QStringLiteral("exam"), QStringLiteral("week %1").arg(counter % 12)};
            node.isCompleted = counter % 20 == 0;
        }
        node.xPosition = double(counter % 700) * 3.0;
        node.yPosition = double(counter % 300) * -2.5;
        // Copied out before the node is moved into the map, because the list and the return value
        // still need it.
        const QString id = node.id;
        map.node(parent)->childrenIds.append(id);
        map.insertNode(std::move(node));
        // The append comes after the last use of parent, which may refer to an element of this
        // same list; growing the list could leave that reference dangling.
        all.append(id);
        ++made;
        return id;
    };
    // Integer division: (5000 - 1 - 8 - 80) / 80 = 61 points per topic. With root, branches and
    // topics that makes 4,969 nodes, so 31 are still to be added after the loops.
    const int perTopic = (kNodes - 1 - kBranches - kBranches * kTopics) / (kBranches * kTopics);
    for (int b = 0; b < kBranches; ++b) {
        const QString branch = child(kRootId, kSubjects[b]);
        // The side is stored in the notes of the branch. No study note is overwritten: the counter
        // of branch b is 1 + 621 * b, which is no multiple of 10 for b from 0 to 7.
        map.node(branch)->notes = QString::fromLatin1(kSides[b % 4]);
        for (int t = 0; t < kTopics; ++t) {
            const QString topic =
                child(branch, QStringLiteral("%1: part %2").arg(kSubjects[b]).arg(t + 1));
            for (int p = 0; p < perTopic; ++p)
                child(topic, QStringLiteral("%1 (%2.%3)").arg(kPoints[p % 6]).arg(t + 1).arg(p));
        }
    }
    // Fills up to exactly kNodes, the count decode checks. made runs from 4,969 to 4,999, so made
    // % 80 runs from 9 to 39; those entries are points of the first topic, and these nodes end up
    // one level below them.
    while (made < kNodes)
        child(all[made % 80], kPoints[made % 6]);
    for (int i = 0; i < kConnections; ++i) {
        NodeConnection::Fields link;
        // The remainder keeps the index inside the 4,999 ids: i = 199 gives 7363, which wraps to
        // 2364. The root is not in the list, so no connection touches it.
        link.sourceNodeId = all[(i * 37) % all.size()];
        link.targetNodeId = all[(i * 101 + 7) % all.size()];
        link.label = QStringLiteral("see also");
        map.connections.append(NodeConnection(link));
    }
    return map;
}

struct Fixture {
    // Must stay declared before text, whose initialiser reads it: members are initialised in
    // declaration order.
    MindMapData map = bigMap();
    std::string text = dumpJson(map.toJson());
};

void decode(benchmark::State& state, const Fixture& fixture)
{
    std::vector<double> app;
    std::vector<double> parse;
    int nodes = 0;
    for (auto _ : state) {
        // The parsed JSON and the map are destroyed inside the lambda, so releasing them is part
        // of the time, as it is for the plain parse.
        const double mine = cpuMs([&] {
            const MindMapData map = MindMapData::fromJson(Json::parse(fixture.text));
            nodes = map.nodeCount();
        });
        state.SetIterationTime(mine / 1e3);
        app.push_back(mine);
        parse.push_back(cpuMs([&] { benchmark::DoNotOptimize(Json::parse(fixture.text)); }));
    }
    // Holds the count of the last round only.
    if (nodes != kNodes)
        state.SkipWithError("the map did not read back whole");
    state.counters["nodes"] = nodes;
    state.counters["doc_MB"] = double(fixture.text.size()) / 1e6;
    state.counters["app_cpu_ms"] = fastest(app);
    state.counters["parse_cpu_ms"] = fastest(parse);
    state.counters["ratio_parse"] = fastest(app) / fastest(parse);
}

void encode(benchmark::State& state, const Fixture& fixture)
{
    // Parsed once outside the loop, so the baseline measures the dump alone.
    const Json parsed = Json::parse(fixture.text);
    std::vector<double> app;
    std::vector<double> dump;
    for (auto _ : state) {
        std::string text;
        // The string is declared outside the lambda, so freeing it is not timed. Afterwards only
        // its length is compared, not its content.
        const double mine = cpuMs([&] { text = dumpJson(fixture.map.toJson()); });
        state.SetIterationTime(mine / 1e3);
        app.push_back(mine);
        if (text.size() != fixture.text.size())
            state.SkipWithError("the map wrote another text");
        dump.push_back(cpuMs([&] { benchmark::DoNotOptimize(dumpJson(parsed)); }));
    }
    state.counters["app_cpu_ms"] = fastest(app);
    state.counters["dump_cpu_ms"] = fastest(dump);
    state.counters["ratio_dump"] = fastest(app) / fastest(dump);
}

void organise(benchmark::State& state, const Fixture& fixture)
{
    // One service runs through all rounds: the first starts from the positions bigMap set, later
    // ones from what the round before left. Building the service is not timed.
    MindMapService service(fixture.map);
    std::vector<double> times;
    for (auto _ : state) {
        const double mine = cpuMs([&] { service.organiseLayout(); });
        state.SetIterationTime(mine / 1e3);
        times.push_back(mine);
    }
    state.counters["nodes"] = service.totalNodeCount();
    state.counters["app_cpu_ms"] = fastest(times);
}

} // namespace
} // namespace tavora::mindmap

int main(int argc, char** argv)
{
    using namespace tavora::mindmap;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const Fixture fixture;
    const auto add = [&fixture](const char* name, auto run) {
        // run is captured by copy because the parameter is gone when the benchmarks run, while
        // fixture lives in main until they are done.
        benchmark::RegisterBenchmark(
            name, [&fixture, run](benchmark::State& state) { run(state, fixture); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRounds);
    };
    add("MindMap/Decode", decode);
    add("MindMap/Encode", encode);
    add("MindMap/Organise", organise);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
