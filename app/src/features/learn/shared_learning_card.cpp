/*
 * Builds the visible face of one learning card from a set of inputs. setInputs first parks the
 * widgets lent by the caller, then takes the new inputs and look, and builds a fresh scroll area
 * with prompt, answer part, buttons and footer. Nothing is updated in place, so a flip or a new
 * choice shows after the next setInputs. Lent widgets are reused across builds, while the labels,
 * pills and buttons made here die with the old content. Clicks go out through callbacks in the
 * inputs, and paintEvent draws the card behind the transparent content.
 */
#include "shared_learning_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "attachment_strip.h"
#include "card_rules.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::learn {

namespace {

QLabel* textLabel(const QString& text, CardText style, const QString& ink, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    styleCardText(label, style, ink);
    return label;
}

} // namespace

SharedLearningCard::SharedLearningCard(QWidget* parent)
    : QWidget(parent), m_parking(new QWidget(this))
{
    // Hidden and outside the layout, it only gives lent views a parent that outlives the content
    // they were shown in.
    m_parking->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
}

void SharedLearningCard::setInputs(Inputs inputs, const QString& backdropId)
{
    // Must run before m_in changes, since park finds the views to rescue through the old inputs;
    // otherwise they would be deleted along with the old content.
    park();
    m_in = std::move(inputs);
    m_look = cardLookFor(backdropId);
    build();
    update();
}

// Moves each lent view that still exists out of the content, then deletes the content with its
// remaining children. m_flip and m_pills point into it, so they are cleared in the same step.
void SharedLearningCard::park()
{
    for (QWidget* view : {m_in.answerInput.data(), m_in.attemptView.data(), m_in.footer.data(),
                          m_in.attemptTable.data(), m_in.correctTable.data(), m_in.hint.data()}) {
        if (view) {
            view->hide();
            view->setParent(m_parking);
        }
    }
    delete m_content;
    m_content = nullptr;
    m_flip = nullptr;
    m_pills.clear();
}

// Puts a lent view into the column; a null one is skipped. The show() is needed because park hid
// the view explicitly, and such a widget does not reappear with its parent.
void SharedLearningCard::addExternal(QVBoxLayout* column, QWidget* view)
{
    if (!view)
        return;
    column->addWidget(view);
    view->show();
}

void SharedLearningCard::build()
{
    // The scroll look keeps light content even in dark mode.
    const bool contentDark = m_look != CardLook::scroll && m_in.isDark;
    const QString ink = cardInk(m_look, contentDark);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    styleLearn(scroll, LearnStyle::transparentScroll);
    m_content = scroll;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("learningCardBody"));
    styleTransparentById(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget switches background filling on for its widget, so this has to come after it;
    // otherwise the body could cover the painted card.
    body->setAutoFillBackground(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(scroll);

    column->addWidget(textLabel(m_in.question, CardText::question, ink, body));
    // Reversal swaps only which attachments go with the prompt and which with the answer; the two
    // texts are used as they come.
    const AttachmentSide titleSide =
        m_in.isReversed ? AttachmentSide::answer : AttachmentSide::question;
    const AttachmentSide backSide =
        m_in.isReversed ? AttachmentSide::question : AttachmentSide::answer;
    if (QWidget* view = makeAttachmentView(m_in.attachmentViews, m_in.attachments, titleSide,
                                           contentDark, true, body))
        column->addWidget(view);

    if (!m_in.isFlipped) {
        // A table card takes the input view even when it has choices.
        if (!m_in.table && !m_in.choices.isEmpty())
            addChoiceRack(column, false);
        else
            addExternal(column, m_in.answerInput);
        addExternal(column, m_in.hint);
    } else if (m_in.showComparison) {
        // Read once per build: 601 pixels give two columns, 600 a stack.
        const bool wide = width() > 600;
        auto* both = new QWidget(body);
        QBoxLayout* split = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(both))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(both));
        split->setContentsMargins(0, 0, 0, 0);
        // Puts a heading over a view in its own box. Lent tables and attempts arrive hidden from
        // park, hence the show(); the equal stretch gives both boxes the same claim to the space.
        const auto piece = [&](const QString& title, CardText heading, QWidget* view) {
            auto* box = new QWidget(both);
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->addWidget(textLabel(title, heading, ink, box));
            view->setParent(box);
            boxColumn->addWidget(view);
            view->show();
            split->addWidget(box, 1);
        };
        QWidget* correct = m_in.correctTable ? m_in.correctTable.data()
                                             : textLabel(m_in.answer, CardText::plain, ink, both);
        // First match wins: a table, then an attempt view, then the picked choice, and last a
        // placeholder, so this side is never empty.
        QWidget* mine =
            m_in.attemptTable  ? m_in.attemptTable.data()
            : m_in.attemptView ? m_in.attemptView.data()
            : m_in.selectedChoice
                ? textLabel(*m_in.selectedChoice, CardText::chosen, ink, both)
                : textLabel(QStringLiteral("No answer provided"), CardText::missing, ink, both);
        // The order differs: side by side the correct answer leads, stacked the learner's own
        // does.
        if (wide) {
            piece(QStringLiteral("Correct Answer"), CardText::correctHeading, correct);
            piece(QStringLiteral("Your Answer"), CardText::yourHeading, mine);
        } else {
            piece(QStringLiteral("Your Answer"), CardText::yourHeading, mine);
            piece(QStringLiteral("Correct Answer"), CardText::correctHeading, correct);
        }
        column->addWidget(both);
    } else {
        if (QWidget* view = makeAttachmentView(m_in.attachmentViews, m_in.attachments, backSide,
                                               contentDark, true, body))
            column->addWidget(view);
        if (!m_in.table) {
            if (!m_in.choices.isEmpty())
                column->addWidget(textLabel(QStringLiteral("Correct Answer"),
                                            CardText::correctHeading, ink, body));
            column->addWidget(textLabel(m_in.answer, CardText::answer, ink, body));
            if (!m_in.choices.isEmpty()) {
                if (m_in.selectedChoice) {
                    column->addWidget(
                        textLabel(QStringLiteral("Your Answer"), CardText::yourHeading, ink, body));
                    column->addWidget(
                        textLabel(*m_in.selectedChoice, CardText::selectedAnswer, ink, body));
                }
                addChoiceRack(column, true);
            }
            addExternal(column, m_in.attemptView);
        } else {
            if (m_in.attemptTable) {
                column->addWidget(
                    textLabel(QStringLiteral("Your attempt"), CardText::tableHeading, ink, body));
                addExternal(column, m_in.attemptTable);
            }
            if (m_in.correctTable) {
                column->addWidget(
                    textLabel(QStringLiteral("Correct"), CardText::tableHeading, ink, body));
                addExternal(column, m_in.correctTable);
            }
        }
    }

    auto* actions = new QHBoxLayout;
    auto* flip = new QPushButton(m_in.isFlipped ? QStringLiteral("⟲  Back to question")
                                                : QStringLiteral("👁  Flip card"),
                                 body);
    flip->setObjectName(QStringLiteral("flipButton"));
    flip->setMinimumHeight(40);
    styleFlipButton(flip, m_look, contentDark);
    connect(flip, &QPushButton::clicked, this, [this] {
        if (m_in.onFlip)
            m_in.onFlip();
    });
    m_flip = flip;
    actions->addWidget(flip, 1);
    // This button exists only if its callback was set, so the lambda calls it without a check. It
    // reads m_in at the click, which fits because setInputs rebuilds the buttons along with the
    // inputs.
    if (m_in.onToggleFlag) {
        auto* flag = new QToolButton(body);
        flag->setObjectName(QStringLiteral("flagButton"));
        flag->setText(m_in.isFlagged ? QStringLiteral("⚑") : QStringLiteral("⚐"));
        flag->setToolTip(m_in.isFlagged ? QStringLiteral("Unflag")
                                        : QStringLiteral("Flag for later"));
        styleCardIconButton(flag, m_look, contentDark, ink);
        connect(flag, &QToolButton::clicked, this, [this] { m_in.onToggleFlag(); });
        actions->addWidget(flag);
    }
    if (m_in.onEdit) {
        auto* edit = new QToolButton(body);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setText(QStringLiteral("✎"));
        edit->setToolTip(QStringLiteral("Edit card"));
        styleCardIconButton(edit, m_look, contentDark, ink);
        connect(edit, &QToolButton::clicked, this, [this] { m_in.onEdit(); });
        actions->addWidget(edit);
    }
    column->addLayout(actions);
    addExternal(column, m_in.footer);
    // Spare height stays below the content instead of spreading it apart.
    column->addStretch(1);
}

// Adds the choices as clickable pills or, when revealing in the minimal look, as plain labels with
// the right one ticked. With B correct and C picked, the labels tick B; the pills instead give C a
// false verdict and leave B without one. The label branch adds nothing to m_pills.
void SharedLearningCard::addChoiceRack(QVBoxLayout* column, bool reveal)
{
    QWidget* body = column->parentWidget();
    if (reveal && m_look == CardLook::minimal) {
        const bool dark = m_in.isDark;
        for (const QString& choice : m_in.choices) {
            const bool right = choiceIsCorrect(choice, m_in.answer);
            auto* box = new QLabel(right ? QStringLiteral("✓  ") + choice : choice, body);
            styleRevealedChoice(box, right, dark);
            column->addWidget(box);
        }
        return;
    }
    auto* rack = new WrapGrid(body, 0, 10);
    for (const QString& choice : m_in.choices) {
        // Choices are compared by text, so two with the same wording would both show as selected.
        const bool selected = m_in.selectedChoice && *m_in.selectedChoice == choice;
        std::optional<bool> verdict;
        if (selected && reveal)
            verdict = choiceIsCorrect(choice, m_in.answer);
        auto* pill = new QPushButton(choice, rack);
        pill->setObjectName(QStringLiteral("choicePill"));
        // An invalid QVariant stands for no verdict, as distinct from false.
        pill->setProperty("verdict", verdict ? QVariant(*verdict) : QVariant());
        styleChoicePill(pill, selected, verdict, m_look, m_in.isDark);
        // The text is captured by value, since the loop's reference is gone by the time of a
        // click.
        connect(pill, &QPushButton::clicked, this, [this, choice] {
            if (m_in.onChoiceSelected)
                m_in.onChoiceSelected(choice);
        });
        rack->addTile(pill);
        m_pills.append(pill);
    }
    column->addWidget(rack);
}

void SharedLearningCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 400 by 300 widget gets a card of 388 by 278 at (6, 4). The layout margins of 24 keep the
    // content inside it, with 6 pixels to spare at the bottom.
    const QRectF box = QRectF(rect()).adjusted(6, 4, -6, -18);
    paintLearningCard(painter, box, m_look, m_in.isDark, m_in.isFlipped);
}

} // namespace tavora::learn
