/*
 * Turns the bytes of a Pages package into a new notes document. A worker job stages the bytes in a
 * temporary file and takes out the preview PDF and the preview picture under one read budget. The
 * PDF import is tried first; when it gives no document and no refusal, a notice page is built
 * instead, with the picture if there is one. The library, image store and clock are checked again
 * after suspensions, as they may be gone by then. Errors caught on the way are logged and end in a
 * result without a document.
 */
#include "pages_import.h"

#include <QFile>
#include <QTemporaryFile>
#include <functional>
#include <memory>
#include <stdexcept>

#include "pdf_import.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/background_reading.h"

namespace tavora::notes::importing {

namespace {

const QString kPagesPreviewPdfs[] = {QStringLiteral("QuickLook/Preview.pdf"),
                                     QStringLiteral("preview.pdf")};
const QString kPagesPreviewImages[] = {QStringLiteral("preview.jpg"),
                                       QStringLiteral("preview-web.jpg")};
// Whatever the entry was called, the stored copy is named this: entry names never reach the
// file system.
const QString kPagesStoredImageName = QStringLiteral("preview.jpg");

void pagesLog(const QString& text)
{
    logTagged(u"Pages import", text);
}

// What the worker takes out of the package: its preview PDF, else its preview picture.
struct PagesPreviews {
    std::optional<QByteArray> pdf;
    std::optional<QByteArray> image;
};

// The budget comes by reference, so opening the archive and reading both previews draw on the same
// allowance.
PagesPreviews pagesReadPreviews(const QByteArray& bytes, ReadBudget& budget)
{
    // The ZIP reader opens files: the bytes go to a private temporary file first, which has to
    // stay while the archive is read.
    QTemporaryFile file;
    // The archive opens the file by name, so the bytes must be flushed out of this object's buffer
    // first. Empty input passes this check, since 0 bytes written equals size 0, and is left to
    // the ZIP reader.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("the file could not be staged for reading");
    ZipArchive archive(file.fileName(), budget);
    PagesPreviews previews;
    if (const std::optional<QString> pdf = pagesPreviewPdf(archive))
        previews.pdf = archive.read(*pdf);
    // Read now too: the PDF may give no document, and the package is gone by then.
    if (const std::optional<QString> image = pagesPreviewImage(archive))
        previews.image = archive.read(*image);
    return previews;
}

// One counter serves every kind, so two ids from the same object differ even when their kind is
// the same. With stamp 5 the first calls give "pages-text-5-0", then "pages-textdata-5-1".
class PagesIds {
public:
    explicit PagesIds(std::int64_t stamp) : m_stamp(stamp) {}
    QString next(const QString& kind)
    {
        return QStringLiteral("pages-%1-%2-%3").arg(kind).arg(m_stamp).arg(m_counter++);
    }

private:
    std::int64_t m_stamp;
    int m_counter = 0;
};

BlockNode pagesTextBlock(const QString& text, int level, double size, PagesIds& ids)
{
    // Drawn in its own statement because C++ does not fix the order in which call arguments are
    // evaluated; the block must get the lower number and its content the next.
    const QString blockId = ids.next(QStringLiteral("text"));
    TextContent::Style style;
    style.fontSize = size;
    style.headingLevel = level;
    return BlockNode(
        blockId, std::make_unique<TextContent>(ids.next(QStringLiteral("textdata")), text, style));
}

// The order of the calls fixes the ids: heading 0 and 1, text 2 and 3, picture 4 and 5, and the
// page last with 6. Without a picture the page gets 4.
DocumentPageData pagesNoticePage(const QString& name, std::int64_t stamp,
                                 const std::optional<QString>& imagePath)
{
    PagesIds ids(stamp);
    std::vector<BlockNode> blocks;
    blocks.push_back(pagesTextBlock(kPagesNoticeHeading, 1, 28, ids));
    blocks.push_back(pagesTextBlock(kPagesNoticeText, 0, 16, ids));
    if (imagePath) {
        const QString blockId = ids.next(QStringLiteral("image"));
        blocks.emplace_back(blockId, std::make_unique<ImageContent>(
                                         ids.next(QStringLiteral("imagedata")), *imagePath));
    }
    const QString pageId = ids.next(QStringLiteral("page"));
    return DocumentPageData(pageId, name, std::move(blocks));
}

} // namespace

// The service takes these limits by default; a caller may pass tighter ones. The size comes to
// 268,435,456 bytes.
ReadLimits pagesReadLimits()
{
    ReadLimits limits;
    limits.maxInflatedBytes = qint64(256) * 1024 * 1024;
    limits.maxEntries = 10'000;
    limits.maxNesting = 0;
    return limits;
}

// The order of the list decides, not the order in the archive, and the name returned is known to
// be present, so it can be read at once.
std::optional<QString> pagesPreviewPdf(const ZipArchive& archive)
{
    for (const QString& name : kPagesPreviewPdfs)
        if (archive.contains(name))
            return name;
    return std::nullopt;
}

std::optional<QString> pagesPreviewImage(const ZipArchive& archive)
{
    for (const QString& name : kPagesPreviewImages)
        if (archive.contains(name))
            return name;
    for (const QString& name : archive.names())
        if (!name.endsWith(u'/') && pagesPreviewImageName(name))
            return name;
    return std::nullopt;
}

// Example: in "Data/PreviewImage.JPEG" the suffix starts at 17 and the last "preview" at 5, so the
// text between is "Image", which holds no line feed, and the name matches.
bool pagesPreviewImageName(const QString& name)
{
    // As the pattern reads it: "$" also stands before one final line feed, "." never spans one.
    QStringView rest(name);
    if (rest.endsWith(u'\n'))
        rest.chop(1);
    qsizetype suffix = -1;
    if (rest.endsWith(u".jpg", Qt::CaseInsensitive))
        suffix = rest.size() - 4;
    else if (rest.endsWith(u".jpeg", Qt::CaseInsensitive))
        suffix = rest.size() - 5;
    constexpr QStringView word = u"preview";
    // Covers both a missing suffix (-1) and a name too short for the word, as "previe.jpg" with
    // suffix 6. It also keeps the start position below from going negative, which lastIndexOf
    // would count from the end.
    if (suffix < word.size())
        return false;
    // The last "preview" before the suffix leaves the least text that must hold no line feed.
    const qsizetype at = rest.lastIndexOf(word, suffix - word.size(), Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const qsizetype between = at + word.size();
    return !rest.sliced(between, suffix - between).contains(u'\n');
}

// The three objects stay owned by the caller. They are held as QPointers, which turn null when the
// object is destroyed.
PagesImportService::PagesImportService(DocumentLibrary& library, ImageStore& images, Clock& clock,
                                       ReadLimits limits)
    : m_library(&library), m_images(&images), m_clock(&clock), m_limits(limits)
{
}

// Drops the refusal text, so a caller here cannot tell a refused file from one that failed
// otherwise.
QCoro::Task<std::optional<DocumentMeta>>
PagesImportService::importFromBytes(QByteArray bytes, QString name,
                                    std::shared_ptr<ReadControl> control)
{
    auto running = importWithRefusal(std::move(bytes), std::move(name), std::move(control));
    PagesImportResult result = co_await running;
    co_return result.meta;
}

QCoro::Task<PagesImportResult>
PagesImportService::importWithRefusal(QByteArray bytes, QString name,
                                      std::shared_ptr<ReadControl> control)
{
    // Nothing of `this` is used after the first suspension.
    const QPointer<DocumentLibrary> library = m_library;
    const QPointer<ImageStore> images = m_images;
    const QPointer<Clock> clock = m_clock;
    const ReadLimits limits = m_limits;
    if (!control)
        control = std::make_shared<ReadControl>(kImportReadTime);
    // Declared outside the try so that the failure path can still find and remove the picture.
    std::optional<QString> stored;
    PagesImportResult result;
    QString failure;
    try {
        if (!library || !images || !clock)
            throw std::runtime_error("the document library is not available");
        // Taken before the first suspension: a change of folder during the reading does not move
        // the new document.
        const DocumentLibrary::Folder folder = library->folderContext();
        // The job owns the bytes and the budget, as it runs on a worker. It is mutable because
        // reading changes the budget.
        std::function<PagesPreviews()> job = [bytes = std::move(bytes),
                                              budget = control->budget(limits)]() mutable {
            return pagesReadPreviews(bytes, budget);
        };
        auto reading = runReading<PagesPreviews>(control, std::move(job));
        PagesPreviews previews = co_await reading;

        if (previews.pdf) {
            auto importing =
                importPdfWithRefusal(library, folder, std::move(*previews.pdf), name, control);
            PdfImportResult pdf = co_await importing;
            // A refused PDF ends the whole import and passes its message on. A PDF that merely
            // failed has an empty refusal and falls through to the notice page.
            if (!pdf.refusal.isEmpty())
                throw ReadStopped(pdf.refusal.toStdString());
            if (std::optional<DocumentMeta> meta = std::move(pdf.meta)) {
                // The library may have been destroyed while the PDF import was awaited.
                if (!library)
                    throw std::runtime_error("the document library is not available");
                auto renaming = library->rename(folder, meta->id, name, true);
                co_await renaming;
                // The entry as the index now holds it.
                meta->name = name;
                meta->nameManuallySet = true;
                result.meta = std::move(meta);
                co_return result;
            }
        }

        if (!library || !images || !clock)
            throw std::runtime_error("the document library is not available");
        const std::int64_t stamp = clock->now().microsecondsSinceEpoch();
        if (previews.image)
            stored = images->storeImportedAsset(*previews.image, kPagesStoredImageName);

        DocumentPages pages;
        pages.push_back(pagesNoticePage(name, stamp, stored));
        auto creating = library->create(folder, name, pages);
        DocumentMeta meta = co_await creating;
        for (DocumentPageData& made : pages)
            made.dispose();
        result.meta = std::move(meta);
        co_return result;
    } catch (const ReadStopped& e) {
        // The message of a stopped read also goes to the caller; the handler below only logs its
        // message.
        failure = QString::fromUtf8(e.what());
        result.refusal = failure;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    pagesLog(QStringLiteral("error: ") + failure);
    // A failed import leaves no picture behind.
    if (stored)
        QFile::remove(*stored);
    // The document is still unset here, because both places that set it return at once.
    co_return result;
}

} // namespace tavora::notes::importing
