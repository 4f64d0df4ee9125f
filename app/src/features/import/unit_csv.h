#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "src/shared/models/flash_entities.h"

// A course unit kept as a folder: CSV files of vocabulary beside the pictures and sounds their
// lines name. Lines are "question,answer"; a question that names a media file becomes that
// file on the question side.
namespace tavora::import::unit_csv {

class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line's card before its media is stored. With `mediaPath`, the question is empty and the
// file, labelled `mediaName`, is the question.
struct Line {
    QString question;
    QString answer;
    std::optional<QString> mediaPath;
    QString mediaName;
    AttachmentType mediaType = AttachmentType::image;
};

// Base names of the folder's own CSV files (not its subfolders'), in code-unit order.
QStringList csvFilesIn(const QString& folder);
// The deck name a file suggests: its name without the extension.
QString deckNameFor(const QString& fileName);
// The image or audio type a media file name's ending calls for.
std::optional<AttachmentType> mediaTypeOf(const QString& name);
// The existing file `name` names inside `folder`, or none: absolute names, "..", and links that
// lead out of the folder are refused so a line cannot pull in any other file of the disk.
std::optional<QString> fileInside(const QString& folder, const QString& name);

// The file's non-blank records; throws ReadError when it cannot be read or is not UTF-8 text.
QList<QStringList> readRecords(const QString& path);
// The card a record makes, or none when the line is skipped.
std::optional<Line> lineOf(const QStringList& record, const QString& folder);

} // namespace tavora::import::unit_csv
