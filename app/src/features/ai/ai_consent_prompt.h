#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class AiDataConsentService;
enum class AiDataConsentChoice;
} // namespace tavora

namespace tavora::ai {

// The consent dialog as a page's first question asks it: made in one turn of the event loop
// and opened a frame later, so that laying out its texts and the window's first paint under
// it do not block the window together.
QCoro::Task<std::optional<AiDataConsentChoice>> askAiDataConsentOverPage(QWidget* page);

// Settles the AI data-sharing choice once over a page, while it is still open: a new account
// meets the question on its first home page. Lives as a child of the page.
class AiConsentPrompt : public QObject {
    Q_OBJECT
public:
    // Runs once the question is settled (or was settled before), while the page is there.
    using Resolved = std::function<QCoro::Task<>(QWidget* page)>;
    using Ask = std::function<QCoro::Task<std::optional<AiDataConsentChoice>>(QWidget* page)>;

    // Offers the choice on the event loop's turn after construction, so that the dialog
    // lands over a drawn page. `ask` shows the question (the consent dialog unless a test
    // says otherwise).
    AiConsentPrompt(QWidget* page, AiDataConsentService& consent, Resolved onResolved,
                    Ask ask = {});

    bool isBusy() const { return m_busy; }
    QCoro::Task<> offerChoice();

private:
    QPointer<QWidget> m_page;
    AiDataConsentService& m_consent;
    Resolved m_onResolved;
    Ask m_ask;
    bool m_busy = false;
};

} // namespace tavora::ai
