/*
 * Reads pasted or imported CSV text into card drafts or into name and answer pairs for media
 * files, and maps a media name to a path within a chosen folder. Plain cards use a detected
 * delimiter, while the media functions split at commas only. Rows that can't be used are skipped
 * without an error, so a caller sees them only as a shorter list.
 */
#include "composer_csv.h"

#include <QDir>
#include <QFileInfo>

#include "src/core/csv.h"

namespace tavora::cards::composer_csv {

namespace {

// Endings must be in lower case here: endsWithAny lowers the name but not the ending.
const QStringList kImageEndings = {QStringLiteral(".png"), QStringLiteral(".jpg"),
                                   QStringLiteral(".jpeg"), QStringLiteral(".webp")};
const QStringList kAudioEndings = {QStringLiteral(".m4a"), QStringLiteral(".mp3"),
                                   QStringLiteral(".aiff"), QStringLiteral(".wav")};

bool endsWithAny(const QString& name, const QStringList& endings)
{
    const QString lower = name.toLower();
    return std::any_of(endings.begin(), endings.end(),
                       [&lower](const QString& ending) { return lower.endsWith(ending); });
}

bool isInside(const QString& path, const QString& folder)
{
    // The slash keeps a sibling with the same beginning out: "/a/media2/x" doesn't start with
    // "/a/media/". The folder itself doesn't count as inside.
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

std::optional<AttachmentType> mediaType(const QString& name)
{
    if (endsWithAny(name, kImageEndings))
        return AttachmentType::image;
    if (endsWithAny(name, kAudioEndings))
        return AttachmentType::audio;
    return std::nullopt;
}

bool containsMediaPaths(const QString& text)
{
    for (const QStringList& row : csv::parse(text, u','))
        if (row.size() > 1 && mediaType(row.first().trimmed()))
            return true;
    return false;
}

QList<CardDraft> parseCards(const QString& text)
{
    QList<CardDraft> drafts;
    for (const QStringList& row : csv::parse(text, csv::detectDelimiter(text))) {
        if (row.size() < 2)
            continue;
        const QString question = row[0].trimmed();
        const QString answer = row[1].trimmed();
        if (question.isEmpty() || answer.isEmpty())
            continue;
        CardDraft draft;
        draft.question = question;
        draft.answer = answer;
        QStringList wrong;
        for (qsizetype i = 2; i < row.size(); ++i) {
            const QString option = row[i].trimmed();
            // Repeats are dropped after trimming and with case respected. The row Q,A,B,A,C,B
            // leaves B and C.
            if (!option.isEmpty() && option != answer && !wrong.contains(option))
                wrong.append(option);
        }
        if (!wrong.isEmpty()) {
            // The right answer goes first. Other code relies on option 0 being the correct choice.
            draft.options = QStringList{answer} + wrong;
            draft.mode = AnswerMode::mcq;
        }
        drafts.append(draft);
    }
    return drafts;
}

QList<MediaLine> mediaLines(const QString& text)
{
    QList<MediaLine> lines;
    for (const QStringList& row : csv::parse(text, u',')) {
        if (row.size() < 2)
            continue;
        // The text may hold unquoted commas: everything after the name is the answer.
        QString answer = row.mid(1).join(u',').trimmed();
        // Removes one pair of quotes still standing around the joined text. The size check matters
        // for a lone quote, which both starts and ends the text and would give a negative length.
        if (answer.size() >= 2 && answer.startsWith(u'"') && answer.endsWith(u'"'))
            answer = answer.sliced(1, answer.size() - 2);
        if (!answer.isEmpty())
            lines.append({row.first().trimmed(), answer});
    }
    return lines;
}

std::optional<QString> resolveMediaPath(const QString& folder, const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'~'))
        return std::nullopt;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath resolves ".." in the text alone, so "sub/../c.png" stays in the folder and
    // "../secret.png" fails the check below, whether or not the file exists.
    const QString path = QDir::cleanPath(root + u'/' + name);
    if (!isInside(path, root))
        return std::nullopt;
    const QFileInfo file(path);
    // The text check can't see links, so an existing file is compared again by its real location.
    // The root is resolved too, as the folder may itself be reached through a link. A name with no
    // file behind it still returns its path.
    if (file.exists()) {
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (realRoot.isEmpty() || !isInside(file.canonicalFilePath(), realRoot))
            return std::nullopt;
    }
    return path;
}

} // namespace tavora::cards::composer_csv
