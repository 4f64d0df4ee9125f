/*
 * Makes the string keys for prepared pictures, finds the formulas that need one, and turns titles
 * into file names. The prefixes keep a drawing and a diagram with the same id apart. The index in
 * an inline formula's key is its position in the list from inlineFormulas(), so storing and
 * looking up a picture must number formulas by that list.
 */
#include "export_keys.h"

#include <QDir>
#include <QRegularExpression>

#include "../canvas/inline_math_preview.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/table_formula.h"

namespace tavora::notes::exporting {

QString mindmapKey(const QString& contentId)
{
    return QStringLiteral("mindmap:") + contentId;
}

QString mathKey(const QString& contentId)
{
    return QStringLiteral("math:") + contentId;
}

QString imageKey(const QString& path)
{
    return QStringLiteral("image:") + path;
}

QString inlineMathKey(const QString& contentId, int index)
{
    // Joined with + and not with arg(), so an id that contains "%1" is taken literally.
    return QStringLiteral("imath:") + contentId + u':' + QString::number(index);
}

QString tableMathKey(const QString& contentId, int row, int column)
{
    return QStringLiteral("tmath:") + contentId + u':' + QString::number(row) + u':' +
           QString::number(column);
}

QString drawingKey(const QString& contentId)
{
    return QStringLiteral("drawing:") + contentId;
}

QString diagramKey(const QString& contentId)
{
    return QStringLiteral("diagram:") + contentId;
}

QString smartArtKey(const QString& contentId)
{
    return QStringLiteral("smartart:") + contentId;
}

QString inkKey(const QString& pageId)
{
    return QStringLiteral("ink:") + pageId;
}

namespace {

// Appends at most `room` formulas of `text`; the editor's own pattern, so that the export
// finds exactly the formulas the page shows.
void appendInlineFormulaSources(const QString& text, QStringList& out, qsizetype room)
{
    auto it = canvas::inlineMathPattern().globalMatch(text);
    while (it.hasNext() && room > 0) {
        out.append(it.next().captured(1));
        --room;
    }
}

bool keptInSafeFileName(QChar c)
{
    // Plain ASCII ranges, since QChar::isLetter() would also let é through.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'.' || u == u'-';
}

} // namespace

QStringList inlineFormulas(const QString& text)
{
    QStringList out;
    appendInlineFormulaSources(text, out, kMaxInlineFormulasPerBlock);
    return out;
}

QStringList inlineFormulas(const TextContent& text)
{
    QStringList out;
    for (const DocNode& node : text.document.nodes()) {
        if (!node.isTextNode())
            continue;
        // The room shrinks by what earlier nodes added, so the cap holds for the whole block:
        // after 250 formulas the next node may add 6.
        appendInlineFormulaSources(node.text.text(), out, kMaxInlineFormulasPerBlock - out.size());
        if (out.size() >= kMaxInlineFormulasPerBlock)
            break;
    }
    return out;
}

std::optional<QString> mathCellBody(const QString& cellText)
{
    return TableFormula::mathCellBody(cellText);
}

QString safeFileName(const QString& title)
{
    // Characters are removed before white space runs are joined, so "a : b" gives "a_b".
    QString name;
    bool spaceRun = false;
    for (const QChar c : title.trimmed()) {
        // U+FEFF is not white space to QChar, so it is named here.
        if (c.isSpace() || c == QChar(0xFEFF)) {
            spaceRun = true;
        } else if (keptInSafeFileName(c)) {
            if (spaceRun)
                name += u'_';
            spaceRun = false;
            name += c;
        }
    }
    // The title is trimmed, yet a run is still open here when only removed characters follow it:
    // "a ?" gives "a_".
    if (spaceRun)
        name += u'_';
    // Counted after the filter, which can bring dots to the front: "/..x" becomes "..x" and then
    // "x".
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == u'.')
        ++dots;
    name.remove(0, dots);
    name.truncate(kMaxSafeFileNameLength);
    return name.isEmpty() ? QStringLiteral("document") : name;
}

QString safeFilePath(const QString& folder, const QString& title, const QString& extension)
{
    // The name has no separator and never is "." or "..", so it cannot leave the folder.
    return QDir(folder).filePath(safeFileName(title) + u'.' + extension);
}

int wholeParagraphHeading(const AttributedText& text)
{
    // A span must reach the last character's index, length() - 1: five characters are covered by 0
    // to 4. Partial spans and other levels are passed over.
    for (const AttributionSpan& span : text.spans())
        if (const auto* heading = std::get_if<HeadingAttribution>(&span.attribution))
            if ((heading->value == 1 || heading->value == 2) && span.start <= 0 &&
                span.end >= text.length() - 1)
                return heading->value;
    return 0;
}

} // namespace tavora::notes::exporting
