#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Delimited text as people export it from spreadsheets and other study tools: RFC 4180
// quoting (doubled quotes, line breaks inside quotes), any of CRLF/LF/CR, an optional UTF-8
// byte-order mark, and a delimiter that may be a comma, semicolon, tab or bar.
namespace tavora::csv {

inline constexpr QChar kCandidateDelimiters[] = {u',', u';', u'\t', u'|'};

// The candidate that splits the first records most consistently; ',' when none does.
QChar detectDelimiter(QStringView text);

// Records of `text`. Blank lines are skipped; a quote left open runs to the end of the text
// (and `openQuote`, when given, says so).
QList<QStringList> parse(QStringView text, QChar delimiter, bool* openQuote = nullptr);

enum class ReadError { None, Binary, NotUtf8 };

struct ReadResult {
    QList<QStringList> rows;
    QChar delimiter = u',';
    ReadError error = ReadError::None;
    int errorLine = 0; // 1-based line of the first invalid byte, for NotUtf8
    // A quoted field never closed: the rest of the text went into it.
    bool openQuote = false;
    bool ok() const { return error == ReadError::None; }
};

// The largest delimited file an import reads: far beyond any card list, well inside memory.
inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
// The bytes of the file at `path`; none when it cannot be opened or holds more than `maxBytes`.
// Reads one byte past the limit at most: a special file's size says nothing.
std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes = kMaxFileBytes);

// Decodes strictly (a file that is not UTF-8 is refused rather than read as mojibake), then
// parses with `delimiter` or the detected one.
ReadResult read(QByteArrayView bytes, std::optional<QChar> delimiter = std::nullopt);

// A field quoted only when it must be: it holds the delimiter, a quote, CR or LF.
QString quoteField(QStringView field, QChar delimiter = u',');
// One record without its line ending.
QString formatRow(const QStringList& fields, QChar delimiter = u',');

} // namespace tavora::csv
