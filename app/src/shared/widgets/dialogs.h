#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/modal_overlay.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tavora {

// What a text prompt says about its current text: whether it may be submitted, the error to
// show and the counter ("12/40"; empty without a limit). Lengths are grapheme clusters.
struct PromptCheck {
    bool acceptable = true;
    QString error; // may be empty while not acceptable: an empty field needs no scolding
    QString counter;
};
// `validate` returns an error text or an empty one.
using PromptValidator = std::function<QString(const QString&)>;
PromptCheck checkPromptText(const QString& text, qsizetype maxLength, bool allowEmpty,
                            const PromptValidator& validate);

// A centred card over a scrim, with a title, a message, a body slot and a row of buttons.
// The rounded surface a dialog's content lies on.
class DialogSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DialogCard : public ModalOverlay {
    Q_OBJECT
public:
    DialogCard(QWidget* anchor, const QString& title, const QString& message);

    QPushButton* addButton(const QString& label, QVariant result, bool primary,
                           bool destructive = false);
    QVBoxLayout* body() const { return m_body; }
    QWidget* card() const { return m_card; }
    static constexpr int kWidth = 400;
    // A card wider than kWidth for wide content (a picture); the window still bounds it.
    void setCardWidth(int width)
    {
        m_cardWidth = width;
        layoutContent();
    }

protected:
    QRect contentRect() const override;
    void layoutContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_card;
    QVBoxLayout* m_body;
    QWidget* m_buttons;
    int m_cardWidth = kWidth;
};

struct ConfirmOptions {
    QString title;
    QString message;
    QString confirmLabel = QStringLiteral("OK");
    // None: "Cancel" in the window's language; an empty text: no cancel button.
    std::optional<QString> cancelLabel;
    bool destructive = false;
};
// Shows a confirm dialog; `confirmed` is its result when answered.
DialogCard* openConfirm(QWidget* anchor, const ConfirmOptions& options);
// True only for the confirm button; Cancel, Escape, the scrim and a closed window give false.
QCoro::Task<bool> confirm(QWidget* anchor, ConfirmOptions options);

// A confirm dialog with a smaller note under its message and, when `consent` is not empty, a
// checkbox with that text that must be ticked before the confirm button works.
struct ConsentOptions {
    QString title;
    QString message;
    QString note;
    QString consent;
    QString confirmLabel = QStringLiteral("OK");
};
DialogCard* openConsentConfirm(QWidget* anchor, const ConsentOptions& options);
QCoro::Task<bool> confirmWithConsent(QWidget* anchor, ConsentOptions options);

struct PromptOptions {
    QString title;
    QString message;
    QString initialText;
    QString placeholder;
    QString confirmLabel = QStringLiteral("OK");
    // As for ConfirmOptions.
    std::optional<QString> cancelLabel;
    qsizetype maxLength = 0; // grapheme clusters; 0 = no limit
    bool allowEmpty = false;
    PromptValidator validate;
};

class PromptDialog final : public DialogCard {
    Q_OBJECT
public:
    PromptDialog(QWidget* anchor, PromptOptions options);
    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* counterLabel() const { return m_counter; }

private:
    void recheck();
    void submit();

    PromptOptions m_options;
    QLineEdit* m_field;
    QLabel* m_error;
    QLabel* m_counter;
    QPushButton* m_confirm;
};
// The text as entered, or nothing when cancelled.
QCoro::Task<std::optional<QString>> prompt(QWidget* anchor, PromptOptions options);

// An information dialog with one button; resolves when it is closed in any way.
QCoro::Task<> info(QWidget* anchor, QString title, QString message,
                   QString okLabel = QStringLiteral("OK"));

// A progress dialog the caller drives and closes; not dismissible unless cancellable.
class ProgressDialog final : public DialogCard {
    Q_OBJECT
public:
    ProgressDialog(QWidget* anchor, const QString& title, const QString& message,
                   const QString& cancelLabel = {});
    // 0..1, or nothing for an indeterminate bar.
    void setProgress(std::optional<double> fraction);
    void setMessage(const QString& message);
    QProgressBar* bar() const { return m_bar; }
    // Closes it as finished (result true); a cancel closes it with false.
    void finish() { done(true); }

signals:
    void cancelled();

private:
    QProgressBar* m_bar;
    QLabel* m_message;
};

} // namespace tavora
