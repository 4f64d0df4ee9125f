#include "src/shared/models/attachment_kinds.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(AttachmentKinds, OneRowPerTypeInOrderWithWhatEachPlaceShows)
{
    const struct {
        AttachmentType type;
        const char* name;
        const char* label;
        const char* tileIcon;
        const char* chipIcon;
        const char* fileIcon;
        AttachmentView view;
        const char* suffix;
        bool mime;
    } rows[] = {
        {AttachmentType::image, "image", "Image", "image", "description", "insert_drive_file",
         AttachmentView::picture, ".png", true},
        {AttachmentType::audio, "audio", "Audio", "graphic_eq", "music_note", "audiotrack",
         AttachmentView::sound, ".m4a", true},
        {AttachmentType::drawing, "drawing", "Drawing", "brush", "description", "insert_drive_file",
         AttachmentView::picture, ".png", true},
        {AttachmentType::document, "document", "Document", "description", "description",
         "insert_drive_file", AttachmentView::file, ".pdf", false},
        {AttachmentType::diagram, "diagram", "Diagram", "account_tree", "account_tree",
         "insert_drive_file", AttachmentView::diagram, ".json", false},
    };
    ASSERT_EQ(attachmentKinds().size(), qsizetype(std::size(rows)));
    for (const auto& row : rows) {
        const AttachmentKind& kind = attachmentKind(row.type);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kind.type, row.type);
        EXPECT_EQ(kind.name, QLatin1String(row.name));
        EXPECT_EQ(kind.label, row.label);
        EXPECT_EQ(kind.tileIcon, row.tileIcon);
        EXPECT_EQ(kind.chipIcon, row.chipIcon);
        EXPECT_EQ(kind.fileIcon, row.fileIcon);
        EXPECT_EQ(kind.view, row.view);
        EXPECT_EQ(kind.fileSuffix, row.suffix);
        EXPECT_EQ(kind.hasMediaMime, row.mime);
        // The stored name reads back as the type.
        EXPECT_EQ(attachmentTypeName(row.type), QLatin1String(row.name));
        EXPECT_EQ(attachmentTypeFromName(QLatin1String(row.name)), row.type);
    }
    EXPECT_FALSE(attachmentTypeFromName(u"video").has_value());
    EXPECT_FALSE(attachmentTypeFromName(u"Image").has_value());
    EXPECT_TRUE(isPictureAttachment(AttachmentType::drawing));
    EXPECT_FALSE(isPictureAttachment(AttachmentType::diagram));
    EXPECT_TRUE(isSoundAttachment(AttachmentType::audio));
}

} // namespace
} // namespace tavora
