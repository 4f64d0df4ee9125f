#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/core/json.h"
#include "src/core/json_output.h"
#include "src/core/timestamp.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

class Clock;
class EngineContext;

// Memory of its own for a file's bytes, which can be handed back page by page once they are
// read (FlashReadResult::release).
class ReleasableBytes {
public:
    explicit ReleasableBytes(std::size_t length);
    ~ReleasableBytes();
    ReleasableBytes(const ReleasableBytes&) = delete;
    ReleasableBytes& operator=(const ReleasableBytes&) = delete;

    char* data() const { return static_cast<char*>(m_address); } // nullptr when none was had
    std::size_t size() const { return m_length; }
    void release(std::size_t end);
    bool isReleased() const { return m_released.load(); }

private:
    std::size_t m_length;
    void* m_address;
    std::atomic<bool> m_released{false};
};

// What a read of the library file found. A file that cannot be read is an error the caller
// must act on (the library cannot start); content that is not UTF-8 is not: it is treated
// like unreadable JSON, so the caller keeps a copy and seeds instead of refusing to start.
struct FlashReadResult {
    enum class Status {
        Missing, // no file yet
        Read,    // bytes holds the whole file
        Failed,  // the file exists but could not be read; error says why
    };

    Status status = Status::Missing;
    QByteArray bytes;
    bool isUtf8 = false; // Read only: bytes are well-formed UTF-8
    QString error;
    QString path; // where it was read from, when a file was read
    // Set when `bytes` may be handed back (release()); it owns their memory.
    std::shared_ptr<ReleasableBytes> releasable;

    bool isMissing() const { return status == Status::Missing; }
    bool isRead() const { return status == Status::Read; }
    bool isFailed() const { return status == Status::Failed; }
    // The content as text; none unless it was read and is valid UTF-8.
    std::optional<QString> text() const;
    // Hands back the memory of the bytes before `end` once a reader is done with them, so that
    // a large file and what is built from it are not held at once. What was handed back reads
    // as zeros afterwards: a reader that must start over reads the file again.
    void release(qsizetype end) const;
    bool isReleased() const;
};

// The store of the library file's text. Results and signals arrive on the main thread.
class FlashStorage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FlashStorage() override;

    // The file's whole content, read off the event loop.
    virtual QCoro::Task<FlashReadResult> read() = 0;

    // Replaces the file's content. `produce` runs on a worker thread, so hand it a snapshot
    // of the data and let it do the encoding there; it returns a QByteArray or the parts of
    // a FileContent. Failures come back in the result.
    QCoro::Task<WriteResult> write(std::function<FileContent()> produce,
                                   WriteMode mode = WriteMode::always);
    QCoro::Task<WriteResult> write(QByteArray text);

    // Copies the current file beside it before a seeded library replaces an unreadable one:
    // signed out, that file is the only copy of the user's library. The new path, or none
    // when there is no file or the copy failed.
    virtual QCoro::Task<std::optional<QString>> keepCorruptCopy() = 0;

    // Reads the file, then runs `parse` on the result on a pool thread (a large library
    // would otherwise freeze the window while it is decoded and built). What `parse`
    // throws is rethrown to the caller. `parse` must not make QObjects meant for the
    // main thread.
    template <typename T>
    QCoro::Task<T> readAndParse(std::function<T(const FlashReadResult&)> parse)
    {
        FlashReadResult result = co_await read();
        auto parsing = parseInBackground<T>(std::move(parse), std::move(result));
        co_return co_await std::move(parsing);
    }

signals:
    // Another writer (another window of this process) replaced the file.
    void changedByOtherWriter(quint64 generation);

protected:
    virtual QCoro::Task<WriteResult> writeProduced(std::function<FileContent()> produce,
                                                   WriteMode mode) = 0;

private:
    template <typename T>
    static QCoro::Task<T> parseInBackground(std::function<T(const FlashReadResult&)> parse,
                                            FlashReadResult result)
    {
        return runInBackground<T>(
            [parse = std::move(parse), result = std::move(result)] { return parse(result); });
    }
};

// Where an engine keeps its library files, and what their writes are shared and timed by.
struct LibraryPlace {
    LibraryFileHub& hub; // the program's one writer of library files
    Clock& clock;
    QString appSupport; // the folder of the library file and the attachments
};
// The engine's place, for the composition code that makes the library's file classes.
LibraryPlace libraryPlaceOf(EngineContext& engine);

// The file store at `place`; logs which store is in use.
std::unique_ptr<FlashStorage> createFlashStorage(LibraryPlace place);

// Encoding a large library is most of a save's cost, and the records encode independently,
// so a save's produce function can encode the long lists on several threads with these.

// Runs work(0) ... work(slices - 1) on Qt's shared pool and on the calling thread, and
// returns when all have run; rethrows the first exception of any slice. The calling
// thread takes every slice no pool thread has started, so a busy pool only makes it slower.
// Without `inParallel` the calling thread runs them all, leaving the cores to others.
void runSlicesInParallel(int slices, const std::function<void(int slice)>& work,
                         bool inParallel = true);

// A JSON text in consecutive pieces, written without being joined (see FileContent).
using JsonPieces = std::vector<std::string>;

// The JSON array of `items`, each written by write(JsonOutput&, item, LocalZoneCache&), encoded
// in slices on several threads. Blocks: call it inside a write's produce function.
template <typename List, typename Write>
JsonPieces encodeArrayInParallel(const List& items, Write write, bool inParallel = true)
{
    const qsizetype count = qsizetype(items.size());
    constexpr qsizetype kPerSlice = 64;
    const int slices = int(std::min<qsizetype>((count + kPerSlice - 1) / kPerSlice, 256));
    std::vector<JsonPieces> written(static_cast<std::size_t>(slices));
    runSlicesInParallel(
        slices,
        [&](int slice) {
            const qsizetype begin = count * slice / slices;
            const qsizetype end = count * (slice + 1) / slices;
            JsonOutput out;
            LocalZoneCache zone;
            // No slice is empty: there are never more slices than items.
            if (slice > 0)
                out.raw(',');
            for (qsizetype i = begin; i < end; ++i) {
                if (i > begin)
                    out.raw(',');
                write(out, items[i], zone);
            }
            written[std::size_t(slice)] = out.takePieces();
        },
        inParallel);
    JsonPieces pieces{"["};
    for (JsonPieces& slice : written)
        std::move(slice.begin(), slice.end(), std::back_inserter(pieces));
    pieces.emplace_back("]");
    return pieces;
}

// The compact text of an object whose member values are ready JSON texts, in the given
// order; keys are escaped as dumpJson escapes them. The pieces are moved, not copied.
FileContent jsonObjectContent(std::vector<std::pair<std::string, JsonPieces>> members);

} // namespace tavora
