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
    bool openQuote = false;
};

// Reads and parses a whole file.
CsvCards readCsvCards(QByteArrayView bytes);
// Records as the reader gives them; a first record of column titles is skipped.
CsvCards draftsFromRows(const QList<QStringList>& rows);
// "Question,Answer", "Front;Back", "Term|Definition" and the like.
bool isHeaderRow(const QStringList& fields);
bool hasImageExtension(const QString& name);
bool hasImageLines(const QList<CsvCardDraft>& drafts);

inline constexpr auto kInvalidCsvText = "Invalid CSV — check column headers and formatting.";
inline constexpr auto kCsvImportFailedText = "Import failed — try a different file.";

// A file that is not the text it should be: not text at all, not UTF-8, or a quoted field
// that never closes (which would swallow every line after it).
bool isFormatError(const CsvCards& cards);
// What the log says about a format error; empty when there is none.
QString formatErrorDetail(const CsvCards& cards);

// The records to add, in draft order. An image line takes the chosen image of its file name
// (compared in lower case, the last path part); without one it becomes a card with an empty
// question and no attachment.
QList<CardRecord> csvRecords(const QList<CsvCardDraft>& drafts,
                             const QHash<QString, CardAttachment>& imagesByLowerName);
// The key under which a chosen or named image is looked up.
QString imageKey(const QString& pathOrName);

} // namespace tavora::sets
