/*
 * Turns the bytes of a delimited text file into card drafts, and the drafts into card records.
 * readCsvCards runs the csv reader, passes its rows to draftsFromRows and copies the reader's
 * findings into the result, where isFormatError and formatErrorDetail look at them. csvRecords is
 * a separate later step that joins image drafts with the chosen pictures. The caller must build
 * that picture hash with imageKey, because the lookup uses the same key. Nothing is kept between
 * calls.
 */
#include "csv_card_import.h"

namespace tavora::sets {

namespace {

// Trims white space and the byte-order mark at both ends.
QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Both title lists are compared with lower-cased fields, so an entry with a capital letter would
// never match.
const QStringList kQuestionTitles{QStringLiteral("question"), QStringLiteral("front"),
                                  QStringLiteral("term"), QStringLiteral("word"),
                                  QStringLiteral("prompt")};
const QStringList kAnswerTitles{QStringLiteral("answer"),     QStringLiteral("back"),
                                QStringLiteral("definition"), QStringLiteral("meaning"),
                                QStringLiteral("response"),   QStringLiteral("translation")};

} // namespace

bool isHeaderRow(const QStringList& fields)
{
    if (fields.size() < 2)
        return false;
    // Both titles must match: "Term,Definition" is a header, but "Term,a word" stays a card.
    return kQuestionTitles.contains(trimmed(fields[0]).toLower()) &&
           kAnswerTitles.contains(trimmed(fields[1]).toLower());
}

bool hasImageExtension(const QString& name)
{
    const QString lower = name.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".webp"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

bool hasImageLines(const QList<CsvCardDraft>& drafts)
{
    for (const CsvCardDraft& draft : drafts)
        if (draft.imageFileName)
            return true;
    return false;
}

CsvCards draftsFromRows(const QList<QStringList>& rows)
{
    CsvCards out;
    bool first = true;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& field : row)
            fields << trimmed(field);
        if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); }))
            continue;
        // The first row that is not blank uses up this check, header or not. Blank rows above a
        // header therefore do not hide it, and a title row further down becomes an ordinary card.
        if (first) {
            first = false;
            if (isHeaderRow(fields)) {
                out.skippedHeader = true;
                continue;
            }
        }
        if (fields.size() < 2 || fields[0].isEmpty() || fields[1].isEmpty())
            continue;
        CsvCardDraft draft;
        draft.answer = fields[1];
        // Options keep their order but lose blanks, repeats and the answer: "2+2;4;3;5;4" gives
        // the answer 4 and the options 3 and 5. The comparison is case-sensitive.
        for (qsizetype i = 2; i < fields.size(); ++i) {
            const QString& option = fields[i];
            if (option.isEmpty() || option == draft.answer || draft.options.contains(option))
                continue;
            draft.options << option;
        }
        // The name is kept as written, folder and case included; imageKey reduces it only at
        // lookup.
        if (hasImageExtension(fields[0]))
            draft.imageFileName = fields[0];
        else
            draft.question = fields[0];
        out.drafts << draft;
    }
    return out;
}

CsvCards readCsvCards(QByteArrayView bytes)
{
    const csv::ReadResult read = csv::read(bytes);
    if (!read.ok()) {
        CsvCards failed;
        failed.error = read.error;
        failed.errorLine = read.errorLine;
        return failed;
    }
    CsvCards cards = draftsFromRows(read.rows);
    // An open quote does not empty the drafts, so callers have to ask isFormatError before they
    // use them.
    cards.openQuote = read.openQuote;
    return cards;
}

bool isFormatError(const CsvCards& cards)
{
    return cards.error != csv::ReadError::None || cards.openQuote;
}

QString formatErrorDetail(const CsvCards& cards)
{
    // A read error takes precedence; the open quote is described only when there is none.
    switch (cards.error) {
    case csv::ReadError::Binary:
        return QStringLiteral("not a text file");
    case csv::ReadError::NotUtf8:
        return QStringLiteral("not UTF-8 text (line %1)").arg(cards.errorLine);
    case csv::ReadError::None:
        break;
    }
    return cards.openQuote ? QStringLiteral("a quoted field is never closed") : QString();
}

QString imageKey(const QString& pathOrName)
{
    // "Images/Cat.PNG" becomes "cat.png". Files of the same name in different folders share one
    // key.
    return pathOrName.section(u'/', -1).toLower();
}

QList<CardRecord> csvRecords(const QList<CsvCardDraft>& drafts,
                             const QHash<QString, CardAttachment>& imagesByLowerName)
{
    QList<CardRecord> records;
    for (const CsvCardDraft& draft : drafts) {
        CardRecord record{.question = draft.question,
                          .answer = draft.answer,
                          .attachments = {},
                          .options = draft.options,
                          .table = std::nullopt};
        if (draft.imageFileName) {
            const auto found = imagesByLowerName.constFind(imageKey(*draft.imageFileName));
            if (found != imagesByLowerName.constEnd())
                record.attachments << *found;
        }
        records << record;
    }
    return records;
}

} // namespace tavora::sets
