#pragma once

// Helpers shared by the library's sources; not for other files.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

#include "document_library.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora::notes {

// What a file job found on the way that the window must hear about.
struct LibraryJobNotes {
    QStringList kept;       // files moved aside because they could not be read
    QStringList rebuiltIds; // entries rebuilt from document files
};

// A document's local copy and its entry, as a file job read them.
struct LibraryLocalCopy {
    std::optional<QByteArray> bytes;
    std::optional<DocumentMeta> entry;
};

// ---- Running file jobs

namespace library_jobs {

template <typename T>
QCoro::Task<T> finishJob(QCoro::Task<T> running, std::shared_ptr<LibraryJobNotes> notes,
                         QPointer<DocumentLibrary> library,
                         std::function<void(DocumentLibrary&, const LibraryJobNotes&)> report)
{
    std::exception_ptr error;
    std::optional<T> value;
    try {
        value.emplace(co_await std::move(running));
    } catch (...) {
        error = std::current_exception();
    }
    if (library)
        report(*library, *notes);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*value);
}

// Not a coroutine: GCC 12 mishandles lambdas that capture by move inside a coroutine body.
template <typename T>
QCoro::Task<T> runJob(LibraryFileHub& hub, DocumentLibrary& library, std::optional<QString> folder,
                      QString dir, std::function<T(LibraryJobNotes&)> job,
                      std::function<void(DocumentLibrary&, const LibraryJobNotes&, const QString&,
                                         const std::optional<QString>&)>
                          report)
{
    auto notes = std::make_shared<LibraryJobNotes>();
    auto running = hub.runInOrder<T>([job = std::move(job), notes] { return job(*notes); });
    return finishJob<T>(std::move(running), notes, QPointer<DocumentLibrary>(&library),
                        [report = std::move(report), dir = std::move(dir),
                         folder = std::move(folder)](DocumentLibrary& l, const LibraryJobNotes& n) {
                            report(l, n, dir, folder);
                        });
}

} // namespace library_jobs

template <typename T>
QCoro::Task<T> DocumentLibrary::onFileThread(const Place& place,
                                             std::function<T(LibraryJobNotes&)> job)
{
    return library_jobs::runJob<T>(
        m_hub, *this, place.folder, place.dir, std::move(job),
        [](DocumentLibrary& library, const LibraryJobNotes& notes, const QString& dir,
           const std::optional<QString>& folder) {
            for (const QString& kept : notes.kept)
                emit library.unreadableFileKept(kept);
            if (!notes.rebuiltIds.isEmpty())
                library.noteRebuilt(Place{dir, folder}, notes.rebuiltIds);
        });
}

void logLibrary(const QString& text);
// The message of the exception being handled.
QString caughtText();

// ---- For file jobs (they run on the file thread).

LibraryIndex readNoting(const QString& dir, const std::optional<QString>& folder,
                        const Timestamp& now, LibraryJobNotes& notes);
void writeIndex(const QString& dir, const LibraryIndex& index);
// A document id not yet taken in `dir`.
QString freeDocumentId(const QString& dir, const LibraryIndex& index, const Timestamp& now);
std::optional<DocumentMeta> findEntry(const LibraryIndex& index, const QString& id);
// Takes what a backend row knows of a document into a local entry.
void takeRowFields(DocumentMeta& entry, const DocumentMeta& row);
// The row's document takes its fields and time in the index (an entry is added when there is
// none), newest first again.
void adoptRow(LibraryIndex& index, const DocumentMeta& row);

// Outbox marks of a document's writes, made in the file job of the local change. Without a
// mark (no outbox, nobody signed in) nothing is kept. A mark that cannot be written is logged
// and the local change stands.
using OutboxMark = std::optional<LibraryOutboxMark>;
// The content of the save at `savedAt` (and the entry with it) is to be sent.
void markSaved(const OutboxMark& mark, const QString& id, const std::optional<QString>& folder,
               const Timestamp& savedAt);
// The entry's name, icon or folder is to be sent; `folder` is where the document is now.
void markEntryChanged(const OutboxMark& mark, const QString& id,
                      const std::optional<QString>& folder);
void markRemoved(const OutboxMark& mark, const QString& id);

} // namespace tavora::notes
