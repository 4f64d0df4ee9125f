/*
 * Checks LinkItem by painting it into an image and reading single pixels, with no view or window.
 * redLine() gives the plain line that the tests vary, and drawn() renders it through a scene at
 * one pixel per unit, so probe points are canvas coordinates. The probes sit well inside a dash, a
 * gap or an arrow head, so that smoothed edges do not decide a result.
 */
#include "link_item.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

namespace tavora::mindmaps {
namespace {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;

constexpr QRgb kRed = 0xFFFF0000;

// The line drawn alone at zoom 1 on white, from (0, 50) to (200, 50).
QImage drawn(const ConnectionVisual& visual)
{
    QGraphicsScene scene;
    // The scene owns the item and deletes it when it goes out of scope.
    scene.addItem(new LinkItem(visual));
    QImage image(220, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Source and target have the same size, so the scale is 1 and dashes are drawn piece by piece
    // rather than by the pen's own pattern.
    scene.render(&painter, QRectF(0, 0, 220, 100), QRectF(0, 0, 220, 100));
    return image;
}

ConnectionVisual redLine()
{
    ConnectionVisual v;
    v.path = buildConnectionPath({0, 50}, {200, 50});
    v.color = kRed;
    return v;
}

TEST(LinkItem, PaintsPatternsArrowsAndDimming)
{
    struct Probe {
        QPoint at;
        bool red; // fully red, else (nearly) white or faint
    };
    struct Case {
        const char* name;
        ConnectionLinePattern pattern;
        ConnectionArrowStyle arrow;
        bool dimmed;
        std::vector<Probe> probes;
    };
    // The dash period is 16: x = 5 lies in the dash from 0 to 10, x = 13 in the gap up to 16, and
    // x = 20 in the dash from 16 to 26. At x = 182 the probe is inside the head that ends at 200.
    const std::vector<Case> cases = {
        {"solid",
         ConnectionLinePattern::solid,
         ConnectionArrowStyle::none,
         false,
         {{{100, 50}, true}, {{100, 40}, false}}},
        {"dashed: 10 on, 6 off",
         ConnectionLinePattern::dashed,
         ConnectionArrowStyle::none,
         false,
         {{{5, 50}, true}, {{13, 50}, false}, {{20, 50}, true}}},
        {"dimmed stroke, full-colour head",
         ConnectionLinePattern::solid,
         ConnectionArrowStyle::forward,
         true,
         {{{100, 50}, false}, {{182, 50}, true}}},
    };
    for (const Case& c : cases) {
        ConnectionVisual v = redLine();
        v.linePattern = c.pattern;
        v.arrowStyle = c.arrow;
        v.dimmed = c.dimmed;
        const QImage image = drawn(v);
        for (const Probe& p : c.probes) {
            const QColor colour = image.pixelColor(p.at);
            // The margins allow for blending at edges, while a dimmed stroke on white keeps its
            // green and blue too high to count as red.
            const bool red = colour.red() > 200 && colour.green() < 120 && colour.blue() < 120;
            EXPECT_EQ(red, p.red) << c.name << " at " << p.at.x() << "," << p.at.y() << " "
                                  << colour.name().toStdString();
        }
    }
    // A dimmed line still shows, faintly.
    ConnectionVisual faint = redLine();
    faint.dimmed = true;
    const QColor colour = drawn(faint).pixelColor(100, 50);
    // Red over white stays at 255 whatever the alpha; only green and blue fall. Green between 200
    // and 250 means the line covers roughly 2 to 22 percent.
    EXPECT_EQ(colour.red(), 255);
    EXPECT_LT(colour.green(), 250);
    EXPECT_GT(colour.green(), 200);
}

TEST(LinkItem, BoxLabelSitsOnTheLineAndStaysNarrow)
{
    ConnectionVisual v = redLine();
    v.label = QString(500, u'W');
    v.labelBackgroundColor = 0xFF0000FF;
    LinkItem item(v);
    // The label box: at most 240 of text plus 10 of padding, centred on the line's middle.
    const QImage image = drawn(v);
    EXPECT_EQ(image.pixelColor(100, 44).blue(), 255);
    // Without the cut, 500 wide letters would stretch the bounds far past this limit of 480.
    EXPECT_LE(item.boundingRect().width(), 200 + 2 * 140);
}

} // namespace
} // namespace tavora::mindmaps
