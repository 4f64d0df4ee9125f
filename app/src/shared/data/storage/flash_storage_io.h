#pragma once

#include <QString>

#include "src/shared/data/storage/flash_storage.h"

namespace tavora {

class LibraryFileHub;

// The library file of an engine whose application-support folder is `appSupport`, normalised.
QString libraryFilePath(const QString& appSupport);

// Reads the library file at `path` as FileFlashStorage does, mapped into memory. Blocks.
FlashReadResult readFlashFile(const QString& path);

// The library file "flash_store.json" in the engine's application-support directory. It
// keeps no state of its own: the path is worked out anew for every call, and every write
// goes through the process's LibraryFileHub, so the windows of one process take turns.
// Its own writes carry `this` as the writer in LibraryFileHub::fileWritten.
class FileFlashStorage final : public FlashStorage {
    Q_OBJECT
public:
    explicit FileFlashStorage(LibraryPlace place, QObject* parent = nullptr);
    ~FileFlashStorage() override;

    QCoro::Task<FlashReadResult> read() override;
    QCoro::Task<std::optional<QString>> keepCorruptCopy() override;

    // The normalised path of the file (as LibraryFileHub reports it).
    QString filePath() const;

protected:
    QCoro::Task<WriteResult> writeProduced(std::function<FileContent()> produce,
                                           WriteMode mode) override;

private:
    LibraryFileHub& hub() { return m_place.hub; }

    LibraryPlace m_place;
};

} // namespace tavora
