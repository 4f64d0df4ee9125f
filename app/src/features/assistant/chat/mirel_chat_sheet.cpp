/*
 * Shows a ChatSheetModel as a sheet of header, message list, chips, status and input row. User
 * actions go to the model, and its signals bring the view up to date: `changed` runs sync(),
 * `messagesChanged` rebuilds the bubbles and scrolls down, and `inputReplaced` fills the editor.
 * The model's tasks are started through detach(), because a click handler cannot wait for them.
 * What is currently drawn is remembered by scope key and attachment names, so that sync() can run
 * often without rebuilding widgets that still fit.
 */
#include "mirel_chat_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "assistant_look.h"
#include "src/core/async.h"
#include "src/features/cards/chat_markdown.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::assistant {

namespace {

QFrame* mirelDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    styleMirelDivider(line);
    return line;
}

// A compact rounded button in the accent colour with an expand mark.
QToolButton* mirelMenuButton(QWidget* parent, const QString& objectName)
{
    // Made without a text: sync() sets it together with the accent styling, since both follow the
    // model.
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft); // the expand mark after the text
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the rows from top to bottom, connects the model and then draws once. The connections come
// last because their handlers use widgets made in the rows above, such as the editor and the
// attachment row.
MirelChatSheet::MirelChatSheet(ChatSheetModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("mirelChatSheet"));
    // The model now lives as long as this widget. Closing the sheet during an answer ends the
    // model, while the conversation stays in the ChatMemory.
    m_model->setParent(this);
    m_model->setHost(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader());
    column->addWidget(mirelDivider(this));

    auto* messagesArea = new QWidget(this);
    m_messagesStack = new QStackedLayout(messagesArea);
    // An empty shell at this point; rebuildMessages() at the end of the constructor fills it for
    // the current scope.
    m_emptyState = buildEmptyState();
    m_messagesStack->addWidget(m_emptyState);
    m_scroll = new QScrollArea(messagesArea);
    m_scroll->setObjectName(QStringLiteral("mirelMessages"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleMirelMessages(m_scroll);
    auto* list = new QWidget(m_scroll);
    m_messages = new QVBoxLayout(list);
    m_messages->setContentsMargins(0, 8, 0, 8);
    m_messages->setSpacing(8);
    // This stretch stays the last item: it takes the free height below a short conversation.
    // Bubbles are inserted in front of it, and rebuildMessages() relies on it being the one item
    // left over.
    m_messages->addStretch(1);
    m_scroll->setWidget(list);
    m_messagesStack->addWidget(m_scroll);
    column->addWidget(messagesArea, 1);

    auto* chips = new QHBoxLayout;
    m_tryAgain = new Chip(QStringLiteral("Try again"), ChipMode::Choice, this);
    m_tryAgain->setObjectName(QStringLiteral("mirelTryAgain"));
    m_tryAgain->setIconName(QStringLiteral("refresh"));
    connect(m_tryAgain, &QAbstractButton::clicked, this,
            [this] { detach(m_model->retry(), QStringLiteral("assistant chat retry")); });
    chips->addWidget(m_tryAgain);
    m_actionChip = new Chip(QString(), ChipMode::Choice, this);
    m_actionChip->setObjectName(QStringLiteral("mirelActionChip"));
    m_actionChip->setIconName(QStringLiteral("tune"));
    connect(m_actionChip, &QAbstractButton::clicked, this, [this] { m_model->triggerAction(); });
    chips->addWidget(m_actionChip);
    chips->addStretch(1);
    column->addLayout(chips);

    m_busyRow = new QWidget(this);
    m_busyRow->setObjectName(QStringLiteral("mirelBusy"));
    auto* busy = new QVBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(2);
    auto* statusLine = new QHBoxLayout;
    auto* spinner = new QProgressBar(m_busyRow);
    // Equal limits turn a QProgressBar into a busy indicator, as there is no progress to measure.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(28, 6);
    statusLine->addWidget(spinner);
    m_status = new QLabel(m_busyRow);
    m_status->setObjectName(QStringLiteral("mirelStatus"));
    // The text comes from the agent's progress reports, so it is shown literally and not read as
    // markup.
    m_status->setTextFormat(Qt::PlainText);
    // Without a minimum of its own the label would ask for the width of its whole text, and a long
    // status could widen the sheet.
    m_status->setMinimumWidth(40);
    statusLine->addWidget(m_status, 1);
    busy->addLayout(statusLine);
    auto* patience = new QLabel(
        QStringLiteral("This can take a moment — feel free to keep using the app."), m_busyRow);
    patience->setWordWrap(true);
    setTextTone(patience, TextTone::Muted);
    busy->addWidget(patience);
    column->addWidget(m_busyRow);

    column->addWidget(mirelDivider(this));
    m_attachmentsRow = new QWidget(this);
    m_attachmentsRow->setObjectName(QStringLiteral("mirelAttachments"));
    // Becomes the row's layout through its parent; rebuildAttachments() gets it back from there.
    new WrapLayout(m_attachmentsRow, 6, 6);
    column->addWidget(m_attachmentsRow);
    column->addWidget(buildInputRow());

    connect(m_model, &ChatSheetModel::changed, this, &MirelChatSheet::sync);
    // Rebuilding comes first, since the scroll target depends on the height of the new bubbles.
    connect(m_model, &ChatSheetModel::messagesChanged, this, [this] {
        rebuildMessages();
        scrollToBottom();
    });
    // The text is replaced only if it differs, because setPlainText() also drops the undo history.
    // Signals are blocked so that the change does not go back to the model through textChanged;
    // the height, normally adjusted there, is therefore fitted by hand. After a starter such as
    // "Make 5 cards about " the caret stands ready behind the last space.
    connect(m_model, &ChatSheetModel::inputReplaced, this, [this](const QString& text) {
        if (m_input->toPlainText() != text) {
            const QSignalBlocker block(m_input);
            m_input->setPlainText(text);
            fitInputHeight();
        }
        m_input->moveCursor(QTextCursor::End);
        m_input->setFocus();
    });
    // The model may already hold a conversation from an earlier sheet, for which no signal will
    // come, so the first drawing is done directly.
    rebuildMessages();
    sync();
}

QAbstractButton* MirelChatSheet::sendButton() const
{
    return m_send;
}

QAbstractButton* MirelChatSheet::attachButton() const
{
    return m_attach;
}

// Holds user and assistant bubbles but no notices. The pointers are good until the next
// rebuildMessages(), which replaces the widgets.
QList<QWidget*> MirelChatSheet::bubbles() const
{
    return m_bubbles;
}

// Only the fixed parts are set here; the sparkle's colour and the menu texts come from sync(). The
// stretch keeps the scope menu at the far end, away from the model menu.
QWidget* MirelChatSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    m_sparkle = new QLabel(header);
    m_sparkle->setFont(iconFont(22));
    m_sparkle->setText(iconText(u"auto_awesome"));
    row->addWidget(m_sparkle);
    auto* title = new QLabel(QStringLiteral("Mirel"), header);
    title->setObjectName(QStringLiteral("mirelTitle"));
    title->setFont(Theme::of(this).font(TextRole::Title, QFont::DemiBold));
    row->addWidget(title);
    m_modelButton = mirelMenuButton(header, QStringLiteral("mirelModelMenu"));
    m_modelButton->setToolTip(QStringLiteral("Mirel model"));
    connect(m_modelButton, &QToolButton::clicked, this, &MirelChatSheet::openModelMenu);
    row->addWidget(m_modelButton);
    row->addStretch(1);
    m_scopeButton = mirelMenuButton(header, QStringLiteral("mirelScopeMenu"));
    connect(m_scopeButton, &QToolButton::clicked, this, &MirelChatSheet::openScopeMenu);
    row->addWidget(m_scopeButton);
    return header;
}

// Makes just the container, because hint and starters depend on the scope. The layout has to
// remain a QVBoxLayout, as rebuildEmptyState() casts it to that without a check.
QWidget* MirelChatSheet::buildEmptyState()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("mirelEmptyState"));
    new QVBoxLayout(empty);
    return empty;
}

// Replaces hint and starter chips with those of the current scope. A stretch above and one below
// keep them in the middle of the free height.
void MirelChatSheet::rebuildEmptyState()
{
    auto* column = static_cast<QVBoxLayout*>(m_emptyState->layout());
    // takeAt() hands over the layout item but not its widget, so both need releasing; the
    // stretches have no widget. Deletion waits for the event loop, hence the hide(), without which
    // the old widgets would show beside the new ones until then.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    column->addStretch(1);
    auto* hint = new QLabel(m_model->hintText(), m_emptyState);
    hint->setObjectName(QStringLiteral("mirelHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    setTextTone(hint, TextTone::Muted);
    column->addWidget(hint);
    auto* starters = new QWidget(m_emptyState);
    auto* wrap = new WrapLayout(starters, 8, 8);
    const QList<ChatStarter> all = m_model->starters();
    // Each chip keeps its position, which pressStarter() looks up in the starters of the model's
    // scope at that time. The chips must therefore be rebuilt when the scope changes, or a click
    // would pick another scope's starter.
    for (int i = 0; i < all.size(); ++i) {
        auto* chip = new Chip(all[i].label, ChipMode::Choice, starters);
        chip->setObjectName(QStringLiteral("mirelStarter"));
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            detach(m_model->pressStarter(i), QStringLiteral("assistant chat starter"));
        });
        wrap->addWidget(chip);
    }
    column->addWidget(starters);
    column->addStretch(1);
}

QWidget* MirelChatSheet::buildInputRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_attach = new IconButton(QStringLiteral("attach_file"),
                              QStringLiteral("Attach a file or image (pdf, docx, pptx, md, txt, "
                                             "photo)"),
                              rowWidget);
    m_attach->setObjectName(QStringLiteral("mirelAttach"));
    connect(m_attach, &QAbstractButton::clicked, this,
            [this] { detach(m_model->attach(), QStringLiteral("assistant chat attachment")); });
    // Bottom alignment keeps this button and the send button beside the last line when the editor
    // grows.
    row->addWidget(m_attach, 0, Qt::AlignBottom);
    m_input = new QPlainTextEdit(rowWidget);
    m_input->setObjectName(QStringLiteral("mirelInput"));
    // The texts are looked up from this widget while it is still being constructed, so its parent
    // must already be set by then.
    m_input->setPlaceholderText(l10n(this)->askAnything());
    // Tab moves on to the next control instead of putting a tab into the message, so the keyboard
    // can leave the editor.
    m_input->setTabChangesFocus(true);
    // The filter sees Enter before the editor does, which is what allows it to send instead of
    // breaking the line.
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_model->setInput(m_input->toPlainText());
        fitInputHeight();
    });
    row->addWidget(m_input, 1);
    m_send = new QToolButton(rowWidget);
    m_send->setObjectName(QStringLiteral("mirelSend"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setFixedSize(40, 40);
    m_send->setIconSize(QSize(20, 20));
    m_send->setIcon(makeIcon(u"arrow_upward", Qt::white, 20));
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QToolButton::clicked, this, &MirelChatSheet::sendInput);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    // An empty editor has not reported a text change yet, so its starting height is set here.
    fitInputHeight();
    return rowWidget;
}

// Grows the editor with its text from one line to four; after that it scrolls. With a line spacing
// of 17, a frame of 1 and a document margin of 4, the extra is 2 * (1 + 4) + 8 = 18, so three
// lines give 69 pixels and ten lines stay at 86.
void MirelChatSheet::fitInputHeight()
{
    const QFontMetrics metrics(m_input->font());
    const int lines = std::clamp(m_input->document()->lineCount(), 1, 4);
    const int frame = 2 * (m_input->frameWidth() + 4) +
                      static_cast<int>(m_input->document()->documentMargin() * 2);
    m_input->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

// Return and the keypad's Enter send, and returning true keeps the editor from adding a line
// break. With Shift held the key passes through and breaks the line. During an answer the plain
// key is still swallowed, though sendInput() then does nothing.
bool MirelChatSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            sendInput();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MirelChatSheet::sendInput()
{
    if (m_model->isBusy())
        return;
    // Hands over the editor's present text once more, so that send() without an argument takes
    // exactly what is on screen.
    m_model->setInput(m_input->toPlainText());
    detach(m_model->send(), QStringLiteral("assistant chat"));
}

// Makes one row of the list: a centred line for a notice, a bubble on one side for the user and on
// the other for the rest, warnings included. The row has no parent yet; inserting it into the
// layout gives it one. Notices return early and so stay out of `m_bubbles` and the width handling.
QWidget* MirelChatSheet::makeBubble(const ChatMessage& message)
{
    const QColor accent = mirelAccent(m_model->setColour());
    // The floor of 120 keeps bubbles readable while the widget is very narrow or not laid out yet.
    // resizeEvent() uses the same formula and corrects the cap once the real width is known.
    const int maxWidth = std::max(120, static_cast<int>(width() * kBubbleWidth));
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    if (message.role == QLatin1String(ChatMemory::kNoticeRole)) {
        auto* notice = new QLabel(message.content, line);
        notice->setObjectName(QStringLiteral("mirelNotice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        setTextTone(notice, TextTone::Muted);
        row->addWidget(notice, 1);
        return line;
    }
    const bool mine = message.role == QStringLiteral("user");
    auto* bubble = new QFrame(line);
    bubble->setMaximumWidth(maxWidth);
    bubble->setProperty("mirelBubble", true);
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(12, 8, 12, 8);
    if (mine) {
        bubble->setObjectName(QStringLiteral("mirelUserBubble"));
        auto* text = new QLabel(message.content, bubble);
        // What the user typed is shown character for character, even if it looks like markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = text->font();
        font.setPixelSize(14);
        text->setFont(font);
        // A wrapped label asks for little width: give it what the text needs up to the cap.
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, maxWidth - 24, 100000),
                                                             Qt::TextWordWrap, message.content);
        text->setMinimumWidth(std::min(needed.width() + 2, maxWidth - 24));
        styleMirelUserBubble(bubble, text, accent);
        inside->addWidget(text);
        row->addStretch(1);
        row->addWidget(bubble);
    } else {
        bubble->setObjectName(QStringLiteral("mirelAssistantBubble"));
        styleMirelAssistantBubble(bubble, Theme::of(this).palette.surfaceVariant);
        inside->addWidget(new cards::ChatMarkdown(message.content, 14, bubble));
        // Rich text asks for little width: a reply is as wide as its longest line, up to the cap.
        QFont font = bubble->font();
        font.setPixelSize(14);
        const QFontMetrics metrics(font);
        // The raw lines are measured, markdown marks included, so this is an estimate of the drawn
        // width. The 32 covers the margins of 24 and leaves 8 to spare: a longest line of 200 asks
        // for 232, and one of 600 asks for 632 but gets a cap of 400.
        int longest = 0;
        for (const QString& textLine : message.content.split(QLatin1Char('\n')))
            longest = std::max(longest, metrics.horizontalAdvance(textLine));
        // Kept without the cap, so that resizeEvent() can give the bubble more room when the sheet
        // becomes wider.
        bubble->setProperty("mirelNaturalWidth", longest + 32);
        bubble->setMinimumWidth(std::min(longest + 32, maxWidth));
        row->addWidget(bubble);
        row->addStretch(1);
    }
    m_bubbles.append(bubble);
    return line;
}

// Rebuilds the whole list from the model and chooses between the list and the empty state.
// `m_bubbles` is cleared first because its widgets are about to be deleted.
void MirelChatSheet::rebuildMessages()
{
    m_bubbles.clear();
    // Takes from the front until just the closing stretch is left.
    while (m_messages->count() > 1) {
        QLayoutItem* item = m_messages->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<ChatMessage> history = m_model->history();
    for (const ChatMessage& message : history)
        m_messages->insertWidget(m_messages->count() - 1, makeBubble(message));
    // `m_shownScopeKey` names the scope whose empty state is drawn and is cleared while messages
    // show. Going from an empty deck to an empty "everything" finds a different key and rebuilds
    // the hint; staying in the same empty scope does not. The comparison has to come before the
    // key is updated.
    if (history.isEmpty() && m_shownScopeKey != m_model->scope().storageKey())
        rebuildEmptyState();
    m_shownScopeKey = history.isEmpty() ? m_model->scope().storageKey() : QString();
    // The cast gives both branches one type, which the conditional operator needs.
    m_messagesStack->setCurrentWidget(history.isEmpty() ? m_emptyState
                                                        : static_cast<QWidget*>(m_scroll));
}

void MirelChatSheet::rebuildAttachments()
{
    QStringList names;
    for (const ChatAttachment& attachment : m_model->attachments())
        names.append(attachment.name);
    // sync() calls this on each `changed`, so the chips are left alone while the names are the
    // same. Rebuilding regardless would replace a remove button the user may be pressing.
    if (m_shownAttachments == names)
        return;
    m_shownAttachments = names;
    QLayout* wrap = m_attachmentsRow->layout();
    // Deletion is deferred because this can run from a click on a remove button inside one of
    // these very chips.
    while (QLayoutItem* item = wrap->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<ChatAttachment>& attachments = m_model->attachments();
    // The captured index matches the model's list as long as a removal leads to a rebuild. Taking
    // b out of a, b, c moves c from 2 to 1, and its new chip captures 1.
    for (int i = 0; i < attachments.size(); ++i) {
        auto* chip = new QFrame(m_attachmentsRow);
        chip->setObjectName(QStringLiteral("mirelAttachmentChip"));
        styleMirelAttachmentChip(chip);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 2, 2, 2);
        row->setSpacing(4);
        auto* icon = new QLabel(chip);
        icon->setFont(iconFont(16));
        icon->setText(iconText(u"description"));
        row->addWidget(icon);
        auto* name = new QLabel(chip);
        name->setTextFormat(Qt::PlainText);
        // Cut to 180 pixels so that one long file name does not fill the row; the tooltip has the
        // full name.
        name->setText(name->fontMetrics().elidedText(attachments[i].name, Qt::ElideRight, 180));
        name->setToolTip(attachments[i].name);
        row->addWidget(name);
        auto* remove = new IconButton(QStringLiteral("close"), QStringLiteral("Remove"), chip);
        remove->setGlyphSize(16);
        connect(remove, &QAbstractButton::clicked, this,
                [this, i] { m_model->removeAttachment(i); });
        row->addWidget(remove);
        wrap->addWidget(chip);
    }
    m_attachmentsRow->setVisible(!attachments.isEmpty());
}

// Brings everything but the bubbles in line with the model. It reads the full state each time
// instead of tracking what changed, so it can be called at any moment after construction.
void MirelChatSheet::sync()
{
    const QColor accent = mirelAccent(m_model->setColour());
    styleMirelSparkle(m_sparkle, accent);

    m_modelButton->setText(ChatSheetModel::modelName(m_model->model()));
    styleMirelMenuButton(m_modelButton, accent);
    m_scopeButton->setVisible(m_model->showsScopeMenu());
    m_scopeButton->setText(m_model->scope().label());
    styleMirelMenuButton(m_scopeButton, accent);
    // Catches a scope change between two empty conversations, where the hint on screen still
    // belongs to the old scope. rebuildMessages() then stores the new key, so the next sync() does
    // not repeat it.
    if (m_model->history().isEmpty() && m_shownScopeKey != m_model->scope().storageKey())
        rebuildMessages();

    const bool busy = m_model->isBusy();
    // Hidden while busy, when the model would ignore another send.
    m_tryAgain->setVisible(m_model->retryMessage().has_value() && !busy);
    m_actionChip->setVisible(m_model->actionLabel().has_value());
    m_actionChip->setText(m_model->actionLabel().value_or(QString()));
    m_busyRow->setVisible(busy);
    // Shortened to the label's present width, with 80 as a floor for the time before the row has
    // been laid out. The tooltip carries the whole status.
    m_status->setText(m_status->fontMetrics().elidedText(m_model->status(), Qt::ElideRight,
                                                         std::max(80, m_status->width())));
    m_status->setToolTip(m_model->status());

    m_attach->setEnabled(m_model->canAttach());
    m_attach->setIconName(m_model->isAttaching() ? QStringLiteral("hourglass_empty")
                                                 : QStringLiteral("attach_file"));
    m_send->setEnabled(!busy);
    styleMirelSendButton(m_send, accent, !busy);
    rebuildAttachments();
}

void MirelChatSheet::scrollToBottom()
{
    const QPointer<MirelChatSheet> self(this);
    // Waits for the next turn of the event loop, because the bar's maximum does not include the
    // new bubbles until the layout has run. If the empty state is showing by then, there is
    // nothing to scroll.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_scroll->isVisible())
            return;
        QScrollBar* bar = self->m_scroll->verticalScrollBar();
        // Owned by the bar, so it goes with it if the sheet closes during the scroll; otherwise it
        // deletes itself when it stops.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Fits existing bubbles to the new width without rebuilding them. A reply with a natural width of
// 632 is held at 400 under that cap, gets its 632 once the cap reaches 700, and 300 when the cap
// falls to 300. User bubbles carry no natural width, so just their cap changes.
void MirelChatSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int maxWidth = std::max(120, static_cast<int>(width() * kBubbleWidth));
    for (QWidget* bubble : std::as_const(m_bubbles)) {
        bubble->setMaximumWidth(maxWidth);
        if (const QVariant natural = bubble->property("mirelNaturalWidth"); natural.isValid())
            bubble->setMinimumWidth(std::min(natural.toInt(), maxWidth));
    }
}

// Built afresh at each opening, so the mark shows the model in use at that moment. Choosing an
// entry starts a task; the button's text follows when the model reports the change.
void MirelChatSheet::openModelMenu()
{
    auto* menu = new PopupMenu(this);
    const MirelModelOption current = m_model->model();
    for (MirelModelOption option :
         {MirelModelOption::nimba, MirelModelOption::corvo, MirelModelOption::zeph}) {
        menu->addItem(option == current ? QStringLiteral("check_circle")
                                        : QStringLiteral("fiber_manual_record"),
                      ChatSheetModel::modelName(option), [this, option] {
                          detach(m_model->chooseModel(option),
                                 QStringLiteral("assistant chat model"));
                      });
    }
    // The menu's parent is the sheet, so without this each opening would leave a closed menu
    // behind until the sheet goes.
    connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
    menu->popup(m_modelButton->mapToGlobal(QPoint(0, m_modelButton->height())));
}

void MirelChatSheet::openScopeMenu()
{
    auto* menu = new PopupMenu(this);
    for (const ChatScope& scope : m_model->scopes()) {
        // The entry keeps a copy of the key rather than the loop's reference, as it is used long
        // after the loop has ended.
        const QString key = scope.storageKey();
        menu->addItem(scope.storageKey() == m_model->scope().storageKey() ? QStringLiteral("check")
                                                                          : QString(),
                      scope.label(), [this, key] { m_model->switchScope(key); });
    }
    connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
    menu->popup(m_scopeButton->mapToGlobal(QPoint(0, m_scopeButton->height())));
}

// Puts the model into a new sheet over `anchor` and opens it. The content becomes the model's
// parent, so the model must not be owned elsewhere and is gone once the content is deleted.
Sheet* showMirelChat(QWidget* anchor, ChatSheetModel* model)
{
    auto* sheet = new Sheet(anchor);
    // Made inside its sheet, so that it finds its window's texts.
    auto* content = new MirelChatSheet(model, sheet);
    sheet->setContent(content);
    sheet->setObjectName(QStringLiteral("mirelChatSheetOverlay"));
    // Parts of the available height at which the sheet can rest; it opens at the middle one.
    sheet->setSnapFractions({0.4, 0.75, 0.95});
    sheet->setFraction(0.75);
    sheet->open();
    // Started after the content has connected to the model, so the tier that arrives later reaches
    // the menu button. Until then the button shows the name for "standard".
    detach(model->start(), QStringLiteral("assistant chat tier"));
    return sheet;
}

} // namespace tavora::assistant
