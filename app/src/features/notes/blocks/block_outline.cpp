/*
 * Prepares the text of outline lines: bounds titles, fills a line's look, numbers titles and
 * splits camel-case names.
 */
#include "src/features/notes/blocks/block_outline.h"

#include <QRegularExpression>

namespace tavora::notes {

namespace {

// Labels are one line; a paragraph of a megabyte must not become one.
constexpr qsizetype kMaxOutlineTitle = 200;

} // namespace

QString outlineLabel(QString text)
{
    if (text.size() > kMaxOutlineTitle) {
        qsizetype cut = kMaxOutlineTitle;
        // With a high surrogate at index 199 its partner at 200 would be cut off, so the title
        // ends at 199 units instead.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

void setOutlineLine(OutlineItem& line, QString title, QString icon, OutlineTint tint)
{
    line.title = outlineLabel(std::move(title));
    line.icon = std::move(icon);
    line.tint = tint;
}

QString numberedOutlineTitle(const QString& word, int n)
{
    return word + QLatin1Char(' ') + QString::number(n);
}

QString humanise(const QString& text)
{
    // Splits only where a small letter meets a capital, a to z: "listHTML" becomes "List HTML".
    static const QRegularExpression kCamel(QStringLiteral("([a-z])([A-Z])"));
    QString spaced = text;
    spaced.replace(kCamel, QStringLiteral("\\1 \\2"));
    if (!spaced.isEmpty())
        spaced[0] = spaced[0].toUpper();
    return spaced;
}

} // namespace tavora::notes
