/*
 * Turns delimited bytes into rows of fields and rows back into text. Reading goes from raw bytes
 * through a binary check and strict decoding to text, then settles the delimiter and splits the
 * text in one pass over its characters. Writing quotes exactly those fields that the parser would
 * otherwise split or misread. The functions keep no state between calls, and failures come back as
 * values.
 */
#include "src/core/csv.h"

#include "src/core/text.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <utility>

namespace tavora::csv {

namespace {

// Delimiter counts outside quotes for each of the first `maxRecords` records.
QList<QHash<QChar, int>> sampleCounts(QStringView text, int maxRecords)
{
    QList<QHash<QChar, int>> records;
    QHash<QChar, int> current;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size() && records.size() < maxRecords; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // A doubled quote flips this twice and so changes nothing, which spares the sampler
            // any look-ahead.
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            // The LF of a CRLF arrives with nothing collected, so a pair ends one record and blank
            // lines add none.
            if (any)
                records.append(current);
            current.clear();
            any = false;
        } else {
            any = true;
            if (!quoted &&
                std::find(std::begin(kCandidateDelimiters), std::end(kCandidateDelimiters), c) !=
                    std::end(kCandidateDelimiters))
                ++current[c];
        }
    }
    // The last record may lack a line break; a quote left open ends here too.
    if (any && records.size() < maxRecords)
        records.append(current);
    return records;
}

} // namespace

// Scores each candidate by the largest number of sampled records that hold it equally often,
// ignoring records without it. In "front;back" and "Der Hund, klein;the dog" the semicolon occurs
// once in both and scores 2, the comma scores 1. Equal scores go to the higher total, then to the
// earlier candidate.
QChar detectDelimiter(QStringView text)
{
    const auto records = sampleCounts(text, 20);
    QChar best = u',';
    int bestAgreeing = 0;
    int bestTotal = 0;
    for (const QChar candidate : kCandidateDelimiters) {
        QHash<int, int> byCount;
        int total = 0;
        for (const auto& r : records) {
            const int n = r.value(candidate);
            total += n;
            if (n > 0)
                ++byCount[n];
        }
        int agreeing = 0;
        for (auto it = byCount.cbegin(); it != byCount.cend(); ++it)
            agreeing = std::max(agreeing, it.value());
        if (agreeing > bestAgreeing || (agreeing == bestAgreeing && total > bestTotal)) {
            best = candidate;
            bestAgreeing = agreeing;
            bestTotal = total;
        }
    }
    return bestAgreeing > 0 ? best : QChar(u',');
}

QList<QStringList> parse(QStringView text, QChar delimiter, bool* openQuote)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldQuoted = false;
    bool recordStarted = false; // blank lines hold nothing and make no record
    auto endField = [&] {
        row.append(std::exchange(field, QString()));
        fieldQuoted = false;
    };
    // A lone delimiter or an empty pair of quotes also starts a record, so ",," gives three empty
    // fields and "" gives one.
    auto endRecord = [&] {
        if (recordStarted) {
            endField();
            rows.append(std::exchange(row, QStringList()));
        }
        recordStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Comes before the tests for breaks and delimiters, so that both are plain text inside
        // quotes.
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                field.append(text[++i]);
            else
                quoted = false;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
            continue;
        }
        recordStarted = true;
        // A quote opens quoting only at the start of a field; in 5" floppy it stays as text.
        if (c == delimiter)
            endField();
        else if (c == u'"' && field.isEmpty() && !fieldQuoted)
            quoted = fieldQuoted = true;
        else
            field.append(c);
    }
    // Stores a last record that has no line break, including one whose quote never closed.
    endRecord();
    if (openQuote)
        *openQuote = quoted;
    return rows;
}

ReadResult read(QByteArrayView bytes, std::optional<QChar> delimiter)
{
    ReadResult result;
    // NUL is valid UTF-8, so decoding alone would let binary data through. Only the first 8192
    // bytes are searched.
    if (bytes.first(std::min<qsizetype>(bytes.size(), 8192)).contains('\0')) {
        result.error = ReadError::Binary;
        return result;
    }
    const auto text = decodeUtf8Strict(bytes);
    if (!text) {
        result.error = ReadError::NotUtf8;
        int line = 1;
        qsizetype start = 0;
        // An LF byte is never part of a multi-byte UTF-8 sequence, so each line can be checked
        // alone. For "a,b\nc,d\ncaf\xE9,x\n" the lines start at 0, 4 and 8, and the third one
        // fails. Breaks inside quotes count as well, so this is a line and not a record number.
        while (start <= bytes.size()) {
            qsizetype end = bytes.sliced(start).indexOf('\n');
            end = end < 0 ? bytes.size() : start + end;
            if (!isValidUtf8(bytes.sliced(start, end - start)))
                break;
            start = end + 1;
            ++line;
        }
        result.errorLine = line;
        return result;
    }
    result.delimiter = delimiter.value_or(detectDelimiter(*text));
    result.rows = parse(*text, result.delimiter, &result.openQuote);
    return result;
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    // The extra byte tells a file of exactly the limit from a longer one.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

QString quoteField(QStringView field, QChar delimiter)
{
    const bool must = field.contains(delimiter) || field.contains(u'"') || field.contains(u'\n') ||
                      field.contains(u'\r');
    if (!must)
        return field.toString();
    QString out;
    out.reserve(field.size() + 2);
    out.append(u'"');
    for (const QChar c : field) {
        // Doubles an inner quote, so say "hi" is written as "say ""hi""".
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

QString formatRow(const QStringList& fields, QChar delimiter)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const auto& f : fields)
        quoted.append(quoteField(f, delimiter));
    return quoted.join(delimiter);
}

} // namespace tavora::csv
