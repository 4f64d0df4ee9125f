/*
 * Carries a mind map from the export menu to a file on disk. An entry turns a service's map into
 * text, the title becomes a file name, a download folder is worked out and the result is written
 * there. The caller chains these steps: within the code, the entries only ask exportExtensionFor()
 * for their extension, and the text save hands its UTF-8 bytes to the byte save. Nothing is
 * remembered between calls, and a failed write comes back in the result's error.
 */
#include "mindmap_export_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

namespace {

// Longer names are cut: file systems refuse names over 255 bytes.
constexpr qsizetype kMaxFilenameStem = 120;

// With both slashes, only whole folder names match.
const QString kContainers = QStringLiteral("/Library/Containers/");

bool isNameCharacter(QChar c)
{
    // Plain ranges, since QChar's own letter test would also take "Ä" or Cyrillic letters. Dots
    // and slashes fail, so a title can add neither an extension nor a path step.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

} // namespace

QList<MindmapExportEntry> mindmapExportEntries()
{
    using mindmap::MindMapService;
    // The member pointer is wrapped so that an entry holds no service; the caller passes one at
    // each call.
    const auto entry = [](QString title, QString icon, QString label,
                          QString (MindMapService::*produce)() const) {
        // Read before `label` is moved into the entry below.
        QString extension = exportExtensionFor(label);
        return MindmapExportEntry{
            std::move(title), std::move(icon), std::move(label), std::move(extension),
            [produce](const MindMapService& service) { return (service.*produce)(); }};
    };
    return {
        entry(QStringLiteral("Export as JSON"), QStringLiteral("code"), QStringLiteral("JSON"),
              &MindMapService::exportToJson),
        entry(QStringLiteral("Export as Markdown"), QStringLiteral("text_fields"),
              QStringLiteral("Markdown"), &MindMapService::exportToMarkdown),
        entry(QStringLiteral("Export as OPML"), QStringLiteral("account_tree"),
              QStringLiteral("OPML"), &MindMapService::exportToOpml),
        entry(QStringLiteral("Export as Plain Text"), QStringLiteral("article"),
              QStringLiteral("Plain Text"), &MindMapService::exportToPlainText),
        entry(QStringLiteral("Export as Vazovirazeva (.mirel)"), QStringLiteral("hub"),
              QStringLiteral("Mirel"), &MindMapService::exportToMirel),
    };
}

QString exportExtensionFor(const QString& formatLabel)
{
    if (formatLabel == u"Markdown")
        return QStringLiteral("md");
    if (formatLabel == u"JSON")
        return QStringLiteral("json");
    if (formatLabel == u"OPML")
        return QStringLiteral("opml");
    if (formatLabel == u"Mirel")
        return QStringLiteral("mirel");
    // The comparisons are case-sensitive, so "json" ends here as well as "Plain Text".
    return QStringLiteral("txt");
}

QString safeExportFilename(const QString& title, const QString& extension)
{
    // Kept characters, with each run of white space between them as one "_"; white space at
    // either end is dropped.
    QString stem;
    bool spaceBefore = false;
    // A dropped character leaves `spaceBefore` alone: in "a ! b" both spaces set it, "!" is
    // skipped, and "b" writes a single "_", giving "a_b".
    for (const QChar c : title) {
        // U+FEFF, the byte order mark, is not white space to QChar::isSpace().
        if (c.isSpace() || c == QChar(0xFEFF)) {
            spaceBefore = !stem.isEmpty();
        } else if (isNameCharacter(c)) {
            if (spaceBefore)
                stem += u'_';
            spaceBefore = false;
            stem += c;
        }
        if (stem.size() >= kMaxFilenameStem)
            break;
    }
    // One pass can add "_" and a character, so a stem of 119 may reach 121.
    stem.truncate(kMaxFilenameStem);
    if (stem.isEmpty())
        stem = QStringLiteral("mindmap");
    return stem + u'.' + extension;
}

QString resolvedDownloadsPath()
{
    QString home = qEnvironmentVariable("HOME");
    // "/Users/ann/Library/Containers/app.tavora/Data" is cut at 10 to "/Users/ann"; a container at
    // the root is cut at 0, which leaves no home and takes the next branch.
    const qsizetype cut = home.indexOf(kContainers);
    if (cut >= 0)
        home.truncate(cut);
    if (home.isEmpty() || home == u"/") {
        // No home of our own: beside the App's data, never the root's Downloads folder (the
        // data folder itself falls back to one at the root when the desktop names none).
        QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (base.isEmpty() || base.startsWith(u"/."))
            base = QDir::tempPath();
        return base + QStringLiteral("/Downloads");
    }
    // A cut home skips the desktop's setting below.
    if (cut >= 0)
        return home + QStringLiteral("/Downloads");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A download folder set to the home folder itself means the desktop has none.
    if (!desktop.isEmpty() && QDir(desktop) != QDir(home))
        return desktop;
    return home + QStringLiteral("/Downloads");
}

ExportSaveResult saveExportToFile(const QString& folder, const QString& filename,
                                  const QString& text)
{
    return saveExportBytes(folder, filename, text.toUtf8());
}

ExportSaveResult saveExportBytes(const QString& folder, const QString& filename,
                                 const QByteArray& bytes)
{
    ExportSaveResult result;
    result.path = folder + u'/' + filename;
    // Tested before any folder is made: a slash could lead out of `folder`, and "." and ".." name
    // folders.
    if (filename.isEmpty() || filename.contains(u'/') || filename == u"." || filename == u"..") {
        result.error = QStringLiteral("Invalid file name: ") + filename;
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Cannot create folder ") + folder;
        return result;
    }
    // QSaveFile writes to a temporary file, and commit() puts it in the target's place.
    QSaveFile file(result.path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    // A short write skips commit(), so the former file stays. The error text is read before
    // cancelWriting().
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tavora::mindmaps
