/*
 * Draws the live quiz as one page whose content follows the state of a GameFlow. Each change
 * signal from the flow leads to refresh(), which condenses the state into a key and rebuilds the
 * body when that key differs; the countdown badge is updated on each refresh without a rebuild. A
 * rebuild empties the body layout, clears the pointers to the old header and input widgets and
 * asks the builder for the current phase for a new widget tree. Clicks and key presses go back
 * into the flow as detached coroutines, and their outcome becomes visible through the next change
 * signal.
 */
#include "game_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "quiz_look.h"
#include "quiz_navigation.h"
#include "src/core/async.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/theme.h"

namespace tavora::quiz {
namespace {

// Caps the rows in hostLiveView(); the large counter above them still counts all answers.
constexpr int kLiveAnswersShown = 5;

// Plain text is forced because names, questions and answers pass through here: with QLabel's
// automatic detection a player called "<b>x</b>" would be rendered as markup instead of being
// shown as typed. Wrapping is on by default, so callers that need a one-line row switch it off
// afterwards.
QLabel* label(const QString& text, const char* objectName = nullptr, bool muted = false)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (objectName)
        l->setObjectName(QString::fromLatin1(objectName));
    if (muted)
        l->setProperty("muted", true);
    return l;
}

QLabel* centred(QLabel* l)
{
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The new widget takes ownership of the layout and of the widgets in it, so the layout must not be
// installed on another widget yet. Margins the caller set on it are replaced here.
QWidget* card(QLayout* content)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("quizCard"));
    // Lets the style sheet paint the background of this otherwise plain QWidget.
    w->setAttribute(Qt::WA_StyledBackground, true);
    content->setContentsMargins(18, 16, 18, 16);
    w->setLayout(content);
    return w;
}

// An empty answer would leave a blank chip or line next to the player's name, so a placeholder
// stands in for it. The stored text is not touched.
QString answerShown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("(no answer)") : text;
}

} // namespace

GamePage::GamePage(MultiplayerService& service, Clock& clock, GameSession session, GamePlayer me,
                   bool isHost, int totalQuestions, QWidget* parent)
    : QWidget(parent), m_flow(new GameFlow(service, clock, std::move(session), std::move(me),
                                           isHost, totalQuestions, this))
{
    setObjectName(QStringLiteral("quizPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    styleQuizScroll(scroll);
    auto* column = new QWidget;
    auto* columnLayout = new QHBoxLayout(column);
    // The body has stretch 1 and the spacers 0, so it takes the width first, up to its maximum of
    // 640; what is left in a wider window goes to the two sides and keeps the body in the middle.
    columnLayout->addStretch();
    m_body = new QWidget;
    m_body->setMaximumWidth(640);
    m_body->setMinimumWidth(360);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(16, 20, 16, 20);
    m_bodyLayout->setSpacing(14);
    columnLayout->addWidget(m_body, 1);
    columnLayout->addStretch();
    scroll->setWidget(column);
    outer->addWidget(scroll);
    m_styledDark = isDark();
    styleQuizPage(this, m_styledDark);
    // The signal is connected and the first body is built before open() starts, so changes made
    // while opening already reach refresh(), and the page has content while the opening task is
    // still waiting.
    connect(m_flow, &GameFlow::changed, this, &GamePage::refresh);
    refresh();
    detach(m_flow->open(), QStringLiteral("opening the quiz"));
}

// Lightness runs from 0 to 255, so the halfway mark decides: a background of 30 counts as dark,
// one of 240 as light.
bool GamePage::isDark() const
{
    return Theme::of(this).palette.background.lightness() < 128;
}

void GamePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A palette change that stays on the same side of light and dark needs no restyling.
    // m_styledDark is updated before styleQuizPage() runs, so a palette event raised during the
    // styling finds both values equal and does not start it again.
    if (event->type() == QEvent::PaletteChange && isDark() != m_styledDark) {
        m_styledDark = isDark();
        styleQuizPage(this, m_styledDark);
    }
}

// Escape and Back share one path with three outcomes: leave at once if the flow permits it, ask
// first if a player is still in the game, and do nothing for a host who cannot leave yet. The key
// is consumed in all three cases, so no parent widget acts on it as well.
void GamePage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Back)) {
        if (m_flow->canLeave())
            returnToFirstPage(this);
        else if (!m_flow->isHost())
            askToLeave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GamePage::askToLeave()
{
    // The page can be destroyed while the dialog is open, so the coroutine holds it through a
    // QPointer and tests it again after the wait.
    QPointer<GamePage> self(this);
    // The pointer is a parameter and not a capture: parameters are copied into the coroutine
    // frame, while captures live in the lambda object, which is gone once askToLeave() returns,
    // long before the user has answered.
    auto asking = [](QPointer<GamePage> page) -> QCoro::Task<> {
        auto answer = confirm(
            page, ConfirmOptions{.title = QStringLiteral("Leave this game?"),
                                 .message = QStringLiteral("Your answers so far stay in the game."),
                                 .confirmLabel = QStringLiteral("Leave"),
                                 .destructive = true});
        const bool yes = co_await answer;
        if (yes && page)
            returnToFirstPage(page);
    };
    detach(asking(self), QStringLiteral("leaving the quiz"));
}

// Joins the state the views draw into one string, so that refresh() can tell by a single
// comparison whether a rebuild is due. A value newly shown by a view has to be added here, or its
// change will not appear until something else changes the key. The remaining seconds and the text
// being typed are left out on purpose: with them in the key, a tick or a keystroke could replace
// the input field under the user's cursor.
QString GamePage::bodyKey() const
{
    const GameFlow& f = *m_flow;
    // A question whose answer text is absent contributes a control character, which keeps it apart
    // from one whose answer text is present but empty. The body is thus rebuilt when the answer
    // arrives later, even if it is blank.
    QString key = QString::number(int(f.view())) + u'|' +
                  QString::number(f.session().currentQuestionIndex) + u'|' +
                  QString::number(int(f.session().status)) + u'|' +
                  QString::number(f.totalQuestions()) + u'|' +
                  (f.question() ? f.question()->answerText.value_or(QStringLiteral("\x01")) +
                                      f.question()->questionText
                                : QString()) +
                  u'|' + QString::number(f.isSubmitted()) + QString::number(f.isInFlight()) +
                  QString::number(f.isBusy()) + QString::number(f.isSelfGrading()) +
                  QString::number(f.selfGradeResult().value_or(2)) + f.hostError() + u'|';
    // Points and names are part of the key, so a regrade or a renamed player redraws the lists
    // even when the number of players stays the same.
    for (const GamePlayer& p : f.players())
        key += p.id + p.displayName + QString::number(p.totalPoints) + u',';
    key += u'|';
    for (const GameAnswer& a : f.answers())
        key += a.id + a.answerText + QString::number(a.isCorrect) +
               QString::number(a.pointsEarned) + QString::number(f.hostGrade(a.id).value_or(2)) +
               u',';
    return key;
}

// The key is stored before the rebuild starts, so a nested refresh during it would not rebuild for
// the same state again. The badge is filled afterwards because questionView() creates it empty: a
// new badge gets its number and colour in the same call.
void GamePage::refresh()
{
    const QString key = bodyKey();
    if (key != m_bodyKey) {
        m_bodyKey = key;
        rebuildBody();
    }
    // The badge exists in the question phase alone; in the other phases the pointer is null and
    // the tick has nothing to draw.
    if (m_timer) {
        const int total = m_flow->session().timerSeconds;
        m_timer->setText(QString::number(m_flow->remaining()));
        styleTimerBadge(m_timer, GameFlow::timerFraction(m_flow->remaining(), total));
    }
}

// Replaces the whole body with the view of the current phase. Expects to be called through
// refresh(), which keeps the key in step and fills the new timer badge.
void GamePage::rebuildBody()
{
    // Fetched again at each rebuild and before a builder runs, since the builders read their texts
    // through this pointer.
    m_texts = l10n(this);
    // Has to be read before the pointer is cleared further down.
    const bool hadFocus = m_answerEdit && m_answerEdit->hasFocus();
    // takeAt() hands over the layout item, which is deleted by hand; the widget behind it is a
    // separate object. It goes through deleteLater() because the rebuild may have been set off by
    // a click on one of these very buttons, whose signal is still being delivered. The stretch at
    // the end has no widget, hence the test.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old widgets live on until the event loop deletes them, so the QPointers would still be
    // set here. Clearing them by hand keeps refresh() and the focus step below from touching
    // widgets that are about to go.
    m_timer = nullptr;
    m_progress = nullptr;
    m_progressText = nullptr;
    m_answerEdit = nullptr;
    QWidget* view = nullptr;
    switch (m_flow->view()) {
    case GameFlow::View::waiting:
        view = waitingView();
        break;
    case GameFlow::View::question:
        view = questionView();
        break;
    case GameFlow::View::result:
        view = resultView();
        break;
    case GameFlow::View::ranking:
        view = rankingView();
        break;
    case GameFlow::View::closed:
        view = closedView();
        break;
    }
    m_bodyLayout->addWidget(view);
    m_bodyLayout->addStretch();
    // The text field comes from answerInput(), which the question phase alone uses, so a new field
    // takes the focus and typing can go on without a click.
    if (m_answerEdit && (hadFocus || m_flow->view() == GameFlow::View::question))
        m_answerEdit->setFocus();
}

QWidget* GamePage::waitingView()
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    auto* spinner = new QProgressBar;
    // A range of 0 to 0 turns the bar into a busy indicator without a value; the other spinners on
    // this page work the same way.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    layout->addWidget(spinner);
    layout->addWidget(centred(label(m_texts->waitingForHostToStart(), "quizTitle")));
    // The host is not counted: a host with three players reads "3 players joined".
    layout->addWidget(centred(
        label(QString::number(m_flow->nonHostPlayers().size()) + QStringLiteral(" players joined"),
              nullptr, true)));
    // The host gets no such button, in line with keyPressEvent(), where the question about leaving
    // is put to players only.
    if (!m_flow->isHost()) {
        auto* leave = new QPushButton(QStringLiteral("Leave game"));
        leave->setObjectName(QStringLiteral("quizTextButton"));
        connect(leave, &QPushButton::clicked, this, &GamePage::askToLeave);
        layout->addWidget(leave, 0, Qt::AlignCenter);
    }
    return card(layout);
}

// Puts the countdown and progress header over the question card, then the answer area, then the
// host's button. While the question has not been loaded the card shows a spinner and the answer
// area is left out, but the host can already move on.
QWidget* GamePage::questionView()
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    // Left without text here; refresh() writes the seconds once the rebuild is done.
    m_timer = new QLabel;
    m_timer->setFixedSize(42, 42);
    m_timer->setAlignment(Qt::AlignCenter);
    m_timer->setObjectName(QStringLiteral("quizTimer"));
    header->addWidget(m_timer);
    m_progress = new QProgressBar;
    // QProgressBar takes whole numbers, so the fraction is scaled to thousandths: a progress of
    // 0.25 becomes 250.
    m_progress->setRange(0, 1000);
    m_progress->setValue(int(m_flow->progressValue() * 1000));
    m_progress->setTextVisible(false);
    header->addWidget(m_progress, 1);
    m_progressText = label(m_flow->progressText());
    m_progressText->setWordWrap(false);
    header->addWidget(m_progressText);
    layout->addLayout(header);

    auto* questionLayout = new QVBoxLayout;
    if (const auto& q = m_flow->question()) {
        QLabel* text = centred(label(q->questionText, "quizQuestion"));
        text->setMinimumHeight(90);
        questionLayout->addWidget(text);
    } else {
        auto* loading = new QProgressBar;
        loading->setRange(0, 0);
        loading->setTextVisible(false);
        questionLayout->addWidget(loading);
    }
    layout->addWidget(card(questionLayout));

    // This test is what allows answerInput() to dereference the question. A device without an
    // answer input gets the host's live view instead.
    if (m_flow->question())
        layout->addWidget(m_flow->showsAnswerInput() ? answerInput() : hostLiveView());
    // The lambda merely returns the flow's task; nothing starts until the button is clicked.
    if (m_flow->isHost())
        layout->addWidget(
            hostButton(m_flow->showResultsLabel(), [this] { return m_flow->hostShowResult(); }));
    return w;
}

// Chooses between three forms: the confirmation once an answer is submitted, a grid of tiles for
// multiple choice, and otherwise a text field. It must be called with a question present.
QWidget* GamePage::answerInput()
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(10);
    if (m_flow->isSubmitted()) {
        layout->addWidget(centred(label(QStringLiteral("✔"), "quizCheck")));
        layout->addWidget(centred(label(m_texts->answerSubmitted(), "quizHeading")));
        layout->addWidget(centred(label(m_texts->waitingForHost(), nullptr, true)));
        // Once the time is up the answer stands: the button would only bring back an input
        // that can no longer be sent in time.
        if (!m_flow->isTimeUp()) {
            auto* change = new QPushButton(m_texts->changeAnswer());
            change->setObjectName(QStringLiteral("quizOutlineButton"));
            change->setEnabled(m_flow->canChangeAnswer());
            connect(change, &QPushButton::clicked, this, [this] { m_flow->changeAnswer(); });
            layout->addWidget(change, 0, Qt::AlignCenter);
        }
        return card(layout);
    }
    const GameQuestion& q = *m_flow->question();
    if (q.isMcq()) {
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        for (int i = 0; i < q.options->size(); ++i) {
            // Copied, since the flow may replace its question before the click. The click sends
            // this untouched option, not the escaped and possibly shortened text on the tile.
            const QString option = q.options->at(i);
            auto* tile = new QPushButton;
            QString shown = option;
            // A button reads a single ampersand as a shortcut mark and hides it, so "R&B" is set
            // as "R&&B" to be shown correctly.
            shown.replace(u'&', QStringLiteral("&&"));
            // A longer text is cut to 79 characters plus the ellipsis, which makes 80 at most.
            tile->setText(shown.size() > 80 ? shown.left(79) + u'…' : shown);
            tile->setMinimumHeight(64);
            tile->setObjectName(QStringLiteral("choiceTile%1").arg(i));
            styleChoiceTile(tile, i);
            connect(tile, &QPushButton::clicked, this, [this, option] {
                detach(m_flow->submitAnswer(option), QStringLiteral("answering"));
            });
            // Fills two columns row by row: option 0 goes to row 0, column 0, and option 3 to row
            // 1, column 1.
            grid->addWidget(tile, i / 2, i % 2);
        }
        auto* w = new QWidget;
        w->setLayout(grid);
        return w;
    }
    m_answerEdit = new QLineEdit;
    m_answerEdit->setObjectName(QStringLiteral("quizAnswerField"));
    m_answerEdit->setPlaceholderText(QStringLiteral("Type your answer…"));
    m_answerEdit->setMaxLength(500);
    // The text typed so far lives in the flow, so it survives a rebuild of the field. It is set
    // before textChanged is connected, so restoring it is not reported back as typing.
    m_answerEdit->setText(m_flow->answerField());
    connect(m_answerEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_flow->setAnswerField(text); });
    // Shared by the Enter key and the button. The text is read from the flow at the moment of
    // sending, and spaces around it are dropped.
    const auto send = [this] {
        detach(m_flow->submitAnswer(m_flow->answerField().trimmed()), QStringLiteral("answering"));
    };
    connect(m_answerEdit, &QLineEdit::returnPressed, this, send);
    layout->addWidget(m_answerEdit);
    auto* submit = new QPushButton(m_texts->submit());
    submit->setObjectName(QStringLiteral("quizAccentButton"));
    // The in-flight state is part of bodyKey(), so the button is built again, enabled, once the
    // request is over.
    submit->setEnabled(!m_flow->isInFlight());
    connect(submit, &QPushButton::clicked, this, send);
    layout->addWidget(submit);
    return card(layout);
}

// Shows how many answers have come in against the number expected, then the first few by name.
// With 7 of 10 answers in, the counter reads "7 / 10" above five rows.
QWidget* GamePage::hostLiveView()
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(
        centred(label(QString::number(m_flow->answers().size()) + QStringLiteral(" / ") +
                          QString::number(m_flow->expectedAnswers()),
                      "quizBig")));
    layout->addWidget(centred(label(QStringLiteral("answers in"), nullptr, true)));
    const QList<GameAnswer>& answers = m_flow->answers();
    for (int i = 0; i < answers.size() && i < kLiveAnswersShown; ++i) {
        const GameAnswer& a = answers[i];
        auto* row = new QHBoxLayout;
        row->addWidget(label(QStringLiteral("•")));
        QLabel* name = label(m_flow->playerOf(a.playerId).displayName);
        name->setWordWrap(false);
        row->addWidget(name, 1);
        QLabel* chip = label(answerShown(a.answerText));
        chip->setWordWrap(false);
        styleAnswerChip(chip, a.isCorrect);
        row->addWidget(chip);
        layout->addLayout(row);
    }
    return card(layout);
}

// Stacks the correct answer, the player's own outcome, the answers of all, and the next step. The
// host has no outcome card and gets the button to the leaderboard; the others get a note that the
// host is awaited.
QWidget* GamePage::resultView()
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const auto& q = m_flow->question();
    if (q) {
        auto* right = new QVBoxLayout;
        QLabel* heading = centred(label(QStringLiteral("Correct answer")));
        styleResultMark(heading, true);
        right->addWidget(heading);
        right->addWidget(centred(label(q->answerText.value_or(QString()), "quizQuestion")));
        layout->addWidget(card(right));
    }
    if (!m_flow->isHost()) {
        if (m_flow->showsSelfGrade()) {
            layout->addWidget(selfGradeCard());
        } else {
            const std::optional<GameAnswer> own = m_flow->ownAnswer();
            // A player who sent no answer is shown as incorrect, not as a separate case.
            const bool correct = own && own->isCorrect;
            auto* result = new QVBoxLayout;
            QLabel* mark = centred(label(correct ? QStringLiteral("✔  +") +
                                                       QString::number(m_flow->resultPoints()) +
                                                       QStringLiteral(" pts")
                                                 : QStringLiteral("✖  Incorrect")));
            styleResultMark(mark, correct);
            mark->setObjectName(QStringLiteral("quizResultMark"));
            result->addWidget(mark);
            if (own && !own->answerText.isEmpty())
                result->addWidget(centred(
                    label(QStringLiteral("Your answer: ") + own->answerText, nullptr, true)));
            layout->addWidget(card(result));
        }
    }
    // Bars need the options of a multiple-choice question; with free text, or while no question is
    // loaded, the list is used. Without answers neither appears.
    if (!m_flow->answers().isEmpty())
        layout->addWidget(q && q->isMcq() ? choiceBars() : answerList());
    if (m_flow->isHost())
        layout->addWidget(hostButton(QStringLiteral("Show leaderboard"),
                                     [this] { return m_flow->hostShowLeaderboard(); }));
    else
        layout->addWidget(centred(label(m_texts->waitingForHost(), nullptr, true)));
    return w;
}

// Moves through three states: the question with two buttons, a spinner while the grade is being
// sent, and the final mark. The finished state is tested first, so a known result wins over the
// others.
QWidget* GamePage::selfGradeCard()
{
    auto* layout = new QVBoxLayout;
    const std::optional<GameAnswer> own = m_flow->ownAnswer();
    if (const auto result = m_flow->selfGradeResult()) {
        QLabel* mark = centred(label(*result ? QStringLiteral("✔  Marked correct")
                                             : QStringLiteral("✖  Marked incorrect")));
        styleResultMark(mark, *result);
        layout->addWidget(mark);
        if (own && !own->answerText.isEmpty())
            layout->addWidget(
                centred(label(QStringLiteral("Your answer: ") + own->answerText, nullptr, true)));
        return card(layout);
    }
    if (own && !own->answerText.isEmpty()) {
        layout->addWidget(centred(label(m_texts->yourAnswer(), nullptr, true)));
        layout->addWidget(centred(label(own->answerText, "quizHeading")));
    }
    layout->addWidget(centred(label(m_texts->didYouGetItRight(), "quizHeading")));
    // The early return leaves the buttons out while a grade is on its way, so it cannot be sent a
    // second time from here.
    if (m_flow->isSelfGrading()) {
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        layout->addWidget(spinner);
        return card(layout);
    }
    auto* buttons = new QHBoxLayout;
    auto* yes = new QPushButton(QStringLiteral("✔  ") + m_texts->yes());
    yes->setObjectName(QStringLiteral("quizYes"));
    styleGradeButton(yes, true, true);
    yes->setMinimumHeight(40);
    auto* no = new QPushButton(QStringLiteral("✖  ") + m_texts->no());
    no->setObjectName(QStringLiteral("quizNo"));
    styleGradeButton(no, false, false);
    no->setMinimumHeight(40);
    connect(yes, &QPushButton::clicked, this,
            [this] { detach(m_flow->selfGrade(true), QStringLiteral("grading")); });
    connect(no, &QPushButton::clicked, this,
            [this] { detach(m_flow->selfGrade(false), QStringLiteral("grading")); });
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    return card(layout);
}

// Lists each answer with its grade. The host gets a pair of buttons to change the grade, the
// others a fixed mark and the points earned.
QWidget* GamePage::answerList()
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(label(m_texts->answers(), "quizHeading"));
    if (m_flow->isHost())
        layout->addWidget(label(m_texts->tapToGradeAnswers(), nullptr, true));
    for (const GameAnswer& a : m_flow->answers()) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        QLabel* name = label(m_flow->playerOf(a.playerId).displayName, "quizHeading");
        name->setWordWrap(false);
        texts->addWidget(name);
        QLabel* text = label(answerShown(a.answerText), nullptr, true);
        text->setWordWrap(false);
        texts->addWidget(text);
        row->addLayout(texts, 1);
        // Taken from the flow and not from a.isCorrect, so buttons and marks both follow what the
        // flow wants shown for this answer.
        const bool shown = m_flow->shownCorrect(a);
        if (m_flow->isHost()) {
            // Exactly one button of the pair is passed as the current grade: with shown true, the
            // tick compares equal and the cross does not.
            for (const bool right : {true, false}) {
                auto* button = new QPushButton(right ? QStringLiteral("✓") : QStringLiteral("✗"));
                button->setFixedSize(32, 32);
                button->setObjectName(right ? QStringLiteral("gradeRight")
                                            : QStringLiteral("gradeWrong"));
                styleGradeButton(button, right, shown == right);
                // The answer is captured by value because the list it comes from can change while
                // the button waits for a click.
                connect(button, &QPushButton::clicked, this, [this, a, right] {
                    detach(m_flow->hostGradeAnswer(a, right), QStringLiteral("grading"));
                });
                row->addWidget(button);
            }
        } else {
            QLabel* mark = label(shown ? QStringLiteral("✔") : QStringLiteral("✖"));
            styleResultMark(mark, shown);
            row->addWidget(mark);
            // An answer that earned nothing shows its mark alone, without a "+0".
            if (a.pointsEarned > 0) {
                QLabel* points = label(QStringLiteral("+") + QString::number(a.pointsEarned));
                points->setObjectName(QStringLiteral("quizPoints"));
                row->addWidget(points);
            }
        }
        layout->addLayout(row);
    }
    return card(layout);
}

QWidget* GamePage::choiceBars()
{
    auto* layout = new QVBoxLayout;
    for (const ChoiceBar& bar : m_flow->choiceBars()) {
        auto* row = new QHBoxLayout;
        // Wrong options get blanks in place of the tick, so each row keeps the same sequence of
        // mark, bar and count.
        row->addWidget(label(bar.isRight ? QStringLiteral("✔") : QStringLiteral("  ")));
        auto* barWidget = new QWidget;
        barWidget->setObjectName(QStringLiteral("choiceBar"));
        barWidget->setMinimumHeight(36);
        // The right option has its own colour; the others are coloured by the position the flow
        // reports, not by their place in this loop.
        styleChoiceBar(barWidget, bar.isRight ? kRight : choiceColor(bar.position), bar.fraction);
        auto* inside = new QHBoxLayout(barWidget);
        inside->setContentsMargins(10, 4, 10, 4);
        QLabel* option = label(bar.option);
        option->setWordWrap(false);
        inside->addWidget(option, 1);
        row->addWidget(barWidget, 1);
        row->addWidget(label(QString::number(bar.count)));
        layout->addLayout(row);
    }
    return card(layout);
}

// Serves both the standings between questions and the final ranking. The last row depends on the
// state: a button to leave once the game has ended, the host's next step before that, and a
// waiting note for players.
QWidget* GamePage::rankingView()
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(centred(label(m_flow->rankingTitle(), "quizTitle")));
    if (const QString sub = m_flow->rankingSubtitle(); !sub.isEmpty())
        layout->addWidget(centred(label(sub, nullptr, true)));
    auto* list = new QVBoxLayout;
    for (const RankedPlayer& r : m_flow->rankings()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("rankRow"));
        if (r.isMe)
            styleOwnRankRow(row);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 6, 10, 6);
        QLabel* marker = label(GameFlow::rankMarker(r.rank), "quizHeading");
        marker->setFixedWidth(36);
        rowLayout->addWidget(marker);
        QLabel* name = label(r.player.displayName + (r.isMe ? QStringLiteral(" (you)") : QString()),
                             r.isMe ? "quizHeading" : nullptr);
        name->setWordWrap(false);
        rowLayout->addWidget(name, 1);
        rowLayout->addWidget(label(QString::number(r.player.totalPoints) + QStringLiteral(" pts")));
        list->addWidget(row);
    }
    layout->addWidget(card(list));
    if (m_flow->session().status == GameStatus::ended) {
        layout->addWidget(doneButton());
    } else if (m_flow->isHost()) {
        // Fixed when the button is built, so the action matches the label beside it. The question
        // index and the total are in bodyKey(), so a change in either builds the button anew.
        const bool last = m_flow->isLastQuestion();
        layout->addWidget(hostButton(m_flow->rankingActionLabel(), [this, last] {
            return last ? m_flow->hostEndGame() : m_flow->hostNextQuestion();
        }));
    } else {
        layout->addWidget(centred(label(m_texts->waitingForHost(), nullptr, true)));
    }
    return w;
}

QWidget* GamePage::closedView()
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(centred(label(QStringLiteral("The host closed this game."), "quizTitle")));
    layout->addWidget(doneButton());
    return card(layout);
}

QWidget* GamePage::doneButton()
{
    auto* done = new QPushButton(m_texts->done());
    done->setObjectName(QStringLiteral("quizAccentButton"));
    connect(done, &QPushButton::clicked, this, [this] { returnToFirstPage(this); });
    return done;
}

// Wraps a host action with its feedback: the last error above the button, and a disabled button
// with an ellipsis while the flow is busy. Both are part of bodyKey(), so they appear and vanish
// with the flow's state.
QWidget* GamePage::hostButton(const QString& text, std::function<QCoro::Task<>()> action)
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_flow->hostError().isEmpty()) {
        QLabel* error = centred(label(m_flow->hostError(), "quizError"));
        layout->addWidget(error);
    }
    auto* button = new QPushButton(m_flow->isBusy() ? QStringLiteral("…") : text);
    button->setObjectName(QStringLiteral("quizAccentButton"));
    button->setMinimumHeight(52);
    button->setEnabled(!m_flow->isBusy());
    // The action is copied into the connection because the parameter ends with this call. It runs
    // at the click and returns a task, which is detached so the click handler does not wait for
    // it.
    connect(button, &QPushButton::clicked, this,
            [action] { detach(action(), QStringLiteral("moving the quiz on")); });
    layout->addWidget(button);
    return w;
}

} // namespace tavora::quiz
