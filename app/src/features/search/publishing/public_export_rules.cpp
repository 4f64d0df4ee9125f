/*
 * Pure text helpers for publishing, which keep no state and depend only on their arguments.
 */
#include "public_export_rules.h"

namespace tavora::search {

namespace {

// The noun brings its own leading space. Only 1 is singular: 0 with " set" gives "0 sets".
QString counted(int n, const QString& noun)
{
    return QString::number(n) + noun + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString safeExportName(const QString& name)
{
    QString safe = name.trimmed();
    for (QChar& c : safe)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    // Tested after the replacement, so "/" becomes "_" and not "Untitled".
    return safe.isEmpty() ? QStringLiteral("Untitled") : safe;
}

QString boundedSearchText(const QStringList& texts)
{
    QStringList kept;
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            kept << text;
    QString joined = kept.join(u'\n');
    if (joined.size() > kMaxExportSearchText) {
        joined.truncate(kMaxExportSearchText);
        // The cut can split a surrogate pair, leaving its first half at the end; dropping it makes
        // the text one unit shorter than the limit.
        if (joined.back().isHighSurrogate())
            joined.chop(1); // never half a character
    }
    return joined;
}

QString folderSummaryLine(int sets, int notes, int mindmaps)
{
    return counted(sets, QStringLiteral(" set")) + QStringLiteral(" · ") +
           counted(notes, QStringLiteral(" note")) + QStringLiteral(" · ") +
           counted(mindmaps, QStringLiteral(" mindmap"));
}

QString exportFailurePrefix(const QString& kind)
{
    return QStringLiteral("Could not update this ") + kind + QStringLiteral(": ");
}

} // namespace tavora::search
