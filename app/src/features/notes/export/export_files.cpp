/*
 * Adds or strips a file name's extension, and writes export bytes through QSaveFile, which
 * replaces the target only in commit().
 */
#include "export_files.h"

#include <QSaveFile>

namespace tavora::notes::exporting {

QString pathWithExtension(const QString& path, const QString& extension)
{
    const QString suffix = QLatin1Char('.') + extension;
    if (path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    return path + suffix;
}

QString stripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

QString writeExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // Errors that buffering hid from write(), such as a full disk, can surface here, so this
    // result counts as much.
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace tavora::notes::exporting
