/*
 * Shows a course's typing statistics: summary tiles, a speed curve, the weakest keys, an error
 * heatmap and stars by unit. The constructor builds the fixed frame of bar and scroll area;
 * rebuild fills the host widget inside it, and starts from scratch each time progress or settings
 * change. While no key presses are recorded, a hint stands in for the curve, keys and heatmap. Two
 * small painted widgets draw the curve and the unit bars from values copied in at construction, so
 * new data reaches them only through a rebuild.
 */
#include "stats_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "lesson_displays.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"
#include "trainer_app_bar.h"
#include "trainer_keyboard.h"
#include "trainer_session.h"

namespace tavora::typing {

using namespace trainerlook;

// Whole seconds are split into hours, minutes and seconds, and the seconds are dropped once there
// is an hour: 3725 seconds give 1h 2m, 125 give 2m 5s, 59 give 59s. A negative time counts as 0s.
QString formatStatsTime(std::chrono::milliseconds time)
{
    const qint64 total = std::max<qint64>(0, time.count() / 1000);
    const qint64 h = total / 3600;
    const qint64 m = (total / 60) % 60;
    const qint64 s = total % 60;
    if (h > 0)
        return QStringLiteral("%1h %2m").arg(h).arg(m);
    if (m < 1)
        return QStringLiteral("%1s").arg(s);
    return QStringLiteral("%1m %2s").arg(m).arg(s);
}

// Returns at most eight keys with their error rates, worst first. Keys without errors are left
// out, so the list may be empty; rebuild then shows a message instead of chips.
QList<QPair<QString, double>> weakestKeys(const AggregateStats& stats)
{
    QList<QPair<QString, double>> out;
    for (const auto& [key, presses] : stats.keyPresses) {
        // With under four presses a single slip would dominate: one miss in two reads 50%.
        if (presses < 4)
            continue;
        const double rate = stats.errorRate(key).value_or(0);
        if (rate > 0)
            out.append({key, rate});
    }
    // Has to come before the cut to eight, or a worse key could be lost. The stable sort keeps
    // keys with equal rates in the order they were collected.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (out.size() > 8)
        out.resize(8);
    return out;
}

namespace {

class Sparkline : public QWidget {
public:
    Sparkline(QList<double> values, QColor grid, QWidget* parent)
        : QWidget(parent), m_values(std::move(values)), m_grid(std::move(grid))
    {
        setFixedHeight(120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Below, dereferencing the minmax_element results and calling line.last() both need at
        // least one value.
        if (m_values.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height() - 1;
        p.setPen(QPen(m_grid, 1));
        for (double y : {0.5, h / 2, h})
            p.drawLine(QPointF(0, y), QPointF(w, y));
        const auto [lo, hi] = std::minmax_element(m_values.begin(), m_values.end());
        double range = *hi - *lo;
        // Avoids dividing by zero when all values are equal, and keeps differences below 1 from
        // being stretched to the full height.
        if (range < 1)
            range = 1;
        const qsizetype n = m_values.size();
        QPolygonF line;
        for (qsizetype i = 0; i < n; ++i) {
            // A single value sits in the middle, which also avoids dividing by n - 1 = 0.
            // Otherwise the points span the full width: five values over 400 pixels land at 0,
            // 100, 200, 300 and 400.
            const double x = n == 1 ? w / 2 : w * i / double(n - 1);
            // Leaves a 5% margin at top and bottom, and subtracts because y grows downwards. With
            // h at 119, the values 30, 40 and 50 land at 113.05, 59.5 and 5.95. Equal values all
            // run along the lower margin.
            const double y = h - (m_values[i] - *lo) / range * h * 0.9 - 0.05 * h;
            line.append(QPointF(x, y));
        }
        // The tinted area is filled before the line is drawn, so the line stays on top.
        QPainterPath area;
        area.addPolygon(line);
        area.lineTo(line.last().x(), h);
        area.lineTo(line.first().x(), h);
        area.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor(kBrand), 0.12));
        p.drawPath(area);
        p.setPen(QPen(QColor(kBrand), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kBrand));
        // With a single value this dot is all that shows of the curve, as one point makes no line.
        p.drawEllipse(line.last(), 3.5, 3.5);
    }

private:
    QList<double> m_values;
    QColor m_grid;
};

class UnitBar : public QWidget {
public:
    UnitBar(QString title, int stars, int maximum, TrainerColors colors, QWidget* parent)
        : QWidget(parent), m_title(std::move(title)), m_stars(stars), m_max(maximum),
          m_colors(std::move(colors))
    {
        setFixedHeight(28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(m_colors.ink);
        p.drawText(QRectF(0, 0, 150, height()), Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(m_title, Qt::ElideRight, 146));
        const QString count = QString::number(m_stars) + QLatin1Char('/') + QString::number(m_max);
        const double countW = 56;
        // The track takes what the title and count columns leave: a width of 500 gives 500 - 158 -
        // 56 - 8 = 278. A widget narrower than the fixed parts gets a track of 0 rather than a
        // negative width.
        const QRectF track(158, height() / 2.0 - 5, std::max(0.0, width() - 158 - countW - 8), 10);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colors.highestSurface);
        p.drawRoundedRect(track, 5, 5);
        QRectF bar = track;
        // A maximum of 0 gives an empty bar instead of a division by zero. 7 of 20 stars on a 278
        // pixel track fill 97.3; the clamp keeps the fill inside the track, while the text shows
        // the raw counts.
        bar.setWidth(m_max > 0 ? track.width() * std::clamp(double(m_stars) / m_max, 0.0, 1.0) : 0);
        p.setBrush(QColor(kStarOn));
        if (bar.width() > 0)
            p.drawRoundedRect(bar, 5, 5);
        p.setPen(m_colors.subtle);
        p.drawText(QRectF(width() - countW, 0, countW, height()), Qt::AlignRight | Qt::AlignVCenter,
                   count);
    }

private:
    QString m_title;
    int m_stars;
    int m_max;
    TrainerColors m_colors;
};

// The layouts reparent child and trailing to the frame, so deleting the frame deletes them too,
// which rebuild relies on when it clears the page.
QFrame* section(const QString& title, QWidget* child, QWidget* trailing, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("typingCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(trainerLabel(title, 15, QFont::Bold, frame), 1);
    if (trailing)
        head->addWidget(trailing);
    column->addLayout(head);
    column->addWidget(child);
    return frame;
}

} // namespace

StatsScreen::StatsScreen(TrainerSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("typingPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TrainerAppBar(QStringLiteral("arrow_back"), QStringLiteral("Back"),
                                  QStringLiteral("Your Progress  ") + session.course().flag,
                                  [this] {
                                      if (m_session.navigator && m_session.navigator->top() == this)
                                          m_session.navigator->pop();
                                  }, this);
    bar->leading()->setColor(session.colors().ink);
    column->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("typingScroll"));
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 16);
    m_bodyHost = new QWidget(body);
    m_bodyHost->setMaximumWidth(860);
    row->addWidget(m_bodyHost);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    connect(&session.progress, &ProgressStore::changed, this, &StatsScreen::rebuild);
    // Settings matter here as well, since rebuild reads the session's colours and the keyboard
    // variant.
    connect(&session.settings, &SettingsStore::changed, this, &StatsScreen::rebuild);
    rebuild();
}

void StatsScreen::rebuild()
{
    // Direct children only: deeper widgets die with their parents, so a recursive list would
    // delete them twice.
    qDeleteAll(m_bodyHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // A widget holds one layout at a time, so the old one has to go before the new QVBoxLayout is
    // installed. On the first run it is null and delete does nothing.
    delete m_bodyHost->layout();
    m_body = new QVBoxLayout(m_bodyHost);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(16);
    const Course& course = m_session.course();
    const TrainerColors colors = m_session.colors();
    const AggregateStats& stats = m_session.progress.aggregateFor(course.id);
    const qint64 presses = stats.totalPresses();
    // Same order as labels, icons and tints below: the tile loop indexes all four with one
    // counter, so a new tile needs an entry in each and a higher bound.
    m_tileValues = {
        QString::number(m_session.state.totalStars(course)) + QLatin1Char('/') +
            QString::number(AppState::totalMaxStars(course)),
        QString::number(std::lround(stats.avgWpm())),
        QString::number(std::lround(stats.bestWpm())),
        presses > 0 ? QString::number(std::lround(stats.overallAccuracy() * 100)) + QLatin1Char('%')
                    : QStringLiteral("—"),
        formatStatsTime(stats.totalTime()),
        QString::number(stats.exercisesCompleted),
    };
    const QStringList labels{QStringLiteral("Stars"), QStringLiteral("Avg WPM"),
                             QStringLiteral("Best WPM"), QStringLiteral("Accuracy"),
                             QStringLiteral("Time"), QStringLiteral("Exercises")};
    const QStringList icons{QStringLiteral("star"), QStringLiteral("show_chart"),
                            QStringLiteral("bolt"), QStringLiteral("check_circle_outline"),
                            QStringLiteral("timer"), QStringLiteral("check_circle")};
    const QList<QRgb> tints{kStarOn, kTileSpeed, kTileBest, kTileAccuracy, kTileTime, kTileExercises};
    auto* tiles = new WrapGrid(m_bodyHost, 0, 12);
    for (int i = 0; i < 6; ++i) {
        auto* tile = new QFrame(tiles);
        tile->setObjectName(QStringLiteral("typingCard"));
        tile->setFixedWidth(130);
        auto* t = new QVBoxLayout(tile);
        t->setContentsMargins(12, 12, 12, 12);
        auto* icon = new QLabel(tile);
        icon->setPixmap(makeIcon(icons[i], QColor(tints[i]), 22).pixmap(22, 22));
        t->addWidget(icon);
        t->addWidget(trainerLabel(m_tileValues[i], 22, QFont::Bold, tile));
        t->addWidget(trainerLabel(labels[i], 12, QFont::Normal, tile, "subtle"));
        tiles->addTile(tile);
    }
    m_body->addWidget(tiles);
    m_empty = presses == 0;
    if (m_empty) {
        auto* hint = new QFrame(m_bodyHost);
        hint->setObjectName(QStringLiteral("typingCard"));
        auto* h = new QVBoxLayout(hint);
        h->setContentsMargins(24, 28, 24, 28);
        auto* icon = new QLabel(hint);
        icon->setPixmap(makeIcon(u"insights", colors.subtle, 48).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        h->addWidget(icon);
        auto* text = trainerLabel(QStringLiteral("Complete a lesson to see your stats here."), 14,
                                  QFont::Normal, hint, "subtle");
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("typingStatsEmpty"));
        h->addWidget(text);
        m_body->addWidget(hint);
    } else {
        m_body->addWidget(section(QStringLiteral("WPM trend"),
                                  new Sparkline(stats.wpmHistory, colors.gridLine, m_bodyHost),
                                  nullptr, m_bodyHost));
        const QList<QPair<QString, double>> weak = weakestKeys(stats);
        QWidget* chips = nullptr;
        if (weak.isEmpty()) {
            chips = trainerLabel(QStringLiteral("No mistakes yet — keep it up!"), 13, QFont::Normal,
                                 m_bodyHost, "subtle");
        } else {
            auto* grid = new WrapGrid(m_bodyHost, 0, 8);
            for (const auto& [key, rate] : weak) {
                // A space would be invisible on a chip, so it is shown as a symbol. A rate of
                // 0.125 reads 13%, as lround rounds halves away from zero.
                auto* chip = trainerLabel(
                    (key == QLatin1String(" ") ? QStringLiteral("␣") : key) + QStringLiteral("  ") +
                        QString::number(std::lround(rate * 100)) + QLatin1Char('%'),
                    13, QFont::DemiBold, grid, "heatChip");
                chip->setObjectName(QStringLiteral("typingWeakKey"));
                styleHeatChip(chip, KeyboardHeatmap::heat(rate));
                grid->addTile(chip);
            }
            chips = grid;
        }
        m_body->addWidget(section(QStringLiteral("Weakest keys"), chips, nullptr, m_bodyHost));
        const OsVariant variant = m_session.settings.osVariant();
        const QString courseId = course.id;
        ProgressStore* progress = &m_session.progress;
        // The callbacks capture the store and a copy of the course id, and look the statistics up
        // on each call, so they do not depend on locals of rebuild that are gone once it returns.
        auto* heatmap = new KeyboardHeatmap(
            course.layoutFor(variant),
            [progress, courseId](const QString& key) {
                return progress->aggregateFor(courseId).errorRate(key);
            },
            [progress, courseId](const QString& key) {
                return progress->aggregateFor(courseId).keyPresses.value(key, 0);
            },
            m_bodyHost);
        heatmap->setColors(colors);
        auto* legend = new HeatLegend(m_bodyHost);
        legend->setColors(colors);
        m_body->addWidget(section(QStringLiteral("Error heatmap"), heatmap, legend, m_bodyHost));
    }
    auto* units = new QWidget(m_bodyHost);
    auto* u = new QVBoxLayout(units);
    u->setContentsMargins(0, 0, 0, 0);
    u->setSpacing(6);
    // Without a curriculum the card still appears, with no bars in it.
    if (course.curriculum)
        for (const Unit& unit : course.curriculum->units)
            u->addWidget(new UnitBar(unit.title, m_session.state.unitStars(unit),
                                     AppState::unitMaxStars(unit), colors, units));
    m_body->addWidget(section(QStringLiteral("Stars by unit"), units, nullptr, m_bodyHost));
    m_body->addStretch(1);
}

} // namespace tavora::typing
