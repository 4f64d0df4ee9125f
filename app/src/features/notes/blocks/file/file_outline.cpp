/*
 * Builds the outline line of a file block from its trimmed name, or from a numbered title when
 * that is empty, with an icon chosen by the name's ending.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

#include <algorithm>
#include <initializer_list>

namespace tavora::notes {

namespace {

// Separate from fileIconName, which serves the chip, and not equal to it: webp counts as an image
// here, and mp3 gets audio_file instead of music_note.
QString fileOutlineIcon(const QString& fileName)
{
    const QString name = fileName.toLower();
    const auto endsWithAny = [&name](std::initializer_list<const char*> endings) {
        return std::any_of(endings.begin(), endings.end(), [&name](const char* ending) {
            return name.endsWith(QLatin1String(ending));
        });
    };
    if (name.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("picture_as_pdf");
    if (endsWithAny({".doc", ".docx"}))
        return QStringLiteral("description");
    if (endsWithAny({".png", ".jpg", ".jpeg", ".gif", ".webp"}))
        return QStringLiteral("image");
    if (endsWithAny({".mp3", ".wav", ".m4a", ".aac", ".ogg", ".flac"}))
        return QStringLiteral("audio_file");
    return QStringLiteral("insert_drive_file");
}

} // namespace

bool FileKind::outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const
{
    // Called before the name is looked at, so named files use up a number too.
    const int n = sweep.next(QStringLiteral("file"));
    const QString name = static_cast<const FileContent&>(*block.content).fileName.trimmed();
    setOutlineLine(line, name.isEmpty() ? numberedOutlineTitle(QStringLiteral("File"), n) : name,
                   fileOutlineIcon(name), OutlineTint::indigo);
    return true;
}

} // namespace tavora::notes
