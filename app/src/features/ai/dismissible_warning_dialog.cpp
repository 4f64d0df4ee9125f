#include "dismissible_warning_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavora::ai {

DismissibleWarningDialog::DismissibleWarningDialog(QWidget* anchor, const QString& title,
                                                   const QString& message,
                                                   const std::optional<QString>& cancelLabel,
                                                   const QString& confirmLabel, bool destructive)
    : DialogCard(anchor, title, message),
      m_dontShowAgain(new QCheckBox(QStringLiteral("Don't show this again"), card()))
{
    setObjectName(QStringLiteral("dismissibleWarningDialog"));
    m_dontShowAgain->setCursor(Qt::PointingHandCursor);
    // Kept to its text, so that the whole row it shows is where a click toggles it.
    body()->addWidget(m_dontShowAgain, 0, Qt::AlignLeft);
    if (cancelLabel)
        m_cancel = addButton(*cancelLabel, false, false);
    m_confirm = addButton(confirmLabel, true, true, destructive);
}

} // namespace tavora::ai
