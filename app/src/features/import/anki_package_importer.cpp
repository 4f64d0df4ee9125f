#include "anki_package_importer.h"

#include <QDir>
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

// Note file name -> archive entry.
QHash<QString, QString> readMediaMap(ZipArchive& zip)
{
    QHash<QString, QString> map;
    if (!zip.contains(kMediaList))
        return map;
    const std::optional<Json> json = tryParseJson(zip.read(kMediaList));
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
    MediaFiles(ZipArchive& zip, QHash<QString, QString> map, QString folder)
        : m_zip(zip), m_map(std::move(map)), m_folder(std::move(folder))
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
        const QString file =
            QDir(m_folder).filePath(QStringLiteral("media_%1").arg(m_unpacked.size()));
        try {
            m_zip.extractTo(*entry, file);
        } catch (const ZipLimitError&) {
            throw;
        } catch (const ZipError&) {
            m_unpacked.insert(*entry, QString());
            return std::nullopt;
        }
        m_unpacked.insert(*entry, file);
        return file;
    }

private:
    ZipArchive& m_zip;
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

    ZipArchive zip(path, limits.zip);
    MediaFiles media(zip, readMediaMap(zip), folder.path());
    const QString databaseFile = folder.filePath(QStringLiteral("collection.db"));
    zip.extractTo(collectionEntry(zip), databaseFile);

    QList<NoteSources> notes;
    {
        AnkiCollection collection(databaseFile, limits.collection);
        collection.forEachNote([&notes](const QString& fields) {
            const QStringList parts = fields.split(QChar(0x1f));
            if (parts.size() >= 2)
                notes.append({parts.at(0), parts.at(1)});
        });
    }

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
