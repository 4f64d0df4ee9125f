#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {

class Clock;
class Preferences;

enum class AiDataConsentChoice { allowed, declined, undecided };

// Whether the user allowed AI data sharing, kept per account in the preferences: every
// account on the machine, and the signed-out state ("local"), has a choice of its own.
// Nothing is cached, so a change is seen by the next request.
class AiDataConsentService {
public:
    // `accountId` gives the signed-in user's id, none while signed out.
    using AccountId = std::function<std::optional<QString>()>;

    static constexpr int kFormatVersion = 1;
    static constexpr auto kSignedOutAccount = "local";

    AiDataConsentService(Preferences& preferences, Clock& clock, AccountId accountId);

    QCoro::Task<AiDataConsentChoice> getChoice();
    // True only for a stored "allowed".
    QCoro::Task<bool> hasConsent();
    // Undecided removes the choice and its date; the others store the choice, then the time.
    QCoro::Task<> setChoice(AiDataConsentChoice choice);
    QCoro::Task<> allow();
    QCoro::Task<> decline();

    // "ai_data_consent_v1_<account>" and the same followed by "_date".
    QString choiceKey() const;
    QString dateKey() const;

private:
    QString accountKey() const;

    Preferences& m_preferences;
    Clock& m_clock;
    AccountId m_accountId;
};

} // namespace tavora
