#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// iCalendar (RFC 5545) line and text rules shared by every writer and reader of calendar
// files: strict calendar programs reject bare line feeds and unfolded long lines.
namespace tavora::ical {

// TEXT values: backslash, semicolon, comma and line breaks.
QString escapeText(QStringView text);
QString unescapeText(QStringView text);

// Cuts one content line (UTF-8, without line end) into lines of at most 75 octets, never
// inside a UTF-8 sequence; every line ends with CRLF.
QByteArray foldLine(const QByteArray& line);
// Splits on CRLF or LF and joins continuation lines (starting with a space or a tab).
// Empty lines are dropped.
QList<QByteArray> unfoldLines(const QByteArray& data);

} // namespace tavora::ical
