/*
 * Builds the page on which a lesson is typed and keeps it in step with a LessonRunner, which holds
 * the exercise, the countdown and the results. Key events go through handleKey, which settles what
 * text a key stands for and passes it to the runner; taps on the on-screen keyboard reach the
 * runner directly. Either way refresh then reads the runner again and updates the widgets, as it
 * does on the runner's changed signal. Window and application focus changes are passed on too, as
 * they decide whether the lesson has the keyboard. Once m_closing is set, refresh, close and
 * focusChanged return at once.
 */
#include "lesson_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "lesson_displays.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/page_stack.h"
#include "trainer_app_bar.h"
#include "trainer_keyboard.h"
#include "trainer_session.h"

namespace tavora::typing {

namespace {

// The 3-2-1 of a timed lesson, over the whole body.
class CountdownVeil : public QWidget {
public:
    CountdownVeil(int seconds, QWidget* parent) : QWidget(parent), m_seconds(seconds) {}
    void setCount(int count)
    {
        m_count = count;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 115));
        QFont f = font();
        const QPointF c = rect().center();
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 178));
        p.drawText(QRectF(0, c.y() - 110, width(), 24), Qt::AlignCenter,
                   QStringLiteral("Timed lesson"));
        f.setPixelSize(96);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, c.y() - 80, width(), 120), Qt::AlignCenter, QString::number(m_count));
        f.setPixelSize(16);
        // The same font object serves all three lines, so bold must be taken back here.
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 178));
        p.drawText(QRectF(0, c.y() + 50, width(), 24), Qt::AlignCenter,
                   QString::number(m_seconds) + QStringLiteral("s on the clock"));
    }

private:
    int m_seconds;
    int m_count = 3;
};

// Dims the body and is the parent of the results card, so hiding the veil hides the card with it.
class ResultsVeil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 89));
    }
};

// Adding the child to the layout makes the frame its parent: the frame deletes it, and the
// caller's pointer is good for as long as the frame lives.
QFrame* card(QWidget* child, QWidget* parent, int margin = 0)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("typingCard"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(child);
    return frame;
}

// Keyboards whose letters no Latin desktop layout types: read by position from the start.
bool positionByDefault(LayoutId id)
{
    return id == LayoutId::korean || id == LayoutId::arabic || id == LayoutId::hebrew;
}

} // namespace

LessonScreen::LessonScreen(TrainerSession& session, const Course& course, int unitIndex,
                           int lessonIndex, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("typingPage"));
    setAttribute(Qt::WA_StyledBackground);
    // The lesson takes keys as they are: no input method composes or converts them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);

    // The callback holds a guarded pointer instead of a bare this, so a call after the page is
    // gone does nothing; a hook that was not set is skipped.
    const QPointer<LessonScreen> self(this);
    auto onSession = [self](double wpm) {
        if (self && self->m_session.hooks.onSession)
            self->m_session.hooks.onSession(TypingSessionResult{wpm});
    };
    m_runner = std::make_unique<LessonRunner>(course, unitIndex, lessonIndex,
                                              session.settings.osVariant(), session.progress,
                                              session.clock, onSession);
    // Built from the same layout as the on-screen keyboard below, so a key read by position types
    // what the drawn key at that place shows.
    m_physical = std::make_unique<PhysicalKeys>(m_runner->shownLayout());
    const Lesson& lesson = m_runner->lesson();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new TrainerAppBar(QStringLiteral("arrow_back"), QStringLiteral("Back"), lesson.title,
                              [this] { close(); }, this);
    column->addWidget(m_bar);

    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(16, 4, 16, 4);
    m_strip = trainerLabel(QString(), 13, QFont::Normal, this, "subtle");
    // A right-to-left unit title must not push the line against the toggle.
    m_strip->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    stripRow->addWidget(m_strip, 1);
    m_physicalToggle = new QCheckBox(QStringLiteral("Keys by position"), this);
    m_physicalToggle->setObjectName(QStringLiteral("typingPhysicalKeys"));
    m_physicalToggle->setToolTip(QStringLiteral(
        "Read each key by where it sits and type it as the course's keyboard does, whatever "
        "keyboard layout this computer uses"));
    // With focus, the check box would take the space bar to toggle itself, and the lesson would
    // lose its keys.
    m_physicalToggle->setFocusPolicy(Qt::NoFocus);
    m_physicalToggle->setChecked(positionByDefault(course.layoutId));
    stripRow->addWidget(m_physicalToggle);
    if (!lesson.newKeys.isEmpty()) {
        auto* badge = trainerLabel(QStringLiteral("New: ") + lesson.newKeys.join(QStringLiteral("  ")),
                                   12, QFont::DemiBold, this, "badge");
        badge->setObjectName(QStringLiteral("typingNewKeys"));
        stripRow->addWidget(badge);
    }
    column->addLayout(stripRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("typingScroll"));
    m_scroll->setWidgetResizable(true);
    // A focused scroll area would use the arrow and page keys for scrolling; focus stays with the
    // page itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Has no parent until setWidget below hands it to the scroll area, which then owns it.
    auto* body = new QWidget;
    body->setFocusPolicy(Qt::NoFocus);
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 8, 16, 16);
    auto* content = new QWidget(body);
    content->setMaximumWidth(980);
    outer->addWidget(content);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(16);
    m_exerciseTitle = trainerLabel(QString(), 14, QFont::DemiBold, content, "subtle");
    inner->addWidget(m_exerciseTitle);
    m_text = new ExerciseView(content);
    inner->addWidget(card(m_text, content));
    m_stats = new StatsBar(content);
    inner->addWidget(card(m_stats, content, 8));
    m_hands = new HandsView(content);
    inner->addWidget(m_hands);
    // Taps carry finished text, so they skip handleKey and its dead-key and position handling.
    // Each callback has to call refresh itself to show the result.
    m_keyboard = new VirtualKeyboard(
        m_runner->shownLayout(),
        [this](const QString& text) {
            playOutcome(m_runner->type(text));
            refresh();
        },
        [this] {
            m_runner->armCompose();
            refresh();
        },
        content);
    m_keyboard->setFocusPolicy(Qt::NoFocus);
    m_keyboard->setClock(&session.clock);
    inner->addWidget(card(m_keyboard, content, 10));
    m_typeHint = trainerLabel(QStringLiteral("Type using your physical keyboard, or tap the keys."),
                              12, QFont::Normal, content, "subtle");
    m_typeHint->setAlignment(Qt::AlignCenter);
    inner->addSpacing(-8);
    inner->addWidget(m_typeHint);
    m_accent = new AccentHint(content);
    inner->addWidget(m_accent);
    inner->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);

    // Both veils are children of the page and not of the scrolled body, so they stay in place when
    // the text scrolls. They are in no layout: resizeEvent gives them their size.
    m_countdownVeil = new CountdownVeil(lesson.timeLimitSeconds.value_or(0), this);
    m_countdownVeil->hide();
    m_resultsVeil = new ResultsVeil(this);
    m_resultsVeil->hide();

    // Connected only now because refresh and applyColors use the widgets without null checks, so
    // these must all exist before a signal can arrive.
    connect(m_runner.get(), &LessonRunner::changed, this, &LessonScreen::refresh);
    connect(m_runner.get(), &LessonRunner::closeRequested, this, &LessonScreen::close);
    connect(&session.settings, &SettingsStore::changed, this, &LessonScreen::applyColors);
    connect(qApp, &QApplication::focusChanged, this, &LessonScreen::focusChanged);
    // Both key readers start over on a switch, so that a dead key pressed in one mode does not
    // affect the first letter in the other.
    connect(m_physicalToggle, &QCheckBox::toggled, this, [this] {
        m_physical->reset();
        m_desktopDead.reset();
    });
    applyColors();
    m_runner->start();
    refresh();
    // The page is not visible yet, so the focus rule at the end of refresh does not apply; Qt
    // remembers this request and gives the focus when the page is shown.
    setFocus(Qt::OtherFocusReason);
}

// Child widgets are deleted by the QWidget destructor, after m_runner is already gone, and
// deleting a focused one can emit focusChanged. The flag and the disconnect keep that signal from
// reaching the runner.
LessonScreen::~LessonScreen()
{
    m_closing = true;
    disconnect(qApp, nullptr, this, nullptr);
}

bool LessonScreen::physicalMode() const
{
    return m_physicalToggle->isChecked();
}

// Runs once during construction and again whenever the settings change. The veils paint fixed
// colours and need no call here.
void LessonScreen::applyColors()
{
    const trainerlook::TrainerColors colors = m_session.colors();
    m_text->setColors(colors);
    m_stats->setColors(colors);
    m_hands->setColors(colors);
    m_keyboard->setColors(colors);
    m_accent->setColors(colors);
    m_bar->leading()->setColor(colors.ink);
}

// Brings all widgets in line with the runner's present state. It isn't told what changed and can
// run several times for one key, so every step must bear being repeated.
void LessonScreen::refresh()
{
    if (m_closing)
        return;
    const LessonRunner& r = *m_runner;
    // Only what changed is touched: a new text or a shown/hidden row relays out the page.
    auto setText = [](QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    // Asks whether the widget would show within its parent, not isVisible, which is false for
    // every child while the page itself is hidden.
    auto setShown = [](QWidget* widget, bool shown) {
        if (widget->isVisibleTo(widget->parentWidget()) != shown)
            widget->setVisible(shown);
    };
    // The index counts from 0: the first of five exercises reads "Exercise 1/5".
    setText(m_strip, r.unit().title + QStringLiteral("  ·  Exercise ") +
                         QString::number(r.index() + 1) + QLatin1Char('/') +
                         QString::number(r.exerciseCount()));
    const Exercise& exercise = r.engine().exercise();
    setShown(m_exerciseTitle, exercise.title.has_value());
    setText(m_exerciseTitle, exercise.title.value_or(QString()));
    // The two displays keep a bare pointer to the engine, so they get the new one before the
    // updates below ask for a repaint.
    if (m_shownEngine != &r.engine()) {
        m_shownEngine = &r.engine();
        m_text->setEngine(&r.engine(), r.course().rtl);
        m_stats->setEngine(&r.engine());
    }
    m_text->update();
    m_stats->update();
    const std::optional<KeyTarget> lit = r.litKey();
    m_keyboard->setTarget(lit);
    // No finger is shown when nothing is lit or when the target has no key.
    m_hands->setFinger(lit && lit->key ? std::optional<FingerId>(lit->key->fingerId())
                                       : std::nullopt);
    const std::optional<ComposeSeq> seq = r.pendingCompose();
    // The typing hint and the accent hint take turns: one of them is shown, depending on whether a
    // composed character is next.
    setShown(m_typeHint, !seq);
    setShown(m_accent, seq.has_value());
    if (seq)
        m_accent->setHint(seq->deadChar, seq->base, r.composeArmed());

    // The cast holds because the constructor puts a CountdownVeil here; the member is a plain
    // QWidget since the class is known only in this file.
    auto* veil = static_cast<CountdownVeil*>(m_countdownVeil);
    veil->setVisible(r.countdown() > 0);
    veil->setCount(r.countdown());
    if (r.countdown() > 0)
        veil->raise();
    // The card pointer doubles as the record of what is on screen, so repeated calls build one
    // card per result and remove it once.
    if (r.showingResults() && !m_card)
        showResultsCard();
    else if (!r.showingResults() && m_card)
        hideResultsCard();
    // Takes the focus back when it has strayed, but not from the results card's buttons, not
    // during the countdown and not while another window is active.
    if (!r.showingResults() && r.countdown() == 0 && isVisible() && !hasFocus() &&
        window()->isActiveWindow())
        setFocus(Qt::OtherFocusReason);
}

// Requires a result to be present, since it is dereferenced unchecked; refresh calls this only
// while the runner shows results.
void LessonScreen::showResultsCard()
{
    m_card = new ResultsCard(*m_runner->result(), m_runner->hasNext(), m_resultsVeil);
    connect(m_card, &ResultsCard::retryRequested, this, [this] { m_runner->retry(); });
    connect(m_card, &ResultsCard::nextRequested, this, [this] { m_runner->next(); });
    connect(m_card, &ResultsCard::backRequested, this, &LessonScreen::close);
    // The veil needs its size first: placeResultsCard centres the card within it.
    m_resultsVeil->setGeometry(rect().adjusted(0, m_bar->height(), 0, 0));
    placeResultsCard();
    m_card->show();
    m_resultsVeil->show();
    m_resultsVeil->raise();
    // The button lies inside this page, so focusChanged still counts the focus as the lesson's.
    m_card->nextButton()->setFocus(Qt::OtherFocusReason);
}

void LessonScreen::hideResultsCard()
{
    m_resultsVeil->hide();
    // Deleted later because this can run from a click on one of the card's own buttons, whose
    // signal is still being handled.
    if (m_card)
        m_card->deleteLater();
    // The pointer would turn null only at the actual deletion; clearing it now lets refresh build
    // the next card without waiting.
    m_card.clear();
    setFocus(Qt::OtherFocusReason);
}

void LessonScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The veils cover the body: the app bar's way back stays reachable.
    const QRect body = rect().adjusted(0, m_bar->height(), 0, 0);
    m_countdownVeil->setGeometry(body);
    m_resultsVeil->setGeometry(body);
    if (m_card)
        placeResultsCard();
}

void LessonScreen::placeResultsCard()
{
    // As wide as 420 allows, centred; a narrow window keeps a margin of 16.
    const QSize area = m_resultsVeil->size();
    // An area 800 wide gives 420 with 190 on each side, one 400 wide gives 368 with 16 on each
    // side, and below 32 the width stops at 0 instead of going negative.
    const int w = std::max(0, std::min(420, area.width() - 32));
    // Falls back to the size hint when the card reports no height for this width, and never
    // exceeds the veil's height.
    const int h = std::min(m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w)
                                                         : m_card->sizeHint().height(),
                           area.height());
    m_card->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

// Hides QWidget::close: it leaves through the navigator, and pops only when this page is on top so
// that no other page is removed. The flag is set first because popping can set off focus changes,
// and nothing is touched after pop in case the page is destroyed.
void LessonScreen::close()
{
    if (m_closing)
        return;
    m_closing = true;
    if (PageStack* navigator = m_session.navigator)
        if (navigator->top() == this) {
            navigator->pop();
            return;
        }
}

void LessonScreen::playOutcome(LessonInput::Outcome outcome)
{
    if (outcome == LessonInput::Outcome::accepted)
        m_session.sound.key();
    else if (outcome == LessonInput::Outcome::rejected)
        m_session.sound.error();
}

void LessonScreen::handleKey(QKeyEvent* event)
{
    const bool down = event->type() == QEvent::KeyPress;
    // AltGr is followed through its own presses and releases, since the modifiers of later events
    // need not report it.
    if (event->key() == Qt::Key_AltGr || event->key() == Qt::Key_Mode_switch)
        m_altGrDown = down;
    KeyEvent key;
    // The release is tested first, so a release marked as auto-repeat is still an up and not a
    // repeat.
    key.kind = !down ? KeyEvent::Kind::up
               : event->isAutoRepeat() ? KeyEvent::Kind::repeat
                                       : KeyEvent::Kind::down;
    key.text = event->text();
    key.dead = DesktopDeadKeys::isDeadKey(event->key());
    // Without position mode the desktop's text is used. A dead key sends no text of its own; the
    // next press that has text goes through compose, so accent and letter can arrive as one.
    if (down && !physicalMode()) {
        if (m_desktopDead.press(event->key()))
            key.text.clear();
        else if (!key.text.isEmpty())
            key.text = m_desktopDead.compose(key.text);
    }
    if (physicalMode() && down) {
        // Mod5 is the desktop's third level (AltGr).
        const bool alt = m_altGrDown || (event->nativeModifiers() & 0x80) != 0 ||
                         event->modifiers().testFlag(Qt::GroupSwitchModifier);
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        // Windows reports AltGr as Ctrl+Alt, so Ctrl counts as a shortcut key only when AltGr is
        // not held.
        const bool control = event->modifiers().testFlag(Qt::ControlModifier) && !alt;
        if (!control) {
            const PhysicalKeys::Result r =
                m_physical->press(event->nativeScanCode(), shift, alt);
            // A scan code the layout does not know keeps the text the desktop gave.
            if (r.known) {
                key.text = r.text;
                key.dead = r.dead;
            }
        }
    }
    const LessonInput::Outcome outcome = m_runner->onKey(key);
    playOutcome(outcome);
    // An ignored event goes on to QWidget and from there to the parent; anything else ends here
    // and is shown at once.
    if (outcome == LessonInput::Outcome::ignored)
        event->ignore();
    else {
        event->accept();
        refresh();
    }
}

void LessonScreen::keyPressEvent(QKeyEvent* event)
{
    handleKey(event);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

void LessonScreen::keyReleaseEvent(QKeyEvent* event)
{
    handleKey(event);
    if (!event->isAccepted())
        QWidget::keyReleaseEvent(event);
}

bool LessonScreen::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        m_runner->setFocused(false);
        break;
    case QEvent::WindowActivate:
        m_runner->setFocused(true);
        break;
    case QEvent::ShortcutOverride: {
        // Letters bound to window shortcuts still type in a lesson.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver an ordinary key press instead of running the
        // shortcut. Combinations with Ctrl stay shortcuts, as does everything while the results
        // are showing.
        if (!key->text().isEmpty() && !(key->modifiers() & Qt::ControlModifier) &&
            !m_runner->showingResults()) {
            event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// A null widget means that no widget of the application has the focus: that is not a dialog, and
// the focused state is left to the window events above. A widget outside this page sets the dialog
// state and clears the focused one.
void LessonScreen::focusChanged(QWidget*, QWidget* now)
{
    if (m_closing)
        return;
    // The keyboard went somewhere outside the lesson (a dialog, another page): the clock
    // stops and keys there are not the lesson's.
    const bool ours = now && (now == this || isAncestorOf(now));
    m_runner->setDialogOpen(now && !ours);
    if (now)
        m_runner->setFocused(ours && window()->isActiveWindow());
}

// Clicks that no child handles end up here, so clicking on the page returns the keys to the
// lesson.
void LessonScreen::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

QVariant LessonScreen::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return false;
    if (query == Qt::ImHints)
        return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhPreferLatin |
                                Qt::ImhNoAutoUppercase);
    return QWidget::inputMethodQuery(query);
}

} // namespace tavora::typing
