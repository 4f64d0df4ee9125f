/*
 * Builds the learning space of one set and turns its buttons into requests for other screens. The
 * constructor creates the widgets once; from then on m_rules holds the chosen mode, the card
 * direction and the seconds per question, and the widgets mirror it. A start method first asks
 * m_rules whether it may start, then hands a screen name and its arguments to the opener callback.
 * A set without cards gets just the bar and a note, so the column and the controls in it stay null
 * and later methods check for that.
 */
#include "learning_experience_page.h"
#include "backdrop_menu.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "learn_look.h"
#include "learn_screens.h"
#include "src/providers/home_state.h"
#include "src/shell/adaptive_navigation.h"
#include "src/shell/screen_request.h"

namespace tavora::learn {

namespace {

// The bar keeps this height however wide the window gets.
constexpr int kLearningSpaceBarHeight = 64;
// This includes the margins set in resizeEvent: at full width the content gets 1040 - 2 * 48 = 944
// pixels.
constexpr int kMaxColumnWidth = 1040;

// The parent may be null, as in buildTestPanel; the caller must then give the button a parent that
// will delete it.
QPushButton* startButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    styleLearn(button, LearnStyle::startButton);
    return button;
}

} // namespace

// m_rules reads m_options, not the parameter, which has been moved from by then. This relies on
// m_options being declared before m_rules in the class.
LearningExperiencePage::LearningExperiencePage(WindowLook& look, OpenScreen open, Options options,
                                               QWidget* parent)
    : QWidget(parent), m_look(look), m_open(std::move(open)), m_options(std::move(options)),
      m_rules(m_options.cards, m_options.initialMode)
{
    setObjectName(QStringLiteral("learningExperiencePage"));
    // Without a focus policy the page could not take keyboard focus itself, and Escape is handled
    // in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    auto* frame = new QWidget(this);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    frameColumn->setSpacing(0);
    // The page has no layout of its own; resizeEvent sizes m_outer by hand, so it must be set on
    // both paths.
    m_outer = frame;
    if (m_rules.hasCards()) {
        // The bar lies inside the overlay so that its menu button finds the panel.
        m_outer = new AdaptiveNavigationOverlay(
            1, false,
            [self = QPointer<LearningExperiencePage>(this)](int index) {
                // The overlay holds this callback, so the guarded pointer makes a late call do
                // nothing once the page is gone.
                if (self)
                    navigateToTab(self, index);
            },
            frame, this);
    }
    m_topBar = buildTopBar(frame);
    m_topBar->setFixedHeight(kLearningSpaceBarHeight);
    frameColumn->addWidget(m_topBar);
    // The early return leaves m_column, m_segments, m_reversed, m_panels, m_slider, m_badge and
    // m_settingsBox null. The public methods can still be called on such a page.
    if (!m_rules.hasCards()) {
        auto* empty =
            new QLabel(QStringLiteral("🗂\n") + m_options.texts->addCardsFirst(), frame);
        empty->setObjectName(QStringLiteral("emptyLearningSpace"));
        empty->setAlignment(Qt::AlignCenter);
        styleLearn(empty, LearnStyle::emptyNote);
        frameColumn->addWidget(empty, 1);
        restyle();
        return;
    }

    auto* scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    styleLearn(scroll, LearnStyle::transparentScroll);
    // A filled viewport would cover the background that paintEvent draws on the page itself.
    scroll->viewport()->setAutoFillBackground(false);
    auto* host = new QWidget;
    host->setAttribute(Qt::WA_TranslucentBackground);
    auto* centre = new QHBoxLayout(host);
    m_column = new QWidget(host);
    m_column->setMaximumWidth(kMaxColumnWidth);
    // As the only item in the row, the column is centred once the viewport is wider than the
    // column's maximum.
    centre->addWidget(m_column);
    auto* column = new QVBoxLayout(m_column);
    column->setSpacing(18);

    auto* segmentRow = new QHBoxLayout;
    segmentRow->setSpacing(0);
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    const struct {
        LearningMode mode;
        const char* label;
        const char* name;
    } segments[] = {{LearningMode::solo, "👤  Spaced repetition", "segmentSolo"},
                    {LearningMode::test, "📝  Test", "segmentTest"},
                    {LearningMode::multiplayer, "🎮  Multiplayer", "segmentMultiplayer"}};
    for (const auto& segment : segments) {
        auto* button = new QPushButton(QString::fromUtf8(segment.label), m_column);
        button->setObjectName(QLatin1String(segment.name));
        button->setCheckable(true);
        button->setMinimumHeight(40);
        button->setChecked(segment.mode == m_rules.mode());
        // The mode's number serves as the button id, so idClicked can be cast straight back to a
        // mode.
        m_segments->addButton(button, int(segment.mode));
        segmentRow->addWidget(button, 1);
    }
    // idClicked reports user clicks but not setChecked, so chooseMode can check a button without
    // being called again.
    connect(m_segments, &QButtonGroup::idClicked, this,
            [this](int id) { chooseMode(LearningMode(id)); });
    column->addLayout(segmentRow);

    auto* reversedRow = new QHBoxLayout;
    auto* swap = new QLabel(QStringLiteral("⇄  Reversed cards"), m_column);
    swap->setObjectName(QStringLiteral("reversedLabel"));
    m_reversed = new QCheckBox(m_column);
    m_reversed->setObjectName(QStringLiteral("reversedSwitch"));
    m_reversed->setAccessibleName(QStringLiteral("Reversed cards"));
    // toggled also fires when setReversed changes the box from code; it then passes on the value
    // the rules already have.
    connect(m_reversed, &QCheckBox::toggled, this, [this](bool on) { m_rules.setReversed(on); });
    reversedRow->addWidget(swap);
    reversedRow->addStretch();
    reversedRow->addWidget(m_reversed);
    column->addLayout(reversedRow);

    m_panels = new QStackedWidget(m_column);
    // A panel's index must equal its mode's number, because chooseMode selects by that number.
    // insertWidget appends when the index is past the end, so the panels have to go in by
    // ascending number.
    m_panels->insertWidget(int(LearningMode::solo), buildSoloPanel());
    m_panels->insertWidget(int(LearningMode::test), buildTestPanel());
    m_panels->insertWidget(int(LearningMode::multiplayer), buildMultiplayerPanel());
    m_panels->setCurrentIndex(int(m_rules.mode()));
    column->addWidget(m_panels);
    column->addStretch();
    scroll->setWidget(host);
    // setWidget turns filling on, which would hide the backdrop behind the column.
    host->setAutoFillBackground(false);
    frameColumn->addWidget(scroll, 1);
    // Restyling covers the style sheets, while update() is needed for the backdrop, which is
    // painted by hand. With the page as context, the connection ends when the page is destroyed.
    connect(&m_look, &WindowLook::changed, this, [this] {
        restyle();
        update();
    });
    // This must come after the panels are built, since restyle uses m_badge and m_settingsBox
    // without checking them one by one.
    restyle();
}

// Gives one of two bars: the back button alone when the set has no cards, or the box with menu and
// back button, the titles and the backdrop menu.
QWidget* LearningExperiencePage::buildTopBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    // Created without a parent because its place depends on the branch below; both branches adopt
    // it.
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("learningBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("Back"));
    back->setFixedSize(44, 32);
    connect(back, &QToolButton::clicked, this, &LearningExperiencePage::back);
    if (!m_rules.hasCards()) {
        back->setParent(bar);
        row->addWidget(back);
        row->addStretch();
        return bar;
    }
    // The menu button and the back arrow share one small rounded box.
    m_navBox = new QWidget(bar);
    m_navBox->setObjectName(QStringLiteral("learningNavBox"));
    m_navBox->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QHBoxLayout(m_navBox);
    box->setContentsMargins(2, 0, 2, 0);
    box->setSpacing(0);
    // The invalid colour is a placeholder until restyle sets the ink that suits the backdrop.
    m_navToggle = new AdaptiveNavToggleButton(QColor(), m_navBox);
    box->addWidget(m_navToggle);
    back->setParent(m_navBox);
    box->addWidget(back);
    row->addWidget(m_navBox, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* small = new QLabel(QStringLiteral("Learning space"), bar);
    small->setObjectName(QStringLiteral("learningSpaceLabel"));
    auto* name = new QLabel(m_options.setName, bar);
    name->setObjectName(QStringLiteral("learningSetName"));
    // The set name is free text; plain format keeps a name such as "<b>x</b>" from being rendered
    // as markup.
    name->setTextFormat(Qt::PlainText);
    titles->addWidget(small);
    titles->addWidget(name);
    row->addLayout(titles, 1);
    auto* menuButton = makeBackdropMenuButton(m_look, bar);
    row->addWidget(menuButton);
    return bar;
}

// Takes over `action`, which may arrive without a parent, and returns a panel that has none
// itself; the stacked widget adopts it on insertion. The "role" properties let a style sheet tell
// heading from body.
QWidget* LearningExperiencePage::buildPanel(const QString& heading, const QString& text,
                                            QWidget* action)
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(heading, panel);
    title->setProperty("role", QStringLiteral("heading"));
    auto* body = new QLabel(text, panel);
    body->setWordWrap(true);
    body->setProperty("role", QStringLiteral("body"));
    column->addWidget(title);
    column->addWidget(body);
    action->setParent(panel);
    column->addWidget(action);
    // Takes up the spare height, so a short panel stays at the top of the stack.
    column->addStretch();
    return panel;
}

QWidget* LearningExperiencePage::buildSoloPanel()
{
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* start = startButton(QStringLiteral("▶  Start spaced repetition"),
                                     QStringLiteral("startSpacedRepetition"), actions);
    connect(start, &QPushButton::clicked, this, &LearningExperiencePage::startSolo);
    row->addWidget(start);
    row->addStretch();
    return buildPanel(QStringLiteral("Spaced Repetition"),
                      QStringLiteral("Rate Bad (reappear after 4 cards), Average (end of "
                                     "session), or Perfect (next day, +3d, +7d, +28d, +84d, "
                                     "+168d)."),
                      actions);
}

// The button gets a wrapper with a stretch so that it keeps its natural width instead of filling
// the panel.
QWidget* LearningExperiencePage::buildTestPanel()
{
    QPushButton* start = startButton(QStringLiteral("▶  Start solo test mode"),
                                     QStringLiteral("startSoloTest"), nullptr);
    connect(start, &QPushButton::clicked, this, &LearningExperiencePage::startTest);
    auto* wrap = new QWidget;
    auto* row = new QHBoxLayout(wrap);
    row->setContentsMargins(0, 0, 0, 0);
    start->setParent(wrap);
    row->addWidget(start);
    row->addStretch();
    return buildPanel(QStringLiteral("Test mode"),
                      QStringLiteral("Timed checks with multiple-choice or typed responses. Your "
                                     "accuracy builds the final score."),
                      wrap);
}

// Also sets m_settingsBox, m_slider and m_badge, which restyle and updateSeconds use later.
QWidget* LearningExperiencePage::buildMultiplayerPanel()
{
    m_settingsBox = new QWidget;
    m_settingsBox->setObjectName(QStringLiteral("lobbySettings"));
    m_settingsBox->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_settingsBox);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new QLabel(QStringLiteral("Seconds per question"), m_settingsBox));
    auto* row = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, m_settingsBox);
    m_slider->setObjectName(QStringLiteral("secondsSlider"));
    m_slider->setRange(LearningModeRules::kMinSeconds, LearningModeRules::kMaxSeconds);
    // The steps govern keys and page clicks; a drag can still stop between them, which moveSlider
    // evens out.
    m_slider->setSingleStep(LearningModeRules::kSecondsStep);
    m_slider->setPageStep(LearningModeRules::kSecondsStep);
    m_slider->setTickInterval(LearningModeRules::kSecondsStep);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setValue(m_rules.lobbySeconds());
    // Connected after the initial setValue, so filling in the starting value does not run
    // moveSlider while m_badge is still null.
    connect(m_slider, &QSlider::valueChanged, this, &LearningExperiencePage::moveSlider);
    m_badge = new QLabel(m_rules.secondsText(), m_settingsBox);
    m_badge->setObjectName(QStringLiteral("secondsBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(56);
    row->addWidget(m_slider, 1);
    row->addWidget(m_badge);
    column->addLayout(row);
    QPushButton* create = startButton(QStringLiteral("🎮  Create lobby"),
                                      QStringLiteral("createLobby"), m_settingsBox);
    connect(create, &QPushButton::clicked, this, &LearningExperiencePage::openLobby);
    column->addWidget(create);
    return buildPanel(
        QStringLiteral("Multiplayer"),
        QStringLiteral("Host a live game — players join with a code and compete in real time."),
        m_settingsBox);
}

// Runs at the end of construction and on each look change. The bar and column take their ink from
// the backdrop, whereas the badge and the settings box follow the `dark` option.
void LearningExperiencePage::restyle()
{
    const bool light = m_look.prefersLightForeground();
    const QString fg = lobbyInk(light);
    // The search goes through all depths, so the last argument marks buttons that sit directly in
    // the navigation box.
    for (auto* button : m_topBar->findChildren<QToolButton*>())
        styleTopBarButton(button, fg, light, button->parentWidget() == m_navBox);
    if (m_navBox) {
        styleNavBox(m_navBox, light);
        m_navToggle->setColor(QColor(fg));
    }
    styleLobbyTopBar(m_topBar, fg);
    if (!m_column)
        return;
    styleLobbyColumn(m_column, light, fg);
    // A set without a valid colour falls back to the lobby's badge colour.
    styleSetBadge(m_badge,
                  m_options.setColour.isValid() ? m_options.setColour : QColor(kLobbyBadgeColour),
                  m_options.dark);
    styleLobbySettings(m_settingsBox, m_options.dark);
}

// Serves both segment clicks and calls from code. Checking one button unchecks the others, as the
// group is exclusive.
void LearningExperiencePage::chooseMode(LearningMode mode)
{
    m_rules.setMode(mode);
    if (m_segments)
        if (auto* button = m_segments->button(int(mode)))
            button->setChecked(true);
    if (m_panels)
        m_panels->setCurrentIndex(int(mode));
}

// The rules are updated first, so the setting is kept even on a page without the switch.
void LearningExperiencePage::setReversed(bool on)
{
    m_rules.setReversed(on);
    if (m_reversed)
        m_reversed->setChecked(on);
}

// Dragging to 73 stores 70 in the rules, and updateSeconds then pulls the handle back to 70 and
// shows "70s".
void LearningExperiencePage::moveSlider(int value)
{
    m_rules.moveSlider(value);
    updateSeconds();
}

void LearningExperiencePage::updateSeconds()
{
    if (!m_slider)
        return;
    // Without the blocker, setting the rounded value would emit valueChanged and enter moveSlider
    // again.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(m_rules.lobbySeconds());
    m_badge->setText(m_rules.secondsText());
}

// Of the three starts, this one alone passes on the card direction and the `dark` option.
void LearningExperiencePage::startSolo()
{
    if (!m_rules.canStart(LearningMode::solo))
        return;
    m_open(QString::fromLatin1(kSpacedRepetitionScreen), QStringLiteral("Spaced repetition"),
           {{QStringLiteral("setId"), m_options.setId},
            {QStringLiteral("reversed"), m_rules.reversed()},
            {QStringLiteral("dark"), m_options.dark}});
}

void LearningExperiencePage::startTest()
{
    if (!m_rules.canStart(LearningMode::test))
        return;
    m_open(QString::fromLatin1(kTestScreen), QStringLiteral("Test"),
           {{QStringLiteral("setId"), m_options.setId}});
}

// Sends the rounded seconds from the rules, not the raw slider position.
void LearningExperiencePage::openLobby()
{
    if (!m_rules.canStart(LearningMode::multiplayer))
        return;
    m_open(QString::fromLatin1(kMultiplayerLobbyScreen), QStringLiteral("Multiplayer lobby"),
           {{QStringLiteral("setId"), m_options.setId},
            {QStringLiteral("secondsPerQuestion"), m_rules.lobbySeconds()}});
}

void LearningExperiencePage::back()
{
    // The callback is optional; calling an empty std::function would throw.
    if (m_options.onBack)
        m_options.onBack();
}

void LearningExperiencePage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Back)) {
        // Returning without the base call keeps the event accepted, so a parent widget does not
        // handle the same key too.
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Draws the backdrop behind the see-through scroll area; a page without cards paints nothing here.
void LearningExperiencePage::paintEvent(QPaintEvent*)
{
    if (!m_column)
        return;
    QPainter painter(this);
    paintLearnBackground(painter, rect(), cardLookFor(m_look.backdrop().id),
                         m_look.prefersLightForeground());
}

void LearningExperiencePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_outer->setGeometry(rect());
    if (m_column) {
        // A page 1000 pixels wide gets margins of 48 and 36; at exactly 900 it still gets 24 on
        // each side.
        const bool wide = width() > 900;
        m_column->layout()->setContentsMargins(wide ? 48 : 24, wide ? 36 : 24, wide ? 48 : 24,
                                               wide ? 36 : 24);
    }
}

} // namespace tavora::learn
