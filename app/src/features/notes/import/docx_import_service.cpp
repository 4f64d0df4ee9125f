#include "docx_import_service.h"

#include <QFile>
#include <QTemporaryFile>
#include <stdexcept>

#include "docx_xml.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"

namespace tavora::notes::importing {

namespace {

const QString kDocxMainPart = QStringLiteral("word/document.xml");
const QString kDocxRelationshipsPart = QStringLiteral("word/_rels/document.xml.rels");
const QString kDocxStylesPart = QStringLiteral("word/styles.xml");
const QString kDocxNumberingPart = QStringLiteral("word/numbering.xml");

// Word defines nine list levels; a hostile list of thousands would make every lookup slow.
constexpr std::size_t kDocxMaxLevels = 32;
// Stored copies are named after the part; file systems allow 255 bytes per name.
constexpr qsizetype kDocxMaxAssetName = 100;

void docxLog(const QString& text)
{
    logTagged(u"Docx", text);
}

// The entry of exactly that name when it is a file.
bool docxFind(const ZipArchive& archive, const QString& path)
{
    return !path.isEmpty() && !path.endsWith(u'/') && archive.contains(path);
}

// A side part: none when missing; one that cannot be read or parsed is logged and skipped.
// Refusals for size stop the whole import.
std::optional<XmlNode> docxReadXml(ZipArchive& archive, const QString& path)
{
    if (!docxFind(archive, path))
        return std::nullopt;
    try {
        return parseXml(archive.read(path));
    } catch (const ZipLimitError&) {
        throw;
    } catch (const std::exception& e) {
        docxLog(QStringLiteral("failed to parse %1: %2").arg(path, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

QHash<QString, QString> docxReadRelationships(ZipArchive& archive)
{
    QHash<QString, QString> relationships;
    const auto part = docxReadXml(archive, kDocxRelationshipsPart);
    if (!part)
        return relationships;
    for (const XmlNode* relationship : part->descendants(u"Relationship")) {
        const QString* id = relationship->attributeNamed(u"Id");
        const QString* target = relationship->attributeNamed(u"Target");
        if (id == nullptr || target == nullptr)
            continue;
        if (target->startsWith(u"http")) {
            relationships.insert(*id, *target);
            continue;
        }
        const QString inPackage =
            target->startsWith(u'/') ? target->mid(1) : QStringLiteral("word/") + *target;
        relationships.insert(*id, DocxImportService::normalize(inPackage));
    }
    return relationships;
}

QHash<QString, StyleInfo> docxReadStyles(ZipArchive& archive)
{
    QHash<QString, StyleInfo> styles;
    const auto part = docxReadXml(archive, kDocxStylesPart);
    if (!part)
        return styles;
    auto valueOf = [](const XmlNode* node) -> std::optional<QString> {
        const QString* value = node == nullptr ? nullptr : node->attribute(u"val");
        return value == nullptr ? std::nullopt : std::optional<QString>(*value);
    };
    for (const XmlNode* style : part->descendants(u"style")) {
        const QString* id = style->attribute(u"styleId");
        if (id == nullptr)
            continue;
        StyleInfo info;
        info.name = valueOf(style->child(u"name"));
        info.basedOn = valueOf(style->child(u"basedOn"));
        const XmlNode* pPr = style->child(u"pPr");
        if (pPr != nullptr) {
            if (const auto outline = valueOf(pPr->child(u"outlineLvl"))) {
                bool ok = false;
                const int level = outline->trimmed().toInt(&ok);
                if (ok)
                    info.outlineLevel = level;
            }
            if (const XmlNode* numPr = pPr->child(u"numPr"))
                info.numberingId = valueOf(numPr->child(u"numId"));
        }
        styles.insert(*id, std::move(info));
    }
    return styles;
}

QHash<QString, LevelTable> docxReadNumbering(ZipArchive& archive)
{
    QHash<QString, LevelTable> numbering;
    const auto part = docxReadXml(archive, kDocxNumberingPart);
    if (!part)
        return numbering;
    QHash<QString, LevelTable> abstracts;
    for (const XmlNode* abstract : part->descendants(u"abstractNum")) {
        const QString* abstractId = abstract->attribute(u"abstractNumId");
        if (abstractId == nullptr)
            continue;
        LevelTable levels;
        for (const XmlNode& lvl : abstract->children) {
            if (lvl.isText || lvl.name != u"lvl")
                continue;
            const QString* ilvl = lvl.attribute(u"ilvl");
            const QString level = ilvl == nullptr ? QStringLiteral("0") : *ilvl;
            const XmlNode* numFmt = lvl.child(u"numFmt");
            const QString* val = numFmt == nullptr ? nullptr : numFmt->attribute(u"val");
            const QString format = val == nullptr ? QStringLiteral("decimal") : *val;
            auto same = std::find_if(levels.begin(), levels.end(),
                                     [&level](const auto& entry) { return entry.first == level; });
            if (same != levels.end())
                same->second = format;
            else if (levels.size() < kDocxMaxLevels)
                levels.emplace_back(level, format);
        }
        abstracts.insert(*abstractId, std::move(levels));
    }
    for (const XmlNode* num : part->descendants(u"num")) {
        const QString* numId = num->attribute(u"numId");
        const XmlNode* abstractRef = num->child(u"abstractNumId");
        const QString* abstractId =
            abstractRef == nullptr ? nullptr : abstractRef->attribute(u"val");
        if (numId == nullptr || abstractId == nullptr)
            continue;
        const auto levels = abstracts.constFind(*abstractId);
        if (levels != abstracts.constEnd())
            numbering.insert(*numId, *levels);
    }
    return numbering;
}

} // namespace

ZipLimits docxZipLimits()
{
    ZipLimits limits;
    limits.maxInflatedBytes = qint64(512) * 1024 * 1024;
    limits.maxEntries = 10'000;
    return limits;
}

DocxImportService::DocxImportService(DocumentLibrary& library, ImageStore& images, Clock& clock,
                                     ZipLimits limits)
    : m_library(&library), m_images(&images), m_clock(&clock), m_limits(limits)
{
}

QString DocxImportService::normalize(const QString& path)
{
    QStringList kept;
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept << segment;
    }
    return kept.join(u'/');
}

std::optional<DocumentPageData>
DocxImportService::buildPage(const QByteArray& bytes, const QString& name, ImageStore& images,
                             std::int64_t stamp, const ZipLimits& limits, QStringList& stored)
{
    // The ZIP reader opens files: the bytes go to a private temporary file first.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("the file could not be staged for reading");
    ZipArchive archive(file.fileName(), limits);

    if (!docxFind(archive, kDocxMainPart)) {
        docxLog(QStringLiteral("no word/document.xml — not a .docx"));
        return std::nullopt;
    }
    DocxTables tables;
    tables.relationships = docxReadRelationships(archive);
    tables.styles = docxReadStyles(archive);
    tables.numbering = docxReadNumbering(archive);

    const XmlNode document = parseXml(archive.read(kDocxMainPart));
    const XmlNode* body = document.firstDescendant(u"body");
    if (body == nullptr)
        return std::nullopt;

    // Pictures are copied when a drawing shows them, each once: parts that no drawing shows
    // (style sheets, themes, fonts) never reach the image store.
    QHash<QString, std::optional<QString>> copies;
    auto resolve = [&](const QString& target) -> std::optional<QString> {
        const auto known = copies.constFind(target);
        if (known != copies.constEnd())
            return *known;
        std::optional<QString> path;
        if (!target.startsWith(u"http") && docxFind(archive, target)) {
            const QByteArray picture = archive.read(target);
            const QString baseName = target.mid(target.lastIndexOf(u'/') + 1);
            path = images.storeImportedAsset(picture, baseName.right(kDocxMaxAssetName));
            stored << *path;
        }
        copies.insert(target, path);
        return path;
    };
    DocxImporter importer(resolve, std::move(tables), stamp);
    std::vector<BlockNode> blocks = importer.parseBody(*body);
    if (blocks.empty()) {
        const QString blockId = importer.nextId(QStringLiteral("text"));
        const QString contentId = importer.nextId(QStringLiteral("textdata"));
        blocks.emplace_back(blockId, std::make_unique<TextContent>(contentId));
    }
    const QString pageId = importer.nextId(QStringLiteral("page"));
    return DocumentPageData(pageId, name, std::move(blocks));
}

QCoro::Task<std::optional<DocumentMeta>> DocxImportService::importFromBytes(QByteArray bytes,
                                                                            QString fallbackName)
{
    auto running = importWithRefusal(std::move(bytes), std::move(fallbackName));
    DocxImportResult result = co_await running;
    co_return result.meta;
}

QCoro::Task<DocxImportResult> DocxImportService::importWithRefusal(QByteArray bytes,
                                                                   QString fallbackName)
{
    // Nothing of `this` is used after the first suspension.
    const QPointer<DocumentLibrary> library = m_library;
    const QPointer<ImageStore> images = m_images;
    const QPointer<Clock> clock = m_clock;
    const ZipLimits limits = m_limits;
    QStringList stored;
    DocxImportResult result;
    QString failure;
    try {
        if (!library || !images || !clock)
            throw std::runtime_error("the document library is not available");
        std::optional<DocumentPageData> page = buildPage(
            bytes, fallbackName, *images, clock->now().microsecondsSinceEpoch(), limits, stored);
        if (!page)
            co_return result;
        DocumentPages pages;
        pages.push_back(std::move(*page));
        auto creating = library->create(library->folderContext(), fallbackName, pages);
        DocumentMeta meta = co_await creating;
        for (DocumentPageData& made : pages)
            made.dispose();
        result.meta = std::move(meta);
        co_return result;
    } catch (const ZipLimitError& e) {
        failure = QString::fromUtf8(e.what());
        result.refusal = failure;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    docxLog(QStringLiteral("import error: ") + failure);
    // A failed import leaves no pictures behind.
    for (const QString& path : stored)
        QFile::remove(path);
    co_return result;
}

} // namespace tavora::notes::importing
