/*
 * Turns pages into bytes and back around the encoded operations, which do the reading and writing.
 * Creating and saving encode the pages and derive a preview before a task is returned; loading
 * decodes what was read and moves bytes that do not decode aside before reading once more.
 */
#include "document_library.h"
#include "document_library_private.h"

#include "src/core/async.h"
#include "src/core/text.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {

// ---- Pages

QString DocumentLibrary::previewOf(const DocumentPages& pages)
{
    constexpr qsizetype kLimit = 240;
    if (pages.empty())
        return QString();
    QString preview;
    qsizetype length = 0;
    for (const BlockNode& node : pages.front().nodes) {
        // The length is checked before a line is added, so the text can pass the limit by one
        // whole line and is cut at the end.
        if (length > kLimit)
            break;
        const QString line = blockPreviewText(node);
        if (line.isEmpty())
            continue;
        if (!preview.isEmpty())
            preview.append(u'\n');
        preview.append(line);
        length = graphemeCount(preview);
    }
    return length > kLimit ? graphemeLeft(preview, kLimit) : preview;
}

QCoro::Task<DocumentMeta> DocumentLibrary::create(Folder folder, QString name,
                                                  const DocumentPages& pages)
{
    // An imported note's tile shows its text before the note is first saved.
    return createEncoded(std::move(folder), std::move(name), PersistenceService::encode(pages),
                         previewOf(pages));
}

namespace {

QCoro::Task<> loggedSaveError(QString error)
{
    logLibrary(QStringLiteral("save error: ") + error);
    co_return;
}

} // namespace

QCoro::Task<> DocumentLibrary::save(Folder folder, QString id, const DocumentPages& pages)
{
    // Not a coroutine: `pages` is only a reference, so everything needed from it is taken before
    // the first suspension.
    QByteArray json;
    QString preview;
    try {
        json = PersistenceService::encode(pages);
        preview = previewOf(pages);
    } catch (...) {
        // The message must be fetched while the exception is being handled; the returned task then
        // ends normally.
        return loggedSaveError(caughtText());
    }
    return saveEncoded(std::move(folder), std::move(id), std::move(json), std::move(preview));
}

QCoro::Task<std::optional<DocumentPages>> DocumentLibrary::load(Folder folder, QString id)
{
    // The library can be destroyed during a co_await, so `alive` is tested before members are used
    // again.
    const ObjectGuard alive(this);
    auto reading = loadEncoded(folder, id);
    const std::optional<QByteArray> text = co_await reading;
    if (!text)
        co_return std::nullopt;
    if (auto pages = PersistenceService::decode(*text)) {
        if (alive)
            resolveAssets(*pages);
        co_return pages;
    }
    if (!alive)
        co_return std::nullopt;
    const auto place = placeOf(folder);
    if (!place)
        co_return std::nullopt;
    try {
        auto keeping = keepAsideDocument(*place, id, *text);
        co_await keeping;
    } catch (...) {
        // Not moved: it is not overwritten either, as nothing is fetched over it.
        logLibrary(QStringLiteral("load error: ") + caughtText());
        co_return std::nullopt;
    }
    if (!alive)
        co_return std::nullopt;
    auto again = loadEncoded(folder, id);
    const std::optional<QByteArray> other = co_await again;
    // The same bytes would fail to decode again, so they count as no document.
    if (!other || *other == *text)
        co_return std::nullopt;
    std::optional<DocumentPages> pages = PersistenceService::decode(*other);
    if (pages && alive)
        resolveAssets(*pages);
    co_return pages;
}

QCoro::Task<> DocumentLibrary::ensureInitialised(Folder folder, std::function<DocumentPages()> seed)
{
    return ensureInitialisedEncoded(
        std::move(folder), [seed = std::move(seed)] { return PersistenceService::encode(seed()); },
        [](const QByteArray& legacy) {
            // A workspace that decodes to zero pages is refused too, so `{"pages":[]}` does not
            // count as a legacy document.
            const auto pages = PersistenceService::decode(legacy);
            return pages && !pages->empty();
        });
}

} // namespace tavora::notes
