#pragma once

// The file side of the editor's exports and imports: the name the save dialog's answer gets,
// the fallback name of an imported file, and writing the bytes so that a failure never leaves
// a half-written file under the chosen name.

#include <QByteArray>
#include <QString>

namespace tavora::notes::exporting {

// The chosen path with "." + extension appended unless it already ends so (any case).
QString pathWithExtension(const QString& path, const QString& extension);

// The name before its last "."; the whole name when it has none or only a leading one.
QString stripExtension(const QString& name);

// Writes through a temporary file beside the target, renamed over it only when complete.
// Empty on success, else the reason.
QString writeExportFile(const QString& path, const QByteArray& bytes);

} // namespace tavora::notes::exporting
