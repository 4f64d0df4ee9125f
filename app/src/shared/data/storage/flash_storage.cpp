/*
 * Holds what the file stores share: memory for a file's bytes that can be given back during
 * parsing, the two write() forms that both end in writeProduced(), and the helpers that encode a
 * large library. A produce function can encode its lists with runSlicesInParallel() and join the
 * pieces with jsonObjectContent(), which yields the parts of a FileContent.
 */
#include "src/shared/data/storage/flash_storage.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/storage/flash_storage_io.h"

namespace tavora {

std::optional<QString> FlashReadResult::text() const
{
    if (status != Status::Read || !isUtf8)
        return std::nullopt;
    return decodeUtf8Strict(bytes);
}

// mmap refuses a length of zero, so an empty file still maps one byte; the destructor must unmap
// by the same rule.
ReleasableBytes::ReleasableBytes(std::size_t length)
    // Populated at once: one call instead of a page fault for each page the read fills.
    : m_length(length),
      m_address(::mmap(nullptr, std::max<std::size_t>(length, 1), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0))
{
    // MAP_FAILED is not a null pointer. Turned into one here, it lets data() and the checks below
    // test for null.
    if (m_address == MAP_FAILED)
        m_address = nullptr;
}

ReleasableBytes::~ReleasableBytes()
{
    if (m_address)
        ::munmap(m_address, std::max<std::size_t>(m_length, 1));
}

void ReleasableBytes::release(std::size_t end)
{
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    // Rounded down to whole pages, because the page holding `end` still has unread bytes: with
    // pages of 4096, an end of 10000 gives back 8192 bytes.
    const std::size_t stop = std::min(end, m_length) / page * page;
    if (m_address && stop > 0) {
        ::madvise(m_address, stop, MADV_DONTNEED);
        // Set only when pages really went, so an end within the first page leaves the content
        // whole and isReleased() false.
        m_released.store(true);
    }
}

void FlashReadResult::release(qsizetype end) const
{
    // A negative end would become a huge size_t and give back everything.
    if (releasable && end > 0)
        releasable->release(std::size_t(end));
}

bool FlashReadResult::isReleased() const
{
    return releasable && releasable->isReleased();
}

FlashStorage::~FlashStorage() = default;

QCoro::Task<WriteResult> FlashStorage::write(std::function<FileContent()> produce, WriteMode mode)
{
    return writeProduced(std::move(produce), mode);
}

QCoro::Task<WriteResult> FlashStorage::write(QByteArray text)
{
    return writeProduced([text = std::move(text)] { return text; }, WriteMode::always);
}

void runSlicesInParallel(int slices, const std::function<void(int slice)>& work, bool inParallel)
{
    if (slices <= 0)
        return;
    struct Shared {
        std::atomic<int> next{0};
        int done = 0;
        QMutex mutex;
        QWaitCondition allDone;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    // A helper that starts after every slice was taken touches neither `work` nor the
    // caller's frame: it only sees that no slice is left.
    const auto drain = [shared, &work, slices] {
        for (int slice = shared->next.fetch_add(1); slice < slices;
             slice = shared->next.fetch_add(1)) {
            std::exception_ptr error;
            try {
                work(slice);
            } catch (...) {
                // Kept rather than thrown on: the slice must still be counted below, or the caller
                // would wait forever.
                error = std::current_exception();
            }
            const QMutexLocker lock(&shared->mutex);
            if (error && !shared->error)
                shared->error = error;
            // Counted only after work() returned, so once the count is full no thread uses `work`
            // or the caller's frame.
            if (++shared->done == slices)
                shared->allDone.wakeAll();
        }
    };
    // The calling thread is one of the workers: ten slices on eight cores start seven helpers, a
    // single slice none.
    const int helpers = inParallel ? std::min(slices, QThread::idealThreadCount()) - 1 : 0;
    for (int i = 0; i < helpers; ++i)
        QThreadPool::globalInstance()->start(drain);
    drain();
    QMutexLocker lock(&shared->mutex);
    // No slice is left to take here, but helpers may still be running theirs.
    while (shared->done < slices)
        shared->allDone.wait(&shared->mutex);
    if (shared->error)
        std::rethrow_exception(shared->error);
}

FileContent jsonObjectContent(std::vector<std::pair<std::string, JsonPieces>> members)
{
    FileContent content;
    std::vector<std::string>& parts = content.parts;
    parts.emplace_back("{");
    for (auto& [key, pieces] : members) {
        // Only the brace is in `parts` before the first member. Members a and b with values 1 and
        // 2 give the parts {, "a":, 1, ,"b":, 2 and }.
        std::string head = parts.size() > 1 ? "," : "";
        head += dumpJson(Json(key));
        head += ':';
        parts.push_back(std::move(head));
        for (std::string& piece : pieces)
            parts.push_back(std::move(piece));
    }
    parts.emplace_back("}");
    return content;
}

LibraryPlace libraryPlaceOf(EngineContext& engine)
{
    return {engine.process().get<LibraryFileHub>(), engine.clock(), engine.paths().appSupport};
}

std::unique_ptr<FlashStorage> createFlashStorage(LibraryPlace place)
{
    logLine(LogKind::Info,
            QStringLiteral("Using local storage for caching. Cloud sync handled by SupabaseSync."));
    return std::make_unique<FileFlashStorage>(std::move(place));
}

} // namespace tavora
