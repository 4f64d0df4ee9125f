/*
 * Runs a study session over a list of cards, one at a time, with the question first, the answer on
 * demand and three ratings. DueSession decides which card is current, the recorder writes each
 * accepted rating, and SessionAiHelp holds the hints and explanations. Input changes that state,
 * and rebuild then makes the visible widgets anew from it. A change of card goes through
 * cardChanged, which also loads the typed answers. Leaving goes through finish, which hands the
 * session's result to onClose.
 */
#include "due_card_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "attachment_strip.h"
#include "card_rules.h"
#include "learn_look.h"
#include "session_ai_help.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shell/adaptive_navigation.h"
#include "table_study_widget.h"

namespace tavora::learn {

namespace {

QLabel* wrapped(const QString& text, DueText style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    styleDueText(label, style);
    return label;
}

// A null pointer gives false, so the page's keys also work when no widget has the focus.
bool isTextField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// Lets a session card be used where a FlashCard is expected, for the AI help and the shuffling of
// choices. Fields not copied here, savedHints among them, keep their defaults.
FlashCard asFlashCard(const StudyCard& study)
{
    FlashCard card;
    card.id = study.id;
    card.question = study.question;
    card.answer = study.answer;
    card.options = study.options;
    card.table = study.table;
    card.attachments = study.attachments;
    return card;
}

} // namespace

// The parameters are moved into m_services and m_options, and the other initialisers read those
// members. Members are initialised in the order of their declaration, so these two must be
// declared before the ones built from them.
DueCardPage::DueCardPage(Services services, Options options, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_options(std::move(options)),
      m_session(m_options.cards, m_services.clock.now()),
      m_recorder(m_services.repository, m_services.reviews),
      m_help(new SessionAiHelp(m_services.ai, m_services.repository, m_options.setId, false, this)),
      m_started(m_services.clock.now())
{
    setObjectName(QStringLiteral("dueCardPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QWidget;
    // A tab chosen in the overlay leaves without a result; the ratings stay stored.
    outer->addWidget(new AdaptiveNavigationOverlay(
        1, true,
        [self = QPointer<DueCardPage>(this)](int index) {
            // The QPointer is null once the page is destroyed, so a late tab choice does nothing.
            if (self)
                navigateToTab(self, index);
        },
        m_frame, this));
    auto* layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(16, 8, 16, 16);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new AdaptiveNavToggleButton(Qt::white, m_frame));
    auto* back = new QToolButton(m_frame);
    back->setObjectName(QStringLiteral("dueBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("Back"));
    back->setFixedSize(44, 32);
    styleLearn(back, LearnStyle::dueBack);
    connect(back, &QToolButton::clicked, this, &DueCardPage::finish);
    bar->addWidget(back);
    m_title = new QLabel(m_frame);
    m_title->setObjectName(QStringLiteral("dueTitle"));
    styleLearn(m_title, LearnStyle::dueTitle);
    bar->addWidget(m_title, 1);
    layout->addLayout(bar);

    auto* scroll = new QScrollArea(m_frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    styleLearn(scroll, LearnStyle::transparentScroll);
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("duePanel"));
    styleLearn(m_panel, LearnStyle::duePanel);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // A click on the panel's free area flips the card; the events arrive in eventFilter.
    m_panel->installEventFilter(this);
    m_panelColumn = new QVBoxLayout(m_panel);
    m_panelColumn->setContentsMargins(24, 24, 24, 24);
    scroll->setWidget(m_panel);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    layout->addSpacing(24);

    // The recall field and the table are made once and moved into each new panel by rebuild, so
    // text, cursor and cell state outlive the widgets around them. What is typed goes straight
    // into the current session card, from where cardChanged restores it.
    m_recall = new QPlainTextEdit(this);
    m_recall->setObjectName(QStringLiteral("recallField"));
    m_recall->setPlaceholderText(QStringLiteral("Type what you recall"));
    m_recall->setFixedHeight(84);
    styleLearn(m_recall, LearnStyle::dueRecall);
    m_recall->hide();
    connect(m_recall, &QPlainTextEdit::textChanged, this, [this] {
        if (StudyCard* card = m_session.current())
            card->typedAnswer = m_recall->toPlainText();
    });
    m_table = new TableStudyWidget(this);
    m_table->hide();
    m_table->setOnChanged([this](TableStudyWidget::Answers answers) {
        if (StudyCard* card = m_session.current())
            card->tableUserAnswers = std::move(answers);
    });

    // Microseconds are divided by 1000 to get milliseconds: 65,000,000 become 65,000. The time is
    // computed from the start each time, so late timer ticks do not add up to an error.
    const auto tick = [this] {
        m_title->setText(QStringLiteral("Session time • ") +
                         DueSession::elapsedText(std::chrono::milliseconds(
                             (m_services.clock.now().microsecondsSinceEpoch() -
                              m_started.microsecondsSinceEpoch()) /
                             1000)));
    };
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, tick);
    m_ticker.start();
    // Fills the title now, as the timer's first tick comes a second later.
    tick();
    connect(m_help, &SessionAiHelp::changed, this, &DueCardPage::rebuild);
    // A new backdrop needs only a repaint, because paintEvent asks for the current one.
    connect(&m_services.look, &WindowLook::changed, this, [this] { update(); });
    connect(&m_services.repository, &FlashRepository::changed, this,
            &DueCardPage::onRepositoryChanged);
    cardChanged();
    // The focus is requested once the event loop runs, after the code that creates the page has
    // had the chance to show it. The shortcut keys depend on that focus.
    QTimer::singleShot(0, this, [this] { setFocus(); });
}

DueCardPage::~DueCardPage() = default;

// Turns the result of a run into one call to rateCards. If three of ten cards were rated, three
// ratings are passed on; with none rated the call is still made, with an empty list.
void DueCardPage::storeResult(FlashRepository& repository, const QString& setId,
                              const SpacedLearningResult& result)
{
    // Unrated cards are left alone: a fresh stamp on them could beat newer edits elsewhere.
    QList<CardRating> ratings;
    for (const SpacedCardProgress& progress : result.progress) {
        if (progress.rated)
            ratings.append(CardRating{.cardId = progress.cardId, .status = progress.status});
    }
    // A run without a good answer says nothing about the pace: the last average stays.
    std::optional<double> averageGood;
    if (result.averageGoodTime)
        averageGood = double(result.averageGoodTime->count());
    // One change for the whole run: one save, one sync request, one notification.
    repository.rateCards(setId, ratings, averageGood);
}

void DueCardPage::cardChanged()
{
    // Must be reset before showCard, since that leads to rebuild, which reads it; otherwise the
    // new card would open with its answer showing.
    m_showAnswer = false;
    if (const StudyCard* card = m_session.current()) {
        m_help->showCard(asFlashCard(*card)); // rebuilds
        // Signals are blocked so that loading the stored text is not taken for typing.
        m_recall->blockSignals(true);
        m_recall->setPlainText(card->typedAnswer);
        m_recall->blockSignals(false);
        if (card->table)
            m_table->setCard(card->id, *card->table, card->tableUserAnswers);
    } else {
        // Without a card there is nothing to give to the AI help, so the closing page has to be
        // built directly.
        rebuild();
    }
}

void DueCardPage::rebuild()
{
    // Both long-lived editors go back to the page before the old content is deleted. Deleting a
    // widget deletes its children, so an editor left inside would be lost and its pointer would
    // dangle.
    m_recall->hide();
    m_recall->setParent(this);
    m_table->hide();
    m_table->setParent(this);
    delete m_panelContent;
    delete m_bottom;
    m_panelContent = new QWidget(m_panel);
    auto* column = new QVBoxLayout(m_panelContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_panelColumn->addWidget(m_panelContent);
    const SessionAiHelp::State& ai = m_help->state();

    // The bottom area is a child of the frame and lies outside the scroll area, so the ratings
    // stay in view beside a long card.
    m_bottom = new QWidget(m_frame);
    auto* bottom = new QVBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(12);
    static_cast<QVBoxLayout*>(m_frame->layout())->addWidget(m_bottom);

    const StudyCard* card = m_session.current();
    // The session has no current card left: a closing text takes the place of the question, and
    // both buttons lead to finish.
    if (!card) {
        column->addWidget(
            wrapped(m_services.texts->sessionComplete(), DueText::title, m_panelContent));
        column->addWidget(wrapped(QStringLiteral("You’ve marked every card as “good” for today. "
                                                 "Come back tomorrow for a fresh round."),
                                  DueText::body, m_panelContent));
        auto* done = new QPushButton(m_services.texts->returnToDeck(), m_panelContent);
        connect(done, &QPushButton::clicked, this, &DueCardPage::finish);
        column->addWidget(done, 0, Qt::AlignLeft);
        column->addStretch();
        auto* ret = new QPushButton(m_services.texts->returnToDeck(), m_bottom);
        ret->setObjectName(QStringLiteral("returnToDeck"));
        ret->setFixedHeight(44);
        connect(ret, &QPushButton::clicked, this, &DueCardPage::finish);
        bottom->addWidget(ret);
        return;
    }

    auto* heading = new QHBoxLayout;
    heading->addWidget(
        wrapped(QStringLiteral("Question"), DueText::questionHeading, m_panelContent));
    heading->addStretch();
    if (m_services.editCard) {
        auto* pencil = new QToolButton(m_panelContent);
        pencil->setText(QStringLiteral("✎"));
        pencil->setToolTip(QStringLiteral("Edit card"));
        connect(pencil, &QToolButton::clicked, this, [this, id = card->id] {
            // The id is set before the editor opens, because onRepositoryChanged ignores changes
            // while it is empty.
            m_editingCardId = id;
            m_services.editCard(m_options.setId, id);
        });
        heading->addWidget(pencil);
    }
    column->addLayout(heading);
    column->addWidget(wrapped(card->question, DueText::title, m_panelContent));
    // Seeding with the card's id gives the same order in every rebuild, so the choices do not jump
    // when a hint arrives. They are plain labels here and cannot be picked.
    const QStringList choices = shuffledChoices(asFlashCard(*card), qHash(card->id));
    if (!choices.isEmpty()) {
        auto* rack = new QHBoxLayout;
        for (const QString& choice : choices) {
            auto* chip = new QLabel(choice, m_panelContent);
            chip->setObjectName(QStringLiteral("dueChoice"));
            styleDueText(chip, DueText::choice);
            rack->addWidget(chip);
        }
        rack->addStretch();
        column->addLayout(rack);
    }
    if (QWidget* view = makeAttachmentView(m_services.attachmentViews, card->attachments,
                                           AttachmentSide::question, false, true, m_panelContent))
        column->addWidget(view);
    const auto aiButton = [this](const QString& text, bool busy) {
        auto* button = new QPushButton(text, m_panelContent);
        button->setFlat(true);
        button->setEnabled(!busy);
        styleLearn(button, LearnStyle::dueLink);
        return button;
    };
    if (!m_showAnswer) {
        if (card->table) {
            // setParent hides a widget, so show() is needed after the move. A table card takes its
            // cells as the answer and has neither recall field nor hint button.
            m_table->setParent(m_panelContent);
            column->addWidget(m_table);
            m_table->show();
        } else {
            m_recall->setParent(m_panelContent);
            column->addWidget(m_recall);
            m_recall->show();
            if (ai.hint)
                column->addWidget(wrapped(*ai.hint, DueText::aiBox, m_panelContent));
            auto* hint = aiButton(ai.hint ? QStringLiteral("💡 More specific hint")
                                          : QStringLiteral("💡 Get a hint"),
                                  ai.hintLoading);
            hint->setObjectName(QStringLiteral("dueHint"));
            connect(hint, &QPushButton::clicked, this,
                    [this] { detach(m_help->requestHint(), QStringLiteral("smartHint")); });
            column->addWidget(hint, 0, Qt::AlignLeft);
        }
    } else {
        column->addWidget(
            wrapped(QStringLiteral("Answer"), DueText::answerHeading, m_panelContent));
        column->addWidget(wrapped(card->answer, DueText::answer, m_panelContent));
        if (QWidget* view = makeAttachmentView(m_services.attachmentViews, card->attachments,
                                               AttachmentSide::answer, false, true, m_panelContent))
            column->addWidget(view);
        if (ai.explanation) {
            // The texts are escaped before they are joined with the markup, so characters such as
            // "<" appear as written.
            QString html = ai.explanation->explanation.toHtmlEscaped();
            if (!ai.explanation->commonMisconception.isEmpty())
                html += QStringLiteral("<br><span style='color:%1;'>Common mistake: %2</span>")
                            .arg(QLatin1String(kDueMistakeColour),
                                 ai.explanation->commonMisconception.toHtmlEscaped());
            if (!ai.explanation->memoryTip.isEmpty())
                html += QStringLiteral("<br><span style='color:%1;'>💡 %2</span>")
                            .arg(QLatin1String(kDueTipColour),
                                 ai.explanation->memoryTip.toHtmlEscaped());
            column->addWidget(wrapped(html, DueText::aiBox, m_panelContent));
        }
        if (ai.explainFailure)
            column->addWidget(
                wrapped(ai.explainFailure->toHtmlEscaped(), DueText::aiBox, m_panelContent));
        auto* explain = aiButton(ai.explanation ? QStringLiteral("✨ Re-explain")
                                                : QStringLiteral("✨ Explain this"),
                                 ai.explaining);
        connect(explain, &QPushButton::clicked, this, [this] {
            // The card is looked up at the time of the click, so the request carries the answer as
            // last typed, and nothing is sent without a card.
            if (const StudyCard* current = m_session.current())
                detach(m_help->requestExplain(current->typedAnswer), QStringLiteral("explain"));
        });
        column->addWidget(explain, 0, Qt::AlignLeft);
    }
    column->addStretch();

    struct Row {
        QString title;
        QString subtitle;
        CardStatus status;
    };
    // The ratings are built for both sides, so a card can be rated before its answer is shown. The
    // object names come from the titles: "dueGood", "dueAverage" and "dueBad".
    for (const Row& row :
         {Row{QStringLiteral("Good"), m_session.goodButtonLabel(), CardStatus::good},
          Row{QStringLiteral("Average"), QStringLiteral("Show at end of session"),
              CardStatus::average},
          Row{QStringLiteral("Bad"), QStringLiteral("Show again in 4 cards"), CardStatus::bad}}) {
        auto* button = new QPushButton(
            QStringLiteral("✔  ") + row.title + QStringLiteral("   ·   ") + row.subtitle, m_bottom);
        button->setObjectName(QStringLiteral("due") + row.title);
        button->setFixedHeight(48);
        styleDueRatingButton(button, row.status);
        connect(button, &QPushButton::clicked, this, [this, status = row.status] { rate(status); });
        bottom->addWidget(button);
    }
}

void DueCardPage::rate(CardStatus status)
{
    // The session takes the rating first and may return nothing to write; then nothing is recorded
    // and the page stays as it is. After a recorded rating, cardChanged shows whichever card the
    // session has made current.
    const auto write = m_session.rate(status, m_services.clock.now());
    if (!write)
        return;
    m_recorder.recordDue(m_options.setId, *write);
    cardChanged();
}

void DueCardPage::toggleAnswer()
{
    if (!m_session.current())
        return;
    m_showAnswer = !m_showAnswer;
    rebuild();
    // Takes the focus back to the page, so that the next key reaches the shortcuts and not the
    // recall field.
    setFocus();
}

void DueCardPage::finish()
{
    // Several buttons and Escape lead here; the flag makes sure that onClose is called at most
    // once.
    if (m_closed)
        return;
    m_closed = true;
    m_ticker.stop();
    if (m_options.onClose)
        m_options.onClose(m_session.result());
}

// Brings an edit made through the pencil into the running session. Changes are ignored until a
// card has been opened for editing; the id then stays set, so later changes to that card are taken
// over too. The page is rebuilt only if that card is the current one.
void DueCardPage::onRepositoryChanged()
{
    if (m_editingCardId.isEmpty())
        return;
    const auto set = m_services.repository.getSetById(m_options.setId);
    if (const FlashCard* stored = set ? set->findCard(m_editingCardId) : nullptr) {
        m_session.applyEdit(*stored);
        if (const StudyCard* current = m_session.current(); current && current->id == stored->id)
            rebuild();
    }
}

void DueCardPage::keyPressEvent(QKeyEvent* event)
{
    // Key repeats are dropped, so holding a rating key down does not rate one card after another.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    // Escape is tested before the text field check and therefore closes the page during typing as
    // well, if the field lets the key through.
    if (event->key() == Qt::Key_Escape) {
        finish();
        return;
    }
    // While the recall field or a cell has the focus, its keys are its own.
    if (isTextField(QApplication::focusWidget())) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        toggleAnswer();
        return;
    case Qt::Key_Right:
    case Qt::Key_3:
        rate(CardStatus::good);
        return;
    case Qt::Key_Down:
    case Qt::Key_2:
        rate(CardStatus::average);
        return;
    case Qt::Key_1:
        rate(CardStatus::bad);
        return;
    case Qt::Key_Left:
        // When the session has no earlier card to return to, the page is left untouched.
        if (m_session.previous(m_services.clock.now()))
            cardChanged();
        return;
    default:
        event->ignore();
    }
}

bool DueCardPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only releases that reach the panel itself are seen here, so a click that a button inside has
    // handled does not flip the card. The event is passed on and not consumed.
    if (watched == m_panel && event->type() == QEvent::MouseButtonRelease)
        toggleAnswer();
    return QWidget::eventFilter(watched, event);
}

void DueCardPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The backdrop is read at each paint, which is why a plain update() is enough after a change.
    paintLearnBackground(painter, rect(), cardLookFor(m_services.look.backdrop().id), true);
}

} // namespace tavora::learn
