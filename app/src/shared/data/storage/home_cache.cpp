/*
 * Condenses the library's sets into a small binary file beside the library file and gives it back
 * only while it still matches that file and the account. Writing takes a fingerprint of the
 * library on disk, encodes it with the cache and renames a temporary file into place. Reading
 * takes a new fingerprint and lets the decoder compare it before any set is read. Encoder and
 * decoder walk the same fields in the same order, so they must be changed together and kVersion
 * raised with them. No state is kept between calls, and a cache that fails a check is dropped
 * whole.
 */
#include "src/shared/data/storage/home_cache.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/core/log.h"
#include "src/core/text.h"

namespace tavora::homecache {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'H', 'C'};
// A file with another version is ignored rather than converted; the next cache write replaces it.
constexpr std::uint32_t kVersion = 1;
constexpr qsizetype kEdgeBytes = 4096;
// These are bits of one byte: a received copy that also has a shared mode is stored as 3. Another
// flag needs the next free bit and must be added to the mask in readSet.
constexpr std::uint8_t kReceivedCopy = 1;
constexpr std::uint8_t kHasSharedMode = 2;
// QDate's years 1 to 9999.
constexpr std::int32_t kFirstDay = 1721426;
constexpr std::int32_t kLastDay = 5373484;

// Mixes the bytes in one after another, so their order matters as well as their values. The
// multiplication wraps around in unsigned arithmetic, which is well defined.
std::uint64_t checksum(QByteArrayView bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // The cast to an unsigned byte comes first because char may be signed: 0xC3 would
        // otherwise widen to a negative number and flip the upper bits of the hash too.
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

class Output {
public:
    void raw(const void* data, qsizetype size)
    {
        m_bytes.append(static_cast<const char*>(data), size);
    }
    // Writes the lowest byte first whatever the machine's own order, so 0x12345678 becomes 78 56
    // 34 12. Negative values go through their unsigned counterpart bit for bit, and Input::number
    // turns them back.
    template <typename T>
    void number(T value)
    {
        unsigned char bytes[sizeof(T)];
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        raw(bytes, sizeof(T));
    }
    void text(const QString& value)
    {
        QByteArray utf8 = value.toUtf8();
        // Input::text rejects longer texts, and one of them would cost the whole cache, so it is
        // shortened here. The cut steps back over continuation bytes (10xxxxxx) to keep characters
        // whole: for a four-byte emoji starting at offset 4094 it moves from 4096 to 4094.
        if (utf8.size() > kMaxTextBytes) {
            qsizetype cut = kMaxTextBytes;
            while (cut > 0 && (std::uint8_t(utf8[cut]) & 0xC0) == 0x80)
                --cut;
            utf8.truncate(cut);
        }
        number(std::uint32_t(utf8.size()));
        raw(utf8.constData(), utf8.size());
    }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads with bounds: any read past the end, and any cap broken, fails the whole input.
class Input {
public:
    // Keeps only a view, so the bytes must outlive this object.
    explicit Input(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    void fail() { m_ok = false; }

    // Failure sticks: after one bad read every later one returns nothing, so callers may read
    // several fields and check ok() once. The size is compared with what is left instead of being
    // added to the position, so a huge size cannot overflow.
    QByteArrayView take(qsizetype size)
    {
        if (!m_ok || size < 0 || size > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        const QByteArrayView part = m_bytes.sliced(m_at, size);
        m_at += size;
        return part;
    }
    template <typename T>
    T number()
    {
        const QByteArrayView bytes = take(sizeof(T));
        // After a failed take the view is empty and must not be indexed.
        if (!m_ok)
            return T{};
        std::make_unsigned_t<T> bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= std::make_unsigned_t<T>(std::uint8_t(bytes[qsizetype(i)])) << (8 * i);
        return static_cast<T>(bits);
    }
    QString text()
    {
        const auto size = number<std::uint32_t>();
        // The length is checked against the cap before any byte is taken. Text that is not strict
        // UTF-8 fails the whole input, not just this field.
        if (size > std::uint32_t(kMaxTextBytes)) {
            m_ok = false;
            return {};
        }
        const QByteArrayView bytes = take(qsizetype(size));
        if (!m_ok)
            return {};
        std::optional<QString> decoded = decodeUtf8Strict(bytes);
        if (!decoded)
            m_ok = false;
        return decoded.value_or(QString());
    }
    // Compares in 64 bits, before narrowing to int, so a stored value above the int range cannot
    // turn negative and slip under the cap. A failed count is 0, which keeps loops and allocations
    // that use it empty.
    int count(std::int64_t cap)
    {
        const auto value = number<std::uint32_t>();
        if (std::int64_t(value) > cap)
            m_ok = false;
        return m_ok ? int(value) : 0;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

void writeFingerprint(Output& out, const LibraryFingerprint& library)
{
    out.number(library.size);
    out.number(library.modifiedNs);
    out.number(library.inode);
    out.number(std::uint32_t(library.edges.size()));
    out.raw(library.edges.constData(), library.edges.size());
}

bool sameFingerprint(Input& in, const LibraryFingerprint& library)
{
    LibraryFingerprint stored;
    stored.size = in.number<std::int64_t>();
    stored.modifiedNs = in.number<std::int64_t>();
    stored.inode = in.number<std::uint64_t>();
    const auto edges = in.number<std::uint32_t>();
    // The digest made by fingerprint() has 32 bytes; a longer length than this limit is refused
    // before the bytes are taken.
    if (edges > 64) {
        in.fail();
        return false;
    }
    stored.edges = in.take(qsizetype(edges)).toByteArray();
    return in.ok() && stored == library;
}

// `cardsLeft` is the allowance shared by all sets: each set may claim at most what the earlier
// ones left, and an accepted set reduces it by its card count.
bool readSet(Input& in, HomeCacheSet& set, qsizetype& cardsLeft)
{
    set.id = in.text();
    set.name = in.text();
    set.emoji = in.text();
    set.color = in.number<std::uint32_t>();
    set.cardCount = in.count(cardsLeft);
    set.unscheduled = in.count(set.cardCount);
    const auto flags = in.number<std::uint8_t>();
    // A bit this code does not know means the fields after it cannot be relied on, so the input
    // fails.
    if ((flags & ~(kReceivedCopy | kHasSharedMode)) != 0)
        in.fail();
    set.receivedCopy = flags & kReceivedCopy;
    if (flags & kHasSharedMode)
        set.sharedMode = in.text();
    const int scheduled = in.count(set.cardCount);
    // Each card is either scheduled or not, so 3 cards with 1 unscheduled need exactly 2 days.
    // This is settled before the resize, which keeps the allocation within the card allowance.
    if (!in.ok() || set.id.isEmpty() || scheduled + set.unscheduled != set.cardCount)
        return false;
    cardsLeft -= set.cardCount;
    set.dueDays.resize(std::size_t(scheduled));
    // Taking all the days at once needs a single bounds check; the loop then reads four bytes per
    // day, lowest first, as Output::number wrote them.
    const QByteArrayView days = in.take(qsizetype(scheduled) * 4);
    if (!in.ok())
        return false;
    for (int i = 0; i < scheduled; ++i) {
        const auto* at = reinterpret_cast<const unsigned char*>(days.data()) + 4 * i;
        const auto day = std::int32_t(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                      std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24);
        if (day < kFirstDay || day > kLastDay)
            return false;
        set.dueDays[std::size_t(i)] = day;
    }
    return true;
}

void logIgnored(const char* why)
{
    logLine(LogKind::Discard, QStringLiteral("Home cache ignored: ") + QLatin1String(why));
}

} // namespace

// Appends to the full name, so "flash_store.json" gives "flash_store.json.home". Being in the
// library's own folder, the cache and its temporary file can be renamed within one file system.
QString pathFor(const QString& libraryPath)
{
    return libraryPath + QStringLiteral(".home");
}

HomeCache of(const std::optional<QString>& userId, const LibraryRecords& records)
{
    HomeCache cache;
    cache.userId = userId;
    cache.sets.reserve(records.sets.size());
    for (const FlashSet& set : records.sets) {
        HomeCacheSet entry;
        entry.id = set.id;
        entry.name = set.name;
        entry.emoji = set.emoji;
        entry.color = set.color;
        entry.cardCount = int(set.cards.size());
        entry.dueDays.reserve(std::size_t(set.cards.size()));
        for (const FlashCard& card : set.cards) {
            // Each card adds either a day or one to `unscheduled`, which gives the sum readSet
            // insists on. The time of day is dropped, and two cards due on one day give two
            // entries.
            if (card.nextReviewDate)
                entry.dueDays.push_back(std::int32_t(card.nextReviewDate->date().toJulianDay()));
            else
                ++entry.unscheduled;
        }
        // A set whose origin is its own id is not a copy. The mode is compared without regard to
        // case and a missing one counts as empty, so a foreign origin with "view" or no mode is a
        // copy, while "Collaborate" is not.
        entry.receivedCopy =
            set.originSharedId && *set.originSharedId != set.id &&
            set.sharedMode.value_or(QString()).toLower() != QStringLiteral("collaborate");
        entry.sharedMode = set.sharedMode;
        cache.sets.append(std::move(entry));
    }
    return cache;
}

// Size, time, inode and contents are all taken through one descriptor, so they describe the same
// file even if a rename puts another in its place meanwhile.
std::optional<LibraryFingerprint> fingerprint(const QString& libraryPath)
{
    const int fd = ::open(QFile::encodeName(libraryPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<LibraryFingerprint> result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        LibraryFingerprint found;
        found.size = std::int64_t(info.st_size);
        found.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        found.inode = std::uint64_t(info.st_ino);
        // The buffer has a fixed half for each end and zeros where the file is shorter. Of 10000
        // bytes, 0 to 4095 and 5904 to 9999 are read; of 100 bytes, both halves hold the same 100.
        // An empty file still gets a fingerprint.
        QByteArray edges(2 * kEdgeBytes, '\0');
        const qsizetype head = std::min<qsizetype>(kEdgeBytes, found.size);
        const qsizetype tailAt = std::max<qsizetype>(0, found.size - kEdgeBytes);
        const ssize_t gotHead = ::pread(fd, edges.data(), std::size_t(head), 0);
        const ssize_t gotTail =
            ::pread(fd, edges.data() + kEdgeBytes, std::size_t(found.size - tailAt), tailAt);
        // Fewer bytes than fstat promised, as when the file shrinks in between, give no
        // fingerprint at all.
        if (gotHead == head && gotTail == found.size - tailAt) {
            found.edges = QCryptographicHash::hash(edges, QCryptographicHash::Sha256);
            result = std::move(found);
        }
    }
    ::close(fd);
    return result;
}

QByteArray encode(const HomeCache& cache, const LibraryFingerprint& library)
{
    Output out;
    out.raw(kMagic, sizeof kMagic);
    out.number(kVersion);
    writeFingerprint(out, library);
    out.number(std::uint8_t(cache.userId ? 1 : 0));
    if (cache.userId)
        out.text(*cache.userId);
    out.number(std::uint32_t(cache.sets.size()));
    for (const HomeCacheSet& set : cache.sets) {
        out.text(set.id);
        out.text(set.name);
        out.text(set.emoji);
        out.number(set.color);
        out.number(std::uint32_t(set.cardCount));
        out.number(std::uint32_t(set.unscheduled));
        out.number(std::uint8_t((set.receivedCopy ? kReceivedCopy : 0) |
                                (set.sharedMode ? kHasSharedMode : 0)));
        if (set.sharedMode)
            out.text(*set.sharedMode);
        out.number(std::uint32_t(set.dueDays.size()));
        for (const std::int32_t day : set.dueDays)
            out.number(day);
    }
    // The checksum is worked out before its own bytes are appended, so it covers everything from
    // the magic on; decode splits off the last 8 bytes to match.
    out.number(checksum(out.bytes()));
    return std::move(out.bytes());
}

std::optional<HomeCache> decode(QByteArrayView bytes, const LibraryFingerprint& library,
                                const std::optional<QString>& userId)
{
    // At least 12 bytes, the magic and the checksum, are needed for the two slices below to stay
    // in range.
    if (bytes.size() > kMaxFileBytes || bytes.size() < qsizetype(sizeof kMagic) + 8)
        return std::nullopt;
    const QByteArrayView body = bytes.first(bytes.size() - 8);
    Input trailer(bytes.last(8));
    if (trailer.number<std::uint64_t>() != checksum(body))
        return std::nullopt;
    Input in(body);
    // The order matters: the fingerprint is read only once the version shows that the layout is
    // the known one.
    if (in.take(sizeof kMagic) != QByteArrayView(kMagic, sizeof kMagic) ||
        in.number<std::uint32_t>() != kVersion || !sameFingerprint(in, library))
        return std::nullopt;
    HomeCache cache;
    if (in.number<std::uint8_t>() != 0)
        cache.userId = in.text();
    // No account matches only no account, so a cache written while signed out is not shown to a
    // signed-in user, nor the reverse.
    if (!in.ok() || cache.userId != userId)
        return std::nullopt;
    const int sets = in.count(kMaxSets);
    qsizetype cardsLeft = kMaxCards;
    cache.sets.reserve(sets);
    for (int i = 0; i < sets && in.ok(); ++i) {
        HomeCacheSet set;
        if (!readSet(in, set, cardsLeft))
            return std::nullopt;
        cache.sets.append(std::move(set));
    }
    // Bytes left over after the last set mean the layout was not what it claimed to be.
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return cache;
}

// The fingerprint comes from the disk and the cache from the caller, and nothing here compares the
// two. The caller must see to it that no other library write falls between them, or old figures
// would pass as fresh.
bool write(const QString& libraryPath, const HomeCache& cache)
{
    const std::optional<LibraryFingerprint> library = fingerprint(libraryPath);
    if (!library) {
        logLine(LogKind::Warning, QStringLiteral("Home cache not written: no library file"));
        return false;
    }
    const QString path = pathFor(libraryPath);
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    const QByteArray bytes = encode(cache, *library);
    bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    // Closing flushes what QFile still buffers, so a full disk may show up only now. The error is
    // therefore checked after it and before the rename, which keeps a cut-off file from replacing
    // a good cache. std::rename is used because it replaces an existing target, which
    // QFile::rename refuses to do.
    file.close();
    written = written && file.error() == QFileDevice::NoError &&
              std::rename(QFile::encodeName(temporary).constData(),
                          QFile::encodeName(path).constData()) == 0;
    if (!written) {
        logLine(LogKind::Warning, QStringLiteral("Home cache not written: ") + file.errorString());
        QFile::remove(temporary);
    }
    return written;
}

std::optional<HomeCache> read(const QString& libraryPath, const std::optional<QString>& userId)
{
    QFile file(pathFor(libraryPath));
    if (!file.exists())
        return std::nullopt;
    const std::optional<LibraryFingerprint> library = fingerprint(libraryPath);
    if (!library) {
        logIgnored("no library file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        logIgnored("unreadable");
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        logIgnored("too large");
        return std::nullopt;
    }
    // Asks for one byte more than the cap, so a file that grew after the size check is still
    // noticed: decode turns down the extra byte.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    std::optional<HomeCache> cache = decode(bytes, *library, userId);
    if (!cache)
        logIgnored("stale or malformed");
    return cache;
}

} // namespace tavora::homecache
