/*
 * Keeps an in-memory copy of the document lists that have been read, plus per-folder document
 * counts, and emits changed() when a read brings something different. Edits such as rename or move
 * go straight to the library and leave the cached lists alone. The library's change signals mark
 * lists and counts as stale, and a zero-delay timer then rereads them together. Folders are keyed
 * by id, with the empty string standing for the library's nullopt folder.
 */
#include "folder_notes.h"

#include <QTimer>

#include "library/document_library.h"
#include "src/core/async.h"
#include "src/core/log.h"

namespace tavora::notes {

namespace {

// Must be called from inside a catch block, since it describes the exception currently being
// handled.
void logFailure(const QString& what)
{
    logTagged(u"Library", what + QStringLiteral(" error: ") +
                              describeException(std::current_exception()));
}

} // namespace

FolderNotes::FolderNotes(DocumentLibrary& library, QObject* parent)
    : QObject(parent), m_library(library)
{
    connect(&m_library, &DocumentLibrary::documentsChanged, this, &FolderNotes::followLibrary);
    connect(&m_library, &DocumentLibrary::globalIndexChanged, this, [this] {
        // Counts go stale only after a first loadCounts() has finished; until then index changes
        // cost no read.
        m_countsStale = m_countsStale || m_counted;
        queueFlush();
    });
}

FolderNotes::~FolderNotes() = default;

std::optional<QString> FolderNotes::libraryFolder(const QString& folderId)
{
    return folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId);
}

QList<DocumentMeta> FolderNotes::documents(const QString& folderId) const
{
    return m_documents.value(folderId);
}

// Searches only the cached lists, so a document in a folder not yet read yields nullopt. An empty
// string is a real result, the nullopt folder, so test the optional and not the string.
std::optional<QString> FolderNotes::folderOf(const QString& documentId) const
{
    for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it)
        for (const DocumentMeta& meta : it.value())
            if (meta.id == documentId)
                return it.key();
    return std::nullopt;
}

QCoro::Task<> FolderNotes::loadFolder(QString folderId)
{
    // The object may be destroyed while the coroutine is suspended, so members are touched after a
    // co_await only once the guard has been checked.
    const ObjectGuard alive(this);
    auto syncing = m_library.syncFromCloud(libraryFolder(folderId));
    co_await syncing;
    if (!alive)
        co_return;
    auto reading = reread(folderId);
    co_await reading;
}

QCoro::Task<> FolderNotes::reread(QString folderId)
{
    const ObjectGuard alive(this);
    try {
        auto listing = m_library.list(libraryFolder(folderId));
        QList<DocumentMeta> documents = co_await listing;
        if (!alive)
            co_return;
        // Compared before the list is moved into the cache. The contains() test makes a first read
        // of an empty folder count as a change, as value() would return an equal empty list.
        const bool same = m_documents.contains(folderId) && m_documents.value(folderId) == documents;
        m_documents.insert(folderId, std::move(documents));
        if (!same)
            emit changed();
    } catch (...) {
        logFailure(QStringLiteral("folder list"));
    }
}

QCoro::Task<> FolderNotes::loadCounts(bool fromBackend)
{
    const ObjectGuard alive(this);
    if (fromBackend) {
        auto refreshing = m_library.refreshGlobalIndex();
        co_await refreshing;
        if (!alive)
            co_return;
    }
    auto counting = m_library.countDocumentsByFolder();
    QHash<QString, int> counts = co_await counting;
    if (!alive)
        co_return;
    // Set even when the counts are unchanged, so that later library signals keep them fresh.
    m_counted = true;
    if (counts == m_counts)
        co_return;
    m_counts = std::move(counts);
    emit changed();
}

void FolderNotes::followLibrary(const std::optional<QString>& folder)
{
    // Only what a screen has read is kept up to date.
    if (const QString id = folder.value_or(QString()); m_documents.contains(id))
        m_stale.insert(id);
    m_countsStale = m_countsStale || m_counted;
    queueFlush();
}

void FolderNotes::queueFlush()
{
    if (m_flushQueued || (m_stale.isEmpty() && !m_countsStale))
        return;
    // An editor saves often, and a move announces two folders: one read per burst.
    m_flushQueued = true;
    // Runs once control returns to the event loop. If a move marks cached folders A and B, the
    // first call queues the timer and the second returns early, giving two list reads and one
    // count.
    QTimer::singleShot(0, this, &FolderNotes::flushStale);
}

void FolderNotes::flushStale()
{
    // Cleared before the reads start, so a change arriving during them can queue another flush.
    m_flushQueued = false;
    // Taking the set out first keeps the loop safe from inserts into m_stale while rereads run.
    const QSet<QString> stale = std::exchange(m_stale, {});
    for (const QString& folderId : stale)
        detach(reread(folderId), QStringLiteral("[Library] folder list"));
    if (std::exchange(m_countsStale, false))
        detach(loadCounts(false), QStringLiteral("[Library] folder counts"));
}

QCoro::Task<> FolderNotes::rename(QString documentId, QString name)
{
    // A document outside the cached lists is silently ignored.
    const std::optional<QString> folder = folderOf(documentId);
    if (!folder)
        co_return;
    try {
        auto renaming = m_library.rename(libraryFolder(*folder), documentId, name);
        co_await renaming;
    } catch (...) {
        logFailure(QStringLiteral("rename"));
    }
}

QCoro::Task<> FolderNotes::setIcon(QString documentId, std::optional<QString> icon)
{
    const std::optional<QString> folder = folderOf(documentId);
    if (!folder)
        co_return;
    try {
        auto setting = m_library.setIcon(libraryFolder(*folder), documentId, icon);
        co_await setting;
    } catch (...) {
        logFailure(QStringLiteral("set icon"));
    }
}

QCoro::Task<> FolderNotes::remove(QString documentId)
{
    const std::optional<QString> folder = folderOf(documentId);
    if (!folder)
        co_return;
    try {
        auto removing = m_library.remove(libraryFolder(*folder), documentId);
        co_await removing;
    } catch (...) {
        logFailure(QStringLiteral("delete"));
    }
}

QCoro::Task<bool> FolderNotes::move(QString documentId, QString toFolderId)
{
    const std::optional<QString> folder = folderOf(documentId);
    // False covers an unknown document, a move to its current folder and, below, a logged failure.
    if (!folder || *folder == toFolderId)
        co_return false;
    const ObjectGuard alive(this);
    try {
        auto moving = m_library.move(libraryFolder(*folder), documentId, libraryFolder(toFolderId));
        const bool moved = co_await moving;
        co_return moved;
    } catch (...) {
        logFailure(QStringLiteral("move"));
    }
    co_return false;
}

} // namespace tavora::notes
