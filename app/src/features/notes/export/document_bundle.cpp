/*
 * Packs a notes document into a ZIP archive in memory and can write it to a file. The pages are
 * encoded to JSON, and a walk over the blocks copies each readable local asset into the archive
 * while replacing its path with the archive name. The document entry is added after that walk,
 * since it must hold the new names. An asset that cannot be read is logged and skipped, while a
 * failure of the archive or of the file write throws.
 */
#include "document_bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <stdexcept>

#include "export_files.h"
#include "export_keys.h"
#include "src/core/json.h"
#include "src/core/log.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes::exporting {
namespace {

void logBundle(const QString& text)
{
    logTagged(u"Bundle", text);
}

bool isRemote(const QString& path)
{
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

QString pathText(const Json& value)
{
    // A value that is not a string becomes an empty path, which AssetPacker::place drops.
    return value.is_string() ? toQString(value) : QString();
}

void addText(ZipWriter& archive, const QString& name, const Json& value)
{
    const std::string text = dumpJson(value);
    if (!archive.add(name, QByteArray(text.data(), qsizetype(text.size()))))
        throw std::runtime_error("the note bundle could not take " + name.toStdString());
}

// Packs each distinct local path once, under the next number; an unreadable path takes none.
class AssetPacker {
public:
    // Both arguments are kept by reference, so the archive and the reader must outlive the packer.
    AssetPacker(ZipWriter& archive, const DocumentBundleService::AssetReader& read)
        : m_archive(archive), m_read(read)
    {
    }

    // The archive name for `path`, the remote address unchanged, or none when the path is
    // dropped.
    std::optional<QString> place(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        if (isRemote(path))
            return path;
        // Looked up before reading, so a picture used in several blocks is read and stored once.
        // Failed paths are not remembered and are tried again at the next use.
        if (const auto known = m_names.constFind(path); known != m_names.cend())
            return *known;
        const std::optional<QByteArray> bytes = m_read ? m_read(path) : std::nullopt;
        if (!bytes) {
            logBundle(QStringLiteral("missing asset, skipping: ") + path);
            return std::nullopt;
        }
        const QString name = DocumentBundleService::assetEntryName(m_count, path);
        if (!m_archive.add(name, *bytes))
            throw std::runtime_error("the note bundle could not take " + name.toStdString());
        // The number moves on only after a successful add, so skipped assets leave no gap: with
        // "/x/a.png" readable, "/x/b.png" missing and "/y/a.png" readable, the names are
        // "assets/0_a.png" and "assets/1_a.png". The number also keeps equal base names apart.
        ++m_count;
        m_names.insert(path, name);
        return name;
    }

private:
    ZipWriter& m_archive;
    const DocumentBundleService::AssetReader& m_read;
    QHash<QString, QString> m_names;
    int m_count = 0;
};

// Handles "image" and "file" contents and leaves other kinds as they are. The paths are gathered
// first, then placed in order, and those that place drops are left out of the result.
void rewriteContent(Json& content, AssetPacker& packer)
{
    const Json* kindValue = content.contains("kind") ? &content["kind"] : nullptr;
    if (!kindValue || !kindValue->is_string())
        return;
    const std::string& kind = kindValue->get_ref<const std::string&>();
    const bool image = kind == "image";
    if (!image && kind != "file")
        return;

    std::vector<QString> paths;
    if (image) {
        // The list wins over the single "imagePath", which is read only when there is no such
        // array.
        const auto list = content.find("imagePaths");
        if (list != content.end() && list->is_array()) {
            for (const Json& path : *list)
                paths.push_back(pathText(path));
        } else {
            paths.push_back(content.contains("imagePath") ? pathText(content["imagePath"])
                                                          : QString());
        }
    } else {
        paths.push_back(content.contains("filePath") ? pathText(content["filePath"]) : QString());
    }
    if (paths.empty())
        return;

    Json placed = Json::array();
    for (const QString& path : paths) {
        if (const std::optional<QString> name = packer.place(path))
            placed.push_back(toJson(*name));
    }
    if (image) {
        // "imagePath" repeats the first placed image, or is empty when none was placed. It must be
        // set before the list is moved away on the next line.
        content["imagePath"] = placed.empty() ? toJson(QString()) : placed.front();
        content["imagePaths"] = std::move(placed);
    } else if (!placed.empty()) {
        content["filePath"] = placed.front();
    }
}

// Parts of an unexpected shape are skipped, not refused, so one odd page or node does not stop the
// export.
void rewriteAssets(Json& document, AssetPacker& packer)
{
    const auto pages = document.find("pages");
    if (pages == document.end() || !pages->is_array())
        return;
    for (Json& page : *pages) {
        if (!page.is_object())
            continue;
        const auto nodes = page.find("nodes");
        if (nodes == page.end() || !nodes->is_array())
            continue;
        for (Json& node : *nodes) {
            if (!node.is_object())
                continue;
            const auto content = node.find("content");
            if (content != node.end() && content->is_object())
                rewriteContent(*content, packer);
        }
    }
}

Json manifest(const DocumentPages& pages, const QString& title, const Timestamp& now)
{
    // One page with a study site is enough to present the whole bundle as one.
    const bool studySite = std::any_of(pages.begin(), pages.end(), [](const DocumentPageData& p) {
        return p.studySite.has_value();
    });
    Json out = Json::object();
    out["format"] = toJson(DocumentBundleService::kFormat);
    out["version"] = 1;
    out["app"] = toJson(QStringLiteral("Mirel' Notes"));
    out["name"] = toJson(title);
    out["pageCount"] = std::int64_t(pages.size());
    out["generatedAt"] = toJson(now.toUtc().toIsoText());
    out["revisionId"] = toJson(QString::number(now.microsecondsSinceEpoch()));
    out["presentationVersion"] = 2;
    out["presentation"] = studySite ? "study_site" : "document";
    return out;
}

} // namespace

QString DocumentBundleService::basename(const QString& path)
{
    // Both separators count, whatever the platform: "C:\pics/a.png" gives "a.png". A path ending
    // in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString DocumentBundleService::assetEntryName(int index, const QString& path)
{
    QString base = basename(path);
    // Works on UTF-16 units, so a character outside the basic plane turns into two underscores.
    // Index 3 with "/tmp/my pic(1).png" gives "assets/3_my_pic_1_.png".
    for (QChar& c : base) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '-';
        if (!kept)
            c = u'_';
    }
    return kAssetsFolder + QString::number(index) + u'_' + base;
}

DocumentBundleService::AssetReader DocumentBundleService::imageStoreReader(const ImageStore& images)
{
    // The lambda holds the store by reference, so the store must outlive the returned reader.
    return [&images](const QString& path) -> std::optional<QByteArray> {
        const QFileInfo info(path);
        // Type and size are checked before any byte is read. A file of exactly kMaxAssetBytes
        // still passes.
        if (!info.isFile() || info.size() > kMaxAssetBytes)
            return std::nullopt;
        return images.readBytes(path);
    };
}

QByteArray DocumentBundleService::buildBundle(const DocumentPages& pages, const QString& title,
                                              const AssetReader& readAsset, const Timestamp& now)
{
    // The rewriting works on this encoded copy, so the caller's pages keep their local paths.
    Json document = parseJson(PersistenceService::encode(pages));
    ZipWriter archive;
    AssetPacker packer(archive, readAsset);
    rewriteAssets(document, packer);
    addText(archive, kManifestEntry, manifest(pages, title, now));
    addText(archive, kDocumentEntry, document);
    QByteArray bytes = archive.finish();
    // An empty result from finish() is the sign that the archive failed.
    if (bytes.isEmpty())
        throw std::runtime_error("the note bundle could not be made");
    return bytes;
}

QString DocumentBundleService::exportToFile(const DocumentPages& pages, const QString& title,
                                            const AssetReader& readAsset, const Timestamp& now,
                                            const QString& folder)
{
    // Built before the file is touched, so a failed build leaves an existing file of that name as
    // it was.
    const QByteArray bytes = buildBundle(pages, title, readAsset, now);
    // mid(1) takes the leading dot off the extension before it is passed on.
    const QString path =
        safeFilePath(folder.isEmpty() ? QDir::tempPath() : folder, title, kExtension.mid(1));
    const QString error = writeExportFile(path, bytes);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    logBundle(QStringLiteral("wrote ") + path + QStringLiteral(" (") +
              QString::number(bytes.size()) + QStringLiteral(" bytes)"));
    return path;
}

} // namespace tavora::notes::exporting
