/*
 * Turns the bytes of a Word file into a stored document in two stages. A worker job unpacks the
 * archive, reads the side tables, converts the body and collects the pictures that drawings show,
 * touching neither the library nor the image store. Back in the coroutine the pictures are stored
 * and the library creates the document. One read budget runs through the unpacking, and a stop
 * raised there passes through the helpers up to importWithRefusal, which tells it apart from other
 * failures. The side tables must be complete before the body is converted, because the importer
 * takes them when it is made.
 */
#include "docx_import_service.h"

#include <QFile>
#include <QTemporaryFile>
#include <functional>
#include <stdexcept>

#include "docx_xml.h"
#include "pending_assets.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/zip_archive.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/background_reading.h"

namespace tavora::notes::importing {

namespace {

// Entry names are matched exactly as written here. Only the main part is required; without one of
// the others its table stays empty.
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
    // A trailing slash marks a folder entry in a ZIP. The path can be empty because normalize
    // gives an empty string for a target such as "..".
    return !path.isEmpty() && !path.endsWith(u'/') && archive.contains(path);
}

// A side part: none when missing; one that cannot be read or parsed is logged and skipped.
// Refusals for size and stops end the whole import.
std::optional<XmlNode> docxReadXml(ZipArchive& archive, const QString& path)
{
    if (!docxFind(archive, path))
        return std::nullopt;
    try {
        return parseXml(archive.read(path));
    } catch (const ReadStopped&) {
        // This handler has to stand before the general one. A stop that ended up there would be
        // logged as a broken part, and the import would carry on with an empty table.
        throw;
    } catch (const std::exception& e) {
        docxLog(QStringLiteral("failed to parse %1: %2").arg(path, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

// Maps relationship ids to names that can be looked up in the archive. Entries lacking an id or a
// target are passed over, and a repeated id keeps its last target.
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
        // Relative targets start from the folder of the main part: "media/a.png" becomes
        // "word/media/a.png" and "../media/a.png" becomes "media/a.png". A leading slash means the
        // package root, and as entry names have none it is cut off.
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
    // Accepts null, so the result of child() can be passed straight in. A missing element and an
    // element without a value both come out as none.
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
                // Level 0 is a real outline level, the topmost, so text that is not a number must
                // leave the field unset and not fall back to the 0 that toInt returns.
                bool ok = false;
                const int level = outline->trimmed().toInt(&ok);
                if (ok)
                    info.outlineLevel = level;
            }
            if (const XmlNode* numPr = pPr->child(u"numPr"))
                info.numberingId = valueOf(numPr->child(u"numId"));
        }
        // A style without paragraph properties is stored too: its name and parent are still needed
        // when a chain of styles is followed.
        styles.insert(*id, std::move(info));
    }
    return styles;
}

// Resolves Word's two steps: a paragraph names a num, which points to an abstractNum that holds
// the levels. Several nums may share one abstract, so the abstracts are gathered first and each
// num then gets its own copy of the table.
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
            // Missing details have defaults: a level without a number counts as "0" and one
            // without a format as "decimal".
            const QString level = ilvl == nullptr ? QStringLiteral("0") : *ilvl;
            const XmlNode* numFmt = lvl.child(u"numFmt");
            const QString* val = numFmt == nullptr ? nullptr : numFmt->attribute(u"val");
            const QString format = val == nullptr ? QStringLiteral("decimal") : *val;
            auto same = std::find_if(levels.begin(), levels.end(),
                                     [&level](const auto& entry) { return entry.first == level; });
            // A repeated level changes its format in place. Its position stays, which matters
            // because the converter falls back to the first entry for an unknown level, and the
            // limit below affects only levels that are new.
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
        // A num whose abstract is unknown gets no entry; the converter then treats its paragraphs
        // as a numbered list.
        if (levels != abstracts.constEnd())
            numbering.insert(*numId, *levels);
    }
    return numbering;
}

// The page as the worker builds it; its pictures are named by their part until stored.
struct DocxRead {
    DocumentPages pages;
    PendingAssets pictures;
};

// Package, tables and blocks, on a worker. None when the package has no main part or no body
// (the former logged).
std::optional<DocxRead> docxBuildPage(const QByteArray& bytes, const QString& name,
                                      std::int64_t stamp, ReadBudget& budget)
{
    // The ZIP reader opens files: the bytes go to a private temporary file first.
    QTemporaryFile file;
    // The flush is needed because the archive opens the file by name and would miss bytes still in
    // the buffer. The temporary file is declared before the archive so that it outlives it.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("the file could not be staged for reading");
    ZipArchive archive(file.fileName(), budget);

    if (!docxFind(archive, kDocxMainPart)) {
        docxLog(QStringLiteral("no word/document.xml — not a .docx"));
        return std::nullopt;
    }
    DocxTables tables;
    tables.relationships = docxReadRelationships(archive);
    tables.styles = docxReadStyles(archive);
    tables.numbering = docxReadNumbering(archive);

    // Read directly and not through docxReadXml: without the main part there is nothing to import,
    // so an error here has to end the import and not be skipped.
    const XmlNode document = parseXml(archive.read(kDocxMainPart));
    const XmlNode* body = document.firstDescendant(u"body");
    if (body == nullptr)
        return std::nullopt;

    // Pictures are copied when a drawing shows them, each once: parts that no drawing shows
    // (style sheets, themes, fonts) never reach the image store.
    DocxRead read;
    // Answers with the package path itself, which stands in the block until the picture is stored.
    // The lambda refers to the local result and budget, so it must not be kept beyond this
    // function.
    auto resolve = [&](const QString& target) -> std::optional<QString> {
        // A picture shown twice is read from the archive once.
        if (read.pictures.contains(target))
            return target;
        if (target.startsWith(u"http") || !docxFind(archive, target))
            return std::nullopt;
        budget.checkpoint();
        // With no slash in the path lastIndexOf gives -1, so the whole name is taken. A long name
        // is cut from the left, which keeps its extension.
        const QString baseName = target.mid(target.lastIndexOf(u'/') + 1);
        read.pictures.insert(target,
                             PendingAsset{archive.read(target), baseName.right(kDocxMaxAssetName)});
        return target;
    };
    DocxImporter importer(resolve, std::move(tables), stamp);
    std::vector<BlockNode> blocks = importer.parseBody(*body);
    // A document without content still gets one empty text block. Its ids come from the same
    // importer and so continue the counter instead of repeating numbers.
    if (blocks.empty()) {
        const QString blockId = importer.nextId(QStringLiteral("text"));
        const QString contentId = importer.nextId(QStringLiteral("textdata"));
        blocks.emplace_back(blockId, std::make_unique<TextContent>(contentId));
    }
    const QString pageId = importer.nextId(QStringLiteral("page"));
    read.pages.emplace_back(pageId, name, std::move(blocks));
    return read;
}

} // namespace

ReadLimits docxReadLimits()
{
    ReadLimits limits;
    limits.maxInflatedBytes = qint64(512) * 1024 * 1024;
    limits.maxEntries = 10'000;
    limits.maxNesting = 0;
    return limits;
}

DocxImportService::DocxImportService(DocumentLibrary& library, ImageStore& images, Clock& clock,
                                     ReadLimits limits)
    : m_library(&library), m_images(&images), m_clock(&clock), m_limits(limits)
{
}

// Resolves the path by its segments: "word/./x/../media//a.png" becomes "word/media/a.png". A ".."
// with nothing left to remove is dropped, so the result cannot climb above the package root.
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

// Passes on the document alone. To the caller a refusal, a failure and a file that is no Word
// document look the same: none.
QCoro::Task<std::optional<DocumentMeta>>
DocxImportService::importFromBytes(QByteArray bytes, QString fallbackName,
                                   std::shared_ptr<ReadControl> control)
{
    auto running = importWithRefusal(std::move(bytes), std::move(fallbackName), std::move(control));
    DocxImportResult result = co_await running;
    co_return result.meta;
}

// The result has three forms: meta on success, a refusal text when reading was stopped, and
// neither for other failures or for a file without a main part or body.
QCoro::Task<DocxImportResult>
DocxImportService::importWithRefusal(QByteArray bytes, QString fallbackName,
                                     std::shared_ptr<ReadControl> control)
{
    // Nothing of `this` is used after the first suspension.
    const QPointer<DocumentLibrary> library = m_library;
    const QPointer<ImageStore> images = m_images;
    const QPointer<Clock> clock = m_clock;
    const ReadLimits limits = m_limits;
    if (!control)
        control = std::make_shared<ReadControl>(kImportReadTime);
    // Declared outside the try block so that the clean-up at the end can see which files were
    // written.
    QStringList stored;
    DocxImportResult result;
    QString failure;
    try {
        if (!library || !images || !clock)
            throw std::runtime_error("the document library is not available");
        // The time stamp is taken here, before the job is handed over, so the worker does not
        // touch the clock. The name is copied, as it is needed again for the new document, while
        // the bytes are moved.
        std::function<std::optional<DocxRead>()> job =
            [bytes = std::move(bytes), fallbackName, stamp = clock->now().microsecondsSinceEpoch(),
             budget = control->budget(limits)]() mutable {
                return docxBuildPage(bytes, fallbackName, stamp, budget);
            };
        auto reading = runReading<std::optional<DocxRead>>(control, std::move(job));
        std::optional<DocxRead> read = co_await reading;
        if (!read)
            co_return result;
        // Library and image store may have been destroyed while the worker ran. The QPointers are
        // then null, so both are checked again; the clock is no longer needed.
        if (!library || !images)
            throw std::runtime_error("the document library is not available");
        storePendingAssets(read->pages, read->pictures, *images, stored);
        auto creating = library->create(library->folderContext(), fallbackName, read->pages);
        DocumentMeta meta = co_await creating;
        // The pages are released after create has finished, since it reads them until then.
        for (DocumentPageData& made : read->pages)
            made.dispose();
        result.meta = std::move(meta);
        co_return result;
    } catch (const ReadStopped& e) {
        // Only this case fills the refusal; the handler below leaves its text to the log.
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
