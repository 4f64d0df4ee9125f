#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// What the block layout reads besides the document: the pictures prepared before any layout,
// under their keys.
namespace tavora::notes::exporting {

// A key is absent when nothing could be made; every reader falls back.
using PdfRasterMap = QHash<QString, QImage>;

inline QString mindmapKey(const QString& contentId)
{
    return QStringLiteral("mindmap:") + contentId;
}
inline QString mathKey(const QString& contentId)
{
    return QStringLiteral("math:") + contentId;
}
inline QString imageKey(const QString& path)
{
    return QStringLiteral("image:") + path;
}
inline QString inlineMathKey(const QString& contentId, int index)
{
    return QStringLiteral("imath:") + contentId + QLatin1Char(':') + QString::number(index);
}
inline QString tableMathKey(const QString& contentId, int row, int column)
{
    return QStringLiteral("tmath:") + contentId + QLatin1Char(':') + QString::number(row) +
           QLatin1Char(':') + QString::number(column);
}
inline QString drawingKey(const QString& contentId)
{
    return QStringLiteral("drawing:") + contentId;
}
inline QString diagramKey(const QString& contentId)
{
    return QStringLiteral("diagram:") + contentId;
}

} // namespace tavora::notes::exporting
