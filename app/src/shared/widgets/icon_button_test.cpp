/*
 * Checks the button from outside, through its click signal, its size hint and pictures grabbed
 * from it.
 */
#include "src/shared/widgets/icon_button.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(IconButtonTest, ClicksAndCarriesItsTooltipAsAccessibleName)
{
    IconButton button("menu", "Navigation menu");
    button.show();
    QSignalSpy clicked(&button, &IconButton::clicked);
    EXPECT_EQ(button.sizeHint(), QSize(40, 40));
    EXPECT_EQ(button.accessibleName(), "Navigation menu");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // A toggle swaps its glyph in place: the button draws another picture at the same size.
    button.resize(button.sizeHint());
    const QImage menu = button.grab().toImage();
    button.setIconName("close");
    // Only the name changed between the two grabs, so equal sizes with different pixels point to a
    // new glyph.
    const QImage close = button.grab().toImage();
    EXPECT_EQ(close.size(), menu.size());
    EXPECT_NE(close, menu);
    button.setGlyphSize(20);
    // The hint is the glyph plus 16: 24 gives 40, and 20 gives 36.
    EXPECT_EQ(button.sizeHint(), QSize(36, 36));
}

TEST(IconButtonTest, DrawsTheGlyphInItsColour)
{
    IconButton button("close", "Close");
    button.setColor(QColor(0xFF00AA00));
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    // Counts pixels close to the requested colour, whose green is 170 and red 0. The limits leave
    // room for softened edges, and faint edge pixels simply don't count.
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y).green() > 150 && image.pixelColor(x, y).red() < 60;
    EXPECT_GT(green, 20);
}

} // namespace
} // namespace tavora
