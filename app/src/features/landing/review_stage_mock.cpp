/*
 * Paints the review mock: header and progress, the two cards, the grade buttons, the streak strip
 * and a floating chip. paintReviewStage asks reviewFrame once for all values that depend on t and
 * hands them to the helpers, which hold no timing of their own. Painting order is stacking order,
 * so card B lies over card A and the chip over everything else. Each moving or faded part is
 * wrapped in save and restore to keep its opacity and transform from reaching the next.
 */
#include <QLinearGradient>
#include <QtMath>
#include <array>

#include "landing_mocks.h"
#include "mock_paint.h"
#include "mock_timelines.h"

namespace tavora::landing {

using namespace mock;

namespace {

struct Grade {
    const char* label;
    const char* interval;
    QColor colour;
};

// Mixes red, green and blue linearly, from `a` at x = 0 to `b` at x = 1. Alpha is not carried
// over, so the result is opaque.
QColor blend(const QColor& a, const QColor& b, double x)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * x),
                            float(a.greenF() + (b.greenF() - a.greenF()) * x),
                            float(a.blueF() + (b.blueF() - a.blueF()) * x));
}

void toolChip(QPainter& p, QPointF at, const char* name, const QString& label)
{
    // The 34 covers 26 before the label, 6 after it and 2 to spare, so that text() does not elide
    // it. The font must match the one used for drawing.
    const double w = QFontMetricsF(font(10, QFont::DemiBold)).horizontalAdvance(label) + 34;
    const QRectF r(at.x(), at.y(), w, 26);
    roundRect(p, r, kReviewGlass, 13, kChipEdge);
    icon(p, QRectF(r.left() + 6, r.top() + 4, 18, 18), name, 13, kPurple);
    text(p, r.adjusted(26, 0, -6, 0), label, 10, kNavy, QFont::DemiBold);
}

// Draws one side only; `back` picks the text, the colours and the row of actions at the bottom.
void cardFace(QPainter& p, const QRectF& r, bool back, const char* question, const char* answer)
{
    roundRect(p, r, back ? kCardBack : kCardFront, 24,
              back ? tint(kGreen, 0.35) : tint(kBlue, 0.25), 1.2);
    // The 516 x 220 card leaves 464 x 180 inside.
    const QRectF inner = r.adjusted(26, 22, -26, -18);
    text(p, QRectF(inner.left(), inner.top(), inner.width(), 14),
         back ? QStringLiteral("ANSWER") : QStringLiteral("QUESTION"), 9.5, back ? kGreen : kGrey,
         QFont::Bold);
    text(p, QRectF(inner.left(), inner.top() + 26, inner.width(), 100),
         QString::fromUtf8(back ? answer : question), 23, kNavy, QFont::DemiBold,
         Qt::AlignLeft | Qt::AlignTop, 3);
    const double bottom = inner.bottom() - 26;
    if (!back) {
        toolChip(p, {inner.left(), bottom}, "lightbulb", QStringLiteral("Get a hint"));
        // This offset is fixed and does not follow the first chip's width, so a longer label there
        // needs a larger value.
        toolChip(p, {inner.left() + 108, bottom}, "psychology", QStringLiteral("Mnemonic"));
        icon(p, QRectF(inner.right() - 88, bottom + 4, 18, 18), "visibility", 15, kBlue);
        text(p, QRectF(inner.right() - 66, bottom, 66, 26), QStringLiteral("Flip card"), 10.5,
             kBlue, QFont::DemiBold);
    } else {
        toolChip(p, {inner.left(), bottom}, "auto_awesome", QStringLiteral("Explain this"));
        icon(p, QRectF(inner.right() - 212, bottom + 4, 18, 18), "link", 14, kGrey);
        text(p, QRectF(inner.right() - 192, bottom, 192, 26),
             QStringLiteral("from your notes · Anatomy Ch. 3"), 9.5, kGrey, QFont::Normal,
             Qt::AlignRight | Qt::AlignVCenter);
    }
}

void flipCard(QPainter& p, QPointF centre, double progress, const char* question,
              const char* answer)
{
    const FlipPose pose = flipPose(progress);
    // Centred on the origin, which the translation below moves to `centre`, so the card turns
    // about its own vertical middle line.
    const QRectF card(-258, -110, 516, 220);
    p.save();
    p.translate(centre);
    // The back is turned half a turn further so that it does not read mirrored.
    QTransform turn;
    // The front runs from 0 to 90 degrees and the back from -90 to 0: an angle of 120 is drawn as
    // -60, and the finished turn lies flat.
    turn.rotate(qRadiansToDegrees(pose.back ? pose.angle - M_PI : pose.angle), Qt::YAxis);
    p.setTransform(turn, true);
    cardFace(p, card, pose.back, question, answer);
    p.restore();
}

void gradeButton(QPainter& p, const QRectF& r, const Grade& g, bool pressed)
{
    if (pressed) {
        // Each layer reaches 1.5 further out, up to 6, and the faint tints add up towards the
        // button to form a glow.
        for (int i = 1; i <= 4; ++i)
            roundRect(p, r.adjusted(-i * 1.5, -i * 1.5, i * 1.5, i * 1.5), tint(g.colour, 0.05),
                      14 + i * 1.5);
        roundRect(p, r, tint(g.colour, 0.18), 14, tint(g.colour, 0.85), 1.5);
    } else {
        roundRect(p, r, kReviewGlass, 14);
        roundRect(p, r, tint(g.colour, 0.055), 14, tint(g.colour, 0.28), 1);
    }
    text(p, QRectF(r.left(), r.top() + 9, r.width(), 20), QString::fromUtf8(g.label), 14, g.colour,
         QFont::Bold, Qt::AlignCenter);
    text(p, QRectF(r.left(), r.top() + 29, r.width(), 16), QString::fromUtf8(g.interval), 10, kGrey,
         QFont::Normal, Qt::AlignCenter);
}

void streakStrip(QPainter& p, const QRectF& r, double fifth)
{
    roundRect(p, r, kStatPanel, 14);
    text(p, QRectF(r.left() + 14, r.top(), 60, r.height()), QStringLiteral("STREAK"), 9.5, kGrey,
         QFont::Bold);
    const std::array days{"M", "T", "W", "T", "F", "S", "S"};
    for (int i = 0; i < 7; ++i) {
        // Monday to Thursday are full, Friday follows the animation and the weekend stays empty.
        const double x = i < 4 ? 1.0 : i == 4 ? fifth : 0.0;
        const QRectF cell(r.left() + 78 + i * 36, r.center().y() - 15, 30, 30);
        // Fill opacity goes from 0.10 to 0.32 and border opacity from 0.15 to 0.75 as x grows from
        // 0 to 1.
        roundRect(p, cell, tint(kStreakGreen, 0.10 + 0.22 * x), 8,
                  tint(kStreakGreen, 0.15 + 0.60 * x));
        text(p, cell, QString::fromLatin1(days[i]), 11, blend(kGrey, kStreakDone, x), QFont::Bold,
             Qt::AlignCenter);
    }
    text(p, QRectF(r.right() - 80, r.top(), 66, r.height()), QStringLiteral("12 days"), 12,
         kStreakGreen, QFont::Bold, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

void paintReviewStage(QPainter& p, double t)
{
    const ReviewFrame f = reviewFrame(t);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(QPointF(0, 0), kReviewStageSize);
    stagePanel(p, panel);

    // Header: the deck and the counter with its progress bar.
    icon(p, QRectF(20, 16, 24, 24), "style", 18, kBlue);
    text(p, QRectF(50, 16, 200, 24), QStringLiteral("Anatomy Ch.3"), 14, kNavy, QFont::Bold);
    text(p, QRectF(panel.width() - 140, 16, 120, 24),
         QStringLiteral("%1 / %2").arg(f.cardsDone).arg(ReviewFrame::kCardsTotal), 13, kGrey,
         QFont::DemiBold, Qt::AlignRight | Qt::AlignVCenter);
    roundRect(p, QRectF(20, 48, panel.width() - 40, 3), kProgressTrack, 1.5);
    // Multiplying the width first keeps the sum in doubles; 7 / 24 alone would be integer zero.
    // The bar jumps along with the counter: a 480 wide track goes from 140 to 160.
    roundRect(p, QRectF(20, 48, (panel.width() - 40) * f.cardsDone / ReviewFrame::kCardsTotal, 3),
              kSky, 1.5);

    // The cards, in a stack 248 tall.
    const QRectF stack(0, 62, panel.width(), 248);
    p.save();
    p.setClipRect(panel);
    if (f.cardAShown) {
        p.save();
        p.setOpacity(p.opacity() * f.cardAOpacity);
        // Card A leaves to the left, hence the minus; card B below comes from the right and
        // settles at the centre as its shift falls to 0.
        flipCard(p, stack.center() - QPointF(f.cardAShift, 0), f.cardAFlip,
                 "Where does the Krebs cycle take place?", "In the mitochondrial matrix.");
        p.restore();
    }
    if (f.cardBShown) {
        p.save();
        p.setOpacity(p.opacity() * f.cardBOpacity);
        // Progress 0 keeps card B on its question side, so its answer is passed but not drawn.
        flipCard(p, stack.center() + QPointF(f.cardBShift, 0), 0, "What are cristae?",
                 "Folds of the inner mitochondrial membrane.");
        p.restore();
    }
    p.restore();

    // Grades.
    const std::array<Grade, 3> grades{
        {{"Again", "1 min", kAgain}, {"Hard", "6 min", kHard}, {"Got it", "1 day", kGotIt}}};
    // Takes off 20 at each side and two gaps of 10: a 600 wide panel gives three buttons of 180.
    const double gw = (panel.width() - 40 - 20) / 3;
    p.save();
    p.setOpacity(p.opacity() * (f.gradesEnabled ? 1.0 : 0.32));
    // Only the third button, "Got it", can show as pressed. That happens between t = 0.40 and
    // 0.50, well inside the time when the grades are lit.
    for (int i = 0; i < 3; ++i)
        gradeButton(p, QRectF(20 + i * (gw + 10), 322, gw, 56), grades[i],
                    i == 2 && f.gradePressed);
    p.restore();

    // The fifth day fills at the pace of card A's exit.
    streakStrip(p, QRectF(20, 396, panel.width() - 40, 52), f.streakFill);

    if (f.gradePressed) {
        p.save();
        p.setOpacity(p.opacity() * f.chipOpacity);
        // 15 is half the chip's height, so its centre starts 106 above the panel's bottom and
        // climbs by chipRise. Halfway through it is 20 higher and half faded.
        const QRectF chip(panel.center().x() - 86, panel.height() - 106 - 15 - f.chipRise, 172, 30);
        roundRect(p, chip, kNextReviewFill, 15, tint(kGreen, 0.5));
        text(p, chip, QStringLiteral("Next review in 1 day"), 11, kNextReviewInk, QFont::Bold,
             Qt::AlignCenter);
        p.restore();
    }
    p.restore();
}

} // namespace tavora::landing
