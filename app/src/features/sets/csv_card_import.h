#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/csv.h"
#include "src/shared/data/repository/library_changes.h"

// Cards from a delimited text file: a question, an answer, then multiple-choice options per
// record; a question naming an image file becomes a picture card.
namespace tavora::sets {

struct CsvCardDraft {
    QString question; // empty for an image line
    QString answer;
    QStringList options;
    std::optional<QString> imageFileName;

    bool operator==(const CsvCardDraft&) const = default;
};

struct CsvCards {
    QList<CsvCardDraft> drafts;
    bool skippedHeader = false;
    csv::ReadError error = csv::ReadError::None;
    int errorLine = 0;
};

// Reads and parses a whole file.
CsvCards readCsvCards(QByteArrayView bytes);
// Records as the reader gives them; a first record of column titles is skipped.
CsvCards draftsFromRows(const QList<QStringList>& rows);
// "Question,Answer", "Front;Back", "Term|Definition" and the like.
bool isHeaderRow(const QStringList& fields);
bool hasImageExtension(const QString& name);
bool hasImageLines(const QList<CsvCardDraft>& drafts);

// What to tell the user about a file that could not be read; empty when it was read.
QString readFailureText(const CsvCards& cards);

// The records to add, in draft order. An image line takes the chosen image of its file name
// (compared in lower case, the last path part); an image line without its image is left out.
struct CsvRecords {
    QList<CardRecord> records;
    int skippedImageLines = 0;
};
CsvRecords csvRecords(const QList<CsvCardDraft>& drafts,
                      const QHash<QString, CardAttachment>& imagesByLowerName);
// The key under which a chosen or named image is looked up.
QString imageKey(const QString& pathOrName);

} // namespace tavora::sets
