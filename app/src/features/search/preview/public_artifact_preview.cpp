/*
 * Loads one publication for a preview page: load() fetches its record, downloads the file it
 * points to and has a worker read it under a budget suited to its type. The result is a room, a
 * folder, a study site or a single item; any failure becomes an error text instead. The object
 * signals a change when the record arrives, when reading starts and when loading ends, and checks
 * that it still exists after each wait. The free functions turn records and notes into titles,
 * labels, count chips and preview lines.
 */
#include "public_artifact_preview.h"

#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <exception>

#include "src/core/log.h"
#include "src/core/timestamp.h"
#include "src/features/notes/export/document_bundle_import.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/storage/background_reading.h"
#include "src/shared/models/notes/persistence_service.h"

namespace tavora::search {

namespace {

constexpr int kMaxPreviewLines = 6;
// Deeper JSON than the notes model ever writes is not walked.
constexpr int kMaxPreviewWalkDepth = 128;

// Walks depth first and appends to the shared list, so the lines come in the order the document is
// iterated. Only strings under the listed keys count; a string directly inside an array is
// ignored. For {"title":"A  b","children":[{"text":"A b"}]} the result is the single line "A b",
// because white space is collapsed before duplicates are compared.
void collectPreviewLines(const Json& value, QStringList& lines, int depth)
{
    // The root has depth 0, so values down to depth 128 are still read. The same line limit is
    // tested again inside both loops, so that a long document is not iterated to its end once six
    // lines are found.
    if (lines.size() >= kMaxPreviewLines || depth > kMaxPreviewWalkDepth)
        return;
    if (value.is_array()) {
        for (const Json& element : value) {
            collectPreviewLines(element, lines, depth + 1);
            if (lines.size() >= kMaxPreviewLines)
                return;
        }
        return;
    }
    if (!value.is_object())
        return;
    static const QRegularExpression whiteRuns(QStringLiteral("\\s+"));
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        if (it->is_string()) {
            if (key == "text" || key == "title" || key == "code" || key == "latex" ||
                key == "caption") {
                const QString line =
                    toQString(*it).replace(whiteRuns, QStringLiteral(" ")).trimmed();
                // At most five lines are held at this point, so the linear search stays cheap.
                if (!line.isEmpty() && !lines.contains(line))
                    lines.append(line);
            }
        } else {
            collectPreviewLines(*it, lines, depth + 1);
        }
        if (lines.size() >= kMaxPreviewLines)
            return;
    }
}

// Rethrows to recover the exception's type. The pointer must not be null, which load() ensures by
// calling this only after it has caught something.
QString errorText(const std::exception_ptr& caught)
{
    try {
        std::rethrow_exception(caught);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

// What the worker made of the downloaded file: plain data for the page.
struct ReadPublication {
    // readPublication() fills exactly one member: room and folder match their types, a note gives
    // a site or an item, and any other type gives an item.
    std::optional<PublicRoomBundlePreview> room;
    std::optional<PublicFolderBundlePreview> folder;
    std::optional<PublicationItem> item;
    std::optional<PublishedStudySite> site;
};

// Runs on the worker and touches no preview object; everything it needs comes in as arguments. An
// exception from a reader passes through to the awaiting load().
ReadPublication readPublication(const QByteArray& bytes, const QString& type,
                                const std::optional<QString>& name,
                                const std::optional<QString>& updatedAt, ReadBudget& budget)
{
    ReadPublication read;
    if (type == u"room") {
        read.room = parseRoomBundle(bytes, budget);
    } else if (type == u"folder") {
        read.folder = parseFolderBundle(bytes, budget);
    } else if (type != u"note") {
        const PublicFolderPreviewItem single = previewSingleArtifact(bytes, name, type, budget);
        // Only these four values are carried over; the context, emoji and colour a set may have
        // are dropped here.
        read.item = PublicationItem{single.type, single.title, single.count, single.previewLines};
    } else {
        PublishedNote note = readPublishedNote(bytes, name.value_or(QString()), updatedAt, budget);
        read.site = std::move(note.site);
        read.item = std::move(note.item);
    }
    return read;
}

// Must agree with the reader that readPublication() picks for the type. Single files other than
// notes use the folder limits.
ReadLimits readLimitsFor(const QString& type)
{
    if (type == u"room")
        return roomReadLimits();
    if (type == u"note")
        return notes::exporting::DocumentBundleService::bundleReadLimits();
    return folderReadLimits();
}

// Not a coroutine: the job's captures are made outside any coroutine frame.
QCoro::Task<ReadPublication> readPublicationInBackground(std::shared_ptr<ReadControl> control,
                                                         QByteArray bytes, QString type,
                                                         std::optional<QString> name,
                                                         std::optional<QString> updatedAt)
{
    // The budget is taken from the control now, before the control is moved into runReading()
    // below. The job is mutable because reading draws on its captured budget.
    std::function<ReadPublication()> job =
        [bytes, type, name, updatedAt, budget = control->budget(readLimitsFor(type))]() mutable {
            return readPublication(bytes, type, name, updatedAt, budget);
        };
    return runReading<ReadPublication>(std::move(control), std::move(job));
}

} // namespace

bool isCompactPreviewWidth(int width)
{
    return width < kCompactPreviewWidth;
}

// The file address becomes the value of one query parameter. A part such as "?a=1&b=2" turns into
// "%3Fa%3D1%26b%3D2" and so cannot add parameters of its own.
QUrl companionRoomUrl(const QUrl& fileUrl)
{
    QUrl address;
    address.setScheme(QStringLiteral("vazovirazeva"));
    address.setHost(QStringLiteral("import-room"));
    // Fully encoded, so that the file address's own "&", "=" and "#" stay inside the value.
    address.setQuery(QStringLiteral("url=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(fileUrl.toString())),
                     QUrl::StrictMode);
    return address;
}

// An empty name in the record counts as no name, so the hint still applies; the hint also serves
// while no record has arrived.
QString publicationTitle(const std::optional<Json>& record, const QString& titleHint)
{
    if (record)
        if (const auto name = looseString(*record, "name"); name && !name->isEmpty())
            return *name;
    if (!titleHint.isEmpty())
        return titleHint;
    return QStringLiteral("Published study material");
}

QString publicationContentType(const Json& record)
{
    return looseString(record, "content_type").value_or(QStringLiteral("folder"));
}

// Types without a label of their own, such as a single set, are shown as a folder.
PublicationKind publicationKind(const QString& contentType)
{
    if (contentType == u"note")
        return {QStringLiteral("Public note"), QStringLiteral("article")};
    if (contentType == u"mindmap")
        return {QStringLiteral("Public mindmap"), QStringLiteral("account_tree")};
    if (contentType == u"room")
        return {QStringLiteral("Public learning room"), QStringLiteral("school")};
    return {QStringLiteral("Public folder"), QStringLiteral("folder")};
}

// The chips follow the order of this table, not that of the record. For
// {"rooms":0,"notes":2.9,"sets":1} they are "1 deck" and "2 notes": fractions are cut off and
// anything below one is left out.
QStringList publicationCountChips(const Json& itemCounts)
{
    static constexpr std::pair<const char*, const char*> kKinds[] = {{"sets", " deck"},
                                                                     {"notes", " note"},
                                                                     {"mindmaps", " mindmap"},
                                                                     {"rooms", " room"},
                                                                     {"exhibits", " exhibit"}};
    QStringList chips;
    if (!itemCounts.is_object())
        return chips;
    for (const auto& [key, noun] : kKinds) {
        const auto found = itemCounts.find(key);
        if (found == itemCounts.end() || !found->is_number())
            continue;
        const double value = std::trunc(found->get<double>());
        // Counts past any real library are a damaged row, not a number to print.
        if (!std::isfinite(value) || value < 1 || value > 1e12)
            continue;
        // The range check has to come before this cast, since converting a double that does not
        // fit the integer is undefined behaviour.
        const auto count = static_cast<qint64>(value);
        chips << QString::number(count) + QString::fromLatin1(noun) +
                     (count == 1 ? QString() : QStringLiteral("s"));
    }
    return chips;
}

QStringList notePreviewLines(const Json& document)
{
    QStringList lines;
    collectPreviewLines(document, lines, 0);
    return lines;
}

// Nothing is fetched here; the work starts with load().
PublicArtifactPreview::PublicArtifactPreview(QString id, QString titleHint,
                                             PublicationSource source, QObject* parent)
    : QObject(parent), m_id(std::move(id)), m_titleHint(std::move(titleHint)),
      m_source(std::move(source))
{
}

// Stops a reading nobody will see. A suspended load() later finds its guarded pointer null and
// returns without touching members.
PublicArtifactPreview::~PublicArtifactPreview()
{
    cancelReading();
}

// There is a control only from the end of the download until the reading is over, so at other
// times this does nothing. The control is not cleared here; load() does that when it resumes.
void PublicArtifactPreview::cancelReading()
{
    if (m_reading)
        m_reading->cancel();
}

QString PublicArtifactPreview::contentType() const
{
    return m_record ? publicationContentType(*m_record) : QStringLiteral("folder");
}

// An absent path and an empty one are treated alike, and load() reports both as a missing export.
std::optional<QString> PublicArtifactPreview::storagePath() const
{
    if (!m_record)
        return std::nullopt;
    auto path = looseString(*m_record, "storage_path");
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

// Without a record no action is offered, while a failed load keeps its record and so still offers
// the download. Remix needs the study site that only a finished load provides. The visibility
// switch needs a room, a signed-in user and an owner with the same id.
PreviewActions PublicArtifactPreview::actions(const std::optional<QString>& signedInUserId) const
{
    PreviewActions shown;
    if (!m_record)
        return shown;
    const bool room = looseString(*m_record, "content_type") == QStringLiteral("room");
    shown.openInMindmap = room;
    shown.download = true;
    shown.remix = m_site.has_value();
    const auto owner = looseString(*m_record, "user_id");
    shown.roomVisibility = room && signedInUserId && owner && *owner == *signedInUserId;
    return shown;
}

// Works once per object: a second call returns at once, even after a failure. Every wait and every
// signal but the last is followed by a check of the guarded pointer, because the object may be
// destroyed meanwhile and its members must not be used then.
QCoro::Task<> PublicArtifactPreview::load()
{
    if (m_started)
        co_return;
    // Set before the first wait, so that a call made while the record is being fetched does not
    // start a second load.
    m_started = true;
    QPointer<PublicArtifactPreview> alive(this);
    std::exception_ptr failure;
    std::optional<QString> failureText;
    try {
        auto fetching = m_source.fetchRecord(m_id);
        std::optional<Json> record = co_await fetching;
        if (!alive)
            co_return;
        if (!record || !record->is_object()) {
            failureText = kUnavailableText;
        } else {
            // Stored before the signal, so the page can show title, kind and actions while the
            // file is still downloading.
            m_record = std::move(record);
            emit changed();
            if (!alive)
                co_return;
            const auto path = storagePath();
            if (!path) {
                failureText = kMissingExportText;
            } else {
                // Selects the cap, 104,857,600 bytes for a room and 209,715,200 for other types,
                // and later the reader and its limits.
                const QString type = contentType();
                // Capped while it arrives: a huge file never sits in memory whole.
                const qint64 cap = type == u"room" ? kRoomBundleMaxBytes : kFolderBundleMaxBytes;
                QByteArray bytes;
                try {
                    auto downloading = m_source.download(*path, cap);
                    bytes = co_await downloading;
                } catch (const BackendError& error) {
                    // Only the size refusal gets a text of its own; other backend errors go on to
                    // the outer handler with their own message.
                    if (error.code() != u"too_large")
                        throw;
                    throw BundleError(type == u"room" ? kRoomTooLargeText : kFolderTooLargeText);
                }
                if (!alive)
                    co_return;
                // Files from outside are read on a worker, within a deadline, and can be
                // cancelled: a hostile one never holds the window.
                m_reading = std::make_shared<ReadControl>(m_source.readTime);
                // The control already exists when this signal goes out, so a slot that destroys
                // the object still finds a reading to cancel.
                emit changed();
                if (!alive)
                    co_return;
                // The control is shared with the reading, which therefore does not depend on this
                // object's lifetime. The bytes are passed as a copy because a study site keeps
                // them below.
                auto reading = readPublicationInBackground(m_reading, bytes, type,
                                                           looseString(*m_record, "name"),
                                                           looseString(*m_record, "updated_at"));
                ReadPublication read = co_await reading;
                if (!alive)
                    co_return;
                m_reading.reset();
                m_room = std::move(read.room);
                m_folder = std::move(read.folder);
                m_item = std::move(read.item);
                m_site = std::move(read.site);
                if (m_site)
                    m_bundleBytes = bytes;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // An exception from a wait skips the checks inside the try block, so the object may already be
    // gone here.
    if (!alive)
        co_return;
    m_reading.reset();
    if (failure)
        failureText = errorText(failure);
    // All results are cleared so that an error never appears beside half a preview. The record
    // stays, and the title and content type can still be read from it.
    if (failureText) {
        m_error = failureText;
        m_site.reset();
        m_bundleBytes.clear();
        m_item.reset();
        m_folder.reset();
        m_room.reset();
        logLine(LogKind::Failure, QStringLiteral("[Public preview] ") + *failureText);
    }
    m_loading = false;
    // Nothing is used after this signal, so a slot may destroy the object without a further check.
    emit changed();
}

// Returns a site when the note decodes and has a study site, and otherwise an item. A note that
// cannot be decoded still gives an item with its title, but without count or lines.
PublishedNote readPublishedNote(const QByteArray& bytes, const QString& name,
                                const std::optional<QString>& updatedAt, ReadBudget& budget)
{
    PublishedNote note;
    auto decoded = notes::exporting::DocumentBundleService::decodeForPreview(bytes, budget);
    if (decoded) {
        if (auto config = decoded->studySite()) {
            PublishedStudySite site;
            site.config = std::move(*config);
            for (auto it = decoded->assetBytes.cbegin(); it != decoded->assetBytes.cend(); ++it)
                site.assets.insert(it.key(), it.value());
            site.revisionId = decoded->manifestRevisionId;
            // The date inside the bundle wins, and the record's date is used only when the bundle
            // has none. If that text does not parse, the date is left as it was.
            if (decoded->manifestGeneratedAt) {
                site.date = decoded->manifestGeneratedAt->toQDateTime();
            } else if (updatedAt) {
                if (const auto parsed = Timestamp::parse(*updatedAt))
                    site.date = parsed->toQDateTime();
            }
            // The pages are moved out, so this must come after everything else taken from the
            // decoded note; the return below keeps the item code from reading the emptied list.
            site.pages = std::make_shared<const notes::DocumentPages>(std::move(decoded->pages));
            note.site = std::move(site);
            return note;
        }
    }
    PublicationItem item;
    item.type = QStringLiteral("note");
    item.title = name.isEmpty() ? QStringLiteral("Untitled") : name;
    if (decoded) {
        item.count = static_cast<qint64>(decoded->pages.size());
        // The pages are encoded and parsed again so that the general JSON walk can collect their
        // lines. This has to happen before they are disposed of, and if parsing fails the item
        // keeps its page count.
        if (const auto document = tryParseJson(notes::PersistenceService::encode(decoded->pages)))
            item.lines = notePreviewLines(*document);
        // The pages of a note shown as a tile are not kept.
        for (notes::DocumentPageData& page : decoded->pages)
            page.dispose();
    }
    note.item = std::move(item);
    return note;
}

} // namespace tavora::search
