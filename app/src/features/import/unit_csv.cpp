/*
 * Finds a unit folder's CSV files and turns their records into card data, storing nothing itself.
 * A caller takes a name from csvFilesIn, gives the full path to readRecords and passes the records
 * one by one to lineOf with the same folder. A file that cannot be read throws, while an unusable
 * line only yields nothing.
 */
#include "unit_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "src/core/csv.h"

namespace tavora::import::unit_csv {

QStringList csvFilesIn(const QString& folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().toLower().endsWith(QStringLiteral(".csv")))
            names.append(entry.fileName());
    }
    // Code-unit order puts "Unit10.csv" before "Unit2.csv" and capitals before small letters.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QStringView(a) < QStringView(b); });
    return names;
}

QString deckNameFor(const QString& fileName)
{
    // Only the last ending goes: "unit.1.csv" gives "unit.1", and a file called ".csv" gives an
    // empty name.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

std::optional<AttachmentType> mediaTypeOf(const QString& name)
{
    const QString lower = name.toLower();
    for (const char* ending : {".png", ".jpg", ".jpeg", ".webp"}) {
        if (lower.endsWith(QLatin1String(ending)))
            return AttachmentType::image;
    }
    for (const char* ending : {".m4a", ".mp3", ".aiff", ".wav"}) {
        if (lower.endsWith(QLatin1String(ending)))
            return AttachmentType::audio;
    }
    return std::nullopt;
}

std::optional<QString> fileInside(const QString& folder, const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'\\'))
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(QDir(folder).filePath(name));
    // The canonical path has links and ".." resolved and is empty for a missing file, so
    // "pics/../a.png" passes if it ends up inside the folder.
    const QString resolved = file.canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() || !file.isFile())
        return std::nullopt;
    // The added slash keeps "/data/unit10/a.png" from counting as inside "/data/unit1".
    if (!resolved.startsWith(root + u'/'))
        return std::nullopt;
    return resolved;
}

QList<QStringList> readRecords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError(
            QStringLiteral("%1 could not be read.").arg(QFileInfo(path).fileName()).toStdString());
    const csv::ReadResult read = csv::read(file.readAll(), u',');
    switch (read.error) {
    case csv::ReadError::Binary:
        throw ReadError("the file is not a text file.");
    case csv::ReadError::NotUtf8:
        throw ReadError(
            QStringLiteral("line %1 is not valid UTF-8.").arg(read.errorLine).toStdString());
    case csv::ReadError::None:
        break;
    }
    QList<QStringList> records;
    for (const QStringList& record : read.rows) {
        // A record of several empty fields is kept and counted here; lineOf drops it later for its
        // empty answer.
        if (!record.join(QString()).trimmed().isEmpty() || record.size() > 1)
            records.append(record);
    }
    return records;
}

std::optional<Line> lineOf(const QStringList& record, const QString& folder)
{
    if (record.size() < 2)
        return std::nullopt;
    Line line;
    line.question = record.constFirst().trimmed();
    // Further commas belong to the answer: the fields "cat", "gato", "felino" give the answer
    // "gato,felino".
    line.answer = record.mid(1).join(u',').trimmed();
    if (line.answer.isEmpty())
        return std::nullopt;
    if (const std::optional<AttachmentType> type = mediaTypeOf(line.question)) {
        line.mediaPath = fileInside(folder, line.question);
        // A question that ends like a media file but resolves to none drops the whole line, so no
        // card shows a bare file name.
        if (!line.mediaPath)
            return std::nullopt;
        line.mediaType = *type;
        line.mediaName = QFileInfo(line.question).fileName();
        line.question.clear();
    }
    return line;
}

} // namespace tavora::import::unit_csv
