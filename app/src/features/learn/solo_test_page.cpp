/*
 * Puts the self-graded test on screen: a top bar with a running clock, a scroll area with the
 * current card or the review list, and layers above it for sparkles and the final score. The
 * button handlers change m_test and then call rebuild, which replaces the whole content with new
 * widgets made from the model. An empty deck gets only a plain bar and a hint, and a null m_scroll
 * marks that state in the other methods. Timers are kept by id, with 0 for none, so that close and
 * the destructor can cancel them.
 */
#include "solo_test_page.h"
#include "backdrop_menu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "completion_overlay.h"
#include "learn_look.h"
#include "score_sparkles.h"
#include "shared_learning_card.h"
#include "src/core/async.h"
#include "src/providers/home_state.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shell/adaptive_navigation.h"
#include "table_grids.h"

using namespace std::chrono_literals;

namespace tavora::learn {

namespace {

// Shared by the bar, the top edge of the scroll area and the empty deck hint, which have to agree.
constexpr int kTestBarHeight = 56;

// Runs as a coroutine, so the call returns while the dialog is still open. The answer callback is
// taken by value to live through the wait, and the page pointer is used only before it, as the
// page may be gone afterwards. The callback also runs when the learner stays, with false.
QCoro::Task<> askInDialog(QWidget* page, std::function<void(bool)> answer)
{
    ConfirmOptions options;
    const auto texts = l10n(page);
    options.title = texts->leaveSessionTitle();
    options.message = QStringLiteral("Your test results won't be saved.");
    options.confirmLabel = QStringLiteral("Leave");
    options.cancelLabel = texts->keepGoing();
    auto asked = confirm(page, std::move(options));
    const bool leave = co_await std::move(asked);
    answer(leave);
}

QPushButton* makeButton(const QString& text, const QString& name, bool filled, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    styleTestButton(button, filled);
    return button;
}

} // namespace

// m_test reads the cards from m_options and not from options, which has already been moved from.
// This needs m_options to be declared before m_test.
SoloTestPage::SoloTestPage(WindowLook& look, Clock& clock, Options options, QWidget* parent)
    : QWidget(parent), m_look(look), m_clock(clock), m_options(std::move(options)),
      m_test(m_options.cards), m_started(clock.now())
{
    setObjectName(QStringLiteral("soloTestPage"));
    setFocusPolicy(Qt::StrongFocus);
    const bool hasCards = m_test.total() > 0;
    // No scroll area, overlay or timer is made on this path, so methods that can also run for an
    // empty deck have to check for them first.
    if (!hasCards) {
        buildTopBar(false, this);
        showEmptyDeckHint(this, *m_options.texts, QStringLiteral("emptyTest"), kTestBarHeight);
        return;
    }
    // A tab chosen in the overlay leaves at once, without asking.
    auto* frame = new QWidget;
    m_nav = new AdaptiveNavigationOverlay(
        1, false,
        [self = QPointer<SoloTestPage>(this)](int index) {
            if (self)
                navigateToTab(self, index);
        },
        frame, this);
    buildTopBar(true, frame);
    m_scroll = new QScrollArea(frame);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    styleLearn(m_scroll, LearnStyle::transparentScroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Made after the scroll area in the same frame, so the sparkles and the score overlay stack
    // above it.
    m_sparkles = new ScoreSparkles(frame);
    m_overlay = new CompletionOverlay(*m_options.texts, frame);
    // The content takes its ink and card look from the backdrop when it is built, so a change
    // needs a rebuild. The background is drawn in paintEvent and needs the separate update.
    connect(&m_look, &WindowLook::changed, this, [this] {
        rebuild();
        update();
    });
    rebuild();
    // The timer fires once, and tick() schedules the next one itself.
    m_tickTimer = m_clock.schedule(1s, this, [this] { tick(); });
}

SoloTestPage::~SoloTestPage()
{
    // The callbacks capture this, so none may stay scheduled after the page is gone.
    for (Clock::TimerId id : {m_tickTimer, m_burstTimer, m_finishTimer})
        if (id)
            m_clock.cancel(id);
}

QString SoloTestPage::titleText() const
{
    return SoloTest::titleText(m_elapsed);
}

QString SoloTestPage::backdropId() const
{
    return m_look.backdrop().id;
}

QString SoloTestPage::foreground() const
{
    return testInk(m_look.prefersLightForeground());
}

// The plain bar has only a back button that closes at once. The full one also has the navigation
// pill, the title with the clock and the backdrop menu, and its back button goes through
// confirmExit. Only the full bar sets m_navBox, m_navToggle and m_title, which rebuild() uses.
void SoloTestPage::buildTopBar(bool withClock, QWidget* parent)
{
    m_topBar = new QWidget(parent);
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("testBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("Back"));
    back->setFixedSize(44, 32);
    if (!withClock) {
        // Nothing to lose yet, so the plain way back.
        back->setParent(m_topBar);
        bar->addWidget(back);
        connect(back, &QToolButton::clicked, this, [this] { close(); });
        bar->addStretch();
        return;
    }
    // The menu button and the back arrow share one pill.
    m_navBox = new QWidget(m_topBar);
    m_navBox->setObjectName(QStringLiteral("testNavBox"));
    m_navBox->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QHBoxLayout(m_navBox);
    box->setContentsMargins(2, 0, 2, 0);
    box->setSpacing(0);
    // The colour is left invalid here, as the first rebuild() sets the real one.
    m_navToggle = new AdaptiveNavToggleButton(QColor(), m_navBox);
    box->addWidget(m_navToggle);
    back->setParent(m_navBox);
    box->addWidget(back);
    bar->addWidget(m_navBox, 0, Qt::AlignVCenter);
    bar->addSpacing(8);
    connect(back, &QToolButton::clicked, this, &SoloTestPage::confirmExit);
    m_title = new QLabel(titleText(), m_topBar);
    m_title->setObjectName(QStringLiteral("testTitle"));
    bar->addWidget(m_title, 1);
    auto* menuButton = makeBackdropMenuButton(m_look, m_topBar);
    bar->addWidget(menuButton);
}

void SoloTestPage::tick()
{
    // Measured from the start time and not counted in ticks, so late ticks add no drift. The clock
    // values are in microseconds: a difference of 1,500,000 becomes 1500 ms.
    m_elapsed = std::chrono::milliseconds(
        (m_clock.now().microsecondsSinceEpoch() - m_started.microsecondsSinceEpoch()) / 1000);
    if (m_title)
        m_title->setText(titleText());
    m_tickTimer = m_clock.schedule(1s, this, [this] { tick(); });
}

// Restyles the bar, builds the whole content anew and swaps it in. It runs after each press that
// changes the test and after each backdrop change, so anything that must outlive it belongs in
// m_test and not in a widget.
void SoloTestPage::rebuild()
{
    if (!m_scroll)
        return;
    const QString fg = foreground();
    const bool light = m_look.prefersLightForeground();
    styleTestTitle(m_title, fg);
    // The flag tells buttons inside the shared pill from those that stand alone in the bar.
    for (auto* button : m_topBar->findChildren<QToolButton*>())
        styleTopBarButton(button, fg, light, button->parentWidget() == m_navBox);
    styleNavBox(m_navBox, light);
    m_navToggle->setColor(QColor(fg));
    // Read before the swap, since the new content starts with a scroll position of its own.
    const int keep = m_scroll->verticalScrollBar()->value();
    auto* host = new QWidget;
    host->setAttribute(Qt::WA_TranslucentBackground);
    styleTestContent(host, fg);
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(16, 8, 16, 16);
    QWidget* content = m_test.inReview() ? buildReview(host) : buildQuestions(host);
    content->setMaximumWidth(760);
    outer->addWidget(content);
    // takeWidget hands the old content back to the caller, so it has to be deleted here. Typed
    // text is not lost, because the fields write it to m_test as it changes.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(host);
    // setWidget turns filling on, which would hide the backdrop behind the content.
    host->setAutoFillBackground(false);
    // The position is restored one event loop turn later, when the new content has had a chance to
    // be laid out; set now, it could be cut to a range that is still too short. Only the review
    // needs this, where marking a card far down must not jump the list. With m_scroll as context,
    // the call is dropped if the area is deleted first.
    if (m_test.inReview())
        QTimer::singleShot(0, m_scroll, [scroll = m_scroll, keep] {
            scroll->verticalScrollBar()->setValue(keep);
        });
}

QWidget* SoloTestPage::buildScoreBadge(QWidget* host) const
{
    auto* badge = new QLabel(m_test.scoreText(), host);
    badge->setObjectName(QStringLiteral("scoreBadge"));
    badge->setAlignment(Qt::AlignCenter);
    // Grows by up to 5 % as the score rises.
    const double scale =
        m_test.total() == 0 ? 1.0 : 1.0 + 0.05 * m_test.score() / double(m_test.total());
    // With 10 cards, a score of 4 gives 22.44 and stays at 22, a score of 5 gives 22.55 and
    // becomes 23, and the full score gives 23.1, still 23.
    styleScoreBadge(badge, int(std::lround(22 * scale)));
    return badge;
}

// Needs a current card, as it dereferences current() unchecked. rebuild() ensures this: it is not
// reached for an empty deck, and the step that clears the last card also switches the test to
// review.
QWidget* SoloTestPage::buildQuestions(QWidget* host)
{
    const SoloCard& card = *m_test.current();
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildScoreBadge(column));

    SharedLearningCard::Inputs in;
    in.question = card.question;
    in.answer = card.answer;
    in.attachments = card.attachments;
    in.attachmentViews = m_options.attachmentViews;
    in.choices = card.choices;
    in.table = card.table;
    in.isFlipped = m_test.isRevealed();
    in.onFlip = [this] { reviewNow(); };
    // The card shows the learner's input only on the question side; built for the other it
    // would be left lying loose in the column.
    if (!m_test.isRevealed()) {
        // A table gets editable cells and a card without choices gets a text field. A card with
        // choices gets no input, since its pills already take the answer.
        if (card.table)
            in.answerInput = buildEditableTable(card, column);
        else if (card.choices.isEmpty())
            in.answerInput = buildTypedAnswerField(card, column);
    }
    in.selectedChoice = m_test.selectedChoice(card.index);
    in.onChoiceSelected = [this](const QString& choice) { selectChoice(choice); };
    // The question side was built first, and buildEditableTable created the value map there, so
    // the attempt grid has values to show even if nothing was typed.
    if (card.table && m_test.isRevealed()) {
        in.attemptTable = buildAttemptTable(card, column);
        in.correctTable = makeReadOnlyTable(*card.table, false, column);
    }
    in.footer = buildFirstPassButtons(column);
    auto* face = new SharedLearningCard(column);
    face->setObjectName(QStringLiteral("testCard"));
    face->setInputs(std::move(in), backdropId());
    // The card takes the height left, so its grading buttons stay in view.
    layout->addWidget(face, 1);
    return column;
}

// Keeps the text in m_test under the card's index with each change, so the review can show it
// after this field is long gone.
QWidget* SoloTestPage::buildTypedAnswerField(const SoloCard& card, QWidget* host)
{
    auto* box = new QWidget(host);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Type what you recall"), box);
    styleLearn(label, LearnStyle::caption);
    auto* field = new QPlainTextEdit(box);
    field->setObjectName(QStringLiteral("typedAnswer"));
    field->setFixedHeight(88);
    field->setPlainText(m_test.typedAnswer(card.index).value_or(QString()));
    styleLearn(field, LearnStyle::testAnswerField);
    const int index = card.index;
    // Connected only after the stored text is set. Otherwise filling the field could itself record
    // an answer for a card the learner never typed in.
    connect(field, &QPlainTextEdit::textChanged, this,
            [this, field, index] { m_test.setTypedAnswer(index, field->toPlainText()); });
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

// Lays the table out as a grid in which permanently visible cells are labels and the others are
// line edits. Each edit goes into the card's value map under its cell key.
QWidget* SoloTestPage::buildEditableTable(const SoloCard& card, QWidget* host)
{
    auto* scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    const FlashTable& table = *card.table;
    // The first call fills the map and later ones return it with the typed text, so a rebuild
    // after a backdrop change brings the cells back. The reference is used only inside this
    // method, while no other card's map is added.
    SoloTest::TableValues& values = m_test.tableValues(card.index);
    const int index = card.index;
    for (std::int64_t r = 0; r < table.rows; ++r) {
        for (std::int64_t c = 0; c < table.cols; ++c) {
            const QString key = FlashTable::cellKey(r, c);
            QWidget* cell = nullptr;
            if (table.isCellPermanentlyVisible(r, c)) {
                const QString text = table.getCellValue(r, c);
                // An empty visible cell shows a dash, so it doesn't look like a gap in the grid.
                auto* label = new QLabel(text.isEmpty() ? QStringLiteral("-") : text, inner);
                label->setAlignment(Qt::AlignCenter);
                styleLearn(label, LearnStyle::testHeaderCell);
                cell = label;
            } else {
                auto* field = new QLineEdit(values.value(key), inner);
                field->setObjectName(QStringLiteral("cell_") + key);
                styleLearn(field, LearnStyle::testCellField);
                // Looks the map up again on each edit, because a captured reference could dangle
                // once another card's map is inserted. textEdited reports only the learner's own
                // edits and not text set from code.
                connect(field, &QLineEdit::textEdited, this, [this, index, key](const QString& t) {
                    m_test.tableValues(index).insert(key, t);
                });
                cell = field;
            }
            cell->setFixedWidth(160);
            grid->addWidget(cell, int(r), int(c));
        }
    }
    scroll->setWidget(inner);
    // Room for 44 pixels a row, capped at 260: three rows ask for 140, while six would ask for 272
    // and get 260.
    scroll->setMinimumHeight(qMin(int(table.rows) * 44 + 8, 260));
    return scroll;
}

// Null when the card has no table or no values were recorded for it; the card's input then simply
// stays empty.
QWidget* SoloTestPage::buildAttemptTable(const SoloCard& card, QWidget* host)
{
    const SoloTest::TableValues* values = m_test.tableValuesIfAny(card.index);
    if (!card.table || !values)
        return nullptr;
    // The getter below refers to this copy, which ends with the method, so it may be called only
    // while makeTextGrid runs.
    const SoloTest::TableValues copy = *values;
    return makeTextGrid(
        card.table->rows, card.table->cols, [&copy](const QString& key) { return copy.value(key); },
        false, true, host);
}

QWidget* SoloTestPage::buildFirstPassButtons(QWidget* host)
{
    auto* box = new QWidget(host);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 8, 0, 0);
    auto* first = new QHBoxLayout;
    QPushButton* later =
        makeButton(QStringLiteral("Review later"), QStringLiteral("reviewLater"), false, box);
    QPushButton* now =
        makeButton(QStringLiteral("Review now"), QStringLiteral("reviewNow"), true, box);
    connect(later, &QPushButton::clicked, this, &SoloTestPage::reviewLater);
    connect(now, &QPushButton::clicked, this, &SoloTestPage::reviewNow);
    first->addWidget(later, 1);
    first->addWidget(now, 1);
    rows->addLayout(first);
    // The marking buttons appear only after the answer is revealed, so a card can't be graded
    // unseen. "Review later" stays, so a revealed card can still be put off.
    if (m_test.isRevealed()) {
        auto* second = new QHBoxLayout;
        QPushButton* right = makeButton(QStringLiteral("✓ ") + m_options.texts->correct(),
                                        QStringLiteral("markCorrect"), true, box);
        QPushButton* wrong =
            makeButton(QStringLiteral("✗ Wrong"), QStringLiteral("markWrong"), false, box);
        styleLearn(wrong, LearnStyle::testRetryButton);
        connect(right, &QPushButton::clicked, this, [this] { markAnswer(true); });
        connect(wrong, &QPushButton::clicked, this, [this] { markAnswer(false); });
        second->addWidget(right, 1);
        second->addWidget(wrong, 1);
        rows->addLayout(second);
    }
    return box;
}

// Lists every saved card with its answer side up, next to what the learner gave. With no saved
// cards only the badge, the heading and the finish button remain.
QWidget* SoloTestPage::buildReview(QWidget* host)
{
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildScoreBadge(column));
    auto* heading = new QLabel(m_test.reviewHeading(), column);
    heading->setObjectName(QStringLiteral("reviewHeading"));
    heading->setWordWrap(true);
    styleLearn(heading, LearnStyle::testHeading);
    layout->addWidget(heading);
    for (const SoloCard& card : m_test.reviewCards()) {
        SharedLearningCard::Inputs in;
        in.question = card.question;
        in.answer = card.answer;
        in.attachments = card.attachments;
        in.attachmentViews = m_options.attachmentViews;
        in.choices = card.choices;
        in.table = card.table;
        in.isFlipped = true;
        in.showComparison = true;
        // Review cards stay on the answer side, so a flip does nothing.
        in.onFlip = [] {};
        in.selectedChoice = m_test.selectedChoice(card.index);
        if (card.table) {
            in.attemptTable = buildAttemptTable(card, column);
            in.correctTable = makeReadOnlyTable(*card.table, false, column);
        }
        // A card the learner never typed in gets no attempt view. One whose text was typed and
        // erased still gets an empty label.
        if (const auto typed = m_test.typedAnswer(card.index)) {
            auto* box = new QLabel(*typed, column);
            box->setObjectName(QStringLiteral("typedAttempt"));
            box->setWordWrap(true);
            styleLearn(box, LearnStyle::testChosen);
            in.attemptView = box;
        }
        in.footer = buildFinalButtons(card, column);
        auto* face = new SharedLearningCard(column);
        face->setInputs(std::move(in), backdropId());
        layout->addWidget(face);
    }
    layout->addStretch();
    QPushButton* finishButton =
        makeButton(m_options.texts->finish(), QStringLiteral("finishTest"), true, column);
    connect(finishButton, &QPushButton::clicked, this, [this] { finish(true); });
    layout->addWidget(finishButton);
    return column;
}

QWidget* SoloTestPage::buildFinalButtons(const SoloCard& card, QWidget* host)
{
    auto* box = new QWidget(host);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 0);
    // Exactly one of the two buttons is drawn as chosen. The mark starts as false for a saved
    // card, so that is "Wrong" until the learner changes it.
    const bool mark = m_test.finalMark(card.index);
    // All review cards share one column, so the index keeps the object names of their buttons
    // distinct.
    const QString id = QString::number(card.index);
    auto* right = new QPushButton(QStringLiteral("✓ ") + m_options.texts->correct(), box);
    right->setObjectName(QStringLiteral("finalCorrect_") + id);
    styleFinalMarkButton(right, true, mark);
    auto* wrong = new QPushButton(QStringLiteral("✗ Wrong"), box);
    wrong->setObjectName(QStringLiteral("finalWrong_") + id);
    styleFinalMarkButton(wrong, false, !mark);
    for (QPushButton* button : {right, wrong}) {
        button->setMinimumHeight(40);
        row->addWidget(button, 1);
    }
    const int index = card.index;
    connect(right, &QPushButton::clicked, this, [this, index] { toggleFinal(index, true); });
    connect(wrong, &QPushButton::clicked, this, [this, index] { toggleFinal(index, false); });
    return box;
}

void SoloTestPage::reviewNow()
{
    m_test.reviewNow();
    rebuild();
}

void SoloTestPage::reviewLater()
{
    m_test.reviewLater();
    rebuild();
}

// The burst starts only when the score rose. It outlives the rebuild after it, because the
// sparkles belong to the frame and not to the replaced content. The rebuild then shows the new
// score and the next card or the review.
void SoloTestPage::markAnswer(bool correct)
{
    if (m_test.markAnswer(correct))
        triggerBurst();
    rebuild();
}

void SoloTestPage::toggleFinal(int index, bool correct)
{
    if (m_test.toggleFinal(index, correct))
        triggerBurst();
    rebuild();
}

// A new pick replaces the earlier one, and the rebuild passes it to the card. With no current card
// nothing is stored.
void SoloTestPage::selectChoice(const QString& choice)
{
    if (const SoloCard* card = m_test.current())
        m_test.selectChoice(card->index, choice);
    rebuild();
}

void SoloTestPage::triggerBurst()
{
    if (!m_sparkles)
        return;
    // A second burst drops the pending fade so that it gets its full time: with bursts at 0 and
    // 300 ms, the fade comes at 750 ms and not at 450.
    if (m_burstTimer)
        m_clock.cancel(m_burstTimer);
    m_sparkles->burst();
    m_burstTimer = m_clock.schedule(450ms, this, [this] {
        m_burstTimer = 0;
        m_sparkles->fadeOut();
    });
}

// Without the celebration the page closes at once, even while the score overlay is up, and close()
// then cancels the pending finish timer. With it, the overlay shows for 1100 ms first, and
// requestFinish turns away a second press in that time.
void SoloTestPage::finish(bool celebrate)
{
    if (!celebrate) {
        close();
        return;
    }
    if (!m_test.requestFinish())
        return;
    if (m_finishTimer)
        m_clock.cancel(m_finishTimer);
    m_overlay->setGeometry(rect());
    m_overlay->showScore(m_test.completionText());
    m_finishTimer = m_clock.schedule(1100ms, this, [this] {
        // Cleared before close(), so that close() doesn't cancel a timer that has already fired
        // and nothing here touches the page after it.
        m_finishTimer = 0;
        close();
    });
}

void SoloTestPage::confirmExit()
{
    if (m_closed)
        return;
    // There is no current card once the first pass is over, so leaving from the review asks
    // nothing and shows no score.
    if (!m_test.current()) {
        finish(false);
        return;
    }
    // The answer may come after the page is gone, so the callback holds a guarded pointer and not
    // this.
    const QPointer<SoloTestPage> self(this);
    const auto answer = [self](bool leave) {
        if (leave && self)
            self->finish(false);
    };
    // A confirmLeave option replaces the built-in dialog. The dialog's coroutine is detached
    // because nothing here waits for it; its result comes back through the same callback.
    if (m_options.confirmLeave)
        m_options.confirmLeave(this, answer);
    else
        detach(askInDialog(this, answer), QStringLiteral("leave test"));
}

// Hides QWidget::close and does not close the widget itself: it stops the timers and calls
// onClose, which leaves removing the page to the opener.
void SoloTestPage::close()
{
    // The finish timer and a late Leave may both arrive; the opener hears of one closing.
    if (m_closed)
        return;
    // Set before onClose runs, so a call that comes back here from the callback returns at once.
    m_closed = true;
    // The ids are zeroed through pointers, so the destructor doesn't cancel the same timers again.
    for (Clock::TimerId* id : {&m_tickTimer, &m_burstTimer, &m_finishTimer}) {
        if (*id)
            m_clock.cancel(*id);
        *id = 0;
    }
    // Kept last, since the callback may delete the page and no member may be used after that.
    if (m_options.onClose)
        m_options.onClose();
}

void SoloTestPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Back)) {
        // A page without cards has nothing to lose, so Escape closes it without asking, just as
        // its back button does.
        if (m_scroll)
            confirmExit();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SoloTestPage::paintEvent(QPaintEvent*)
{
    // The empty deck page draws no backdrop of its own.
    if (!m_scroll)
        return;
    QPainter painter(this);
    paintLearnBackground(painter, rect(), cardLookFor(backdropId()),
                         m_look.prefersLightForeground());
}

// Places the layers by hand, as the page has no layout for them. The bar exists in both forms of
// the page and is placed before the check; what follows needs the full one.
void SoloTestPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay's frame lies exactly over the page, so its children take page coordinates.
    if (m_nav)
        m_nav->setGeometry(rect());
    m_topBar->setGeometry(0, 0, width(), kTestBarHeight);
    if (!m_scroll)
        return;
    m_scroll->setGeometry(0, kTestBarHeight, width(), height() - kTestBarHeight);
    // The sparkles and the overlay cover the whole page, bar included. The overlay is raised last
    // so that the final score lies above the sparkles.
    m_sparkles->setGeometry(rect());
    m_sparkles->raise();
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

} // namespace tavora::learn
