/*
 * Paints the priority mock: two home tiles on the left and a plan card on the right, all on a
 * stage panel. Positions are derived from the panel inwards, each box from the edges of the one
 * before it, so moving one box carries along those that hang on it. Only the three plan rows
 * depend on t; their fade comes from priorityRowReveal and everything else is the same in each
 * frame.
 */
#include <QLinearGradient>
#include <array>

#include "landing_mocks.h"
#include "mock_paint.h"
#include "mock_timelines.h"

namespace tavora::landing {

using namespace mock;

namespace {

// The window supplies the shadow, the edge and a paper base; the diagonal gradient then goes over
// it with the same radius and no border.
void gradientTile(QPainter& p, const QRectF& r, const QColor& from, const QColor& to)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    window(p, r, kPaper, 20);
    roundRect(p, r, g, 20);
}

// Laid out for a 52 high row: the 36 tile has 8 around it, texts start 10 after it at 54, and they
// end 56 from the right edge, 16 short of the badge.
void todayRow(QPainter& p, const QRectF& r, const char* emoji, const char* set, int due)
{
    roundRect(p, r, kPlanTile, 12, kPlanTileEdge);
    const QRectF tile(r.left() + 8, r.top() + 8, 36, 36);
    roundRect(p, tile, kPaper, 9);
    text(p, tile, QString::fromUtf8(emoji), 17, kNavy, QFont::Normal, Qt::AlignCenter);
    text(p, QRectF(r.left() + 54, r.top() + 8, r.width() - 110, 18), QString::fromUtf8(set), 12.5,
         kNavy, QFont::Bold);
    text(p, QRectF(r.left() + 54, r.top() + 27, r.width() - 110, 16),
         QStringLiteral("%1 cards due today").arg(due), 10, kGrey);
    const QRectF badge(r.right() - 40, r.center().y() - 11, 30, 22);
    // A radius of half the height, 11 of 22, makes the badge a pill.
    roundRect(p, badge, tint(kPlanBlue, 0.12), 11);
    text(p, badge, QString::number(due), 11, kPlanBlue, QFont::Bold, Qt::AlignCenter);
}

} // namespace

void paintPriorityStage(QPainter& p, double t)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(QPointF(0, 0), kPriorityStageSize);
    stagePanel(p, panel);

    // Split 4 : 5 between the home tiles and the plan card.
    const QRectF inner = panel.adjusted(22, 22, -22, -22);
    const double gap = 18;
    // The gap is taken off before the split: an inner width of 558 leaves 540, so 240 go to the
    // left and 300 to the right.
    const double leftWidth = (inner.width() - gap) * 4 / 9;
    const QRectF left(inner.left(), inner.top(), leftWidth, inner.height());
    const QRectF right(left.right() + gap, inner.top(), inner.width() - leftWidth - gap,
                       inner.height());

    // Centres the pair of tiles, whose heights and gap add up to 236. The same 102, 18 and 116 are
    // used again below and must change together.
    const double tilesTop = left.center().y() - (102 + 18 + 116) / 2.0;
    const QRectF join(left.left(), tilesTop, left.width(), 102);
    gradientTile(p, join, kJoinFrom, kJoinTo);
    icon(p, QRectF(join.left() + 16, join.top() + 16, 28, 28), "groups", 24, kOnAccent);
    text(p, QRectF(join.left() + 16, join.top() + 50, join.width() - 50, 20),
         QStringLiteral("Join multiplayer"), 15, kOnAccent, QFont::Bold);
    // Two lines are allowed here, so the text wraps instead of being elided after the first.
    text(p, QRectF(join.left() + 16, join.top() + 70, join.width() - 50, 28),
         QStringLiteral("Enter a session code · play & compare scores"), 9.5, kJoinSubtitle,
         QFont::Normal, Qt::AlignLeft | Qt::AlignTop, 2);
    icon(p, QRectF(join.right() - 34, join.center().y() - 12, 24, 24), "chevron_right", 22,
         kOnAccent);

    // With QRectF, bottom() is exactly top plus height, so the gap is a true 18.
    const QRectF create(left.left(), join.bottom() + 18, left.width(), 116);
    gradientTile(p, create, kCreateFrom, kCreateTo);
    icon(p, QRectF(create.left() + 16, create.top() + 16, 28, 28), "create_new_folder", 24, kNavy);
    text(p, QRectF(create.left() + 16, create.top() + 56, create.width() - 80, 22),
         QStringLiteral("Create"), 16, kNavy, QFont::Bold);
    text(p, QRectF(create.left() + 16, create.top() + 78, create.width() - 80, 18),
         QStringLiteral("Set · Folder · Card"), 10.5, kGrey);
    const QRectF badge(create.right() - 58, create.top() + 16, 44, 22);
    roundRect(p, badge, kNewBadge, 11);
    text(p, badge, QStringLiteral("New"), 10.5, kNavy, QFont::Bold, Qt::AlignCenter);

    // The plan card.
    roundRect(p, right, kPlanPanel, 20, kPlanPanelEdge);
    const QRectF card = right.adjusted(16, 16, -16, -16);
    // The subtitle and the plan rows below are placed from this tab's bottom edge.
    const QRectF tab(card.left(), card.top(), 96, 26);
    roundRect(p, tab, kPlanBlue, 13);
    text(p, tab, QStringLiteral("Today's plan"), 10.5, kOnAccent, QFont::Bold, Qt::AlignCenter);
    text(p, QRectF(tab.right() + 10, tab.top(), 80, 26), QStringLiteral("Weekly plan"), 10.5, kGrey,
         QFont::DemiBold);
    text(p, QRectF(card.right() - 90, tab.top(), 90, 26), QStringLiteral("View all  →"), 10.5,
         kPlanBlue, QFont::DemiBold, Qt::AlignRight | Qt::AlignVCenter);
    text(p, QRectF(card.left(), tab.bottom() + 8, card.width(), 18),
         QStringLiteral("24 cards due · 3 sets"), 10.5, kGrey);

    struct Row {
        const char* emoji;
        const char* set;
        int due;
    };
    // The counts add up to 9 + 7 + 8 = 24 over three sets, matching the fixed subtitle above;
    // change both together.
    const std::array<Row, 3> rows{{{"🫀", "Cardiac Cycle", 9},
                                   {"〽️", "ECG Patterns", 7},
                                   {"⚡", "Autonomic Regulation", 8}}};
    for (int i = 0; i < 3; ++i) {
        const double q = priorityRowReveal(t, i);
        if (q <= 0)
            continue;
        p.save();
        // Multiplying keeps any opacity the caller has already set on the painter.
        p.setOpacity(p.opacity() * q);
        // A row fades in while rising to its place: at q = 0.5 it is half opaque and 4 units low.
        p.translate(0, 8 * (1 - q));
        // Rows are 59 apart, 52 plus a gap of 7, so they start 36, 95 and 154 below the tab.
        todayRow(p, QRectF(card.left(), tab.bottom() + 36 + i * (52 + 7), card.width(), 52),
                 rows[i].emoji, rows[i].set, rows[i].due);
        p.restore();
    }

    const QRectF start(card.left(), card.bottom() - 36, card.width(), 36);
    roundRect(p, start, kPlanBlue, 12);
    // Measured with the same size and weight as the label drawn below, since the centring depends
    // on its real width.
    const double labelWidth = QFontMetricsF(font(12, QFont::Bold))
                                  .horizontalAdvance(QStringLiteral("Start focus session"));
    icon(p, QRectF(start.center().x() - labelWidth / 2 - 24, start.top() + 8, 20, 20), "play_arrow",
         18, kOnAccent);
    // The 4 spare units keep rounding from eliding a label that just fits.
    text(p, QRectF(start.center().x() - labelWidth / 2 + 2, start.top(), labelWidth + 4, 36),
         QStringLiteral("Start focus session"), 12, kOnAccent, QFont::Bold);
    p.restore();
}

} // namespace tavora::landing
