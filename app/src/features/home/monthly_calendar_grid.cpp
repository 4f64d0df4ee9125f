/*
 * Paints the month of the given day as seven-column cells and leaves just one child widget, the
 * button below the grid. The constructor takes the month's shape from monthGridFor() and reserves
 * the painted height as layout spacing, so rows(), gridTop() and cellRect() must agree with what
 * paintEvent() draws. The plan, the day and the look are fixed at construction; each paint reads
 * the plan again by date. A click on the button goes out as viewListRequested().
 */
#include "monthly_calendar_grid.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "home_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::home {

namespace {

constexpr int kHeadingHeight = 20;
constexpr int kLabelsHeight = 14;
const QColor kToday = homelook::brand();

} // namespace

MonthlyCalendarGrid::MonthlyCalendarGrid(SrsMonthlyPlan plan, QDate today, DashboardLook look,
                                         QWidget* parent)
    : QWidget(parent), m_plan(std::move(plan)), m_today(today), m_look(look),
      m_grid(monthGridFor(today))
{
    setObjectName(QStringLiteral("monthlyCalendarGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The spacer keeps the button clear of the painted cells. Each row counts a cell and a gap, so
    // the gap after the last row is taken off before the 12 px margin is added: five rows give 48
    // + 5 * 75 - 3 + 12 = 432.
    column->addSpacing(gridTop() + rows() * (kCellHeight + kGap) - kGap + 12);
    m_viewList =
        new QPushButton(makeIcon(u"view_list", kToday, 16), QStringLiteral("View list"), this);
    m_viewList->setObjectName(QStringLiteral("calendarViewList"));
    m_viewList->setFlat(true);
    m_viewList->setCursor(Qt::PointingHandCursor);
    homelook::style(m_viewList, homelook::Sheet::viewList);
    column->addWidget(m_viewList, 0, Qt::AlignRight);
    connect(m_viewList, &QPushButton::clicked, this, &MonthlyCalendarGrid::viewListRequested);
}

// Adding 6 before the division rounds up to whole weeks: 2 leading blanks and 31 days give 39 / 7
// = 5 rows.
int MonthlyCalendarGrid::rows() const
{
    return (m_grid.leading + m_grid.days + 6) / 7;
}

int MonthlyCalendarGrid::gridTop() const
{
    return kHeadingHeight + 10 + kLabelsHeight + 4;
}

// Leading blanks shift the index, so with 2 of them day 1 has index 2 and day 6 has index 7, the
// first cell of the second row. Integer division leaves up to 6 px unused at the right: a width of
// 368 gives cells of 50 px, and day 1 starts at x = 2 * 53 = 106, y = 48.
QRect MonthlyCalendarGrid::cellRect(int day) const
{
    const int index = m_grid.leading + day - 1;
    const int cellWidth = (width() - 6 * kGap) / 7;
    return QRect((index % 7) * (cellWidth + kGap), gridTop() + (index / 7) * (kCellHeight + kGap),
                 cellWidth, kCellHeight);
}

void MonthlyCalendarGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(homelook::calendarHeading());
    p.drawText(QRect(0, 0, width(), kHeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
               monthHeading(m_today));

    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    p.setFont(font);
    p.setPen(homelook::calendarWeekday());
    const int share = width() / 7;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(i * share, kHeadingHeight + 10, share, kLabelsHeight), Qt::AlignCenter,
                   QLatin1String(kDays[i]));
    // The same font object draws the cells below, so the labels' spacing must not carry over.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);

    for (int day = 1; day <= m_grid.days; ++day) {
        const QDate date = m_grid.first.addDays(day - 1);
        const bool isToday = date == m_today;
        const bool isPast = date < m_today;
        const QRect cell = cellRect(day);
        QColor fill;
        QColor border;
        // Today is tested first, so its tint and edge replace the warm or plain cell colours.
        if (isToday) {
            fill = kToday;
            fill.setAlphaF(0.08f);
            border = kToday;
            border.setAlphaF(0.35f);
        } else if (m_look.warm()) {
            fill = homelook::calendarCell(true, isPast);
            border = homelook::calendarCellEdge(true);
        } else {
            fill = homelook::calendarCell(false, isPast);
            border = homelook::calendarCellEdge(false);
        }
        if (isToday) {
            // Today's tint lies over white so that it shows on any backdrop.
            QPainterPath base;
            base.addRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p.fillPath(base, homelook::calendarTodayBase());
        }
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The half-pixel inset centres the 1 px outline on pixels, which keeps it sharp and inside
        // the cell.
        p.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        font.setPixelSize(10);
        font.setWeight(isToday ? QFont::ExtraBold : QFont::DemiBold);
        p.setFont(font);
        p.setPen(isToday ? kToday : isPast ? homelook::calendarPast() : homelook::calendarDay());
        const QRect number = cell.adjusted(5, 3, -3, 0);
        p.drawText(number, Qt::AlignLeft | Qt::AlignTop, QString::number(day));

        const QList<SrsPlanEntry> entries = m_plan.value(date);
        // Chips start 17 px below the cell's top, under the day number; y then moves down past
        // each one, so the overflow text lands right after the last chip.
        int y = cell.top() + 3 + 13 + 1;
        font.setPixelSize(8);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        const QFontMetrics metrics(font);
        for (qsizetype i = 0; i < std::min<qsizetype>(2, entries.size()); ++i) {
            const QRect chip(cell.left() + 3, y, cell.width() - 6, metrics.height() + 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(entries[i].color));
            p.drawRoundedRect(chip, 3, 3);
            p.setPen(homelook::onAccent());
            // The elision width matches the inset text box: a 50 px cell has a 44 px chip and 38
            // px for text.
            p.drawText(
                chip.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(dayChipText(entries[i]), Qt::ElideRight, chip.width() - 6));
            y += chip.height() + 2;
        }
        if (const auto more = dayOverflowText(entries.size())) {
            font.setPixelSize(7);
            font.setWeight(QFont::Normal);
            p.setFont(font);
            p.setPen(homelook::calendarMore());
            p.drawText(QRect(cell.left() + 3, y, cell.width() - 6, 10),
                       Qt::AlignLeft | Qt::AlignTop, *more);
        }
    }
}

} // namespace tavora::home
