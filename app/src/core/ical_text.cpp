/*
 * Converts calendar text values and content lines to their stored form and back, without shared
 * state. Escaping works on text and folding on encoded octets, so a writer escapes first and folds
 * last, while a reader unfolds before it unescapes.
 */
#include "src/core/ical_text.h"

namespace tavora::ical {

namespace {

constexpr int kMaxLineOctets = 75;

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

QString escapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u';' || c == u',') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\r') {
            // CRLF and a lone CR both become one line break.
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                out += u"\\n";
        } else {
            out += c;
        }
    }
    return out;
}

QString unescapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        // Taking both characters in one step keeps an escaped backslash from starting a second
        // escape: two backslashes followed by n give a backslash and an n, not a line break.
        const QChar next = text[++i];
        if (next == u'n' || next == u'N') {
            out += u'\n';
        } else if (next == u'\\' || next == u';' || next == u',') {
            out += next;
        } else {
            // Not an escape we know: keep it as written.
            out += c;
            out += next;
        }
    }
    return out;
}

QByteArray foldLine(const QByteArray& line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / kMaxLineOctets * 3 + 2);
    qsizetype pos = 0;
    qsizetype limit = kMaxLineOctets;
    while (line.size() - pos > limit) {
        // line[cut] would open the next line, so the cut moves back while that octet is a
        // continuation: a 4-octet character at offsets 73 to 76 moves it from 75 to 73.
        qsizetype cut = pos + limit;
        while (cut > pos && isUtf8Continuation(line[cut]))
            --cut;
        if (cut == pos) // not UTF-8 at all; cut where the limit falls
            cut = pos + limit;
        out += line.mid(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        limit = kMaxLineOctets - 1; // the leading space counts
    }
    out += line.mid(pos);
    out += "\r\n";
    return out;
}

QList<QByteArray> unfoldLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Joining happens on bytes, so a character that another writer split between two lines is
        // whole again before decoding. Only one blank is removed; a second one belongs to the
        // value.
        if ((line[0] == ' ' || line[0] == '\t') && !lines.isEmpty())
            lines.last() += line.mid(1);
        else
            lines.append(line);
    }
    return lines;
}

} // namespace tavora::ical
