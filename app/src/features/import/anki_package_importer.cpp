#include "anki_package_importer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "anki_field_text.h"
#include "src/core/json.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::import {

namespace {

const QString kCollection21 = QStringLiteral("collection.anki21");
const QString kCollection2 = QStringLiteral("collection.anki2");
const QString kCollection21b = QStringLiteral("collection.anki21b");
const QString kMediaList = QStringLiteral("media");

QString sizeText(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr qint64 kGiB = 1024 * kMiB;
    if (bytes >= kGiB && bytes % kGiB == 0)
        return QString::number(bytes / kGiB) + QStringLiteral(" GB");
    return QString::number((bytes + kMiB - 1) / kMiB) + QStringLiteral(" MB");
}

// Each part of the package is read through its own opening, whose inflation budget is that
// part's: a part that unpacks to more stops there, before more is written, in its own words.
ZipLimits partBudget(const AnkiImportLimits& limits, qint64 bytes)
{
    ZipLimits zip;
    zip.maxInflatedBytes = bytes;
    zip.maxEntries = limits.maxEntries;
    return zip;
}

AnkiImportError databaseTooLarge(const AnkiImportLimits& limits)
{
    return AnkiImportError(QStringLiteral("The deck's database unpacks to more than %1 and was "
                                          "not imported.")
                               .arg(sizeText(limits.maxDatabaseBytes))
                               .toStdString());
}

AnkiImportError mediaTooLarge(qint64 budget)
{
    return AnkiImportError(
        QStringLiteral("The deck's media unpack to more than %1 and were not imported.")
            .arg(sizeText(budget))
            .toStdString());
}

// Note file name -> archive entry.
QHash<QString, QString> readMediaMap(ZipArchive& zip, qint64 maxBytes)
{
    QHash<QString, QString> map;
    if (!zip.contains(kMediaList))
        return map;
    const AnkiImportError tooLarge("The package's media list is too large.");
    if (zip.declaredSize(kMediaList) > maxBytes)
        throw tooLarge;
    QByteArray bytes;
    try {
        bytes = zip.read(kMediaList);
    } catch (const ZipLimitError&) {
        throw tooLarge;
    }
    const std::optional<Json> json = tryParseJson(bytes);
    if (!json || !json->is_object())
        throw AnkiImportError("The package's media list is not valid.");
    for (const auto& [entry, name] : json->items()) {
        if (!name.is_string())
            throw AnkiImportError("The package's media list is not valid.");
        map.insert(toQString(name), QString::fromStdString(entry));
    }
    return map;
}

// Packages from newer versions carry a placeholder "collection.anki2" beside the real,
// compressed collection, so the compressed one is looked for first.
QString collectionEntry(const ZipArchive& zip)
{
    if (zip.contains(kCollection21))
        return kCollection21;
    if (zip.contains(kCollection21b))
        throw AnkiImportError(
            "This deck uses Anki's newer format. In Anki, re-export the deck with \"Support "
            "older Anki versions\" enabled, then try again.");
    if (zip.contains(kCollection2))
        return kCollection2;
    throw AnkiImportError("No Anki database found inside the .apkg file.");
}

struct NoteSources {
    QString question;
    QString answer;
};

// The package's media, unpacked once each into files named by the app, never by the archive.
class MediaFiles {
public:
    MediaFiles(ZipArchive& zip, qint64 budget, QHash<QString, QString> map, QString folder)
        : m_zip(zip), m_budget(budget), m_map(std::move(map)), m_folder(std::move(folder))
    {
    }

    // The unpacked file of a note's media name, or none when the package lacks it.
    std::optional<QString> fileFor(const QString& name)
    {
        const auto entry = m_map.constFind(name);
        if (entry == m_map.constEnd() || !m_zip.contains(*entry))
            return std::nullopt;
        if (const auto done = m_unpacked.constFind(*entry); done != m_unpacked.constEnd())
            return *done;
        // A file that says it will not fit is refused before it is written.
        if (m_zip.declaredSize(*entry) > m_budget - m_zip.inflatedBytes())
            throw mediaTooLarge(m_budget);
        const QString file =
            QDir(m_folder).filePath(QStringLiteral("media_%1").arg(m_unpacked.size()));
        try {
            m_zip.extractTo(*entry, file);
        } catch (const ZipLimitError&) {
            throw mediaTooLarge(m_budget);
        } catch (const ZipError&) {
            m_unpacked.insert(*entry, QString());
            return std::nullopt;
        }
        m_unpacked.insert(*entry, file);
        return file;
    }

private:
    ZipArchive& m_zip;
    qint64 m_budget;
    QHash<QString, QString> m_map;
    QString m_folder;
    QHash<QString, QString> m_unpacked; // entry -> file; empty when it could not be unpacked
};

QCoro::Task<> collectMedia(const QString& field, AttachmentSide side, MediaFiles& media,
                           FlashRepository& repository, QList<CardAttachment>& attachments)
{
    const std::pair<QStringList, AttachmentType> kinds[] = {
        {anki_text::soundNames(field), AttachmentType::audio},
        {anki_text::imageNames(field), AttachmentType::image},
    };
    for (const auto& [names, type] : kinds) {
        for (const QString& name : names) {
            const std::optional<QString> file = media.fileFor(name);
            if (!file || file->isEmpty())
                continue;
            try {
                attachments.append(co_await repository.saveAttachment(name, side, *file, type));
            } catch (const std::exception&) {
                // Only this attachment is lost; the card keeps its text.
            }
        }
    }
}

} // namespace

QCoro::Task<QList<AnkiCardData>> importAnkiFile(QString path, FlashRepository& repository,
                                                QString tempRoot, AnkiImportLimits limits)
{
    // Private and unique: two imports never share or remove each other's files.
    QDir().mkpath(tempRoot);
    QTemporaryDir folder(QDir(tempRoot).filePath(QStringLiteral("anki_XXXXXX")));
    if (!folder.isValid())
        throw AnkiImportError("A temporary folder for the import could not be made.");

    QHash<QString, QString> mediaMap;
    QString databaseEntry;
    {
        ZipArchive listing(path, partBudget(limits, limits.maxMediaListBytes));
        mediaMap = readMediaMap(listing, limits.maxMediaListBytes);
        databaseEntry = collectionEntry(listing);
    }
    const QString databaseFile = folder.filePath(QStringLiteral("collection.db"));
    {
        ZipArchive database(path, partBudget(limits, limits.maxDatabaseBytes));
        if (database.declaredSize(databaseEntry) > limits.maxDatabaseBytes)
            throw databaseTooLarge(limits);
        try {
            database.extractTo(databaseEntry, databaseFile);
        } catch (const ZipLimitError&) {
            throw databaseTooLarge(limits);
        }
    }
    ZipArchive mediaZip(path, partBudget(limits, limits.maxMediaBytes));
    MediaFiles media(mediaZip, limits.maxMediaBytes, std::move(mediaMap), folder.path());

    QList<NoteSources> notes;
    {
        AnkiCollection collection(databaseFile, limits.collection);
        collection.forEachNote([&notes](const QString& fields) {
            const QStringList parts = fields.split(QChar(0x1f));
            if (parts.size() >= 2)
                notes.append({parts.at(0), parts.at(1)});
        });
    }
    // The media come next: the database and the media never take their budgets at once.
    QFile::remove(databaseFile);

    QList<AnkiCardData> cards;
    for (const NoteSources& note : std::as_const(notes)) {
        AnkiCardData card;
        co_await collectMedia(note.question, AttachmentSide::question, media, repository,
                              card.attachments);
        co_await collectMedia(note.answer, AttachmentSide::answer, media, repository,
                              card.attachments);
        card.question = anki_text::stripHtml(note.question);
        card.answer = anki_text::stripHtml(note.answer);
        if (!card.question.isEmpty() || !card.answer.isEmpty() || !card.attachments.isEmpty())
            cards.append(std::move(card));
    }
    co_return cards;
}

} // namespace tavora::import
