#pragma once

#include <QUrl>
#include <functional>

#include "src/shared/widgets/dialogs.h"

class QPushButton;

namespace tavora::ai {

// The question whether AI features may send content to the AI providers. Ends with
// "allowed" or "declined" (texts), or dismissed when the caller allowed that. Stores nothing.
class AiDataConsentDialog final : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;
    static constexpr auto kAllowed = "allowed";
    static constexpr auto kDeclined = "declined";

    AiDataConsentDialog(QWidget* anchor, bool allowDismiss,
                        std::function<void(const QUrl&)> openUrl);

    QPushButton* allowButton() const { return m_allow; }
    QPushButton* declineButton() const { return m_decline; }
    QPushButton* privacyButton() const { return m_privacy; }

protected:
    void layoutContent() override;

private:
    QPushButton* m_privacy;
    QPushButton* m_decline;
    QPushButton* m_allow;
};

} // namespace tavora::ai
