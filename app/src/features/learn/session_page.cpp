/*
 * Runs a solo learning session over a queue of cards: it shows a card, takes an answer, flips,
 * records a rating, animates the card away and moves on until the queue ends. Buttons, keys,
 * swipes and double clicks all lead to rate(), whose coroutine stores the result before it
 * animates and then calls nextCard(). Changes to the visible card go through rebuildCard(), which
 * derives fresh views from the session, the flip state and per-card maps for reveals, cell answers
 * and attempts. The flags m_busy and m_finishing keep a second rating out while one is under way.
 */
#include "session_page.h"
#include "backdrop_menu.h"

#include <QApplication>
#include <QAudioInput>
#include <QDateTime>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "ai_help_views.h"
#include "attachment_strip.h"
#include "learn_look.h"
#include "session_ai_help.h"
#include "session_celebrations.h"
#include "session_closing_dialog.h"
#include "shared_learning_card.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/features/cards/drawing_canvas_page.h"
#include "src/features/typing/typing_nudge_dialog.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/services/mirel_audio_service.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "table_grids.h"

namespace tavora::learn {

namespace {

// A swipe has to exceed this many pixels sideways, so a drag of exactly 80 does nothing and one of
// 81 rates the card.
constexpr int kSwipeDistance = 80;
constexpr int kTopBarHeight = 56;

// QPlainTextEdit does not derive from QTextEdit, so both have to be named. A null widget gives
// false, because qobject_cast passes null through, so callers may hand in the focus widget
// unchecked.
bool isTextField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

} // namespace

// The services and options are moved into members first, and the later initialisers read
// m_services and m_options instead of the emptied parameters. That needs both members to be
// declared ahead of the ones that use them, since C++ initialises in declaration order.
SoloSessionPage::SoloSessionPage(Services services, Options options, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_options(std::move(options)),
      m_session(m_options.cards, m_services.clock.now()),
      m_writer(m_services.repository, m_services.reviews),
      m_help(new SessionAiHelp(m_services.ai, m_services.repository, m_options.setId, true, this)),
      m_choiceSalt(std::uint32_t(m_services.clock.now().microsecondsSinceEpoch()))
{
    setObjectName(QStringLiteral("soloSessionPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, false);

    m_topBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton(m_topBar);
    back->setObjectName(QStringLiteral("sessionBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("Back"));
    back->setFixedSize(44, 32);
    connect(back, &QToolButton::clicked, this, &SoloSessionPage::close);
    bar->addWidget(back);
    m_title = new QLabel(m_session.hasCards() ? m_options.setName : QString(), m_topBar);
    bar->addWidget(m_title, 1);
    auto* menuButton = makeBackdropMenuButton(m_services.look, m_topBar);
    if (m_session.hasCards())
        bar->addWidget(menuButton);
    else
        menuButton->hide();

    // With no cards the constructor stops here, leaving the card, the progress, the answer field
    // and the signal connections uncreated. Methods that can still run, such as resizeEvent() and
    // paintEvent(), therefore test m_card or the current card before they touch those widgets. The
    // back button and Escape still work.
    if (!m_session.hasCards()) {
        showEmptyDeckHint(this, *m_services.texts, QStringLiteral("emptySession"), kTopBarHeight);
        return;
    }

    m_celebrations = new SessionCelebrations(this);
    m_progress = new SessionProgress(this);
    m_card = new SharedLearningCard(this);
    // The filter lets eventFilter() see presses and releases on the card face, which it turns into
    // swipe ratings.
    m_card->installEventFilter(this);

    m_answerPanel = new QWidget(this);
    auto* answerColumn = new QVBoxLayout(m_answerPanel);
    answerColumn->setContentsMargins(0, 0, 0, 0);
    auto* answerLabel = new QLabel(QStringLiteral("Type what you recall"), m_answerPanel);
    styleLearn(answerLabel, LearnStyle::recallLabel);
    m_answerField = new QPlainTextEdit(m_answerPanel);
    m_answerField->setObjectName(QStringLiteral("answerField"));
    m_answerField->setPlaceholderText(QStringLiteral("Summarise the mechanism in your own words…"));
    m_answerField->setFixedHeight(88);
    styleLearn(m_answerField, LearnStyle::recallField);
    answerColumn->addWidget(answerLabel);
    answerColumn->addWidget(m_answerField);
    auto* tools = new QHBoxLayout;
    m_mic = new QPushButton(m_answerPanel);
    m_mic->setIcon(makeIcon(u"mic", Qt::white, 20));
    m_mic->setObjectName(QStringLiteral("recordButton"));
    m_mic->setToolTip(QStringLiteral("Record audio answer"));
    m_mic->setFixedSize(40, 32);
    // A slot cannot await a coroutine, so the task is detached with a name. The same button starts
    // and stops a recording, depending on m_recording.
    connect(m_mic, &QPushButton::clicked, this,
            [this] { detach(handleAudioRecording(), QStringLiteral("attempt recording")); });
    tools->addWidget(m_mic);
    m_brush = new QPushButton(m_answerPanel);
    m_brush->setIcon(makeIcon(u"brush", Qt::white, 20));
    m_brush->setObjectName(QStringLiteral("drawButton"));
    m_brush->setToolTip(QStringLiteral("Draw answer"));
    m_brush->setFixedSize(40, 32);
    // The App's button style sets a text font; these two show icon glyphs.
    for (QPushButton* button : {m_mic, m_brush})
        styleLearn(button, LearnStyle::answerTool);
    connect(m_brush, &QPushButton::clicked, this, &SoloSessionPage::openDrawing);
    tools->addWidget(m_brush);
    m_recordingLabel = new QLabel(QStringLiteral("Recording… tap to stop"), m_answerPanel);
    styleLearn(m_recordingLabel, LearnStyle::recording);
    m_recordingLabel->hide();
    tools->addWidget(m_recordingLabel);
    tools->addStretch();
    answerColumn->addLayout(tools);
    m_attemptsHost = new QWidget(m_answerPanel);
    // A layout built with a widget as its parent installs itself there, so the host owns it and
    // refreshAttempts() reaches it through layout().
    new QVBoxLayout(m_attemptsHost);
    m_attemptsHost->layout()->setContentsMargins(0, 0, 0, 0);
    answerColumn->addWidget(m_attemptsHost);
    // Typing time runs from the first character in an empty field, and emptying the field discards
    // it. Text begun at second 0, cleared at second 5 and begun again at second 9 counts from
    // second 9. flip() reads this start to work out the elapsed time.
    connect(m_answerField, &QPlainTextEdit::textChanged, this, [this] {
        if (m_answerField->toPlainText().isEmpty())
            m_typingStartedAt.reset();
        else if (!m_typingStartedAt)
            m_typingStartedAt = m_services.clock.now();
    });
    // The panel stays hidden until rebuildCard() hands it to the card as the answer input.
    m_answerPanel->hide();

    // The animation only produces a number from 0 to 1, and placeCard() turns it into a position
    // and opacity. With the cubic curve the card leaves slowly at first: after 90 of the 180 ms
    // the value is 0.125, not 0.5.
    m_slide.setDuration(180);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    m_slide.setEasingCurve(QEasingCurve::InCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placeCard(value.toDouble()); });

    // The helper reports new state, such as a grade that arrives after the flip, through this
    // signal, and the whole card is rebuilt from it.
    connect(m_help, &SessionAiHelp::changed, this, &SoloSessionPage::rebuildCard);
    connect(m_help, &SessionAiHelp::cardUpdated, this,
            [this](const FlashCard& card) { m_session.replaceCard(card); });
    // The look affects both the widgets and the background this page paints itself, so the card is
    // rebuilt and a repaint is asked for.
    connect(&m_services.look, &WindowLook::changed, this, [this] {
        rebuildCard();
        update();
    });
    connect(&m_services.repository, &FlashRepository::changed, this,
            &SoloSessionPage::onRepositoryChanged);
    showCurrent();
    // Focus is requested from the event loop, once the constructor has returned, so that the
    // keyboard shortcuts reach the page. Passing this as the context cancels the call if the page
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { setFocus(); });
}

SoloSessionPage::~SoloSessionPage() = default;

// The backdrop is read anew on each call and not cached, so the next rebuild or paint after a
// change of look uses the new one.
QString SoloSessionPage::backdropId() const
{
    return m_services.look.backdrop().id;
}

bool SoloSessionPage::scrollLook() const
{
    return backdropId() == QLatin1String(kScrollBackdrop);
}

bool SoloSessionPage::darkForeground() const
{
    return m_services.look.prefersLightForeground();
}

// onClose comes last because it passes control to the owner, and no member is used after it.
void SoloSessionPage::close()
{
    m_slide.stop();
    if (m_recorder && m_recording) {
        // A recording still running when the page goes is dropped.
        m_recording = false;
        m_recorder->stop();
    }
    if (m_options.onClose)
        m_options.onClose();
}

// Resets everything that belongs to one showing of a card. The helper is called last because its
// signal makes rebuildCard() read the flip state, the choices and the attempts set up above it.
void SoloSessionPage::showCurrent()
{
    const FlashCard* card = m_session.current();
    if (!card)
        return;
    m_flipped = false;
    m_selectedChoice.reset();
    // The salt is fixed for the page and the id is fixed for the card, so a card that comes up
    // again or is edited gets the same shuffle seed, while another session gets a new one.
    // Reversed cards offer no choices.
    m_choices =
        m_options.reversed ? QStringList{} : shuffledChoices(*card, m_choiceSalt ^ qHash(card->id));
    // Signals are blocked so that clearing the field for a new card does not run the typing
    // handler. The start time is reset by hand just below.
    m_answerField->blockSignals(true);
    m_answerField->clear();
    m_answerField->blockSignals(false);
    m_typingStartedAt.reset();
    refreshAttempts();
    m_help->showCard(*card); // rebuilds through changed()
}

// Builds a new set of views for the current card, hands them to the card widget and then deletes
// the previous set. What must survive a rebuild lives outside those views: typed cell answers,
// reveals and the typing mode are kept by card id, and the answer panel is reused.
void SoloSessionPage::rebuildCard()
{
    const FlashCard* current = m_session.current();
    if (!current || !m_card)
        return;
    // The card is copied so that replacing it in the session while the views are built cannot
    // change or invalidate what they are built from.
    const FlashCard card = *current;
    // Whether the answer field had the focus is noted now, because moving its panel into the new
    // inputs can take the focus away. It is restored at the end.
    const bool hadFocus = m_answerField->hasFocus();
    // The exchange takes the previous views out and leaves the member empty, so keep() collects
    // only views made by this run.
    const QList<QPointer<QWidget>> old = std::exchange(m_transient, {});
    const bool plain = card.options.isEmpty() && !card.table;
    const bool dark = darkForeground() && !scrollLook();
    const auto keep = [this](QWidget* view) {
        m_transient.append(view);
        return QPointer<QWidget>(view);
    };

    SharedLearningCard::Inputs in;
    in.question = m_options.reversed ? reversedPrompt(card) : card.question;
    in.answer = m_options.reversed ? card.question : card.answer;
    in.isFlipped = m_flipped;
    in.onFlip = [this] { flip(); };
    in.isDark = darkForeground();
    in.attachments = card.attachments;
    in.attachmentViews = m_services.attachmentViews;
    in.choices = m_choices;
    in.table = m_options.reversed ? std::nullopt : card.table;
    in.selectedChoice = m_selectedChoice;
    in.onChoiceSelected = [this](const QString& choice) {
        m_selectedChoice = choice;
        rebuildCard();
    };
    // The closure holds the id and not the card, which may have been replaced by the time of the
    // tap. The session's copy is toggled as well because onRepositoryChanged() does not compare or
    // carry over the flag. If another card is current by then, only the repository is changed.
    in.onToggleFlag = [this, id = card.id] {
        m_services.repository.toggleFlag(m_options.setId, id);
        if (const FlashCard* now = m_session.current(); now && now->id == id)
            m_session.replaceCard(now->copyWith({.isFlagged = !now->isFlagged}));
        rebuildCard();
    };
    in.isFlagged = card.isFlagged;
    // The id is noted before the editor opens, because onRepositoryChanged() ignores changes until
    // it is set. Without an editCard service onEdit stays unset.
    if (m_services.editCard)
        in.onEdit = [this, id = card.id] {
            m_editingCardId = id;
            m_services.editCard(m_options.setId, id);
        };
    in.isReversed = m_options.reversed;
    // Three kinds of card part here. A table gets its grids, a plain card gets the answer panel or
    // the echo of the attempt, and a card with options gets neither because the choices set above
    // serve as its input. Reversed table cards have no table in the inputs and are not plain
    // either.
    if (in.table) {
        if (!m_flipped)
            in.answerInput = keep(buildInteractiveTable(card));
        if (m_typingTables.contains(card.id)) {
            // The answers are copied into the closure, so the attempt grid shows the state at this
            // rebuild and does not depend on the map afterwards.
            const auto answers = m_cellAnswers.value(card.id);
            in.attemptTable = keep(makeTextGrid(
                card.table->rows, card.table->cols,
                [answers](const QString& key) { return answers.value(key); }, m_options.dark, true,
                this));
        }
        in.correctTable = keep(makeReadOnlyTable(*card.table, m_options.dark, this));
    } else if (plain) {
        if (!m_flipped) {
            // The answer panel is not passed through keep(). It lives as long as the page and
            // holds the typed text, so it must not be deleted with the transient views.
            in.answerInput = m_answerPanel;
        } else {
            auto* attempt = new QWidget(this);
            auto* column = new QVBoxLayout(attempt);
            column->setContentsMargins(0, 0, 0, 0);
            // The field is not cleared by a flip, only by showCurrent(), so the typed text can
            // still be read here. Empty text is shown as a dash.
            const QString typed = m_answerField->toPlainText();
            auto* wrote = new QLabel(QStringLiteral("You wrote: ") +
                                         (typed.isEmpty() ? QStringLiteral("—") : typed),
                                     attempt);
            wrote->setWordWrap(true);
            styleAttemptEcho(wrote, dark);
            column->addWidget(wrote);
            const QList<CardAttachment> attempts = m_attempts.value(card.id);
            if (!attempts.isEmpty()) {
                auto* yours = new QLabel(QStringLiteral("Your attachments"), attempt);
                styleLearn(yours, LearnStyle::strong);
                column->addWidget(yours);
                if (QWidget* view =
                        makeAttachmentView(m_services.attachmentViews, attempts,
                                           AttachmentSide::answer, false, false, attempt))
                    column->addWidget(view);
            }
            column->addWidget(buildAiAnswerExtras(*m_help, typed, dark, attempt));
            in.attemptView = keep(attempt);
        }
    }
    // Hints belong to the front of plain cards in the normal direction, so they disappear once the
    // answer is visible.
    if (plain && !m_options.reversed && !m_flipped)
        in.hint = keep(buildHintPanel(
            *m_help, scrollLook(), dark,
            [this](const QString& text) {
                if (auto* host = SnackBarHost::of(this))
                    host->showMessage(text);
            },
            this));
    in.footer = keep(buildFooter());
    m_card->setInputs(std::move(in), backdropId());
    // The old views are deleted only after setInputs() has given the card their replacements. An
    // entry whose widget is already gone reads as null, and deleting null does nothing.
    for (const QPointer<QWidget>& view : old)
        delete view.data();
    // The answer field gets its focus back only on the front. Otherwise the page takes the focus
    // so that its shortcut keys work, unless its focus widget is a text field.
    if (hadFocus && !m_flipped)
        m_answerField->setFocus();
    else if (!focusWidget() || !isTextField(focusWidget()))
        setFocus();
    m_progress->setProgress(m_session.currentIndex(), int(m_session.queue().size()), scrollLook());
    styleSessionTitle(m_title, darkForeground());
    update();
}

// The front offers one button that rates the card perfect without a flip, and the back offers all
// three ratings. The caller passes the footer to keep(), so the next rebuild deletes it together
// with its buttons.
QWidget* SoloSessionPage::buildFooter()
{
    const bool scroll = scrollLook();
    auto* footer = new QWidget(this);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 4, 0, 0);
    if (!m_flipped) {
        auto* knew =
            new QPushButton(m_services.texts->iKnewThisNext() + QStringLiteral("  →"), footer);
        knew->setObjectName(QStringLiteral("knewThis"));
        knew->setFlat(true);
        styleKnewThisButton(knew, scroll);
        connect(knew, &QPushButton::clicked, this, [this] { rate(Rating::perfect); });
        column->addWidget(knew, 0, Qt::AlignRight);
        return footer;
    }
    std::optional<Rating> suggested;
    if (const auto& grade = m_help->state().grade) {
        suggested = ratingFromName(grade->rating);
        auto* line =
            new QLabel(QStringLiteral("AI suggests: ") + ratingUiLabel(grade->rating), footer);
        styleLearn(line, LearnStyle::aiSuggestion);
        column->addWidget(line);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (Rating rating : {Rating::bad, Rating::average, Rating::perfect}) {
        // Comparing an empty optional with a rating gives false, so without a grade none of the
        // buttons is emphasised.
        const bool strong = suggested == rating;
        auto* button = new QPushButton(ratingUiLabel(ratingName(rating)), footer);
        button->setObjectName(QStringLiteral("rate") + ratingName(rating));
        button->setFixedHeight(46);
        button->setIcon([&] {
            QPixmap dot(18, 18);
            dot.fill(Qt::transparent);
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(ratingDotColour(rating, scroll));
            p.setPen(Qt::NoPen);
            // The circle is centred in the 18 pixel pixmap, with 4.5 on each side of its 9.
            p.drawEllipse(QRectF(4.5, 4.5, 9, 9));
            return QIcon(dot);
        }());
        styleRatingButton(button, ratingDotColour(rating, scroll), scroll, strong);
        connect(button, &QPushButton::clicked, this, [this, rating] { rate(rating); });
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    return footer;
}

// Builds the front of a table card in one of two modes. In typing mode the hideable cells are text
// fields, and otherwise they are buttons that toggle between a question mark and the value. The
// panel is rebuilt after each toggle, so nothing lasting may be stored in its widgets.
QWidget* SoloSessionPage::buildInteractiveTable(const FlashCard& card)
{
    const FlashTable& table = *card.table;
    if (!m_reveals.contains(card.id))
        m_reveals.insert(card.id, TableReveal(hideableCells(table)));
    // This reference must not outlive an insertion into m_reveals, so nothing below inserts. The
    // button handlers run later and look the entry up again by card id.
    TableReveal& reveal = m_reveals[card.id];
    const bool typing = m_typingTables.contains(card.id);
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chips = new QHBoxLayout;
    auto* typeChip = new QPushButton(
        typing ? QStringLiteral("⌨ Typing on") : QStringLiteral("⌨ Type answers"), panel);
    typeChip->setObjectName(QStringLiteral("typeChip"));
    typeChip->setCheckable(true);
    typeChip->setChecked(typing);
    styleLearn(typeChip, LearnStyle::tableChip);
    connect(typeChip, &QPushButton::clicked, this, [this, id = card.id] {
        // remove() returns false when the id was not in the set, so the two lines together act as
        // a toggle.
        if (!m_typingTables.remove(id))
            m_typingTables.insert(id);
        rebuildCard();
    });
    chips->addWidget(typeChip);
    if (!typing) {
        auto* revealChip = new QPushButton(
            (reveal.allRevealed() ? QStringLiteral("🙈 ") : QStringLiteral("👁 ")) +
                reveal.chipLabel(),
            panel);
        revealChip->setObjectName(QStringLiteral("revealChip"));
        styleLearn(revealChip, LearnStyle::tableChip);
        connect(revealChip, &QPushButton::clicked, this, [this, id = card.id] {
            m_reveals[id].tapChip();
            rebuildCard();
        });
        chips->addWidget(revealChip);
    }
    chips->addStretch();
    if (!typing && reveal.hideableCount() > 0) {
        auto* counter = new QLabel(reveal.counter(), panel);
        counter->setObjectName(QStringLiteral("revealCounter"));
        styleLearn(counter, LearnStyle::revealCounter);
        chips->addWidget(counter);
    }
    column->addLayout(chips);

    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(3);
    // The first time typing is turned on for a card, the permanently visible cells are copied into
    // the answers, so the attempt grid on the back shows them beside the typed ones. Later
    // rebuilds find the entry and skip this, which keeps what was typed even after typing was
    // turned off and on again.
    if (typing && !m_cellAnswers.contains(card.id)) {
        QHash<QString, QString> start;
        for (std::int64_t r = 0; r < table.rows; ++r)
            for (std::int64_t c = 0; c < table.cols; ++c)
                if (table.isCellPermanentlyVisible(r, c))
                    start.insert(FlashTable::cellKey(r, c), table.getCellValue(r, c));
        m_cellAnswers.insert(card.id, start);
    }
    for (std::int64_t r = 0; r < table.rows; ++r) {
        for (std::int64_t c = 0; c < table.cols; ++c) {
            const QString key = FlashTable::cellKey(r, c);
            const QString value = table.getCellValue(r, c);
            QWidget* cell;
            if (table.isCellPermanentlyVisible(r, c)) {
                auto* label = new QLabel(value.isEmpty() ? QStringLiteral("-") : value, inner);
                styleLearn(label, LearnStyle::fixedCell);
                cell = label;
            } else if (typing) {
                auto* field = new QLineEdit(m_cellAnswers[card.id].value(key), inner);
                field->setObjectName(QStringLiteral("cellField"));
                // textEdited fires for the user's own edits only. The text is stored without a
                // rebuild, because a rebuild would replace the field and its cursor on each
                // keystroke.
                connect(field, &QLineEdit::textEdited, this,
                        [this, id = card.id, key](const QString& text) {
                            m_cellAnswers[id].insert(key, text);
                        });
                cell = field;
            } else {
                const bool shown = reveal.isRevealed(key);
                auto* button = new QPushButton(
                    shown ? (value.isEmpty() ? QStringLiteral("-") : value) : QStringLiteral("?"),
                    inner);
                button->setObjectName(QStringLiteral("cellToggle"));
                styleLearn(button, shown ? LearnStyle::shownCell : LearnStyle::hiddenCell);
                connect(button, &QPushButton::clicked, this, [this, id = card.id, key] {
                    m_reveals[id].toggle(key);
                    rebuildCard();
                });
                cell = button;
            }
            cell->setFixedWidth(160);
            grid->addWidget(cell, int(r), int(c));
        }
    }
    // The inner widget was created without a parent, and the scroll area takes ownership of it
    // here, after the grid has been filled.
    scroll->setWidget(inner);
    // The minimum height follows the rows up to a limit: 3 rows ask for 132 pixels and 5 for 212,
    // while 6 would need 252 and are held at 240, with the scroll area giving access to the rest.
    scroll->setMinimumHeight(qMin(int(table.rows) * 40 + 12, 240));
    column->addWidget(scroll);
    return panel;
}

// Turns the card either way. Turning to the answer also closes the typing measurement and may ask
// for a grade, and both happen before the rebuild so that it shows the helper's latest state.
void SoloSessionPage::flip()
{
    const FlashCard* card = m_session.current();
    if (!card)
        return;
    m_flipped = !m_flipped;
    if (m_services.audio)
        m_services.audio->cardFlip();
    if (m_flipped) {
        const QString typed = m_answerField->toPlainText();
        if (!typed.trimmed().isEmpty() && m_typingStartedAt) {
            const auto elapsed =
                std::chrono::microseconds(m_services.clock.now().microsecondsSinceEpoch() -
                                          m_typingStartedAt->microsecondsSinceEpoch());
            // Once reset, turning the card back and forth again does not report the same answer
            // twice. A new edit in the field starts a new measurement.
            m_typingStartedAt.reset();
            if (m_services.typing)
                typing::TypingNudgeDialog::afterTypedAnswer(this, *m_services.typing,
                                                            int(typed.size()), elapsed);
        }
        // Grading needs a typed answer to a plain card in the normal direction, and text of spaces
        // alone does not count. The request runs detached, and the card is rebuilt when the helper
        // reports a change.
        if (card->options.isEmpty() && !card->table && !typed.trimmed().isEmpty() &&
            !m_options.reversed)
            detach(m_help->requestGrade(typed), QStringLiteral("gradeAnswer"));
    }
    rebuildCard();
}

// The single gate for all ratings. It drops input while an earlier rating is still animating or
// the session is finishing, and it guarantees handleRating() a current card, which that method
// dereferences without a check.
void SoloSessionPage::rate(Rating rating)
{
    if (m_busy || m_finishing || !m_session.current())
        return;
    detach(handleRating(rating), QStringLiteral("session rating"));
}

QCoro::Task<> SoloSessionPage::handleRating(Rating rating)
{
    m_busy = true;
    const QPointer<SoloSessionPage> self(this);
    // The attempts are linked to the stored card first, while the session still points at the card
    // being rated. nextCard() later drops the page's own list.
    persistSessionAttachments(m_session.current()->id);
    const Timestamp now = m_services.clock.now();
    const ReviewWrite write = m_session.rate(rating, now);
    // The review goes to the writer before the first suspension, so leaving the page during the
    // animation does not skip this call.
    m_writer.recordSession(m_options.setId, write);
    const bool scroll = scrollLook();
    // Perfect leaves to the right, bad to the left, and average has no direction. Only the scroll
    // look uses this value, since the other looks let the card sink and fade.
    m_slideDirection = rating == Rating::perfect ? 1 : rating == Rating::bad ? -1 : 0;
    if (rating == Rating::perfect && m_services.audio)
        m_services.audio->correct();
    if (rating != Rating::bad)
        m_celebrations->burst();
    if (write.stampDue)
        m_celebrations->stamp(m_session.streak(), scroll);
    m_celebrations->flash(rating, scroll);
    // In the scroll look an average rating has direction 0, so the slide would move nothing. It is
    // skipped and the next card comes at once.
    if (!(scroll && rating == Rating::average)) {
        m_slide.stop();
        m_slide.start();
        // The wait for finished() is set up in the same turn that starts the animation, so the
        // signal cannot slip by between the two.
        auto sliding = qCoro(&m_slide, &QVariantAnimation::finished);
        co_await std::move(sliding);
    }
    // The page may have been destroyed during the wait, so this check has to come before any
    // member is used.
    if (!self)
        co_return;
    nextCard();
    // The flag falls only after nextCard() has shown another card or started finishSession(),
    // which sets m_finishing before it first suspends. No gap is left in which the old card could
    // be rated again.
    m_busy = false;
}

// Puts the card back in its resting place before new content appears, then advances the session.
// When next() reports no further card, the session is finished.
void SoloSessionPage::nextCard()
{
    m_slide.stop();
    m_slideDirection = 0;
    placeCard(0);
    // This has to precede next(), after which current() may be another card.
    if (const FlashCard* card = m_session.current())
        m_attempts.remove(card->id);
    if (m_session.next(m_services.clock.now())) {
        showCurrent();
        return;
    }
    detach(finishSession(), QStringLiteral("finishSession"));
}

void SoloSessionPage::previousCard()
{
    // previous() is evaluated last, so the session does not move while a rating or the finish is
    // under way. When it returns false the visible card stays as it is.
    if (m_busy || m_finishing || !m_session.previous())
        return;
    showCurrent();
}

// Asks for an insight on the session, shows the closing dialog if there is one and then closes the
// page. Each wait is followed by a check that the page still exists. m_finishing stays set, so
// neither a second finish nor a rating can start.
QCoro::Task<> SoloSessionPage::finishSession()
{
    if (m_finishing)
        co_return;
    m_finishing = true;
    const QPointer<SoloSessionPage> self(this);
    // The look is read once before the wait, so the dialog keeps the look the session ended with
    // even if the backdrop changes meanwhile.
    const bool scroll = scrollLook();
    const Json stats = m_session.stats(m_options.setName, m_services.clock.now());
    auto asking = m_services.ai.sessionInsight(stats);
    const auto insight = co_await std::move(asking);
    if (!self)
        co_return;
    // A missing insight and an empty one are treated alike: no dialog opens, and a recorded
    // service error is shown as a message instead.
    if (insight && !insight->isEmpty()) {
        auto closing = showClosingDialog(this, scroll, m_session.count(Rating::perfect),
                                         m_session.count(Rating::average),
                                         m_session.count(Rating::bad), *insight);
        co_await std::move(closing);
        if (!self)
            co_return;
    } else if (const auto& failure = m_services.ai.lastError()) {
        // The page still closes at once; the reason stays readable in the window.
        snack(*failure);
    }
    close();
}

// Carries an edit made during the session into the queue. It reacts only to the card last opened
// for editing. That id is not cleared, so later repository changes are compared against the same
// card too.
void SoloSessionPage::onRepositoryChanged()
{
    if (m_editingCardId.isEmpty())
        return;
    const auto set = m_services.repository.getSetById(m_options.setId);
    const FlashCard* stored = set ? set->findCard(m_editingCardId) : nullptr;
    if (!stored)
        return;
    for (const FlashCard& entry : m_session.queue()) {
        if (entry.id != m_editingCardId)
            continue;
        // Changes that leave these five fields alone end here, which avoids a needless rebuild.
        // The flag is not among them because the toggle handler updates it itself.
        if (entry.question == stored->question && entry.answer == stored->answer &&
            entry.attachments == stored->attachments && entry.options == stored->options &&
            entry.table == stored->table)
            return;
        m_session.replaceCard(entry.copyWith({.question = stored->question,
                                              .answer = stored->answer,
                                              .attachments = stored->attachments,
                                              .options = stored->options,
                                              .table = stored->table}));
        // The loop has to end right after the replacement, since replaceCard() alters the queue
        // being walked.
        break;
    }
    // The choices are computed again because the edit may have changed the options. Another card
    // being edited leaves the visible one untouched.
    if (const FlashCard* card = m_session.current(); card && card->id == m_editingCardId) {
        m_choices = m_options.reversed ? QStringList{}
                                       : shuffledChoices(*card, m_choiceSalt ^ qHash(card->id));
        rebuildCard();
    }
}

void SoloSessionPage::keyPressEvent(QKeyEvent* event)
{
    // Keys the open canvas leaves must not rate or flip the card under it.
    if (findChild<cards::DrawingCanvasPage*>(QString(), Qt::FindDirectChildrenOnly)) {
        event->accept();
        return;
    }
    // Escape is tested ahead of the text field check, so it also closes the page when a field has
    // the focus and lets the key through.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Keys belong to a text field while it has the focus.
    if (isTextField(QApplication::focusWidget()) || m_finishing || !m_session.current()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        m_flipped = !m_flipped;
        rebuildCard();
        return;
    case Qt::Key_Right:
    case Qt::Key_3:
        rate(Rating::perfect);
        return;
    case Qt::Key_Down:
    case Qt::Key_2:
        rate(Rating::average);
        return;
    case Qt::Key_1:
        rate(Rating::bad);
        return;
    case Qt::Key_Left:
        previousCard();
        return;
    default:
        event->ignore();
    }
}

// The halves of the page stand for two ratings, and the exact middle belongs to the right one. At
// a width of 401 the border is 200.5, so a double click at 200 rates bad and one at 201 rates
// average.
void SoloSessionPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_session.current())
        return;
    rate(event->position().x() >= width() / 2.0 ? Rating::average : Rating::bad);
}

bool SoloSessionPage::eventFilter(QObject* watched, QEvent* event)
{
    // Swipes count on the card face itself: drags that select text never get here.
    if (watched == m_card) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressAt) {
            // The press point is taken once and cleared, so a release without its own press is
            // ignored. Only mainly horizontal drags count: 100 across and 40 down rates perfect,
            // while 100 across and 120 down does nothing.
            const QPoint delta =
                static_cast<QMouseEvent*>(event)->position().toPoint() - *m_pressAt;
            m_pressAt.reset();
            if (std::abs(delta.y()) <= std::abs(delta.x())) {
                if (delta.x() > kSwipeDistance)
                    rate(Rating::perfect);
                else if (delta.x() < -kSwipeDistance)
                    rate(Rating::bad);
            }
        }
    }
    // The base filter does not consume the event, so the card still receives its own presses and
    // releases.
    return QWidget::eventFilter(watched, event);
}

void SoloSessionPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_topBar->setGeometry(0, 0, width(), kTopBarHeight);
    // An open drawing canvas is not in a layout, so it has to be fitted to the page by hand.
    for (QWidget* canvas :
         findChildren<cards::DrawingCanvasPage*>(QString(), Qt::FindDirectChildrenOnly))
        canvas->setGeometry(rect());
    if (!m_card)
        return;
    m_celebrations->setGeometry(rect());
    m_progress->setGeometry(16, kTopBarHeight + 12, width() - 32, 20);
    // A resize in the middle of a slide keeps the current animation value, so the card goes on
    // from where it was. At rest the value is 0.
    placeCard(m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toDouble()
                                                             : 0);
}

// Places the card for a slide value from 0, at rest, to 1, gone. The scroll look moves it sideways
// by up to a full page width, and the other looks let it sink 90 pixels, widen and fade.
void SoloSessionPage::placeCard(double t)
{
    if (!m_card)
        return;
    // The sum is 124, below the progress widget, which ends at 88. A page of 1000 by 800 gives a
    // box 968 wide, which is cut to 760 and centred at x 120, with a height of 660.
    const int top = kTopBarHeight + 12 + 30 + 26;
    QRect base(16, top, width() - 32, height() - top - 16);
    if (base.width() > 760)
        base = QRect((width() - 760) / 2, top, 760, base.height());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_card->graphicsEffect());
    if (scrollLook()) {
        if (effect)
            effect->setOpacity(1);
        m_card->setGeometry(base.translated(int(m_slideDirection * width() * t), 0));
        return;
    }
    // The opacity effect is created at the first step that needs it and removed again at rest, so
    // a still card is drawn without one. setGraphicsEffect(nullptr) deletes the effect, so the
    // pointer must not be used after that.
    if (t > 0 && !effect) {
        effect = new QGraphicsOpacityEffect(m_card);
        m_card->setGraphicsEffect(effect);
    }
    if (effect)
        effect->setOpacity(std::clamp(1 - t, 0.0, 1.0));
    // Growth applies to each side: a 760 wide card at t 0.5 gains 19 pixels left and right and
    // sits 45 lower.
    const int grow = int(base.width() * 0.05 * t);
    m_card->setGeometry(base.adjusted(-grow, int(90 * t), grow, int(90 * t)));
    if (t == 0 && effect)
        m_card->setGraphicsEffect(nullptr);
}

void SoloSessionPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLearnBackground(painter, rect(), cardLookFor(backdropId()), darkForeground());
    if (!m_card)
        return;
    // Cards still to come, as ghosts behind the current one.
    const int ghosts = m_session.ghostCount();
    const bool scroll = scrollLook();
    const bool minimal = backdropId() == QLatin1String(kMinimalBackdrop);
    const QRectF cardBox = QRectF(m_card->geometry()).adjusted(6, 4, -6, -18);
    painter.setRenderHint(QPainter::Antialiasing);
    // Turning and scaling happen about the centre of the card box, hence the translations there
    // and back. The angle is in radians and applies to the scroll look only, 0.02 being about 1.15
    // degrees. The offset lies inside the scaling, so 42 at a scale of 0.9 lifts the ghost by
    // about 38 pixels.
    const auto ghost = [&](double dy, double scale, double angle, double opacity) {
        painter.save();
        painter.translate(cardBox.center());
        painter.rotate(scroll ? angle * 180 / M_PI : 0);
        painter.scale(scale, scale);
        painter.translate(-cardBox.center());
        painter.setOpacity(opacity);
        QPainterPath path;
        const double radius = minimal ? 3 : 24;
        path.addRoundedRect(cardBox.translated(0, -dy), radius, radius);
        painter.fillPath(path, ghostCardFill(scroll));
        painter.setPen(QPen(ghostCardEdge(scroll), 1));
        painter.drawPath(path);
        painter.restore();
    };
    // The farther ghost is drawn first so that the nearer one covers it. One remaining card shows
    // only the nearer ghost.
    if (ghosts > 1)
        ghost(42, 0.9, 0.02, 0.55);
    if (ghosts > 0)
        ghost(22, 0.95, -0.013, 0.8);
}

// Without a snack bar host for the page the message is dropped silently.
void SoloSessionPage::snack(const QString& text)
{
    if (auto* host = SnackBarHost::of(this))
        host->showMessage(SnackBarMessage{.text = text, .duration = std::chrono::seconds(4)});
}

void SoloSessionPage::addAttempt(const QString& cardId, const CardAttachment& attachment)
{
    m_attempts[cardId].append(attachment);
    refreshAttempts();
}

// The strip is rebuilt from scratch for the current card. Only child widgets are deleted, so the
// host's layout survives and takes the new view, and makeAttachmentView() may return null, in
// which case the strip stays empty.
void SoloSessionPage::refreshAttempts()
{
    if (!m_attemptsHost)
        return;
    for (QWidget* child : m_attemptsHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const FlashCard* card = m_session.current();
    if (!card)
        return;
    if (QWidget* view = makeAttachmentView(m_services.attachmentViews, m_attempts.value(card->id),
                                           AttachmentSide::answer, false, false, m_attemptsHost))
        m_attemptsHost->layout()->addWidget(view);
}

void SoloSessionPage::persistSessionAttachments(const QString& cardId)
{
    const QList<CardAttachment> attempts = m_attempts.value(cardId);
    if (attempts.isEmpty())
        return;
    // Only the user's own sets take attempts, and the stored card is read afresh so that an
    // attempt linked by an earlier rating stays linked.
    const auto set = m_services.repository.getSetById(m_options.setId);
    const FlashCard* stored = set ? set->findCard(cardId) : nullptr;
    if (!stored)
        return;
    // The stored attachments are extended, never replaced, and duplicates are skipped: stored a
    // with attempts a and b becomes a, b. Question, answer, options and table come from the stored
    // card too, so an older session copy cannot overwrite them.
    QList<CardAttachment> attachments = stored->attachments;
    for (const CardAttachment& attempt : attempts) {
        if (!attachments.contains(attempt))
            attachments.append(attempt);
    }
    m_services.repository.updateCard(m_options.setId, cardId, stored->question, stored->answer,
                                     attachments, stored->options, stored->table);
}

void SoloSessionPage::openDrawing()
{
    // A canvas that is already open blocks a second one, and without a current card there is
    // nothing to draw for.
    const FlashCard* current = m_session.current();
    if (!current || findChild<cards::DrawingCanvasPage*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // The id is captured when the canvas opens, so the drawing is linked to that card whatever is
    // current when it is exported.
    const QString cardId = current->id;
    const QPointer<SoloSessionPage> self(this);
    Clock& clock = m_services.clock;
    auto* canvas = new cards::DrawingCanvasPage(
        [&clock] { return qint64(clock.now().microsecondsSinceEpoch()); },
        [self, cardId](std::optional<cards::DrawingExport> exported) {
            if (!self)
                return;
            for (auto* page : self->findChildren<cards::DrawingCanvasPage*>(
                     QString(), Qt::FindDirectChildrenOnly))
                page->deleteLater();
            self->setFocus();
            if (!exported) {
                self->snack(QStringLiteral("Drawing canceled."));
                return;
            }
            detach(self->storeDrawing(cardId, exported->path, exported->fileName),
                   QStringLiteral("store drawing"));
        },
        this);
    // The canvas covers the card and the page's own bar.
    canvas->setAutoFillBackground(true);
    // The automatic fill paints with the palette's Window colour, so that role has to be set for
    // the canvas to be opaque in the wanted colour.
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, QColor(kDrawingCanvasColour));
    canvas->setPalette(palette);
    canvas->setGeometry(rect());
    canvas->show();
    canvas->raise();
    canvas->setFocus();
}

// The strings are taken by value because the coroutine frame must own them across the wait, where
// references to the caller's strings could have expired.
QCoro::Task<> SoloSessionPage::storeDrawing(QString cardId, QString path, QString fileName)
{
    const QPointer<SoloSessionPage> self(this);
    try {
        auto saving = m_services.repository.saveAttachment(fileName, AttachmentSide::answer, path,
                                                           AttachmentType::drawing);
        const CardAttachment attachment = co_await std::move(saving);
        if (!self)
            co_return;
        addAttempt(cardId, attachment);
        snack(QStringLiteral("Drawing saved as ") + fileName);
    } catch (const std::exception& error) {
        // A drawing that cannot be stored is not linked.
        logLine(LogKind::Failure,
                QStringLiteral("Drawing not stored: ") + QString::fromUtf8(error.what()));
    }
}

// Toggles a recording: the first tap sets up the recorder and starts it, the next stops it, waits
// for the file and links it as an attempt. The card id is taken before any wait, so the file goes
// to the card shown at the stopping tap even if the session moves on while it is being saved.
QCoro::Task<> SoloSessionPage::handleAudioRecording()
{
    const QPointer<SoloSessionPage> self(this);
    const FlashCard* current = m_session.current();
    if (!current)
        co_return;
    const QString cardId = current->id;
    try {
        if (!m_recording) {
            // The capture session and the recorder are created at first use and reused afterwards,
            // with the page as their parent. Format and output path are set again for each
            // recording.
            if (!m_recorder) {
                m_capture = new QMediaCaptureSession(this);
                m_capture->setAudioInput(new QAudioInput(this));
                m_recorder = new QMediaRecorder(this);
                m_capture->setRecorder(m_recorder);
            }
            QMediaFormat format(QMediaFormat::MPEG4);
            format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
            m_recorder->setMediaFormat(format);
            m_recorder->setAudioBitRate(128000);
            m_recorder->setAudioSampleRate(44100);
            m_recorder->setAudioChannelCount(2);
            const QString path = m_services.tempDir + QStringLiteral("/flash_attempt_") +
                                 QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                 QStringLiteral(".m4a");
            m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
            m_recorder->record();
            // Qt 6.4 has no permission question: the recorder's own refusal stands for it.
            if (m_recorder->error() != QMediaRecorder::NoError ||
                m_recorder->recorderState() != QMediaRecorder::RecordingState) {
                m_recorder->stop();
                snack(QStringLiteral("Microphone permission denied. Please enable it to record."));
                co_return;
            }
            m_recording = true;
            m_mic->setIcon(makeIcon(u"stop", Qt::white, 20));
            m_mic->setToolTip(QStringLiteral("Stop recording"));
            m_recordingLabel->show();
            snack(QStringLiteral("Recording… tap the stop button to finish."));
            co_return;
        }
        m_recording = false;
        m_mic->setIcon(makeIcon(u"mic", Qt::white, 20));
        m_mic->setToolTip(QStringLiteral("Record audio answer"));
        m_recordingLabel->hide();
        m_recorder->stop();
        // Stopping may complete later, and the file is ready only then. The wait is skipped when
        // the recorder has already stopped, as no further state change would come to resume the
        // coroutine.
        if (m_recorder->recorderState() != QMediaRecorder::StoppedState) {
            auto stopping = qCoro(m_recorder, &QMediaRecorder::recorderStateChanged);
            co_await std::move(stopping);
        }
        if (!self)
            co_return;
        // The path is asked of the recorder rather than remembered, because the backend reports
        // here where it really wrote. An empty path or a missing file means there is nothing to
        // link.
        const QString path = m_recorder->actualLocation().toLocalFile();
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            snack(QStringLiteral("No audio captured. Tap mic to try again."));
            co_return;
        }
        const QString name = path.section(u'/', -1);
        auto saving = m_services.repository.saveAttachment(name, AttachmentSide::answer, path,
                                                           AttachmentType::audio);
        const CardAttachment attachment = co_await std::move(saving);
        if (!self)
            co_return;
        addAttempt(cardId, attachment);
        snack(QStringLiteral("Recording saved: ") + name);
    } catch (const std::exception& error) {
        // The exception may arrive after a wait, so the page has to be checked here too before its
        // members are used.
        if (!self)
            co_return;
        m_recording = false;
        snack(QStringLiteral("Recording failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace tavora::learn
