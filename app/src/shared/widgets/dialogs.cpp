/*
 * Builds the modal dialogs of the application on one card: confirm, consent, prompt, info and
 * progress. A DialogCard lays out title, message, body and button row, and each button ends the
 * overlay through done() with its result. The open functions and PromptDialog fill the card, and
 * the coroutines open it, await result() and turn the QVariant into a bool, a text or nothing.
 * Later changes to the contents send a layout request that sizes the card again.
 */
#include "src/shared/widgets/dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "src/core/text.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {

// No label falls back to the localized word, while an empty one is returned as it is; callers that
// take a label read that as "no cancel button".
QString dialogCancelText(const std::optional<QString>& label, const QWidget* anchor)
{
    return label ? *label : l10n(anchor)->cancel();
}

} // namespace

// The first rule that applies decides: length, then blankness, then the validator. The validator
// therefore sees neither a text that is too long nor a refused blank one. With a limit of 5,
// "abcdef" gives the counter "6/5" and the length error, and is not acceptable.
PromptCheck checkPromptText(const QString& text, qsizetype maxLength, bool allowEmpty,
                            const PromptValidator& validate)
{
    PromptCheck check;
    const qsizetype length = graphemeCount(text);
    if (maxLength > 0)
        check.counter = QStringLiteral("%1/%2").arg(length).arg(maxLength);
    if (maxLength > 0 && length > maxLength)
        check.error = QStringLiteral("At most %1 characters").arg(maxLength);
    else if (!allowEmpty && text.trimmed().isEmpty())
        check.acceptable = false;
    else if (validate)
        check.error = validate(text);
    // Covers the length and validator errors; a blank text was already refused above without an
    // error to show.
    if (!check.error.isEmpty())
        check.acceptable = false;
    return check;
}

void DialogSurface::paintEvent(QPaintEvent*)
{
    const auto& theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.palette.surface);
    p.drawRoundedRect(QRectF(rect()), theme.radii.sheet, theme.radii.sheet);
}

DialogCard::DialogCard(QWidget* anchor, const QString& title, const QString& message)
    : ModalOverlay(anchor), m_card(new DialogSurface(this))
{
    const auto& theme = Theme::of(anchor);
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(theme.spacing.xl, theme.spacing.xl, theme.spacing.xl,
                               theme.spacing.l);
    layout->setSpacing(theme.spacing.m);
    if (!title.isEmpty()) {
        auto* t = new QLabel(title, m_card);
        t->setObjectName(QStringLiteral("dialogTitle"));
        t->setTextFormat(Qt::PlainText); // titles and messages quote names from data
        t->setFont(theme.font(TextRole::Title, QFont::DemiBold));
        t->setWordWrap(true);
        layout->addWidget(t);
    }
    if (!message.isEmpty()) {
        auto* m = new QLabel(message, m_card);
        m->setObjectName(QStringLiteral("dialogMessage"));
        m->setTextFormat(Qt::PlainText);
        m->setWordWrap(true);
        setTextTone(m, TextTone::Muted);
        layout->addWidget(m);
    }
    // Body and button row get their places now, so that fields added to the body later still come
    // above the buttons.
    m_body = new QVBoxLayout;
    m_body->setSpacing(theme.spacing.s);
    layout->addLayout(m_body);
    m_buttons = new QWidget(m_card);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, theme.spacing.s, 0, 0);
    row->setSpacing(theme.spacing.s);
    // The stretch takes the spare width and pushes the buttons to the end of the row.
    row->addStretch();
    layout->addWidget(m_buttons);
    // Contents that settle later (styles applied when shown, fields added after the buttons)
    // size the card again, so the buttons never cover the last field.
    m_card->installEventFilter(this);
}

// Lays the card out again whenever its layout asks for it. The base class sees the event first and
// its answer is passed on, so the card is never the one to swallow it.
bool DialogCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        const bool handled = ModalOverlay::eventFilter(watched, event);
        layoutContent();
        return handled;
    }
    return ModalOverlay::eventFilter(watched, event);
}

// The result is copied into the click handler, so each button carries its own answer to done().
// The card is laid out at once because another button may need more width.
QPushButton* DialogCard::addButton(const QString& label, QVariant result, bool primary,
                                   bool destructive)
{
    auto* button = new QPushButton(label, m_buttons);
    button->setFlat(!primary);
    // Only a primary button can be marked destructive; the flag has no effect on the others.
    button->setProperty("destructive", primary && destructive);
    button->setDefault(primary);
    button->setCursor(Qt::PointingHandCursor);
    m_buttons->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    layoutContent();
    return button;
}

QRect DialogCard::contentRect() const
{
    return m_card->geometry();
}

void DialogCard::layoutContent()
{
    // Wider than usual when its buttons need it, so that no label is cut.
    const QMargins margins = m_card->layout()->contentsMargins();
    const int buttons = m_buttons->sizeHint().width() + margins.left() + margins.right();
    // The widest of the three wishes wins, but 24 pixels stay free on each side. In an overlay 600
    // wide, buttons that need 460 give a card of 460, and buttons that need 700 give 552.
    const int w = std::min(std::max({kWidth, m_cardWidth, buttons}), width() - 48);
    // Wrapped labels make the height depend on the width, so the width is settled first. Without
    // such contents heightForWidth() is not positive and the size hint is used.
    const int h = std::min(m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w)
                                                         : m_card->sizeHint().height(),
                           height() - 48);
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// Cancel is added before the confirm button and so comes first in the row. The confirm button gets
// the focus once the dialog is open.
DialogCard* openConfirm(QWidget* anchor, const ConfirmOptions& options)
{
    auto* dialog = new DialogCard(anchor, options.title, options.message);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    if (const QString cancel = dialogCancelText(options.cancelLabel, dialog); !cancel.isEmpty())
        dialog->addButton(cancel, false, false);
    auto* ok = dialog->addButton(options.confirmLabel, true, true, options.destructive);
    dialog->open();
    ok->setFocus();
    return dialog;
}

QCoro::Task<bool> confirm(QWidget* anchor, ConfirmOptions options)
{
    // A dialog closed without a value gives an invalid QVariant, which toBool() reads as false.
    const QVariant result = co_await openConfirm(anchor, options)->result();
    co_return result.toBool();
}

// Note and consent are optional and add nothing when empty. Without a consent text there is no
// checkbox, and the confirm button works from the start.
DialogCard* openConsentConfirm(QWidget* anchor, const ConsentOptions& options)
{
    auto* dialog = new DialogCard(anchor, options.title, options.message);
    dialog->setObjectName(QStringLiteral("consentDialog"));
    const auto& theme = Theme::of(anchor);
    if (!options.note.isEmpty()) {
        auto* note = new QLabel(options.note, dialog->card());
        note->setObjectName(QStringLiteral("consentNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setFont(theme.font(TextRole::Caption));
        setTextTone(note, TextTone::Muted);
        // Wrapped text gets the height its lines need in the card's width.
        note->setMinimumHeight(note->heightForWidth(DialogCard::kWidth - 48));
        dialog->body()->addWidget(note);
    }
    QCheckBox* box = nullptr;
    if (!options.consent.isEmpty()) {
        auto* divider = new QFrame(dialog->card());
        divider->setFrameShape(QFrame::HLine);
        dialog->body()->addWidget(divider);
        auto* row = new QHBoxLayout;
        box = new QCheckBox(dialog->card());
        box->setObjectName(QStringLiteral("consentBox"));
        // The box has no text of its own, since a checkbox does not wrap its label; the accessible
        // name tells a screen reader what is being agreed to.
        box->setAccessibleName(options.consent);
        row->addWidget(box, 0, Qt::AlignTop);
        auto* text = new QLabel(options.consent, dialog->card());
        text->setObjectName(QStringLiteral("consentText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // Measured at 320 rather than the note's 352, as the checkbox shares the row.
        text->setMinimumHeight(text->heightForWidth(DialogCard::kWidth - 80));
        row->addWidget(text, 1);
        dialog->body()->addLayout(row);
    }
    dialog->addButton(dialogCancelText(std::nullopt, dialog), false, false);
    auto* ok = dialog->addButton(options.confirmLabel, true, true);
    if (box) {
        ok->setEnabled(false);
        // toggled carries the new state, so unticking the box disables the button again.
        QObject::connect(box, &QCheckBox::toggled, ok, &QPushButton::setEnabled);
    }
    dialog->open();
    return dialog;
}

QCoro::Task<bool> confirmWithConsent(QWidget* anchor, ConsentOptions options)
{
    const QVariant result = co_await openConsentConfirm(anchor, options)->result();
    co_return result.toBool();
}

// The base class is built first and reads title and message before the options are moved into
// m_options. From then on the body must use m_options, because the parameter has been moved from.
PromptDialog::PromptDialog(QWidget* anchor, PromptOptions options)
    : DialogCard(anchor, options.title, options.message), m_options(std::move(options)),
      m_field(new QLineEdit(card())), m_error(new QLabel(card())), m_counter(new QLabel(card()))
{
    setObjectName(QStringLiteral("promptDialog"));
    const auto& theme = Theme::of(anchor);
    m_field->setText(m_options.initialText);
    m_field->setPlaceholderText(m_options.placeholder);
    body()->addWidget(m_field);
    auto* row = new QHBoxLayout;
    setTextTone(m_error, TextTone::Danger);
    m_error->setFont(theme.font(TextRole::Caption));
    m_counter->setFont(theme.font(TextRole::Caption));
    setTextTone(m_counter, TextTone::Muted);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_error, 1);
    row->addWidget(m_counter);
    body()->addLayout(row);
    // An invalid QVariant stands for "cancelled", which prompt() tells apart from a text.
    if (const QString cancel = dialogCancelText(m_options.cancelLabel, this); !cancel.isEmpty())
        addButton(cancel, QVariant(), false);
    m_confirm = addButton(m_options.confirmLabel, QVariant(), true);
    // The confirm button answers with the text, not a fixed value: reconnect it.
    m_confirm->disconnect(this);
    connect(m_confirm, &QPushButton::clicked, this, &PromptDialog::submit);
    connect(m_field, &QLineEdit::textChanged, this, &PromptDialog::recheck);
    connect(m_field, &QLineEdit::returnPressed, this, &PromptDialog::submit);
    // The initial text was set before textChanged was connected, since recheck() needs m_confirm
    // to exist. This call gives the first counter, error and button state.
    recheck();
}

void PromptDialog::recheck()
{
    const auto check = checkPromptText(m_field->text(), m_options.maxLength, m_options.allowEmpty,
                                       m_options.validate);
    m_error->setText(check.error);
    m_counter->setText(check.counter);
    m_confirm->setEnabled(check.acceptable);
}

// Return in the field arrives here even while the confirm button is disabled, so the text is
// checked again and a refused one leaves the dialog open.
void PromptDialog::submit()
{
    recheck();
    if (m_confirm->isEnabled())
        done(m_field->text());
}

QCoro::Task<std::optional<QString>> prompt(QWidget* anchor, PromptOptions options)
{
    auto* dialog = new PromptDialog(anchor, std::move(options));
    dialog->open();
    dialog->field()->setFocus();
    // With the initial text selected, typing replaces it.
    dialog->field()->selectAll();
    const QVariant result = co_await dialog->result();
    // An accepted empty text is still a valid QVariant, so it comes back as an empty string and
    // not as a cancel.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

QCoro::Task<> info(QWidget* anchor, QString title, QString message, QString okLabel)
{
    auto* dialog = new DialogCard(anchor, title, message);
    dialog->setObjectName(QStringLiteral("infoDialog"));
    dialog->addButton(okLabel, true, true)->setFocus();
    dialog->open();
    // The value is ignored: any way of closing ends the wait.
    co_await dialog->result();
}

// The base class gets no message, because this dialog keeps its own label that setMessage() can
// change while work goes on. A cancel label decides both whether there is a button and whether the
// dialog can be dismissed.
ProgressDialog::ProgressDialog(QWidget* anchor, const QString& title, const QString& message,
                               const QString& cancelLabel)
    : DialogCard(anchor, title, QString()), m_bar(new QProgressBar(card())),
      m_message(new QLabel(message, card()))
{
    setObjectName(QStringLiteral("progressDialog"));
    m_message->setWordWrap(true);
    body()->addWidget(m_message);
    m_bar->setTextVisible(false);
    // Minimum and maximum both 0 make QProgressBar show a busy bar.
    m_bar->setRange(0, 0);
    m_bar->setFixedHeight(6);
    body()->addWidget(m_bar);
    setDismissible(!cancelLabel.isEmpty());
    if (!cancelLabel.isEmpty())
        addButton(cancelLabel, false, false);
    // Any end without a true result counts as a cancel; finish() passes true and so stays silent.
    connect(this, &ModalOverlay::finished, this, [this](const QVariant& result) {
        if (!result.toBool())
            emit cancelled();
    });
}

// Maps the fraction to thousandths: 0.25 gives 250, and 7.0 is clamped to 1.0 and gives 1000. The
// range is set on each call because the bar may still be in its busy state.
void ProgressDialog::setProgress(std::optional<double> fraction)
{
    if (!fraction) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, 1000);
    m_bar->setValue(static_cast<int>(std::clamp(*fraction, 0.0, 1.0) * 1000));
}

void ProgressDialog::setMessage(const QString& message)
{
    m_message->setText(message);
}

} // namespace tavora
