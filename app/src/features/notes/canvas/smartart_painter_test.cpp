/*
 * Checks how laid-out diagrams come out as pixels. Small helpers build a layout result around one
 * connector or one element, render paints it into an image of the result's size, and darkness,
 * inkIn and inkRows turn that image into shades, counts and rows a test can compare. Text fitting
 * and the chevron and trapezoid outlines are also checked directly, through the painter's static
 * functions. The later tests mostly compare whole images: copied shapes against plainly drawn
 * ones, clipped paints against full ones, a kept painter against a fresh one. Tests build their
 * own results, so they do not depend on the order they run in.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "smartart_painter.h"
#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes::canvas {
namespace {

using namespace smartart;

// Colours are 0xAARRGGBB. The top byte must be FF for an opaque colour: black written as plain
// 0x000000 would be 0, the fill value that draws nothing.
constexpr std::uint32_t kInk = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Builds a new SmartArtPainter on each call, so no fitted text carries over from one image to the
// next. The size is rounded to whole pixels and whatever lies outside it is lost. Pass a
// transparent background only to read alpha, since darkness needs an opaque one.
QImage render(const SaLayoutResult& result, QColor background = Qt::white)
{
    QImage image(result.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    SmartArtPainter(result).paint(painter);
    // Ends painting before the image is handed out, so that no painter is still active on it when
    // it is returned.
    painter.end();
    return image;
}

// The size is more than the canvas: a curved connector picks its side by half the width, which is
// 100 at the default size. Changing the default therefore changes which way a curve bows.
SaLayoutResult withConnector(SaConnector connector, QSizeF size = QSizeF(200, 120))
{
    SaLayoutResult result;
    result.connectors.append(connector);
    result.size = size;
    return result;
}

// Nothing derives the size from the element. A rect that reaches past it is drawn but cut off by
// the image, which some tests below rely on.
SaLayoutResult withElement(SaElement element, QSizeF size = QSizeF(200, 120))
{
    SaLayoutResult result;
    result.elements.append(element);
    result.size = size;
    return result;
}

// Tests that need an elbow or a curve set that flag on the returned connector.
SaConnector connector(QPointF from, QPointF to, SaConnectorKind kind, double width = 1)
{
    SaConnector c;
    c.from = from;
    c.to = to;
    c.kind = kind;
    c.color = kInk;
    c.width = width;
    return c;
}

// With the default fill of 0 the shape's inside stays clear, so what inkIn finds there is text or
// outline. The text colour is opaque black to give text the greatest possible darkness.
SaElement element(SaShapeKind shape, QRectF rect, std::uint32_t fill = 0)
{
    SaElement e;
    e.shape = shape;
    e.rect = rect;
    e.fill = fill;
    e.textColor = kInk;
    return e;
}

// How far from white a pixel is, 0 to 1.
double darkness(const QImage& image, int x, int y)
{
    // qGray weighs the channels 11:16:5, so pure red is about 0.66 dark and pure blue about 0.85;
    // both count as ink. Alpha is ignored: a fully transparent pixel reads as black and would give
    // 1.
    return 1.0 - qGray(image.pixel(x, y)) / 255.0;
}

// Counts pixels more than a quarter dark, that is with a grey value of 191 or less, so the
// faintest antialiased edges are left out.
int inkIn(const QImage& image, const QRect& area)
{
    int count = 0;
    // Areas may reach past the image, where pixel() must not be called. An area wholly outside
    // becomes an empty rect and the loops do not run.
    const QRect box = area.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside it, hence <= and not <.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += darkness(image, x, y) > 0.25;
    return count;
}

// The rows holding ink in `area`, as [first, last]; {-1, -1} for none.
std::pair<int, int> inkRows(const QImage& image, const QRect& area)
{
    // -1 can stand for "none yet" because inkIn clips to the image, so a row with ink is never
    // negative.
    std::pair<int, int> rows{-1, -1};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (inkIn(image, QRect(area.left(), y, area.width(), 1)) == 0)
            continue;
        if (rows.first < 0)
            rows.first = y;
        // Moves on with each inked row, so gaps between letters or lines fall inside the returned
        // range.
        rows.second = y;
    }
    return rows;
}

TEST(SmartArtPainter, ConnectorsDrawHeadsOnlyOnStraightArrows)
{
    // Both special arrows end going down or curving, so their head areas lie beside the end point
    // and not behind it. The elbow's last run is 2 wide around x = 160 and its area stops at
    // column 157; the curve starts left of half the width and bows left, so its area lies to the
    // right.
    SaConnector elbowArrow = connector({40, 10}, {160, 100}, SaConnectorKind::arrow, 2);
    elbowArrow.elbow = true;
    SaConnector curvedArrow = connector({40, 10}, {40, 100}, SaConnectorKind::arrow, 2);
    curvedArrow.curved = true;
    struct Case {
        const char* name;
        SaConnector connector;
        QRect headArea; // where a head would lie, off the line itself
        bool head;
    };
    const std::vector<Case> cases = {
        {"straight arrow", connector({10, 50}, {150, 50}, SaConnectorKind::arrow),
         QRect(141, 52, 6, 3), true},
        {"straight line", connector({10, 50}, {150, 50}, SaConnectorKind::line),
         QRect(141, 52, 6, 3), false},
        // A zero-length arrow points right (the angle of a zero vector is 0).
        {"arrow of length 0", connector({100, 50}, {100, 50}, SaConnectorKind::arrow),
         QRect(90, 48, 6, 5), true},
        {"line of length 0", connector({100, 50}, {100, 50}, SaConnectorKind::line),
         QRect(90, 48, 6, 5), false},
        {"elbow arrow", elbowArrow, QRect(150, 85, 8, 14), false},
        {"curved arrow", curvedArrow, QRect(42, 85, 10, 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(withConnector(c.connector));
        // Compares both ways: a missing head fails the cases that want one, and a stray head fails
        // the others.
        EXPECT_EQ(inkIn(image, c.headArea) > 0, c.head);
    }
}

TEST(SmartArtPainter, ElbowGoesDownAcrossAtTheMiddleHeightAndDown)
{
    // Start and end differ in both x and y, so the two vertical runs and the level one between
    // them can be probed separately.
    SaConnector c = connector({40, 10}, {160, 100}, SaConnectorKind::line, 2);
    c.elbow = true;
    const QImage image = render(withConnector(c));
    EXPECT_GT(darkness(image, 40, 30), 0.5);            // down from the start
    EXPECT_GT(darkness(image, 100, 55), 0.5);           // across at (10 + 100) / 2
    EXPECT_GT(darkness(image, 160, 80), 0.5);           // down to the end
    // A straight line from start to end would pass (60, 25) and (80, 40), both in this area. The
    // level run at y = 55 lies below it and the first vertical run at x = 40 left of it.
    EXPECT_EQ(inkIn(image, QRect(60, 10, 100, 40)), 0); // no diagonal
}

TEST(SmartArtPainter, CurvedTurnsBowAwayFromTheMiddle)
{
    struct Case {
        const char* name;
        double x;
        bool right;
    };
    // The result is 200 wide: a start at exactly half the width counts as the right side.
    for (const Case& c : {Case{"at half the width", 100, true}, Case{"just left of it", 99, false},
                          Case{"far right", 170, true}, Case{"far left", 30, false}}) {
        SCOPED_TRACE(c.name);
        // Start and end share the same x, so without the bow the connector would be a plain
        // vertical line.
        SaConnector turn = connector({c.x, 20}, {c.x, 100}, SaConnectorKind::line, 2);
        turn.curved = true;
        const QImage image = render(withConnector(turn, QSizeF(200, 120)));
        const int x = int(c.x);
        // The areas begin 15 pixels away from the straight line between the ends, so only a real
        // bow reaches them. For x = 170 the right one spans columns 185 to 204 and inkIn cuts it
        // at 199; for x = 30 the left one is cut at 0.
        const int rightInk = inkIn(image, QRect(x + 15, 40, 20, 40));
        const int leftInk = inkIn(image, QRect(x - 35, 40, 20, 40));
        EXPECT_EQ(rightInk > 0, c.right);
        // Both sides are checked, so a curve that reaches to the right and to the left fails too.
        EXPECT_EQ(leftInk > 0, !c.right);
    }
}

TEST(SmartArtPainter, OutlinesAreTwoWideOnCirclesAndOneAndAHalfElsewhere)
{
    // White fill on the white background adds no darkness, so the outline alone is measured for
    // filled shapes as well.
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    struct Case {
        SaShapeKind shape;
        std::uint32_t fill;
        double width; // 0: no outline at all
    };
    // The same stroke colour is set in all of these cases, yet chevrons, trapezoids and shapeless
    // elements expect no outline.
    const std::vector<Case> cases = {
        {SaShapeKind::circle, 0, 2},
        {SaShapeKind::circle, kWhite, 2},
        {SaShapeKind::circle, 0x80FFFFFFu, 2},
        {SaShapeKind::roundedRect, 0, 1.5},
        {SaShapeKind::roundedRect, kWhite, 1.5},
        {SaShapeKind::rect, 0, 1.5},
        {SaShapeKind::rect, kWhite, 1.5},
        {SaShapeKind::chevron, 0, 0},
        {SaShapeKind::trapezoidDown, 0, 0},
        {SaShapeKind::trapezoidUp, 0, 0},
        {SaShapeKind::none, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape) << " fill " << c.fill);
        // The left edge lies between pixels. A stroke 2 wide around 40.3 spans 39.3 to 41.3 and
        // covers columns 39, 40 and 41 by 0.7, 1 and 0.3, which sum to 2.
        SaElement e = element(c.shape, QRectF(40.3, 20, 80, 80), c.fill);
        e.stroke = kInk;
        const QImage image = render(withElement(e));
        // The coverage summed across the left edge at mid-height is the stroke's width, and
        // the outline is centred on the edge.
        double across = 0;
        double moment = 0;
        for (int x = 30; x < 50; ++x) {
            across += darkness(image, x, 60);
            // Each column weighs in at its centre, x + 0.5. For the stroke above, 0.7 × 39.5 + 1 ×
            // 40.5 + 0.3 × 41.5 = 80.6, and divided by 2 that gives back 40.3.
            moment += darkness(image, x, 60) * (x + 0.5);
        }
        EXPECT_NEAR(across, c.width, 0.25);
        // Without an outline `across` is near 0 and the centre would be a division by almost
        // nothing. The whole image is checked for ink instead, as one row could miss an outline
        // elsewhere.
        if (c.width > 0) {
            EXPECT_NEAR(moment / across, 40.3, 0.15);
        } else {
            EXPECT_EQ(inkIn(image, image.rect()), 0);
        }
    }
}

TEST(SmartArtPainter, ChevronNotchIsOnTheLeftAndTrapezoidsNarrowAsAsked)
{
    const QRectF r(0, 0, 100, 50);
    const QPainterPath chevron = SmartArtPainter::chevronPath(r);
    EXPECT_FALSE(chevron.contains(QPointF(5, 25))); // in the notch
    EXPECT_TRUE(chevron.contains(QPointF(5, 3)));   // the left corners stay
    EXPECT_TRUE(chevron.contains(QPointF(97, 25))); // the point on the right
    EXPECT_FALSE(chevron.contains(QPointF(95, 3)));
    // The notch is 0.4 × width deep when the box is narrow.
    const QPainterPath narrow = SmartArtPainter::chevronPath(QRectF(0, 0, 20, 100));
    // 0.4 × 20 = 8, so at mid-height the notch ends at x = 8: 7.5 is still in it and 8.5 is inside
    // the shape.
    EXPECT_FALSE(narrow.contains(QPointF(7.5, 50)));
    EXPECT_TRUE(narrow.contains(QPointF(8.5, 50)));

    // The inset here is 0.16 × 100 = 16. With the narrow side on top the left edge runs from x =
    // 16 at the top to 0 at the bottom, so x = 3 is outside at y = 2 and inside at y = 48; the
    // other way round it is reversed.
    const QPainterPath down = SmartArtPainter::trapezoidPath(r, true);
    EXPECT_FALSE(down.contains(QPointF(3, 2)));
    EXPECT_TRUE(down.contains(QPointF(3, 48)));
    const QPainterPath up = SmartArtPainter::trapezoidPath(r, false);
    EXPECT_TRUE(up.contains(QPointF(3, 2)));
    EXPECT_FALSE(up.contains(QPointF(3, 48)));
    // The inset is 0.16 × width, at most 26.
    const QPainterPath wide = SmartArtPainter::trapezoidPath(QRectF(0, 0, 400, 50), true);
    EXPECT_FALSE(wide.contains(QPointF(25, 0.1)));
    EXPECT_TRUE(wide.contains(QPointF(27, 0.1)));

    // And the element draws that path.
    const QImage image = render(withElement(element(SaShapeKind::chevron, r, kRed)));
    EXPECT_EQ(image.pixel(5, 25), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(90, 25), qRgb(255, 0, 0));
}

TEST(SmartArtPainter, FillZeroIsTransparent)
{
    for (const SaShapeKind shape :
         {SaShapeKind::roundedRect, SaShapeKind::rect, SaShapeKind::circle, SaShapeKind::chevron}) {
        SCOPED_TRACE(int(shape));
        const QRectF r(20, 20, 80, 80);
        // The background is transparent so that the pixel's alpha is the fill's own. On white, a
        // shape without fill and a white one would look the same.
        const QImage clear = render(withElement(element(shape, r, 0)), Qt::transparent);
        EXPECT_EQ(qAlpha(clear.pixel(60, 60)), 0);
        const QImage filled = render(withElement(element(shape, r, 0x80FF0000u)), Qt::transparent);
        // 0x80 is 128, and drawing over nothing keeps it; the tolerance leaves room for rounding.
        EXPECT_NEAR(qAlpha(filled.pixel(60, 60)), 128, 2);
    }
}

TEST(SmartArtPainter, InitialsOnlyOnBadgesWithoutText)
{
    struct Case {
        const char* name;
        SaShapeKind shape;
        const char* text;
        std::optional<QString> initials;
        bool initialsShown;
    };
    const std::vector<Case> cases = {
        {"avatar circle", SaShapeKind::circle, "", QStringLiteral("AL"), true},
        {"picture tile", SaShapeKind::roundedRect, "", QStringLiteral("AL"), true},
        {"picture tile with text", SaShapeKind::roundedRect, "Ada", QStringLiteral("AL"), false},
        {"a plain rectangle", SaShapeKind::rect, "", QStringLiteral("AL"), false},
        {"no initials", SaShapeKind::circle, "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaElement e = element(c.shape, QRectF(40, 10, 80, 80));
        e.text = QString::fromUtf8(c.text);
        e.initials = c.initials;
        // Rendering the same element without initials gives the reference: if the images differ,
        // the initials were drawn. This needs no knowledge of the letters' shapes.
        SaElement withoutInitials = e;
        withoutInitials.initials.reset();
        const QImage image = render(withElement(e));
        EXPECT_EQ(image != render(withElement(withoutInitials)), c.initialsShown);
        if (c.initialsShown) {
            // Bold capitals of size 16, centred in the whole box.
            const auto [top, bottom] = inkRows(image, QRect(40, 10, 80, 80));
            // The box spans y = 10 to 90, so its middle is 50. The tolerance of 4 allows for
            // capitals not sitting exactly in the middle of their line.
            EXPECT_NEAR((top + bottom) / 2.0, 50, 4);
            EXPECT_GE(bottom - top + 1, 10);
            EXPECT_LE(bottom - top + 1, 14);
        }
    }
}

TEST(SmartArtPainter, TextIsCutAtFourLinesWithAnEllipsis)
{
    const QFont font;
    // Sixty words make about 300 characters, far more than four lines of 120 pixels hold at size
    // 14, but well below kMaxTextLength. The huge title of 200000 characters is the case that goes
    // past that limit, and having no spaces it can only be broken inside the word.
    const QString word = QStringLiteral("word ");
    const QString longText = word.repeated(60).trimmed();
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> note;
        int titleLines;
        int noteLines;
        bool cut;
    };
    // Title and note share the four lines, the title going first. Four title lines and a note
    // count as cut although the title fits whole, because the note is what would have followed.
    const std::vector<Case> cases = {
        {"a short title", QStringLiteral("Plan"), std::nullopt, 1, 0, false},
        {"a title and a note", QStringLiteral("Plan"), QStringLiteral("x"), 1, 1, false},
        {"an empty note is none", QStringLiteral("Plan"), QStringLiteral(""), 1, 0, false},
        {"a long title", longText, std::nullopt, 4, 0, true},
        {"a long title leaves no room for the note", longText, QStringLiteral("x"), 4, 0, true},
        {"a long note fills the rest", QStringLiteral("Plan"), longText, 1, 3, true},
        {"exactly four lines", QStringLiteral("a\nb\nc\nd"), std::nullopt, 4, 0, false},
        {"exactly four lines and a note", QStringLiteral("a\nb\nc\nd"), QStringLiteral("x"), 4, 0,
         true},
        {"line breaks in the title", QStringLiteral("a\nb\nc\nd\ne"), std::nullopt, 4, 0, true},
        {"a huge title", QString(200000, u'w'), std::nullopt, 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartArtTextBlock block =
            SmartArtPainter::layOutText(font, c.text, c.note, 14, true, SaAlign::centre, 120);
        int titleLines = 0;
        int noteLines = 0;
        for (const SmartArtTextLine& line : block.lines) {
            (line.note ? noteLines : titleLines) += 1;
            EXPECT_LE(line.rect.width(), 120.0);
            // A note is set smaller than its title: 12 for a title of 14.
            EXPECT_EQ(line.pixelSize, line.note ? 12 : 14);
        }
        EXPECT_EQ(titleLines, c.titleLines);
        EXPECT_EQ(noteLines, c.noteLines);
        // Stops here when there are no lines, since back() on an empty list is not allowed.
        ASSERT_FALSE(block.lines.isEmpty());
        EXPECT_EQ(block.lines.back().text.endsWith(u'\u2026'), c.cut)
            << block.lines.back().text.toStdString();
        // The ellipsis may stand only on the last line; i + 1 keeps that line out of the loop.
        for (qsizetype i = 0; i + 1 < block.lines.size(); ++i)
            EXPECT_FALSE(block.lines[i].text.endsWith(u'\u2026'));
    }
}

TEST(SmartArtPainter, TextLinesStackWithTheirLineHeights)
{
    const SmartArtTextBlock block = SmartArtPainter::layOutText(
        QFont(), QStringLiteral("Title"), QStringLiteral("x"), 14, false, SaAlign::centre, 200);
    // The lines are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(block.lines.size(), 2);
    EXPECT_DOUBLE_EQ(block.lines[0].rect.height(), 14 * 1.2);
    EXPECT_DOUBLE_EQ(block.lines[1].rect.top(), 14 * 1.2);
    EXPECT_DOUBLE_EQ(block.lines[1].rect.height(), 12 * 1.25);
    EXPECT_DOUBLE_EQ(block.size.height(), 14 * 1.2 + 12 * 1.25);
    // Centred: the narrow note line sits in the middle of the title's width.
    EXPECT_NEAR(block.lines[1].rect.center().x(), block.lines[0].rect.center().x(), 0.01);
    const SmartArtTextBlock left = SmartArtPainter::layOutText(
        QFont(), QStringLiteral("Title"), QStringLiteral("x"), 14, false, SaAlign::left, 200);
    EXPECT_EQ(left.lines[1].rect.left(), 0);
}

TEST(SmartArtPainter, TallTextStartsAtTheBoxTopAndRunsBelowItsFadedNoteUnclipped)
{
    // 14 × 1.2 + 12 × 1.25 = 31.8 is taller than the 20 left inside a 24-high box.
    SaElement e = element(SaShapeKind::none, QRectF(20, 40, 160, 24));
    e.text = QStringLiteral("Title");
    e.note = QStringLiteral("x");
    e.fontSize = 14;
    const QImage image = render(withElement(e));
    const auto [top, bottom] = inkRows(image, image.rect());
    EXPECT_GE(top, 42);    // not above the inset box
    EXPECT_LE(top, 48);    // centring would start near 36
    // The box ends at 40 + 24 = 64.
    EXPECT_GT(bottom, 64); // the note runs below the box
    // The title is drawn in full colour, the note at 78 % opacity (full blocks cover whole
    // pixels, so their darkest pixel is the colour itself).
    e.text = QStringLiteral("\u2588");
    e.note = QStringLiteral("\u2588");
    const QImage blocks = render(withElement(e));
    // Takes the darkest pixel and not an average, as edges and the white around the block would
    // make the shade lighter.
    const auto darkest = [&](const QRect& area) {
        double most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                most = std::max(most, darkness(blocks, x, y));
        return most;
    };
    // From 42 the title line runs to 58.8 and the note line from there to 73.8. The two areas
    // cover rows 40 to 57 and 61 to 72, so neither reaches into the other line.
    EXPECT_GT(darkest(QRect(0, 40, 200, 18)), 0.97);
    // Black at 78 % over white leaves a grey of about 0.22 × 255 = 56, a darkness of 0.78.
    EXPECT_NEAR(darkest(QRect(0, 61, 200, 12)), 0.78, 0.02);

    // A short title in a tall box is centred in it.
    SaElement centred = element(SaShapeKind::roundedRect, QRectF(20, 10, 160, 100));
    centred.text = QStringLiteral("Title");
    const auto [ctop, cbottom] = inkRows(render(withElement(centred)), QRect(0, 0, 200, 120));
    EXPECT_NEAR((ctop + cbottom) / 2.0, 60, 4);
}

TEST(SmartArtPainter, LaterElementsCoverEarlierOnesAndConnectors)
{
    SaLayoutResult result = withElement(element(SaShapeKind::rect, QRectF(10, 10, 100, 100), kRed));
    result.elements.append(element(SaShapeKind::rect, QRectF(60, 10, 100, 100), kBlue));
    // Appended after the elements, yet expected below them: the painter's order goes by list and
    // not by when something was added.
    result.connectors.append(connector({0, 50}, {200, 50}, SaConnectorKind::line, 4));
    const QImage image = render(result);
    EXPECT_EQ(image.pixel(30, 50), qRgb(255, 0, 0));
    // x = 80 lies where the two rects overlap, from 60 to 110, so the later one shows. x = 180 is
    // past both, and there the connector is bare.
    EXPECT_EQ(image.pixel(80, 50), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(180, 50), qRgb(0, 0, 0));
}

TEST(SmartArtPainter, NonFiniteValuesDrawNothingAndHugeOnesStayBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SaLayoutResult result;
    result.size = QSizeF(100, 100);
    // Each item has one value that is not finite: a coordinate, a line width, a rect's width and a
    // font size. Their colours all count as ink, so drawing any of them would show.
    result.connectors.append(connector({nan, 0}, {50, 50}, SaConnectorKind::arrow));
    result.connectors.append(connector({0, 0}, {50, 50}, SaConnectorKind::arrow, inf));
    result.elements.append(element(SaShapeKind::circle, QRectF(0, 0, inf, 10), kRed));
    SaElement text = element(SaShapeKind::none, QRectF(0, 0, 100, 100));
    text.text = QStringLiteral("x");
    text.fontSize = nan;
    result.elements.append(text);
    const QImage image = render(result);
    EXPECT_EQ(inkIn(image, image.rect()), 0);

    // Absurd sizes are drawn at bounded ones.
    text.fontSize = 1e12;
    text.text = QString(50000, u'w');
    // The image is not looked at; the point is that the paint comes to an end with such a size and
    // length.
    render(withElement(text, QSizeF(100, 100)));
    SaElement huge = element(SaShapeKind::roundedRect, QRectF(-1e9, -1e9, 2e9, 2e9), kRed);
    huge.text = QStringLiteral("wide");
    huge.note = QStringLiteral("note");
    huge.stroke = kBlue;
    // The rect covers the whole image and its outline is a billion pixels away, so the fill must
    // show at this point.
    EXPECT_EQ(render(withElement(huge, QSizeF(100, 100))).pixel(50, 50), qRgb(255, 0, 0));
}

// Per channel, the largest difference and the share of pixels off by more than `loose`.
std::pair<int, double> difference(const QImage& a, const QImage& b, int loose)
{
    // Both images must be of the same size, since b is read at a's coordinates. A pixel's
    // difference is that of its worst channel, alpha included, not the sum.
    int largest = 0;
    qsizetype off = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            largest = std::max(largest, d);
            off += d > loose;
        }
    }
    // The product is taken in qsizetype so that large images do not overflow int, and the lower
    // bound of 1 avoids dividing by zero for an empty image.
    return {largest, double(off) / std::max<qsizetype>(1, qsizetype(a.width()) * a.height())};
}

QImage renderEither(const SaLayoutResult& result, QPointF offset, bool plain)
{
    // Two spare pixels each way keep a diagram moved by a fraction of a pixel from being cut at
    // the right or bottom. The image is therefore larger than render's and must be cropped before
    // the two are compared.
    QImage image((result.size + QSizeF(2, 2)).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(offset);
    const SmartArtPainter smartArt(result);
    if (plain)
        smartArt.paintPlain(painter);
    else
        smartArt.paint(painter);
    painter.end();
    return image;
}

SmartArtContent diagramOf(SmartArtLayout layout, int count)
{
    std::vector<SmartArtNode> nodes;
    // Even items get a note, so 9 items have 4 notes and the diagram mixes elements with and
    // without one.
    for (int i = 1; i <= count; ++i) {
        std::optional<QString> note;
        if (i % 2 == 0)
            note = QStringLiteral("A note for %1").arg(i);
        nodes.emplace_back(QStringLiteral("Item %1").arg(i), std::vector<SmartArtNode>{},
                           std::move(note));
    }
    return SmartArtContent(QStringLiteral("d"), layout, QStringLiteral("colorful"),
                           std::move(nodes));
}

TEST(SmartArtPainter, CopiedShapesLookLikeShapesDrawnOneByOne)
{
    struct Case {
        SmartArtLayout layout;
        QPointF offset;
        // 255 is the largest possible difference, so such a case sets no limit per pixel and is
        // judged by the share of pixels alone.
        int largest; // at most this far off anywhere
    };
    // Whole and half pixels sit on the sprites' grid: straight edges match to rounding; circles,
    // whose edge coverage comes from each pixel's distance rather than the rasteriser, differ
    // a little along the edge. Other offsets move shapes by up to an eighth of a pixel, which
    // shows only along their edges.
    const Case cases[] = {
        {SmartArtLayout::teamGrid, {0, 0}, 48},
        {SmartArtLayout::pictureCaptionList, {0.5, 0}, 3},
        {SmartArtLayout::basicTimeline, {0, 0}, 255},
        {SmartArtLayout::convergingRelationship, {0.3, 0.6}, 255},
        {SmartArtLayout::basicCycle, {0, 0}, 255},
        {SmartArtLayout::orgChart, {0.25, 0.75}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(smartArtLayoutName(c.layout).toStdString());
        const SaLayoutResult result = buildSmartArt(diagramOf(c.layout, 9), 600);
        const QImage plain = renderEither(result, c.offset, true);
        const QImage copied = renderEither(result, c.offset, false);
        const auto [largest, offShare] = difference(plain, copied, 48);
        if (c.largest < 255) {
            EXPECT_LE(largest, c.largest);
        }
        // Up to 0.2 % of the pixels may be off by more than 48. In an image of 600 by 300 that
        // would be fewer than 360, enough for thin edges but not for a misplaced shape.
        EXPECT_LT(offShare, 0.002);
        // The copies really are there: the diagram is not blank.
        EXPECT_GT(inkIn(copied, copied.rect()), 100);
    }
}

// A text fitted once per paint is drawn again wherever it repeats, in each use's own colour.
TEST(SmartArtPainter, RepeatedTextsDrawAtEveryPlaceInTheirOwnColour)
{
    SaLayoutResult result;
    result.size = QSizeF(200, 60);
    SaElement first = element(SaShapeKind::none, QRectF(0, 0, 90, 60));
    first.text = QStringLiteral("Same");
    // Differs from the first only in place and colour, so the fitted text can be shared but its
    // colour must not be. The shift is 110 whole pixels, which keeps the letters on the same pixel
    // grid.
    SaElement second = first;
    second.rect = QRectF(110, 0, 90, 60);
    second.textColor = kRed;
    result.elements = {first, second};
    const QImage image = render(result);
    const QImage left = image.copy(0, 0, 90, 60);
    const QImage right = image.copy(110, 0, 90, 60);
    EXPECT_GT(inkIn(left, left.rect()), 20);
    int red = 0;
    for (int y = 0; y < right.height(); ++y)
        for (int x = 0; x < right.width(); ++x)
            red += qRed(right.pixel(x, y)) > 200 && qGreen(right.pixel(x, y)) < 100;
    // White also has a high red channel, so the low green is what tells red text from the
    // background.
    EXPECT_GT(red, 10);
    // Same shapes of ink in both places.
    EXPECT_EQ(inkRows(left, left.rect()), inkRows(right, right.rect()));
}

// A repaint of part of the diagram draws there what a full paint draws, including text that
// runs below its box into the repainted part and a connector crossing it.
TEST(SmartArtPainter, PartialRepaintsMatchTheFullPaintInside)
{
    SaLayoutResult result = buildSmartArt(diagramOf(SmartArtLayout::teamGrid, 6), 600);
    // The box is only 20 high. Three lines of 16.8 from its top at y = 20 would reach 70.4, into
    // the first clip, which starts at 66 and does not touch the box itself.
    SaElement tall = element(SaShapeKind::roundedRect, QRectF(20, 20, 120, 20), kRed);
    tall.text = QStringLiteral("one two three four five six seven eight nine ten");
    tall.fontSize = 14;
    result.elements.append(tall);
    result.connectors.append(connector({0, 10}, {600, 300}, SaConnectorKind::arrow, 3));
    const QImage full = render(result);
    for (const QRect clip : {QRect(20, 66, 130, 20), QRect(300, 100, 50, 50), QRect(0, 0, 600, 30),
                             QRect(250, 150, 200, 120)}) {
        SCOPED_TRACE(testing::Message() << clip.x() << "," << clip.y());
        QImage part(full.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::white);
        QPainter painter(&part);
        painter.setClipRect(clip);
        SmartArtPainter(result).paint(painter);
        painter.end();
        // With no tolerance at all: a shape, text or connector left out because it seemed to lie
        // outside the clip would show up here.
        EXPECT_EQ(difference(full.copy(clip), part.copy(clip), 0).first, 0);
    }
}

// A painter kept across paints draws each paint as a fresh one would, also after its font changed.
TEST(SmartArtPainter, KeptPainterRepaintsAsAFreshOne)
{
    const SaLayoutResult result = buildSmartArt(diagramOf(SmartArtLayout::basicProcess, 4), 500);
    const auto paintWith = [&](const SmartArtPainter& smartArt, const QString& family) {
        QImage image(result.size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setFamily(family);
        // The spacing makes the two fonts differ for certain. The family names alone might not,
        // because Qt falls back to another font when a family is not installed.
        font.setLetterSpacing(QFont::AbsoluteSpacing, family == QStringLiteral("wide") ? 3 : 0);
        painter.setFont(font);
        smartArt.paint(painter);
        return image;
    };
    const SmartArtPainter kept(result);
    const QImage first = paintWith(kept, QStringLiteral("narrow"));
    EXPECT_EQ(paintWith(kept, QStringLiteral("narrow")), first);
    const QImage wide = paintWith(kept, QStringLiteral("wide"));
    // Guards the next check: a kept painter that went on using the texts fitted for the first font
    // would give the first image again.
    EXPECT_NE(wide, first);
    EXPECT_EQ(wide, paintWith(SmartArtPainter(result), QStringLiteral("wide")));
}

// A far-off, a NaN-sized and a huge shape fall back to drawing them plainly.
TEST(SmartArtPainter, ShapesBeyondTheSpritesAreDrawnPlainly)
{
    SaLayoutResult result;
    result.size = QSizeF(100, 100);
    // The centre is (50, 50) and the radius 950, while the image's corners are about 71 away, so
    // the whole image lies inside the circle and its outline far outside.
    SaElement big = element(SaShapeKind::circle, QRectF(-900, -900, 1900, 1900), kRed);
    big.stroke = kBlue;
    result.elements.append(big);
    SaElement far = element(SaShapeKind::roundedRect, QRectF(-1e12, 10, 20, 20), kBlue);
    far.stroke = kBlue;
    result.elements.append(far);
    const QImage image = render(result);
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    // Crops the two spare pixels that renderEither adds. The match must be exact, since both ways
    // should draw these shapes alike.
    EXPECT_EQ(difference(image, renderEither(result, {0, 0}, true).copy(0, 0, 100, 100), 0).first,
              0);
}

} // namespace
} // namespace tavora::notes::canvas
