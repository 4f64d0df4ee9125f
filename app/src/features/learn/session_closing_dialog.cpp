#include "src/features/learn/session_closing_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::learn {

namespace {

QLabel* statChip(const QString& label, int count, const QString& colour, QWidget* parent)
{
    auto* chip = new QLabel(QString::number(count) + u' ' + label, parent);
    chip->setObjectName(QStringLiteral("statChip"));
    chip->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:11px;"
                                       "padding:4px 10px;font-size:12px;font-weight:600;")
                            .arg(colour));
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
        dialog->card()->setStyleSheet(QStringLiteral("background:#2A1A0C;color:#F8C45A;"));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(
        statChip(QStringLiteral("Got it"), perfect, QStringLiteral("#43A047"), dialog->card()));
    chips->addWidget(
        statChip(QStringLiteral("Hard"), average, QStringLiteral("#FF9800"), dialog->card()));
    chips->addWidget(
        statChip(QStringLiteral("Again"), bad, QStringLiteral("#EF5350"), dialog->card()));
    chips->addStretch();
    dialog->body()->addLayout(chips);
    auto* text = new QLabel(QStringLiteral("✨ ") + insight, dialog->card());
    text->setObjectName(QStringLiteral("insightText"));
    text->setWordWrap(true);
    text->setStyleSheet(scrollLook ? QStringLiteral("color:white;") : QString());
    dialog->body()->addSpacing(16);
    dialog->body()->addWidget(text);
    dialog->addButton(scrollLook ? texts->closeVault() : texts->done(), true, true);
    dialog->open();
    auto closing = dialog->result();
    co_await std::move(closing);
}

} // namespace tavora::learn
