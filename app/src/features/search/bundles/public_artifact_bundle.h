#pragma once

// The two archive formats of public sharing: the folder bundle the App writes when a folder is
// published, and the room bundle made outside the App, which it only reads; and the preview of
// their items. Bundles come from outside: readers work in memory, on a worker, through one
// budget per opened file that every nested note and every JSON inside it draws on; they refuse
// entry names that leave the archive's folder or start with a dot, nested archives where none
// belong, a manifest that lists one file twice, and too many or too large entries, counting the
// bytes actually inflated.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "src/core/read_budget.h"

namespace tavora::search {

// A bundle that breaks a rule; the message is for the user.
class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr qint64 kRoomBundleMaxBytes = 104'857'600;
inline constexpr qint64 kFolderBundleMaxBytes = 200LL * 1024 * 1024;
inline constexpr qint64 kBundleMaxEntries = 5'000;
inline constexpr const char* kRoomTooLargeText = "This room exceeds the 100 MB limit.";
inline constexpr const char* kFolderTooLargeText = "This folder export is too large to preview.";

struct PublicFolderExportItem {
    QString type; // "note", "mindmap", "set" or another kind
    QString title;
    QString fileName;
    QByteArray bytes;
};

struct PublicFolderPreviewItem {
    QString type;
    QString title;
    std::optional<qint64> count;
    QStringList previewLines;
    std::optional<QString> context;
    std::optional<QString> emoji;
    std::optional<std::uint32_t> colour;
};

struct PublicFolderBundlePreview {
    QList<PublicFolderPreviewItem> items;
};

struct PublicRoomBundlePreview {
    QString id;
    QString title;
    QString description;
    QString contentKind; // "room" or "room-set"
    qint64 roomCount = 0;
    qint64 exhibitCount = 0;
    QStringList exhibitTitles;
    std::optional<QByteArray> coverBytes;
};

// What reading one published file may cost. A folder shares its budget with the notes
// nested in it; a tile needs only a note's first lines, so its JSON is a few MB at most.
ReadLimits folderReadLimits();
// A room's document lists every exhibit, so its JSON may be larger; nothing nests in a room.
ReadLimits roomReadLimits();

// Throws std::logic_error "Could not create the folder export." when no archive is made.
QByteArray buildFolderBundle(const QList<PublicFolderExportItem>& items, const QString& folderName);
// Throw BundleError (with the reader's message for a damaged archive), or ReadStopped when the
// file overruns `budget` or the reading is stopped.
PublicFolderBundlePreview parseFolderBundle(const QByteArray& bytes, ReadBudget& budget);
PublicRoomBundlePreview parseRoomBundle(const QByteArray& bytes, ReadBudget& budget);
// An unreadable file gives an item without count or lines; throws only ReadStopped.
PublicFolderPreviewItem previewSingleArtifact(const QByteArray& bytes,
                                              const std::optional<QString>& title,
                                              const QString& contentType, ReadBudget& budget);

// The labels of a mind map's "VAZOVIRAZEVA 1.0" text, in order.
QStringList mindmapLabels(const QString& text);
// `path`, or path-2, path-3 ... before its extension, whichever is not in `used`; added to it.
QString uniqueBundlePath(const QString& path, QStringList& used);
// A file name for inside a bundle: characters file systems refuse become "_", runs of white
// space one space, "Untitled" when nothing is left.
QString bundleFileName(const QString& fileName);
// Whether the entry name may be read: relative, no "." or ".." segment, no segment that starts
// with a dot, no backslash.
bool isSafeBundleEntryName(const QString& name);

} // namespace tavora::search
