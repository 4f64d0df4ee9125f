#pragma once

// The mind-map editor's export menu without its widgets: the five entries, the file name made
// from a map's title, the Downloads folder and the write of an export file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace tavora::mindmap {
class MindMapService;
}

namespace tavora::mindmaps {

struct MindmapExportEntry {
    QString title;
    QString icon; // a Material icon name
    QString formatLabel;
    QString extension;
    // The text of the service's map at the moment of the call.
    std::function<QString(const mindmap::MindMapService&)> produce;
};

// Menu order.
QList<MindmapExportEntry> mindmapExportEntries();

// "md", "json", "opml" and "mirel" for their formats, "txt" for any other label.
QString exportExtensionFor(const QString& formatLabel);

// The title's ASCII letters, digits, "_" and "-", its inner white space runs as "_", and the
// extension; "mindmap" when no such character is left.
QString safeExportFilename(const QString& title, const QString& extension);

// The user's download folder: the desktop's own, else "Downloads" in the home folder (a home
// inside an application container is cut to the user's), else beside the App's data.
QString resolvedDownloadsPath();

struct ExportSaveResult {
    bool ok = false;
    QString path;  // where the file is (or was to be)
    QString error; // why it is not, when not ok
};

// Creates the folder with its missing parents and replaces the file of that name with the
// text as UTF-8, all at once: a reader never sees half a file.
ExportSaveResult saveExportToFile(const QString& folder, const QString& filename,
                                  const QString& text);
// The same for bytes (a PDF).
ExportSaveResult saveExportBytes(const QString& folder, const QString& filename,
                                 const QByteArray& bytes);

} // namespace tavora::mindmaps
