/*
 * Keeps the AI data sharing choice as two preference strings per account, one for the choice and
 * one for its time. Each read and write builds its keys from the account signed in at that moment,
 * so switching accounts switches the choice with no reset step. Anything but the two exact words
 * reads as undecided.
 */
#include "src/shared/services/ai_data_consent_service.h"

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/preferences.h"

namespace tavora {

namespace {

const QString kAllowed = QStringLiteral("allowed");
const QString kDeclined = QStringLiteral("declined");

} // namespace

AiDataConsentService::AiDataConsentService(Preferences& preferences, Clock& clock,
                                           AccountId accountId)
    : m_preferences(preferences), m_clock(clock), m_accountId(std::move(accountId))
{
}

QString AiDataConsentService::accountKey() const
{
    // An unset function, no id and an empty id all lead to the signed-out key.
    const std::optional<QString> id = m_accountId ? m_accountId() : std::nullopt;
    return id && !id->isEmpty() ? *id : QString::fromLatin1(kSignedOutAccount);
}

QString AiDataConsentService::choiceKey() const
{
    // The account is filled in last, so a "%1" inside an id is not taken for a place marker.
    return QStringLiteral("ai_data_consent_v%1_%2").arg(kFormatVersion).arg(accountKey());
}

QString AiDataConsentService::dateKey() const
{
    return choiceKey() + QStringLiteral("_date");
}

QCoro::Task<AiDataConsentChoice> AiDataConsentService::getChoice()
{
    const std::optional<QString> stored = m_preferences.getString(choiceKey());
    if (stored == kAllowed)
        co_return AiDataConsentChoice::allowed;
    if (stored == kDeclined)
        co_return AiDataConsentChoice::declined;
    co_return AiDataConsentChoice::undecided;
}

QCoro::Task<bool> AiDataConsentService::hasConsent()
{
    auto choice = getChoice();
    co_return co_await std::move(choice) == AiDataConsentChoice::allowed;
}

QCoro::Task<> AiDataConsentService::setChoice(AiDataConsentChoice choice)
{
    const QString key = choiceKey();
    bool written = true;
    if (choice == AiDataConsentChoice::undecided) {
        // && stops at the first failure: if the choice cannot be removed, its date stays too.
        written = m_preferences.remove(key) && m_preferences.remove(dateKey());
    } else {
        written = m_preferences.setString(
                      key, choice == AiDataConsentChoice::allowed ? kAllowed : kDeclined) &&
                  m_preferences.setString(dateKey(), m_clock.nowUtc().toIsoText());
    }
    // A failed write is only logged; the caller is not told.
    if (!written)
        logLine(LogKind::Failure, QStringLiteral("Could not store the AI data sharing choice"));
    co_return;
}

QCoro::Task<> AiDataConsentService::allow()
{
    auto storing = setChoice(AiDataConsentChoice::allowed);
    co_await std::move(storing);
}

QCoro::Task<> AiDataConsentService::decline()
{
    auto storing = setChoice(AiDataConsentChoice::declined);
    co_await std::move(storing);
}

} // namespace tavora
