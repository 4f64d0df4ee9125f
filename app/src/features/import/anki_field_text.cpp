/*
 * Pulls sound and image names out of a note field and reduces the field to plain text. The name
 * functions need the raw field: stripHtml removes the very markers and tags they search for.
 */
#include "anki_field_text.h"

#include <QRegularExpression>

namespace tavora::import::anki_text {

namespace {

const QRegularExpression& soundPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\[sound:([^\]]+)\])"));
    return pattern;
}

const QRegularExpression& imagePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(<img[^>]+src=["']([^"'>\s]+)["'])"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Names come in the order of the text, with repeats kept; each pattern's first group must be the
// name.
QStringList firstGroups(const QRegularExpression& pattern, const QString& text)
{
    QStringList names;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        names.append(match.captured(1));
    return names;
}

} // namespace

QStringList soundNames(const QString& field)
{
    return firstGroups(soundPattern(), field);
}

QStringList imageNames(const QString& field)
{
    return firstGroups(imagePattern(), field);
}

QString stripHtml(const QString& field)
{
    // Only an opening div breaks the line; its closing tag goes with the other tags. Two divs
    // holding "one" and "two" become two lines, and the final trim drops the leading break.
    static const QRegularExpression lineBreak(QStringLiteral(R"(<(?:br\s*/?|div(?:\s[^>]*)?)>)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = field;
    text.remove(soundPattern());
    // Anki writes line breaks as tags; without this "one<br>two" would read "onetwo".
    text.replace(lineBreak, QStringLiteral("\n"));
    // Must come before the entities are decoded, or an escaped "&lt;b&gt;" would turn into a tag
    // and be lost from the text.
    text.remove(tag);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return text.trimmed();
}

} // namespace tavora::import::anki_text
