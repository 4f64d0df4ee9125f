#include "document_bundle_import.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <functional>
#include <stdexcept>

#include "document_bundle.h"
#include "src/core/json.h"
#include "src/core/log.h"
#include "src/core/zip_archive.h"
#include "src/features/notes/blocks/block_assets.h"
#include "src/features/notes/import/pending_assets.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/background_reading.h"

namespace tavora::notes::exporting {
namespace {

// Stored copies are named after the entry; file systems allow 255 bytes per name.
constexpr qsizetype kBundleMaxAssetName = 100;

void bundleImportLog(const QString& text)
{
    logTagged(u"Bundle", text);
}

// Refusals of the archive as a whole, with a message fit for the user.
class BundleRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool bundleIsRemote(const QString& path)
{
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

// The reader opens files: the bytes go to a private temporary file first. Entries that would
// reach outside the archive, or stand for links, refuse the whole bundle: the App never writes
// them, so the file was made to do harm.
struct OpenedBundle {
    QTemporaryFile file;
    std::optional<ZipArchive> archive;

    OpenedBundle(const QByteArray& bytes, ReadBudget& budget)
    {
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error("the file could not be staged for reading");
        archive.emplace(file.fileName(), budget);
        for (const QString& name : archive->names()) {
            if (ZipArchive::leavesFolder(name) || archive->isLink(name))
                throw BundleRefusal(
                    QStringLiteral("The bundle holds an entry outside itself (%1) and was not "
                                   "opened.")
                        .arg(name.left(200))
                        .toStdString());
        }
    }
};

// The first entry of exactly that name that is a file.
bool bundleFind(const ZipArchive& archive, const QString& name)
{
    return !name.isEmpty() && !name.endsWith(u'/') && archive.contains(name);
}

// New text for one path; none drops it.
using BundlePathMapper = std::function<std::optional<QString>(const QString& path)>;

void bundleRewriteContent(Json& content, const BundlePathMapper& map)
{
    const auto kindValue = content.find("kind");
    if (kindValue == content.end() || !kindValue->is_string())
        return;
    const std::string& kind = kindValue->get_ref<const std::string&>();
    const bool image = kind == "image";
    if (!image && kind != "file")
        return;
    auto pathText = [](const Json& value) {
        return value.is_string() ? toQString(value) : QString();
    };

    std::vector<QString> paths;
    if (image) {
        const auto list = content.find("imagePaths");
        if (list != content.end() && list->is_array()) {
            for (const Json& path : *list)
                paths.push_back(pathText(path));
        } else {
            const auto single = content.find("imagePath");
            paths.push_back(single == content.end() ? QString() : pathText(*single));
        }
    } else {
        const auto single = content.find("filePath");
        paths.push_back(single == content.end() ? QString() : pathText(*single));
    }
    if (paths.empty())
        return;

    Json placed = Json::array();
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (const std::optional<QString> mapped = map(path))
            placed.push_back(toJson(*mapped));
    }
    if (image) {
        content["imagePath"] = placed.empty() ? toJson(QString()) : placed.front();
        content["imagePaths"] = std::move(placed);
    } else {
        // A file that was not restored keeps no path: the sender's one would name a file here.
        content["filePath"] = placed.empty() ? toJson(QString()) : placed.front();
    }
}

// Throws when "pages" or a page's "nodes" is not a list.
void bundleRewriteDocument(Json& document, const BundlePathMapper& map)
{
    if (!document.is_object())
        throw std::runtime_error("document.json is not an object");
    const auto pages = document.find("pages");
    if (pages == document.end() || !pages->is_array())
        throw std::runtime_error("document.json has no list of pages");
    for (Json& page : *pages) {
        if (!page.is_object())
            continue;
        const auto nodes = page.find("nodes");
        if (nodes == page.end() || !nodes->is_array())
            throw std::runtime_error("a page of document.json has no list of nodes");
        for (Json& node : *nodes) {
            if (!node.is_object())
                continue;
            const auto content = node.find("content");
            if (content != node.end() && content->is_object())
                bundleRewriteContent(*content, map);
        }
    }
}

// Card attachments are not carried by bundles: only web addresses and inline data can still
// mean something on the receiving machine.
void bundleDropLocalAttachments(DocumentPages& pages)
{
    visitDocumentAssets(pages, AssetVisitor([](QString& reference, AssetUse use) {
                            return use != AssetUse::cardAttachment || bundleIsRemote(reference) ||
                                   reference.startsWith(QLatin1String("data:"));
                        }));
}

// What the manifest says: a foreign "format" refuses the bundle, a blank "name" leaves the
// fallback.
struct BundleManifestName {
    bool recognized = true;
    QString formatText;
    QString name;
};

BundleManifestName bundleReadManifestName(ZipArchive& archive, const QString& fallbackName)
{
    BundleManifestName out{true, QString(), fallbackName};
    if (!bundleFind(archive, DocumentBundleService::kManifestEntry))
        return out;
    const std::optional<Json> manifest =
        tryParseJson(archive.readDocument(DocumentBundleService::kManifestEntry));
    if (!manifest || !manifest->is_object())
        return out;
    const auto format = manifest->find("format");
    if (format == manifest->end() || !format->is_string() ||
        format->get_ref<const std::string&>() != DocumentBundleService::kFormat.toStdString()) {
        out.recognized = false;
        if (format == manifest->end())
            out.formatText = QStringLiteral("null");
        else if (format->is_string())
            out.formatText = toQString(*format).left(200);
        else
            out.formatText = QString::fromStdString(dumpJson(*format)).left(200);
        return out;
    }
    const auto name = manifest->find("name");
    if (name != manifest->end() && name->is_string()) {
        const QString trimmed = toQString(*name).trimmed();
        if (!trimmed.isEmpty())
            out.name = trimmed;
    }
    return out;
}

// The document as the worker decodes it. Restored assets are still named by their archive
// entry; the window's thread stores them (the image store is its object) and renames them.
struct BundleRead {
    QString name;
    DocumentPages pages;
    // Every entry the document names, once however often it is named: a bundle naming one
    // large asset thousands of times must not fill the disk.
    importing::PendingAssets assets;
};

// None (and a log line) when the bundle holds no document or one of another format.
std::optional<BundleRead> readBundleForImport(const QByteArray& bytes, const QString& fallbackName,
                                              ReadBudget& budget)
{
    OpenedBundle bundle(bytes, budget);
    ZipArchive& archive = *bundle.archive;
    if (!bundleFind(archive, DocumentBundleService::kDocumentEntry)) {
        bundleImportLog(QStringLiteral("no document.json in archive"));
        return std::nullopt;
    }
    const BundleManifestName manifest = bundleReadManifestName(archive, fallbackName);
    if (!manifest.recognized) {
        bundleImportLog(QStringLiteral("unrecognized format: ") + manifest.formatText);
        return std::nullopt;
    }
    BundleRead read;
    read.name = manifest.name;
    std::optional<DocumentPages> pages;
    {
        Json document = parseJson(archive.readDocument(DocumentBundleService::kDocumentEntry));
        QSet<QString> missing;
        // Counted, not logged one by one: a crafted bundle may name millions.
        qint64 dropped = 0;
        bundleRewriteDocument(document, [&](const QString& path) -> std::optional<QString> {
            if (bundleIsRemote(path))
                return path;
            if (!path.startsWith(DocumentBundleService::kAssetsFolder)) {
                ++dropped;
                return std::nullopt;
            }
            if (read.assets.contains(path))
                return path;
            if (missing.contains(path) || !bundleFind(archive, path)) {
                missing.insert(path);
                return std::nullopt;
            }
            budget.checkpoint();
            read.assets.insert(
                path, importing::PendingAsset{
                          archive.read(path),
                          DocumentBundleService::basename(path).right(kBundleMaxAssetName)});
            return path;
        });
        if (dropped > 0)
            bundleImportLog(QStringLiteral("dropped %1 paths outside the bundle").arg(dropped));
        const std::string text = dumpJson(document);
        document = Json();
        budget.checkpoint();
        pages = PersistenceService::decode(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    if (!pages || pages->empty()) {
        bundleImportLog(QStringLiteral("document.json failed to decode"));
        return std::nullopt;
    }
    bundleDropLocalAttachments(*pages);
    read.pages = std::move(*pages);
    return read;
}

} // namespace

std::optional<studysite::StudySiteConfig> DocumentBundlePreview::studySite() const
{
    for (const DocumentPageData& page : pages) {
        if (page.studySite)
            return page.studySite;
    }
    return std::nullopt;
}

ReadLimits DocumentBundleService::bundleReadLimits()
{
    ReadLimits limits;
    limits.maxInflatedBytes = 2 * kMaxAssetBytes;
    limits.maxEntries = 10'000;
    limits.maxNesting = 0;
    limits.maxJsonBytes = 32LL * 1024 * 1024;
    return limits;
}

QCoro::Task<std::optional<DocumentMeta>> DocumentBundleService::importFromBytes(
    QPointer<DocumentLibrary> library, QPointer<ImageStore> images, std::optional<QString> folder,
    QByteArray bytes, QString fallbackName, std::shared_ptr<ReadControl> control, ReadLimits limits)
{
    auto running =
        importWithRefusal(std::move(library), std::move(images), std::move(folder),
                          std::move(bytes), std::move(fallbackName), std::move(control), limits);
    BundleImportResult result = co_await running;
    co_return result.meta;
}

QCoro::Task<BundleImportResult> DocumentBundleService::importWithRefusal(
    QPointer<DocumentLibrary> library, QPointer<ImageStore> images, std::optional<QString> folder,
    QByteArray bytes, QString fallbackName, std::shared_ptr<ReadControl> control, ReadLimits limits)
{
    if (!control)
        control = std::make_shared<ReadControl>(kImportReadTime);
    QStringList stored;
    BundleImportResult result;
    QString failure;
    try {
        if (!library || !images)
            throw std::runtime_error("the document library is not available");
        std::function<std::optional<BundleRead>()> job =
            [bytes = std::move(bytes), fallbackName, budget = control->budget(limits)]() mutable {
                return readBundleForImport(bytes, fallbackName, budget);
            };
        auto reading = runReading<std::optional<BundleRead>>(control, std::move(job));
        std::optional<BundleRead> read = co_await reading;
        if (!read)
            co_return result;
        if (!library || !images)
            throw std::runtime_error("the document library is not available");
        importing::storePendingAssets(read->pages, read->assets, *images, stored);
        auto creating = library->create(folder, read->name, read->pages);
        DocumentMeta meta = co_await creating;
        for (DocumentPageData& page : read->pages)
            page.dispose();
        result.meta = std::move(meta);
        co_return result;
    } catch (const ReadStopped& e) {
        failure = QString::fromUtf8(e.what());
        result.refusal = failure;
    } catch (const BundleRefusal& e) {
        failure = QString::fromUtf8(e.what());
        result.refusal = failure;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    bundleImportLog(QStringLiteral("import error: ") + failure);
    // A failed import leaves no restored assets behind.
    for (const QString& path : stored)
        QFile::remove(path);
    co_return result;
}

std::optional<DocumentBundlePreview>
DocumentBundleService::decodeForPreview(const QByteArray& bytes, ReadBudget& budget)
{
    try {
        OpenedBundle bundle(bytes, budget);
        ZipArchive& archive = *bundle.archive;
        if (!bundleFind(archive, kDocumentEntry))
            return std::nullopt;
        Json document = parseJson(archive.readDocument(kDocumentEntry));
        // The preview resolves archive names through `assetBytes`; any other path would be
        // read from this machine.
        bundleRewriteDocument(document, [&archive](const QString& path) -> std::optional<QString> {
            const bool packed = path.startsWith(kAssetsFolder) && bundleFind(archive, path);
            if (bundleIsRemote(path) || packed)
                return path;
            return std::nullopt;
        });
        const std::string text = dumpJson(document);
        document = Json();
        budget.checkpoint();
        std::optional<DocumentPages> pages =
            PersistenceService::decode(QByteArrayView(text.data(), qsizetype(text.size())));
        if (!pages || pages->empty())
            return std::nullopt;
        bundleDropLocalAttachments(*pages);

        DocumentBundlePreview preview;
        preview.pages = std::move(*pages);
        for (const QString& name : archive.names()) {
            if (name.startsWith(kAssetsFolder) && bundleFind(archive, name))
                preview.assetBytes.insert(name, archive.read(name));
        }
        if (bundleFind(archive, kManifestEntry)) {
            const Json manifest = parseJson(archive.readDocument(kManifestEntry));
            if (manifest.is_object()) {
                const auto generated = manifest.find("generatedAt");
                if (generated != manifest.end() && generated->is_string())
                    preview.manifestGeneratedAt = Timestamp::parse(toQString(*generated));
                const auto revision = manifest.find("revisionId");
                if (revision != manifest.end() && revision->is_string())
                    preview.manifestRevisionId = toQString(*revision);
            }
        }
        return preview;
    } catch (const ReadStopped& e) {
        // Not a note that failed to decode: the file is over its budget, or the reading stopped.
        bundleImportLog(QStringLiteral("preview decode error: ") + QString::fromUtf8(e.what()));
        throw;
    } catch (const std::exception& e) {
        bundleImportLog(QStringLiteral("preview decode error: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

} // namespace tavora::notes::exporting
