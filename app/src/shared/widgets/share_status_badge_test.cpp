/*
 * Checks the badge at three levels: the chip list for a table of share states, the colours and
 * compiled-in pictures, and the pixels of a rendered badge. The table runs each state through both
 * shareBadgeChips and the widget, so the two are held to the same emptiness.
 */
#include "src/shared/widgets/share_status_badge.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace tavora {
namespace {

// One row of the table; `chips` and `gaps` run in parallel, with one gap for each expected chip.
struct BadgeCase {
    const char* name;
    bool shared;
    std::optional<QString> mode;
    bool published;
    QStringList chips; // pictures by file name, labels as they read
    QList<double> gaps;
};

// Cuts a picture's path down to its last part, so "lib/assets/share_modes/view.png" is compared as
// "view.png".
QStringList chipNames(const QList<ShareBadgeChip>& chips)
{
    QStringList names;
    for (const ShareBadgeChip& chip : chips)
        names << (chip.asset.isEmpty() ? chip.label : chip.asset.section(u'/', -1));
    return names;
}

TEST(ShareStatusBadge, ChipsFollowTheShareState)
{
    const QList<BadgeCase> cases{
        {"own set", false, std::nullopt, false, {}, {}},
        {"unknown mode alone", false, QStringLiteral("edit"), false, {}, {}},
        {"received collaborate",
         false,
         QStringLiteral("collaborate"),
         false,
         {"collaborate.png"},
         {0}},
        {"mode in capitals", false, QStringLiteral("VIEW"), false, {"view.png"}, {0}},
        {"copy for a test", false, QStringLiteral("test"), false, {"Eyes.png"}, {0}},
        {"share copy", false, QStringLiteral("Share"), false, {"share.png"}, {0}},
        {"publish mode", false, QStringLiteral("publish"), false, {"publish.png"}, {0}},
        {"sharer", true, std::nullopt, false, {"Shared"}, {0}},
        {"sharer and published", true, std::nullopt, true, {"Shared", "Published"}, {0, 4}},
        {"published only", false, std::nullopt, true, {"Published"}, {0}},
        {"all three",
         true,
         QStringLiteral("view"),
         true,
         {"view.png", "Shared", "Published"},
         {0, 4, 4}},
        {"unknown mode, published", false, QStringLiteral("other"), true, {"Published"}, {0}},
    };
    for (const BadgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ShareBadgeChip> chips = shareBadgeChips(c.shared, c.mode, c.published);
        EXPECT_EQ(chipNames(chips), c.chips);
        QList<double> gaps;
        for (const ShareBadgeChip& chip : chips)
            gaps << chip.gapBefore;
        EXPECT_EQ(gaps, c.gaps);
        ShareStatusBadge badge(c.shared, c.mode, c.published);
        EXPECT_EQ(badge.isEmpty(), c.chips.isEmpty());
        // A QSize is empty when either side is zero or less, so a badge without chips must report
        // no area, not even the shadow's row.
        EXPECT_EQ(badge.sizeHint().isEmpty(), c.chips.isEmpty());
    }
}

TEST(ShareStatusBadge, ChipColoursAndPicturesAreThere)
{
    const QList<ShareBadgeChip> chips = shareBadgeChips(true, std::nullopt, true);
    // An assertion that ends the test here, since the lines below index both chips.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].color, 0xFF374151u);
    EXPECT_EQ(chips[1].color, 0xFF1C7C4Au);
    // Every mode's picture is compiled into the App.
    for (const char* mode : {"view", "share", "collaborate", "test", "publish"}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(QPixmap(u':' + shareModeAsset(QString::fromLatin1(mode))).isNull());
    }
}

TEST(ShareStatusBadge, PaintsThePictureInsideItsChip)
{
    ShareStatusBadge badge(false, QStringLiteral("collaborate"), false);
    // One picture chip with no gap is 28 wide; the height is 28 plus one row for the shadow.
    ASSERT_EQ(badge.size(), QSize(28, 29));
    QImage image(badge.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; otherwise the alpha check could
    // pass on pixels the badge did not paint.
    image.fill(Qt::transparent);
    badge.render(&image);
    // The chip's white box and a coloured picture inside its margin of 4.
    EXPECT_GT(qAlpha(image.pixel(2, 14)), 200);
    bool coloured = false;
    // Scans the inner 20 by 20 area, 4 to 23 on both axes, and both loops stop at the first pixel
    // that is coloured enough.
    for (int y = 4; y < 24 && !coloured; ++y)
        for (int x = 4; x < 24 && !coloured; ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured = c.saturation() > 80;
        }
    EXPECT_TRUE(coloured);
}

} // namespace
} // namespace tavora
