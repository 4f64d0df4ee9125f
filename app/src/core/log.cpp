/*
 * Writes single-line messages to Qt's log and masks secrets in text. The log functions differ only
 * in the prefix they add and all end in emitLine, which picks the level and removes line breaks.
 * None of them calls redactSecrets, so a caller with foreign text has to apply it first.
 */
#include "src/core/log.h"

#include <QDebug>
#include <QRegularExpression>

namespace tavora {

namespace {

// Keeps one log call on one line; "\r\n" becomes two blanks.
QString oneLine(QString line)
{
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

void emitLine(const QString& line, bool warning)
{
    // noquote() stops QDebug from putting the string in quotes and escaping it.
    if (warning)
        qWarning().noquote() << oneLine(line);
    else
        qInfo().noquote() << oneLine(line);
}

} // namespace

QString logOpener(LogKind kind)
{
    switch (kind) {
    case LogKind::Info:
        return QStringLiteral(u"\U0001F535");
    case LogKind::Success:
        return QStringLiteral(u"\u2705");
    case LogKind::Failure:
        return QStringLiteral(u"\u274C");
    case LogKind::Warning:
        return QStringLiteral(u"\u26A0\uFE0F");
    case LogKind::Push:
        return QStringLiteral(u"\U0001F4E4");
    case LogKind::Pull:
        return QStringLiteral(u"\u2B07\uFE0F");
    case LogKind::Deletion:
        return QStringLiteral(u"\U0001F5D1\uFE0F");
    case LogKind::Calendar:
        return QStringLiteral(u"\U0001F4C5");
    case LogKind::Upload:
        return QStringLiteral(u"\U0001F7E6");
    case LogKind::Compression:
        return QStringLiteral(u"\U0001F5DC\uFE0F");
    case LogKind::Discard:
        return QStringLiteral(u"\U0001F9F9");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

void logLine(LogKind kind, const QString& text)
{
    const bool warning = kind == LogKind::Failure || kind == LogKind::Warning;
    emitLine(logOpener(kind) + u' ' + text, warning);
}

void logTagged(QStringView area, const QString& text)
{
    emitLine(u'[' + area.toString() + QStringLiteral("] ") + text, false);
}

void logRunner(const QString& text)
{
    emitLine(QStringLiteral("Tavora: ") + text, false);
}

void logPlain(const QString& text)
{
    emitLine(text, false);
}

QString redactSecrets(QString text)
{
    // Names that carry a secret; a name inside a longer word ("error_code") does not count.
    const QString keys = QStringLiteral(R"((?:\w*token|api_?key|password|\w*secret|code))");
    const auto options = QRegularExpression::CaseInsensitiveOption;
    // The key names sit in a non-capturing group, so \1 and \2 stay the parts around the value.
    // Backslash pairs are skipped whole: "access_token":"a\"b" becomes "access_token":"***".
    static const QRegularExpression kJsonMember(
        QStringLiteral(R"(("%1"\s*:\s*")(?:[^"\\]|\\.)*("))").arg(keys), options);
    // The value ends at the next separator, so "?code=abc&state=x" becomes "?code=***&state=x".
    static const QRegularExpression kParameter(QStringLiteral(R"((\b%1=)[^&\s"'#<>]+)").arg(keys),
                                               options);
    static const QRegularExpression kBearer(QStringLiteral(R"((\bBearer\s+)[^\s"',;]+)"), options);
    static const QRegularExpression kHeader(QStringLiteral(R"((\bapi_?key\s*:\s*)[^\s"',;]+)"),
                                            options);
    // Group 1 is put back, so the line still shows which value was masked.
    text.replace(kJsonMember, QStringLiteral("\\1***\\2"));
    text.replace(kParameter, QStringLiteral("\\1***"));
    text.replace(kBearer, QStringLiteral("\\1***"));
    text.replace(kHeader, QStringLiteral("\\1***"));
    return text;
}

} // namespace tavora
