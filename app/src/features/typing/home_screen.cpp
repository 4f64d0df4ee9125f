/*
 * Shows the course home page: an app bar above a scrolling, zigzag path of lesson nodes.
 * HomeScreen owns the bar and the scroll area, while LessonPath paints the path and reports clicks
 * through signals. Both read the shared TrainerSession; when progress or settings change,
 * HomeScreen::rebuild refreshes the bar and then the path. LessonPath::rebuild caches the rows,
 * their tops and the current row, and painting, hit testing and scrolling work from those values.
 * Lessons, statistics and settings open as new screens pushed on the session's navigator.
 */
#include "home_screen.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "lesson_displays.h"
#include "lesson_screen.h"
#include "settings_screen.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/theme.h"
#include "stats_screen.h"
#include "trainer_app_bar.h"
#include "trainer_session.h"

namespace tavora::typing {

using namespace trainerlook;

namespace {

// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// new LessonType; until it gets a case, its icon is the keyboard of the last line.
QString lessonIcon(LessonType type)
{
    switch (type) {
    case LessonType::newKeys: return QStringLiteral("add");
    case LessonType::drill: return QStringLiteral("repeat");
    case LessonType::words: return QStringLiteral("text_fields");
    case LessonType::numbers: return QStringLiteral("grid_on");
    case LessonType::symbols: return QStringLiteral("code");
    case LessonType::test: return QStringLiteral("school");
    case LessonType::speed: return QStringLiteral("bolt");
    }
    return QStringLiteral("keyboard");
}

QFont pixelFont(const QWidget* w, int px, QFont::Weight weight = QFont::Normal)
{
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

} // namespace

// ---- LessonPath

LessonPath::LessonPath(TrainerSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("typingPath"));
    m_continue = new QPushButton(this);
    m_continue->setObjectName(QStringLiteral("typingFilled"));
    m_continue->setFixedHeight(52);
    connect(m_continue, &QPushButton::clicked, this, &LessonPath::continuePressed);
    m_pulse->setStartValue(0.88);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(900);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // One run lasts 900 ms; flipping the direction and starting again makes a 1.8 s cycle of
    // growing and shrinking. Qt emits finished when a run reaches its end, not on stop(), so the
    // stop in rebuild does not set it off again.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        if (m_current)
            m_pulse->start();
    });
    // Repaints just an 88 px square round the node. The lowest part of the node is its shadow,
    // reaching kNode / 2 + 7 below the centre at full scale, so the square is enough while kNode
    // is at most 74.
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] {
        if (m_current) {
            const QPointF c = nodeCentre(*m_current);
            update(QRectF(c.x() - 44, c.y() - 44, 88, 88).toAlignedRect());
        }
    });
    rebuild();
}

// m_rows, m_current and m_tops are renewed together because the other methods use a row number
// from one to index another. m_tops ends up one longer than m_rows: a header and two lessons give
// kTop, then kHeaderStep more, then kLessonStep more twice, the last value being the end of the
// path.
void LessonPath::rebuild()
{
    const Course& course = m_session.course();
    m_rows = buildPathRows(m_session.state, course, m_session.hooks.unlockAll);
    m_current = currentPathRow(m_rows);
    m_tops.clear();
    double y = kTop;
    bool anyComplete = false;
    for (const PathRow& row : std::as_const(m_rows)) {
        m_tops.append(y);
        y += row.header ? kHeaderStep : kLessonStep;
        anyComplete = anyComplete || (!row.header && row.complete);
    }
    m_tops.append(y);
    if (!m_current) {
        m_continue->setText(QStringLiteral("All lessons complete!"));
        m_continue->setIcon(makeIcon(u"star", Qt::white, 20));
    } else if (anyComplete) {
        m_continue->setText(QStringLiteral("Continue"));
        m_continue->setIcon(makeIcon(u"play_arrow", Qt::white, 20));
    } else {
        m_continue->setText(QStringLiteral("Start Course"));
        m_continue->setIcon(makeIcon(u"flash_on", Qt::white, 20));
    }
    if (m_current && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    else if (!m_current)
        m_pulse->stop();
    // The scroll area sizes its page by the minimum: the whole path must fit in it.
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

double LessonPath::rowTop(int row) const
{
    return m_tops.value(row, kTop);
}

// Even lessons sit at 22% of the width and odd ones at 78%: at 500 px that is x = 110 and 390. The
// present width is read at each call, so painting and click testing agree after a resize.
QPointF LessonPath::nodeCentre(int row) const
{
    const double w = width();
    const double x = m_rows.value(row).globalIndex % 2 == 0 ? 0.22 * w : 0.78 * w;
    return {x, rowTop(row) + kNode / 2};
}

// With no current lesson this is the end of the path, so scrollToCurrent goes to the bottom.
double LessonPath::currentTop() const
{
    return m_current ? rowTop(*m_current) : m_tops.value(m_tops.size() - 1, kTop);
}

QSize LessonPath::sizeHint() const
{
    return {560, static_cast<int>(m_tops.value(m_tops.size() - 1, kTop) + 80)};
}

void LessonPath::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button takes up y = 16 to 68 on top of the path, so kTop has to keep the first row below
    // that.
    m_continue->setGeometry(16, 16, std::max(0, width() - 32), 52);
}

void LessonPath::paintBanner(QPainter& p, const PathRow& row, double top) const
{
    // Row indexes are used unchecked here and in paintNode, so m_rows has to match the session's
    // current course; the rebuild on SettingsStore::changed renews them.
    const Unit& unit = m_session.course().curriculum->units[row.unitIndex];
    const QRectF box(16, top, std::max(0, width() - 32), 96);
    const TrainerColors colors = m_session.colors();
    p.setPen(Qt::NoPen);
    p.setBrush(colors.banner);
    p.drawRoundedRect(box, 16, 16);
    p.setBrush(QColor(255, 255, 255, 50));
    const QRectF disc(box.left() + 14, box.top() + 14, 40, 40);
    p.drawEllipse(disc);
    p.setPen(Qt::white);
    p.setFont(pixelFont(this, 18, QFont::Bold));
    p.drawText(disc, Qt::AlignCenter, QString::number(unit.number));
    const double textLeft = disc.right() + 12;
    const double textWidth = std::max(0.0, box.right() - 14 - textLeft);
    p.setFont(pixelFont(this, 16, QFont::Bold));
    p.drawText(QRectF(textLeft, box.top() + 12, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(unit.title, Qt::ElideRight, int(textWidth)));
    p.setPen(QColor(255, 255, 255, 210));
    p.setFont(pixelFont(this, 12));
    p.drawText(QRectF(textLeft, box.top() + 34, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(unit.subtitle, Qt::ElideRight, int(textWidth)));
    int done = 0;
    for (const Lesson& lesson : unit.lessons)
        done += m_session.state.lessonComplete(lesson) ? 1 : 0;
    const int total = static_cast<int>(unit.lessons.size());
    const QString count = QString::number(done) + QStringLiteral(" / ") + QString::number(total);
    // Measured in the 12 px font still set on the painter. The extra 8 is the gap between track
    // and count, so the count ends at the right edge of the title area.
    const double countW = QFontMetricsF(p.font()).horizontalAdvance(count) + 8;
    const QRectF track(textLeft, box.top() + 64, std::max(0.0, textWidth - countW), 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRoundedRect(track, 3, 3);
    QRectF bar = track;
    // The product is formed in floating point before the division: a 400 px track with 3 of 8
    // lessons done gives 150. A unit without lessons gives 0 instead of dividing by zero.
    bar.setWidth(total > 0 ? track.width() * done / total : 0);
    p.setBrush(Qt::white);
    if (bar.width() > 0)
        p.drawRoundedRect(bar, 3, 3);
    p.setPen(Qt::white);
    p.drawText(QRectF(track.right() + 8, box.top() + 56, countW, 22), Qt::AlignLeft | Qt::AlignVCenter,
               count);
}

void LessonPath::paintNode(QPainter& p, int index, const PathRow& row, bool current) const
{
    const TrainerColors colors = m_session.colors();
    const Lesson& lesson =
        m_session.course().curriculum->units[row.unitIndex].lessons[row.lessonIndex];
    const QPointF c = nodeCentre(index);
    const double scale = current ? m_pulse->currentValue().toDouble() : 1.0;
    // An unset animation value converts to 0; falling back to 1 then keeps the node at full size
    // instead of shrinking it to nothing.
    const double r = kNode / 2 * (scale > 0 ? scale : 1.0);
    QColor fill;
    QColor icon;
    QString glyph;
    // The lock is tested first, so a locked row shows the padlock even if it is marked complete.
    if (!row.unlocked) {
        fill = QColor(kLockedFill);
        icon = QColor(kLockedIcon);
        glyph = QStringLiteral("lock");
    } else if (row.complete) {
        fill = QColor(kBrand);
        icon = Qt::white;
        glyph = QStringLiteral("check");
    } else {
        fill = current ? QColor(kBrand) : colors.openNode;
        icon = current ? QColor(Qt::white) : QColor(kBrand);
        glyph = lessonIcon(lesson.type);
    }
    if (row.unlocked) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(row.complete ? QColor(kBrand) : QColor(kNodeShadow), 0.22));
        p.drawEllipse(QPointF(c.x(), c.y() + 4), r + 3, r + 3);
    }
    p.setBrush(fill);
    if (current)
        p.setPen(QPen(QColor(kStarOn), 3.5));
    else if (row.unlocked && !row.complete)
        p.setPen(QPen(withAlpha(QColor(kBrand), 0.55), 2));
    else
        p.setPen(Qt::NoPen);
    p.drawEllipse(c, r, r);
    p.setFont(iconFont(22));
    p.setPen(icon);
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, iconText(glyph));

    // The label under the node: up to three small stars, then the title.
    const double left = pathLabelLeft(c.x(), width());
    double y = rowTop(index) + 72;
    const int filled = labelStars(row.stars, row.maxStars);
    // A completed lesson gets its stars even when none is filled. Their left edges fall 38, 56 and
    // 74 px into the 130 px label, and the title moves down 16 px to clear them.
    if (row.complete || filled > 0) {
        for (int i = 0; i < 3; ++i)
            StarRow::paintStar(p, QRectF(left + 65 - 27 + i * 18, y, 14, 14), i < filled,
                               QColor(kStarOn), QColor(kLabelStarOff));
        y += 16;
    }
    QFont font = pixelFont(this, 12, current ? QFont::Bold : QFont::Medium);
    p.setFont(font);
    p.setPen(!row.unlocked ? QColor(kLockedLabel) : current ? QColor(kBrand) : colors.subtle);
    const QFontMetricsF fm(font);
    QString title = lesson.title;
    // The title may wrap onto two lines of 130 px, so it is cut at 2 * 130 - 10 = 250 px; the 10
    // px allow for room lost at the line break.
    const QString elided = fm.elidedText(title, Qt::ElideRight, 130 * 2 - 10);
    p.drawText(QRectF(left, y, 130, fm.height() * 2 + 2),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elided);
}

void LessonPath::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TrainerColors colors = m_session.colors();
    // The track, behind everything.
    int previous = -1;
    // Curves link successive lessons and skip headers, so the one between two units runs beneath
    // the banner painted later. The control points lie straight below the start and above the end:
    // from y = 100 to 200, k is 44 and they sit at 144 and 156, which makes the curve leave and
    // arrive vertically. Its colour follows the lesson it leaves.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].header)
            continue;
        if (previous >= 0) {
            const QPointF a = nodeCentre(previous);
            const QPointF b = nodeCentre(i);
            const double k = 0.44 * (b.y() - a.y());
            QPainterPath path(a);
            path.cubicTo(QPointF(a.x(), a.y() + k), QPointF(b.x(), b.y() - k), b);
            p.setPen(QPen(m_rows[previous].complete ? QColor(kBrand) : colors.unfinishedTrack, 5.5,
                          Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        previous = i;
    }
    const QRect dirty = event->rect();
    for (int i = 0; i < m_rows.size(); ++i) {
        const double top = rowTop(i);
        // The 130 px must cover the tallest row, be it a 96 px banner or a node whose label starts
        // 72 px down; a taller row would be skipped when only its lower end needs painting.
        if (top > dirty.bottom() + 10 || top + 130 < dirty.top() - 10)
            continue;
        if (m_rows[i].header)
            paintBanner(p, m_rows[i], top);
        else
            paintNode(p, i, m_rows[i], m_current == i);
    }
}

// Clicks are tested against the full circle of radius kNode / 2, whatever size the pulse shows at
// that moment. Locked nodes and the space between nodes fall through to QWidget. It returns right
// after the signal, so row is not read again if the receiver rebuilds the list.
void LessonPath::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const PathRow& row = m_rows[i];
        if (row.header || !row.unlocked)
            continue;
        const QPointF c = nodeCentre(i);
        if (QLineF(c, event->position()).length() <= kNode / 2) {
            emit lessonOpened(row.unitIndex, row.lessonIndex);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- HomeScreen

HomeScreen::HomeScreen(TrainerSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("typingPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new TrainerAppBar(QStringLiteral("close"), QStringLiteral("Back"),
                              QStringLiteral("Typing Tutor"), [this] {
                                  if (m_session.leave)
                                      m_session.leave();
                              }, this);
    auto* keyboardIcon = new QLabel(iconText(u"keyboard"), m_bar);
    keyboardIcon->setFont(iconFont(22));
    keyboardIcon->setProperty("typingRole", QStringLiteral("accent"));
    m_bar->row()->insertWidget(1, keyboardIcon);
    m_picker = new QPushButton(m_bar);
    m_picker->setObjectName(QStringLiteral("typingPill"));
    m_picker->setToolTip(QStringLiteral("Language / keyboard"));
    m_picker->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(m_picker);
    menu->setObjectName(QStringLiteral("typingCourseMenu"));
    m_picker->setMenu(menu);
    // Filled afresh each time it opens, so the ticked entry is the course in use then. Before the
    // first opening, the menu returned by courseMenu() has no entries.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const QString current = m_session.course().id;
        for (const Course& course : m_session.state.courses()) {
            QAction* action = menu->addAction(course.flag + QStringLiteral("  ") + course.name);
            action->setCheckable(true);
            action->setChecked(course.id == current);
            // Copied, since the lambda runs long after the loop's course reference has ended.
            const QString id = course.id;
            connect(action, &QAction::triggered, this, [this, id] { m_session.settings.setCourseId(id); });
        }
    });
    m_bar->row()->addWidget(m_picker);
    auto* star = new QLabel(iconText(u"star"), m_bar);
    star->setFont(iconFont(20));
    star->setProperty("typingRole", QStringLiteral("star"));
    m_bar->row()->addWidget(star);
    m_stars = trainerLabel(QString(), 14, QFont::DemiBold, m_bar);
    m_stars->setObjectName(QStringLiteral("typingStarCount"));
    m_bar->row()->addWidget(m_stars);
    m_statsButton = new IconButton(QStringLiteral("insights"), QStringLiteral("Your progress"), m_bar);
    m_statsButton->setObjectName(QStringLiteral("typingStatsButton"));
    connect(m_statsButton, &IconButton::clicked, this, &HomeScreen::openStats);
    m_bar->row()->addWidget(m_statsButton);
    m_settingsButton = new IconButton(QStringLiteral("settings"), QStringLiteral("Settings"), m_bar);
    m_settingsButton->setObjectName(QStringLiteral("typingSettingsButton"));
    connect(m_settingsButton, &IconButton::clicked, this, &HomeScreen::openSettings);
    m_bar->row()->addWidget(m_settingsButton);
    column->addWidget(m_bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("typingScroll"));
    // With a resizable widget, body follows the viewport but does not shrink below its minimum
    // height, which is how the minimum set in LessonPath::rebuild yields the scroll range.
    m_scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    m_path = new LessonPath(session, body);
    m_path->setMaximumWidth(560);
    row->addWidget(m_path);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);
    connect(m_path, &LessonPath::lessonOpened, this, &HomeScreen::openLesson);
    // The button only scrolls to the current node; a lesson opens when its node is clicked.
    connect(m_path, &LessonPath::continuePressed, this, [this] { scrollToCurrent(true); });
    connect(&session.progress, &ProgressStore::changed, this, &HomeScreen::rebuild);
    connect(&session.settings, &SettingsStore::changed, this, &HomeScreen::rebuild);
    rebuild();
}

QMenu* HomeScreen::courseMenu() const
{
    return m_picker->menu();
}

void HomeScreen::rebuild()
{
    const Course& course = m_session.course();
    const TrainerColors colors = m_session.colors();
    m_picker->setText(course.flag + QStringLiteral("   "));
    m_stars->setText(QString::number(m_session.state.totalStars(course)) + QStringLiteral(" / ") +
                     QString::number(AppState::totalMaxStars(course)));
    m_bar->leading()->setColor(colors.ink);
    m_statsButton->setColor(colors.ink);
    m_settingsButton->setColor(colors.ink);
    m_path->rebuild();
}

void HomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show scrolls, so a later one keeps the reader's position. The queued call
    // waits for the event loop instead of running inside showEvent, and is dropped if the screen
    // is gone by then.
    if (!m_scrolledOnce) {
        m_scrolledOnce = true;
        QMetaObject::invokeMethod(this, [this] { scrollToCurrent(true); }, Qt::QueuedConnection);
    }
}

void HomeScreen::scrollToCurrent(bool animated)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Places the current row 35% down the viewport: a row at 1000 in a 600 px viewport gives 1000
    // - 210 = 790. Near the start the result can be negative and becomes 0; near the end the bar's
    // maximum caps it.
    const int target = std::clamp(
        static_cast<int>(m_path->currentTop() - 0.35 * m_scroll->viewport()->height()), 0,
        bar->maximum());
    if (!animated) {
        bar->setValue(target);
        return;
    }
    // No start value is set, so it runs from the bar's present position, and it deletes itself
    // when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(700);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeScreen::openLesson(int unitIndex, int lessonIndex)
{
    // Checked before the screen is created, so without a navigator a click does nothing and no
    // LessonScreen is left without an owner.
    if (!m_session.navigator)
        return;
    m_session.navigator->push(
        new LessonScreen(m_session, m_session.course(), unitIndex, lessonIndex));
}

void HomeScreen::openStats()
{
    if (m_session.navigator)
        m_session.navigator->push(new StatsScreen(m_session));
}

void HomeScreen::openSettings()
{
    if (m_session.navigator)
        m_session.navigator->push(new SettingsScreen(m_session));
}

} // namespace tavora::typing
