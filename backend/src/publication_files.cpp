/*
 * Turns a stored file into newline-separated text and refuses a publication write when the
 * database finds a blocked phrase in it. PublicationFileCheck::check reads the object from
 * storage, bundleTexts chooses between archive and single file, and both ways end in addTextsOf,
 * which appends to one Texts buffer. That buffer and the inflation budget are passed by reference
 * down the archive recursion, so their limits hold for the file as a whole. Going past a limit
 * surfaces as BundleTooLarge, which check turns into a 413.
 */
#include "publication_files.h"

#include "database.h"
#include "database_pool.h"
#include "http.h"
#include "storage_api.h"
#include "zip_reader.h"

#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavora::backend {

namespace {

const QString kPublicArtifactsBucket = QStringLiteral("public-artifacts");

// Entries the App shows as pictures, sounds, videos or documents of their own, never as text.
bool isMediaName(const QString& name)
{
    // Suffixes stand here in lower case and without the dot, because the lookup lowercases what
    // follows the last dot: big.PNG is found as png.
    static const QSet<QString> kMedia{
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("avif"),
        QStringLiteral("bmp"),  QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("ico"),
        QStringLiteral("svg"),  QStringLiteral("mp3"),  QStringLiteral("m4a"),
        QStringLiteral("aac"),  QStringLiteral("wav"),  QStringLiteral("ogg"),
        QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("flac"),
        QStringLiteral("mp4"),  QStringLiteral("m4v"),  QStringLiteral("mov"),
        QStringLiteral("webm"), QStringLiteral("mkv"),  QStringLiteral("avi"),
        QStringLiteral("pdf"),  QStringLiteral("ttf"),  QStringLiteral("otf"),
        QStringLiteral("woff"), QStringLiteral("woff2")};
    // A dot counts only after the last slash. In a.png/readme the dot is at 1 and the slash at 5,
    // so the entry has no suffix and is read as text. With neither, both are -1 and the strict
    // comparison fails.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > name.lastIndexOf(u'/') && kMedia.contains(name.mid(dot + 1).toLower());
}

bool isUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the input an error, instead of keeping it
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the conversion to QString is what runs it, so hasError has nothing
    // to report without this otherwise unused variable.
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The texts found so far, one per line. A line break joins no words of a phrase, so texts
// side by side never make one up between them.
class Texts {
public:
    explicit Texts(const BundleTextLimits& limits) : m_limits(limits) {}

    void add(std::string_view text)
    {
        // The 1 is the line break appended below. With a limit of 100, a first text of 99 bytes
        // fits and one of 100 throws, before the buffer has grown.
        if (m_bytes.size() + qint64(text.size()) + 1 > m_limits.maxTextBytes) {
            throw BundleTooLarge();
        }
        const qsizetype from = m_bytes.size();
        m_bytes.append(text.data(), qsizetype(text.size()));
        // The database takes no U+0000; as a line break it ends a text like any other.
        std::replace(m_bytes.begin() + from, m_bytes.end(), '\0', '\n');
        m_bytes.append('\n');
    }

    // Moves the buffer out, so it is called after the last add.
    QByteArray take() { return std::move(m_bytes); }

private:
    const BundleTextLimits& m_limits;
    QByteArray m_bytes;
};

// A JSON text's string values (not its keys), bounded in depth; the parser keeps its own
// stack, so no nesting reaches this thread's.
class StringValues : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit StringValues(int maxDepth) : m_maxDepth(maxDepth) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    // Values are collected here and not passed on at once, because the parse can still fail later,
    // and then the raw bytes are used in their place.
    bool string(string_t& value) override
    {
        m_values.push_back(std::move(value));
        return true;
    }
    bool binary(binary_t&) override { return true; }
    // Returning false ends the parse as failed. With a maximum of 4, the fifth open bracket takes
    // m_depth to 5, and addTextsOf falls back to plain text.
    bool start_object(std::size_t) override { return ++m_depth <= m_maxDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override { return ++m_depth <= m_maxDepth; }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

    std::vector<std::string>& values() { return m_values; }

private:
    int m_maxDepth;
    int m_depth = 0;
    std::vector<std::string> m_values;
};

void addTextsOf(const QByteArray& bytes, Texts& texts, const BundleTextLimits& limits)
{
    // Comes before the parse, since a failed parse adds the raw bytes, which must be text by then.
    if (!isUtf8(bytes)) {
        return;
    }
    StringValues values(limits.maxJsonDepth);
    if (nlohmann::json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &values)) {
        for (const std::string& value : values.values()) {
            texts.add(value);
        }
    } else {
        texts.add(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
}

void addArchiveTexts(const QByteArray& file, int depth, qint64& budget, Texts& texts,
                     const BundleTextLimits& limits)
{
    try {
        ZipReader archive(file, limits.maxEntries);
        for (const QString& name : archive.names()) {
            // Tested before the read, so skipped entries take nothing from the budget.
            if (name.endsWith(u'/') || isMediaName(name)) {
                continue;
            }
            QByteArray entry;
            try {
                entry = archive.read(name, budget);
            } catch (const ZipReader::Unreadable&) {
                continue; // the App cannot open it either
            }
            // Decided by the content and not the name, so a note bundle is recognised whatever its
            // suffix.
            if (ZipReader::isArchive(entry)) {
                // A folder export holds note bundles; nothing deeper is opened by the App.
                if (depth == 0) {
                    addArchiveTexts(entry, depth + 1, budget, texts, limits);
                }
                continue;
            }
            addTextsOf(entry, texts, limits);
        }
    } catch (const ZipReader::Unreadable&) {
        // Not an archive that opens: nothing in it is shown.
    } catch (const ZipReader::OverBudget&) {
        // A BundleTooLarge from Texts::add or from the inner call matches neither handler and
        // passes through unchanged.
        throw BundleTooLarge();
    }
}

} // namespace

QByteArray bundleTexts(const QByteArray& file, const BundleTextLimits& limits)
{
    Texts texts(limits);
    if (ZipReader::isArchive(file)) {
        qint64 budget = limits.maxInflatedBytes;
        addArchiveTexts(file, 0, budget, texts, limits);
    } else {
        addTextsOf(file, texts, limits);
    }
    return texts.take();
}

PublicationFileCheck::PublicationFileCheck(DatabasePool& pool, StorageApi& storage,
                                           BundleTextLimits limits)
    : m_pool(pool), m_storage(storage), m_limits(limits)
{
}

void PublicationFileCheck::check(const QString& table, const QJsonArray& rows,
                                 const std::optional<QString>& user) const
{
    if (!user || (table != QLatin1String("public_artifacts") &&
                  table != QLatin1String("public_artifact_revisions"))) {
        return;
    }
    // Rows naming the same path share one read and one phrase check.
    QSet<QString> checked;
    for (const QJsonValue& row : rows) {
        const QString path = row.toObject().value(QStringLiteral("storage_path")).toString();
        // The first path segment is the owner's id. A row without a storage_path gives an empty
        // segment, which differs from a non-empty user id.
        if (path.section(u'/', 0, 0) != *user || checked.contains(path)) {
            continue;
        }
        checked.insert(path);
        const std::optional<StorageApi::StoredObject> file =
            m_storage.readObject(kPublicArtifactsBucket, path);
        if (!file) {
            continue;
        }
        QByteArray texts;
        try {
            texts = bundleTexts(file->bytes, m_limits);
        } catch (const BundleTooLarge&) {
            throw HttpError(413, QStringLiteral("54000"),
                            QStringLiteral("This export is too large to check against the "
                                           "Community Guidelines."));
        }
        if (texts.isEmpty()) {
            continue;
        }
        // The cast to text spells a boolean out as true, which the comparison below expects;
        // PostgreSQL's plain output would be t.
        const SqlResult found = m_pool.connection().exec(
            QStringLiteral("select publishing.holds_blocked_phrase($1)::text as hit"),
            {QString::fromUtf8(texts)});
        if (found.text(0, u"hit") == u"true") {
            throw HttpError(400, QStringLiteral("P0001"),
                            QStringLiteral("This export conflicts with the Community Guidelines."));
        }
    }
}

} // namespace tavora::backend
