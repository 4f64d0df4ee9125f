#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/shared/data/repository/library_records.h"

namespace tavora {

// One set as the home's first screen shows it. Due counts depend on the day, so the cache keeps
// what lets them be counted on any day: the day each scheduled card is next due.
struct HomeCacheSet {
    QString id;
    QString name;
    QString emoji;
    std::uint32_t color = 0; // ARGB
    int cardCount = 0;
    int unscheduled = 0;               // never scheduled: due at once
    std::vector<std::int32_t> dueDays; // the others' review days (Julian), in card order
    bool receivedCopy = false;         // a copy of someone else's set, not worked on together
    std::optional<QString> sharedMode;

    bool operator==(const HomeCacheSet&) const = default;
};

// The figures of the home's first screen, derived from the library file and kept beside it, so
// that the home paints while the library still parses. The library stays the truth: the cache is
// ignored unless it was written for the library file as it is now and for the same account.
struct HomeCache {
    std::optional<QString> userId;
    QList<HomeCacheSet> sets; // library order

    bool operator==(const HomeCache&) const = default;
};

// What ties a cache to one state of the library file: cheap to take at start, and changed by
// every write (a write renames a new file into place).
struct LibraryFingerprint {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    QByteArray edges; // digest of the first and last 4 KiB

    bool operator==(const LibraryFingerprint&) const = default;
};

namespace homecache {

// Caps on what is read back; the cache comes from disk like any file.
inline constexpr qsizetype kMaxFileBytes = 64 * 1024 * 1024;
inline constexpr int kMaxSets = 100'000;
inline constexpr qsizetype kMaxCards = 5'000'000; // over all sets
inline constexpr int kMaxTextBytes = 4096;

QString pathFor(const QString& libraryPath);
HomeCache of(const std::optional<QString>& userId, const LibraryRecords& records);
// None when the file is missing or cannot be read. Blocks.
std::optional<LibraryFingerprint> fingerprint(const QString& libraryPath);

QByteArray encode(const HomeCache& cache, const LibraryFingerprint& library);
// None when the bytes are truncated, oversized or malformed, or were written for another library
// file state or another account.
std::optional<HomeCache> decode(QByteArrayView bytes, const LibraryFingerprint& library,
                                const std::optional<QString>& userId);

// Writes the cache for the library file as it is on disk now, through a temporary file and a
// rename. Blocks: run it in the library file hub's queue, right after the library's write.
// Logs one line and returns false on failure.
bool write(const QString& libraryPath, const HomeCache& cache);
// The cache beside the library when it is fresh for `userId`; none otherwise (quietly when
// there is none). Blocks: call it off the window's thread.
std::optional<HomeCache> read(const QString& libraryPath, const std::optional<QString>& userId);

} // namespace homecache

} // namespace tavora
