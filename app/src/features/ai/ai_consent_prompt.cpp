#include "ai_consent_prompt.h"

#include <QTimer>
#include <QWidget>

#include "ai_feature.h"
#include "src/core/async.h"
#include "src/shared/services/ai_data_consent_service.h"

namespace tavora::ai {

AiConsentPrompt::AiConsentPrompt(QWidget* page, AiDataConsentService& consent, Resolved onResolved,
                                 Ask ask)
    : QObject(page), m_page(page), m_consent(consent), m_onResolved(std::move(onResolved)),
      m_ask(std::move(ask))
{
    if (!m_ask)
        m_ask = askAiDataConsentOverPage;
    QTimer::singleShot(0, this,
                       [this] { detach(offerChoice(), QStringLiteral("AiConsentPrompt")); });
}

QCoro::Task<> AiConsentPrompt::offerChoice()
{
    if (m_busy || !m_page)
        co_return;
    const ObjectGuard alive(this);
    m_busy = true;
    auto reading = m_consent.getChoice();
    const AiDataConsentChoice choice = co_await std::move(reading);
    if (!alive)
        co_return;
    if (!m_page) {
        m_busy = false;
        co_return;
    }
    if (choice == AiDataConsentChoice::undecided) {
        auto asking = m_ask(m_page);
        const std::optional<AiDataConsentChoice> answer = co_await std::move(asking);
        // A question torn down with its page (a new page, the window closing) was never
        // answered: it stays open, and the engine may already be going. Closing it in any
        // other way keeps AI off.
        if (!alive || !m_page)
            co_return;
        auto storing =
            answer == AiDataConsentChoice::allowed ? m_consent.allow() : m_consent.decline();
        co_await std::move(storing);
        if (!alive)
            co_return;
    }
    if (m_page && m_onResolved) {
        auto resolving = m_onResolved(m_page);
        co_await std::move(resolving);
        if (!alive)
            co_return;
    }
    m_busy = false;
}

} // namespace tavora::ai
