#pragma once

#include <QString>
#include <optional>

#include "src/shared/widgets/dialogs.h"

class QCheckBox;
class QPushButton;

namespace tavora::ai {

// An explaining or confirming dialog with a "Don't show this again" box. Ends with true for
// the confirm button, false for the cancel button; a tap outside dismisses it.
class DismissibleWarningDialog final : public DialogCard {
    Q_OBJECT
public:
    DismissibleWarningDialog(QWidget* anchor, const QString& title, const QString& message,
                             const std::optional<QString>& cancelLabel, const QString& confirmLabel,
                             bool destructive);

    QCheckBox* dontShowAgain() const { return m_dontShowAgain; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QCheckBox* m_dontShowAgain;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm;
};

} // namespace tavora::ai
