/*
 * Shows a small form with a front and a back text, and files what was typed as a card through
 * CaptureInboxService. The constructor wires the fields to two coroutines: autoTranslate() fills
 * an empty back and records the detected language, and save() sends the request and emits
 * captured(). Both mark themselves busy with a flag, call refresh() to bring the buttons and the
 * language chip in line, and check after waiting that the widget still exists. showCaptureSheet()
 * wraps the form in a Sheet and turns captured() or a dismissal into one awaited result.
 */
#include "capture_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "import_look.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/widgets/sheet.h"

namespace tavora::import {

CaptureSheet::CaptureSheet(CaptureInboxService& inbox, Options options, QWidget* parent)
    : QWidget(parent), m_inbox(inbox), m_options(std::move(options))
{
    setObjectName(QStringLiteral("captureSheet"));
    importlook::style(this, importlook::Sheet::captureSheet);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title =
        new QLabel(QStringLiteral("⚡  ") + (m_options.type == CaptureSourceType::vocabulary
                                                ? QStringLiteral("New vocabulary card")
                                                : QStringLiteral("Quick note")),
                   this);
    importlook::style(title, importlook::Sheet::captureTitle);
    header->addWidget(title, 1);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("captureLanguage"));
    importlook::style(m_chip, importlook::Sheet::captureLanguage);
    header->addWidget(m_chip);
    column->addLayout(header);

    // A front given by the caller changes the flow in three ways: the translate button is left
    // out, translation starts by itself if the back is blank, and the focus is not moved to the
    // front field.
    const bool prefilled = !m_options.front.isEmpty();
    auto* frontRow = new QHBoxLayout;
    m_front = new QLineEdit(m_options.front, this);
    m_front->setObjectName(QStringLiteral("captureFront"));
    m_front->setPlaceholderText(QStringLiteral("Front (word / phrase)"));
    m_front->setAccessibleName(QStringLiteral("Front (word / phrase)"));
    frontRow->addWidget(m_front, 1);
    if (!prefilled) {
        auto* translate = new QPushButton(QStringLiteral("文A"), this);
        translate->setObjectName(QStringLiteral("captureTranslate"));
        translate->setToolTip(QStringLiteral("Auto-translate"));
        translate->setFlat(true);
        connect(translate, &QPushButton::clicked, this,
                [this] { detach(autoTranslate(), QStringLiteral("capture translate")); });
        frontRow->addWidget(translate);
    }
    column->addLayout(frontRow);
    // Return translates in both cases, so a prefilled sheet without the button can still ask again
    // after the front is edited.
    connect(m_front, &QLineEdit::returnPressed, this,
            [this] { detach(autoTranslate(), QStringLiteral("capture translate")); });
    connect(m_front, &QLineEdit::textChanged, this, [this] { refresh(); });

    m_back = new QPlainTextEdit(m_options.back, this);
    m_back->setObjectName(QStringLiteral("captureBack"));
    m_back->setPlaceholderText(
        QStringLiteral("Back (definition / translation) — Optional — will be auto-filled"));
    m_back->setAccessibleName(QStringLiteral("Back (definition / translation)"));
    // Room for three lines of text plus 16 pixels: a line spacing of 18 gives 18 * 3 + 16 = 70.
    m_back->setFixedHeight(m_back->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(m_back);

    // The test is for null, not for empty: a null label means there is no source to show. Long
    // labels are cut with an ellipsis at 520 pixels, while save() sends the full text.
    if (!m_options.sourceLabel.isNull()) {
        auto* from = new QLabel(this);
        importlook::style(from, importlook::Sheet::captureSource);
        from->setText(from->fontMetrics().elidedText(
            QStringLiteral("From: ") + m_options.sourceLabel, Qt::ElideRight, 520));
        column->addWidget(from);
    }
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("captureError"));
    m_error->setWordWrap(true);
    importlook::style(m_error, importlook::Sheet::captureError);
    m_error->hide();
    column->addWidget(m_error);

    m_save = new QPushButton(QStringLiteral("Save card"), this);
    m_save->setObjectName(QStringLiteral("captureSave"));
    importlook::style(m_save, importlook::Sheet::captureSave);
    connect(m_save, &QPushButton::clicked, this,
            [this] { detach(save(), QStringLiteral("capture save")); });
    column->addWidget(m_save);
    // Must come after m_chip, m_front and m_save are built, because refresh() uses them without a
    // null check.
    refresh();

    // The zero timer defers this until the event loop runs, after the constructor has returned and
    // the caller could connect and show the widget. With both front and back given, neither branch
    // runs.
    if (prefilled && m_options.back.trimmed().isEmpty())
        QTimer::singleShot(
            0, this, [this] { detach(autoTranslate(), QStringLiteral("capture translate")); });
    else if (!prefilled)
        QTimer::singleShot(0, m_front, qOverload<>(&QWidget::setFocus));
}

// A card in folder "Inbox" and set "Words" reads "Card saved to Inbox › Words".
QString CaptureSheet::savedMessage(const CapturedCard& card)
{
    return QStringLiteral("Card saved to ") + card.folderName + QStringLiteral(" › ") +
           card.setName;
}

// Derives the buttons and the chip from m_saving, m_translating, m_detected and the front text. It
// keeps no state of its own, so whoever changes one of those calls it afterwards. A front of
// blanks counts as empty and leaves saving disabled.
void CaptureSheet::refresh()
{
    m_save->setEnabled(!m_saving && !m_front->text().trimmed().isEmpty());
    m_save->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save card"));
    // Looked up by object name since the button is missing on a prefilled sheet; the loop then
    // simply has nothing to do.
    for (auto* button : findChildren<QPushButton*>(QStringLiteral("captureTranslate")))
        button->setEnabled(!m_translating);
    m_chip->setVisible(!m_detected.isEmpty());
    m_chip->setText(CaptureInboxRules::languageEmoji(m_detected) + u' ' +
                    CaptureInboxRules::languageName(m_detected));
}

// Does nothing for a blank front or while an earlier translation is running, so Return, the button
// and the timer can't start two at once. An empty result leaves the back and the detected language
// as they were.
QCoro::Task<> CaptureSheet::autoTranslate()
{
    const QString front = m_front->text().trimmed();
    if (front.isEmpty() || m_translating)
        co_return;
    // Lives in the coroutine frame, not in the widget, so it can still be read when the sheet was
    // destroyed during the wait. No member may be touched before it is checked.
    const QPointer<CaptureSheet> alive(this);
    m_translating = true;
    refresh();
    auto asking = m_inbox.translate(front);
    const auto result = co_await std::move(asking);
    if (!alive)
        co_return;
    m_translating = false;
    if (result) {
        // Tested after the wait, so text typed while the translation was running is kept.
        if (m_back->toPlainText().isEmpty())
            m_back->setPlainText(result->text);
        m_detected = result->detectedLanguage;
    }
    refresh();
}

// Files the card once: m_saving turns away a second call until the first is done. Failure leaves
// the fields untouched with a message under them, so the user can press save again.
QCoro::Task<> CaptureSheet::save()
{
    const QString front = m_front->text().trimmed();
    if (front.isEmpty() || m_saving)
        co_return;
    const QPointer<CaptureSheet> alive(this);
    m_saving = true;
    m_error->hide();
    refresh();
    // The fields are copied before the wait, so edits made while saving don't reach this card. The
    // detected language is whatever is known at this moment, even if a translation is still under
    // way.
    CaptureRequest request{.front = front,
                           .back = m_back->toPlainText().trimmed(),
                           .sourceLabel = m_options.sourceLabel,
                           .detectedLanguage = m_detected,
                           .type = m_options.type};
    // An empty card after the try block means failure. The second optional is set just for a
    // content refusal, whose own message is shown in place of the general one.
    std::optional<CapturedCard> card;
    std::optional<QString> refused;
    try {
        auto filing = m_inbox.capture(std::move(request));
        card = co_await std::move(filing);
    } catch (const PublicContentRefusal& refusal) {
        refused = refusal.message();
    } catch (const std::exception& e) {
        // Logged before the check on the widget, so a failure leaves a trace even if the sheet was
        // closed meanwhile.
        logLine(LogKind::Failure, QStringLiteral("Capture failed: ") + QString::fromUtf8(e.what()));
    }
    if (!alive)
        co_return;
    m_saving = false;
    if (!card) {
        m_error->setText(refused.value_or(failedMessage()));
        m_error->show();
        refresh();
        co_return;
    }
    // Stored before the signal, so a slot that calls saved() sees the new card. The signal comes
    // last because a slot may close the sheet.
    m_saved = card;
    refresh();
    emit captured(*card);
}

QCoro::Task<std::optional<CapturedCard>>
showCaptureSheet(QWidget* anchor, CaptureInboxService& inbox, CaptureSheet::Options options)
{
    auto* content = new CaptureSheet(inbox, std::move(options));
    auto* sheet = new Sheet(anchor, content);
    sheet->setObjectName(QStringLiteral("captureSheetOverlay"));
    const QPointer<Sheet> guard(sheet);
    // Shared between the slot and this coroutine, so the card can be read after the sheet and its
    // connections are gone. It stays empty if captured() is not emitted.
    auto filed = std::make_shared<std::optional<CapturedCard>>();
    QObject::connect(content, &CaptureSheet::captured, sheet,
                     [guard, filed](const CapturedCard& card) {
                         *filed = card;
                         if (guard)
                             guard->done(true);
                     });
    content->setMinimumHeight(content->sizeHint().height());
    sheet->open();
    auto closing = sheet->result();
    co_await std::move(closing);
    co_return *filed;
}

} // namespace tavora::import
