/*
 * Builds the whole gallery in a light window, counts some of its pieces and grabs it as an image,
 * which is saved only when the environment variable names a path.
 */
#include "src/shared/widgets/gallery.h"

#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/frosted_panel.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora {
namespace {

// Also the way to get a screenshot: TAVORA_GALLERY_PNG=/tmp/gallery.png.
TEST(WidgetGalleryTest, BuildsEveryPieceAndRenders)
{
    // Declared before the window, so it is destroyed after the widgets that were given a reference
    // to it.
    FakeClock clock;
    QWidget window;
    Theme::light().applyTo(&window);
    auto* gallery = new WidgetGallery(clock, &window);
    // The window has no layout, so both sizes are set by hand. A height of -1, Qt's answer for no
    // height-for-width, would end up as 720.
    window.resize(1400, std::max(720, gallery->heightForWidth(1400)));
    gallery->resize(window.size());
    window.show();

    EXPECT_EQ(gallery->findChildren<ChipGroup*>().size(), 2);
    EXPECT_EQ(gallery->findChildren<PopupMenu*>().size(), 1);
    EXPECT_EQ(gallery->findChildren<FrostedPanel*>().size(), 2);
    EXPECT_EQ(gallery->findChildren<Sheet*>().size(), 1);
    EXPECT_EQ(gallery->findChildren<SnackBarHost*>().size(), 1);

    const QImage image = window.grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString path = qEnvironmentVariable("TAVORA_GALLERY_PNG");
    if (!path.isEmpty()) {
        EXPECT_TRUE(image.save(path));
    }
}

} // namespace
} // namespace tavora
