/*
 * Renders glass panels into a transparent image and checks single pixels, so that the alpha values
 * show what the panel itself painted.
 */
#include "src/shared/widgets/glass_panel.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tavora {
namespace {

QImage renderGlass(GlassPanel& panel)
{
    panel.resize(200, 120);
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel.render(&image);
    return image;
}

TEST(GlassPanel, TheGlassLiesOverItsBaseAndWithinItsInsetWithItsShadowBelow)
{
    GlassPanel card;
    card.setBase(Qt::black);
    const QImage onBase = renderGlass(card);
    // The centre lies halfway along the gradient, where the default alphas 64 and 20 give about
    // 42. White at that alpha over black is a grey near 42, well inside the bounds below.
    const QColor centre = onBase.pixelColor(100, 60);
    // White glass over an opaque black base: an opaque grey.
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(centre.red(), centre.blue());
    EXPECT_GT(centre.red(), 10);
    EXPECT_LT(centre.red(), 70);

    GlassPanel raised(GlassLook{.radius = 32,
                                .top = QColor(255, 255, 255, 217),
                                .bottom = QColor(255, 255, 255, 166),
                                .edge = QColor(255, 255, 255, 89),
                                .inset = QMarginsF(6, 4, 6, 10),
                                .shadow = QColor(20, 40, 90, 18)});
    const QImage lifted = renderGlass(raised);
    EXPECT_EQ(lifted.pixelColor(100, 1).alpha(), 0) << "above the inset card";
    EXPECT_GT(lifted.pixelColor(100, 60).alpha(), 150) << "the frosted card";
    // The card ends at 120 - 10 = 110 and its shadow, dropped by the default 5, at 115. Row 113
    // thus holds shadow alone, with an alpha near 18.
    const QColor shadow = lifted.pixelColor(100, 113);
    EXPECT_GT(shadow.alpha(), 0) << "the shadow under the card's lower edge";
    EXPECT_LT(shadow.alpha(), 40);
}

} // namespace
} // namespace tavora
