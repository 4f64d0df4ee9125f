/*
 * Keeps one sketch per map in memory and mirrors it to a JSON file. New content is reduced to a
 * sketch on a background thread, then the coroutine updates the memory, signals the change and
 * hands the file work to the hub, so a tile need not wait for the disk. Loading only fills in maps
 * that nothing newer is known of. Results that arrive late are checked against the count of clears
 * and the content last seen for the map, and are dropped when either has moved on.
 */
#include "mindmap_preview_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cmath>
#include <limits>

#include "src/core/async.h"
#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora::mindmaps {

namespace {

// Plane positions are held within 1e6 of the origin when a map is read; anything beyond is not
// a sketch of ours.
constexpr double kMaxCoordinate = 1e7;

// NaN and infinities fail here as well. The lower bound is the caller's: -1e7 for positions, 0 for
// sizes.
bool sane(double value, double low)
{
    return std::isfinite(value) && value >= low && value <= kMaxCoordinate;
}

// Nodes are cut first, then links that point past the cut are dropped, since a dangling index
// would make sketchFromJson refuse the whole file. Capping a capped sketch changes nothing, so
// both sketchContent and sketchToJson may do it.
MindmapSketch capped(MindmapSketch sketch)
{
    if (sketch.nodes.size() > kMaxStoredSketchNodes)
        sketch.nodes.resize(kMaxStoredSketchNodes);
    QList<std::pair<int, int>> links;
    for (const auto& [from, to] : sketch.links) {
        if (links.size() >= kMaxStoredSketchLinks)
            break;
        if (from < sketch.nodes.size() && to < sketch.nodes.size())
            links << std::pair(from, to);
    }
    sketch.links = std::move(links);
    return sketch;
}

// Runs as a job on the hub, so it works from a copy of the folder path and touches no member. A
// file that cannot be used is skipped without failing the rest; name order makes the choice
// repeatable when there are more files than the limit.
QHash<QString, MindmapSketch> readSketches(const QString& folder)
{
    QHash<QString, MindmapSketch> out;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        if (out.size() >= kMaxStoredSketches)
            break;
        const QString id = info.completeBaseName();
        if (!isUuidText(id) || info.size() > kMaxStoredSketchBytes)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Json> json = tryParseJson(file.read(kMaxStoredSketchBytes));
        if (!json)
            continue;
        if (std::optional<MindmapSketch> sketch = sketchFromJson(*json))
            out.insert(id, std::move(*sketch));
    }
    return out;
}

} // namespace

Json sketchToJson(const MindmapSketch& whole)
{
    const MindmapSketch sketch = capped(whole);
    Json nodes = Json::array();
    // The colour is written unsigned: 0xFF112233 becomes 4279312947. As a signed number it would
    // be negative, which the reader refuses.
    for (const MindmapSketch::Node& node : sketch.nodes)
        nodes.push_back(Json::array({node.centre.x(), node.centre.y(), node.box.width(),
                                     node.box.height(), std::uint32_t(node.color)}));
    Json links = Json::array();
    for (const auto& [from, to] : sketch.links)
        links.push_back(Json::array({from, to}));
    return Json{{"nodes", std::move(nodes)}, {"links", std::move(links)}};
}

// One bad entry refuses the whole sketch, so a caller never gets part of one.
std::optional<MindmapSketch> sketchFromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const Json* nodes = optArray(json, "nodes");
    const Json* links = optArray(json, "links");
    if (!nodes || !links || qsizetype(nodes->size()) > kMaxStoredSketchNodes ||
        qsizetype(links->size()) > kMaxStoredSketchLinks)
        return std::nullopt;
    MindmapSketch sketch;
    for (const Json& node : *nodes) {
        if (!node.is_array() || node.size() != 5)
            return std::nullopt;
        for (size_t i = 0; i < 4; ++i)
            if (!node[i].is_number())
                return std::nullopt;
        // The range is checked in 64 bits before narrowing; 4294967296 would otherwise wrap to
        // colour 0.
        if (!node[4].is_number_integer() || node[4].get<std::int64_t>() < 0 ||
            node[4].get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        const double x = node[0].get<double>(), y = node[1].get<double>();
        const double w = node[2].get<double>(), h = node[3].get<double>();
        if (!sane(x, -kMaxCoordinate) || !sane(y, -kMaxCoordinate) || !sane(w, 0) || !sane(h, 0))
            return std::nullopt;
        sketch.nodes << MindmapSketch::Node{QPointF(x, y), QSizeF(w, h),
                                            QRgb(node[4].get<std::int64_t>())};
    }
    for (const Json& link : *links) {
        if (!link.is_array() || link.size() != 2 || !link[0].is_number_integer() ||
            !link[1].is_number_integer())
            return std::nullopt;
        const std::int64_t from = link[0].get<std::int64_t>(), to = link[1].get<std::int64_t>();
        // Needs the nodes read first, as the indexes are checked against the nodes in the sketch.
        if (from < 0 || to < 0 || from >= sketch.nodes.size() || to >= sketch.nodes.size())
            return std::nullopt;
        sketch.links << std::pair(int(from), int(to));
    }
    return sketch;
}

MindmapPreviewStore::MindmapPreviewStore(LibraryFileHub& hub, QString folder, QObject* parent)
    : QObject(parent), m_hub(hub), m_folder(std::move(folder))
{
}

MindmapPreviewStore::~MindmapPreviewStore() = default;

const MindmapSketch* MindmapPreviewStore::sketch(const QString& mindmapId) const
{
    // Keys are lower case, as noteMaps stores them. The pointer returned leads into the hash, so
    // it must not be kept across a change to the store.
    const auto it = m_sketches.constFind(mindmapId.toLower());
    return it == m_sketches.cend() ? nullptr : &*it;
}

QString MindmapPreviewStore::pathOf(const QString& mindmapId) const
{
    return m_folder + u'/' + mindmapId + QStringLiteral(".json");
}

QCoro::Task<> MindmapPreviewStore::load()
{
    // The store may be destroyed while the read is awaited, so self is tested before any member is
    // touched again.
    QPointer<MindmapPreviewStore> self(this);
    const quint64 clears = m_clears;
    auto reading = m_hub.runInOrder<QHash<QString, MindmapSketch>>(
        [folder = m_folder] { return readSketches(folder); });
    QHash<QString, MindmapSketch> read;
    try {
        read = co_await std::move(reading);
    } catch (const std::exception& e) {
        logTagged(u"Mindmaps",
                  QStringLiteral("preview read error: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || clears != m_clears)
        co_return;
    bool added = false;
    // A map in m_seen was noted during the read. Its content is newer than the file, even if its
    // sketch is not ready or it gave no cover, so the file's sketch is passed over.
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        if (!m_seen.contains(it.key()) && !m_sketches.contains(it.key())) {
            m_sketches.insert(it.key(), it.value());
            added = true;
        }
    if (added)
        emit changed();
}

void MindmapPreviewStore::noteMaps(const QList<FlashMindmap>& maps)
{
    for (const FlashMindmap& map : maps) {
        // Only ids the App makes become file names.
        if (!map.content || !isUuidText(map.id))
            continue;
        const QString id = map.id.toLower();
        std::weak_ptr<const Json>& seen = m_seen[id];
        // Compares the shared object, not its text: equal JSON in a new object is sketched again,
        // and sketchContent then finds nothing changed. An expired entry locks to null and never
        // matches, as content is non-null here.
        if (seen.lock() == map.content)
            continue;
        // Set before the coroutine starts, because sketchContent checks its content against this
        // entry.
        seen = map.content;
        detach(sketchContent(id, map.content), QStringLiteral("mind-map preview"));
    }
}

// The parameters are taken by value since the coroutine runs on after noteMaps has returned.
QCoro::Task<> MindmapPreviewStore::sketchContent(QString mindmapId,
                                                 std::shared_ptr<const Json> content)
{
    QPointer<MindmapPreviewStore> self(this);
    const quint64 clears = m_clears;
    auto sketching =
        runInBackground<std::optional<MindmapSketch>>([content]() -> std::optional<MindmapSketch> {
            // Capped before it is kept, so the sketch in memory is the one the file holds.
            if (const std::optional<mindmap::MindMapData> map = previewMap(content.get()))
                return capped(mindmapSketch(*map));
            return std::nullopt;
        });
    const std::optional<MindmapSketch> sketch = co_await std::move(sketching);
    // If content B is noted while A is still being sketched, m_seen holds B and A's result is
    // dropped here, whichever finishes first.
    if (!self || clears != m_clears || m_seen.value(mindmapId).lock() != content)
        co_return;
    const QString path = pathOf(mindmapId);
    if (!sketch) {
        if (!m_sketches.remove(mindmapId))
            co_return;
        emit changed();
        auto removing =
            m_hub.runInOrder<bool>([path] { return !QFile::exists(path) || QFile::remove(path); });
        if (!co_await std::move(removing))
            logTagged(u"Mindmaps", QStringLiteral("preview removal failed"));
        co_return;
    }
    // A sketch holds only places, sizes, colours and links, so an edit that alters none of them
    // costs no signal and no write.
    const auto known = m_sketches.constFind(mindmapId);
    if (known != m_sketches.cend() && *known == *sketch)
        co_return;
    m_sketches.insert(mindmapId, *sketch);
    emit changed();
    auto writing = m_hub.write(
        path,
        [folder = m_folder, json = sketchToJson(*sketch)]() -> FileContent {
            // Made on each write, because clear() removes the folder itself.
            if (!QDir().mkpath(folder))
                throw std::runtime_error("cannot make the previews folder");
            return QByteArray::fromStdString(dumpJson(json));
        },
        this);
    // No member is used after this wait, so self needs no second test. A failed write is only
    // logged; the sketch in memory stays.
    const WriteResult written = co_await std::move(writing);
    if (!written.ok)
        logTagged(u"Mindmaps", QStringLiteral("preview write failed: ") + written.error);
}

void MindmapPreviewStore::clear()
{
    // Makes any load or sketching still under way drop its result, which would otherwise bring
    // back a forgotten sketch.
    ++m_clears;
    m_seen.clear();
    const bool had = !m_sketches.isEmpty();
    m_sketches.clear();
    if (had)
        emit changed();
    auto removing = m_hub.runInOrder<bool>([folder = m_folder] {
        QDir dir(folder);
        return !dir.exists() || dir.removeRecursively();
    });
    detach(std::move(removing), QStringLiteral("mind-map previews removal"));
}

QCoro::Task<> MindmapPreviewStore::flushed()
{
    // An empty job that finishes once the hub has worked through what was queued before it.
    // Content still being sketched has not queued its write yet, so it is not covered.
    auto waiting = m_hub.runInOrder<bool>([] { return true; });
    co_await std::move(waiting);
}

} // namespace tavora::mindmaps
