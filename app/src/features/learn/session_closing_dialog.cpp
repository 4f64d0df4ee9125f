/*
 * Builds the dialog that ends a session and suspends its coroutine until the dialog reports a
 * result. The counts and the insight arrive ready made, so no session state is read here, while
 * scrollLook decides the title, the card style and the label of the closing button together.
 */
#include "session_closing_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "learn_look.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::learn {

namespace {

// The parent owns the returned chip. A count of 3 with the label "Hard" reads "3 Hard".
QLabel* statChip(const QString& label, int count, const QString& colour, QWidget* parent)
{
    auto* chip = new QLabel(QString::number(count) + u' ' + label, parent);
    chip->setObjectName(QStringLiteral("statChip"));
    styleClosingStatChip(chip, colour);
    return chip;
}

} // namespace

QCoro::Task<> showClosingDialog(QWidget* anchor, bool scrollLook, int perfect, int average, int bad,
                                QString insight)
{
    const auto texts = l10n(anchor);
    auto* dialog = new DialogCard(
        anchor, scrollLook ? QStringLiteral("Vault mastered") : texts->sessionComplete(),
        QString());
    dialog->setObjectName(QStringLiteral("sessionClosingDialog"));
    if (scrollLook)
        styleLearn(dialog->card(), LearnStyle::closingScrollCard);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(statChip(QStringLiteral("Got it"), perfect, QLatin1String(kClosingGotItColour),
                              dialog->card()));
    chips->addWidget(statChip(QStringLiteral("Hard"), average, QLatin1String(kClosingHardColour),
                              dialog->card()));
    chips->addWidget(
        statChip(QStringLiteral("Again"), bad, QLatin1String(kClosingAgainColour), dialog->card()));
    // The stretch takes the spare width, so the chips stay together at the leading edge.
    chips->addStretch();
    dialog->body()->addLayout(chips);
    auto* text = new QLabel(QStringLiteral("✨ ") + insight, dialog->card());
    text->setObjectName(QStringLiteral("insightText"));
    text->setWordWrap(true);
    styleClosingInsight(text, scrollLook);
    dialog->body()->addSpacing(16);
    dialog->body()->addWidget(text);
    dialog->addButton(scrollLook ? texts->closeVault() : texts->done(), true, true);
    dialog->open();
    // The task is moved into co_await, so the local must not be used again afterwards.
    auto closing = dialog->result();
    co_await std::move(closing);
}

} // namespace tavora::learn
