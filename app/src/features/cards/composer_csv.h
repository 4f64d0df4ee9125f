#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "card_draft.h"

// The composer's CSV imports without widgets: plain rows of question, answer and options, and
// media CSVs whose first column names an image or audio file in a folder the user picked.
namespace tavora::cards::composer_csv {

// Image or audio by the name's ending; none for other names.
std::optional<AttachmentType> mediaType(const QString& name);

// True when some line's first comma-separated cell names a media file.
bool containsMediaPaths(const QString& text);

// One draft per usable row: a row needs a question and an answer; further cells become the
// wrong choices of a multiple-choice draft (empty ones and repeats of the answer left out).
QList<CardDraft> parseCards(const QString& text);

struct MediaLine {
    QString name; // the first cell
    QString text; // the rest of the line
};
// Lines with a name and a non-empty text.
QList<MediaLine> mediaLines(const QString& text);

// The file `name` inside `folder`; none for absolute names and names that lead out of it
// (through "..", or a link that points elsewhere).
std::optional<QString> resolveMediaPath(const QString& folder, const QString& name);

} // namespace tavora::cards::composer_csv
