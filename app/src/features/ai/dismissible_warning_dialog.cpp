#include "src/features/ai/dismissible_warning_dialog.h"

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
    body()->addWidget(m_dontShowAgain);
    if (cancelLabel)
        m_cancel = addButton(*cancelLabel, false, false);
    m_confirm = addButton(confirmLabel, true, true, destructive);
}

} // namespace tavora::ai
