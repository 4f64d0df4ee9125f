/*
 * Checks how AiService calls end when the backend gives no usable answer: it has no model, the
 * user is signed out, or the server is down. Each test opens an account, stores a consent choice,
 * makes a call that must return none, and then reads lastError() before another call can replace
 * it.
 */
#include "src/shared/services/ai_service.h"

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/services/ai_data_consent_service.h"

namespace tavora::test {
namespace {

const QString kBackendUnavailable =
    QStringLiteral("The AI service is temporarily unavailable. Please try again.");
const QString kNotSetUpText = QStringLiteral("AI isn't set up on this server yet.");
const QString kExpiredSessionText =
    QStringLiteral("Your session has expired. Please sign in again.");

// The engine's own services against a real local backend, with the requests that leave the
// engine counted.
class AiServiceBackendTest : public AccountDataTest {
protected:
    // Shares the account's own preferences, clock and consent service, so consent given through
    // the context also holds here. The result refers to the account and the fixture and must be
    // destroyed before both.
    std::unique_ptr<AiService> countingService(Account& user)
    {
        AiService::FunctionCall call = AiService::backendCall(user.client());
        return std::make_unique<AiService>(user.context().preferences(), user.clock(),
                                           user.context().service<AiDataConsentService>(),
                                           [this, call](QByteArray body) {
                                               // Counted before the call goes out, so a request
                                               // that never reaches the server still counts.
                                               ++requests;
                                               return call(std::move(body));
                                           });
    }

    int requests = 0;
};

TEST_F(AiServiceBackendTest, ASignedInCallReachesTheFunctionAndEndsInTheFailureText)
{
    auto ada = account(kAda);
    AiDataConsentService& consent = ada->context().service<AiDataConsentService>();
    EXPECT_EQ(consent.choiceKey(), QStringLiteral("ai_data_consent_v1_") + ada->id());
    await(consent.allow());

    // This backend has no model to explain with, and the user is told so rather than asked to
    // try again. A refused token would read otherwise.
    AiService& ai = ada->context().service<AiService>();
    LogCapture log;
    EXPECT_EQ(await(ai.explainCard("Q", "A", "pro", std::nullopt)), std::nullopt);
    EXPECT_EQ(ai.lastError(), kNotSetUpText);
    EXPECT_TRUE(log.contains(QStringLiteral("AiService.explain_card ")));
}

TEST_F(AiServiceBackendTest, SignedOutTheChoiceIsTheMachinesOwnAndTheServerRefuses)
{
    auto ada = account(kAda);
    AiDataConsentService& consent = ada->context().service<AiDataConsentService>();
    await(consent.allow());
    auto ai = countingService(*ada);
    await(ada->client().signOut(SignOutScope::local));

    // The account's consent does not carry over to whoever uses the machine signed out.
    EXPECT_EQ(consent.choiceKey(), QStringLiteral("ai_data_consent_v1_local"));
    EXPECT_EQ(await(ai->findMnemonic("Q", "A", "pro")), std::nullopt);
    EXPECT_EQ(ai->lastError(), QStringLiteral("AI data sharing is disabled in Settings."));
    // Zero shows that the consent check ended the call before the function was invoked.
    EXPECT_EQ(requests, 0);

    // Stored this time under the signed-out key, so the same call now passes the consent check and
    // the count goes from 0 to 1.
    await(consent.allow());
    EXPECT_EQ(await(ai->findMnemonic("Q", "A", "pro")), std::nullopt);
    EXPECT_EQ(requests, 1);
    // Stops the test here if there is no text, since the next line dereferences the optional.
    ASSERT_TRUE(ai->lastError());
    EXPECT_TRUE(*ai->lastError() == kExpiredSessionText || *ai->lastError() == kBackendUnavailable)
        << ai->lastError()->toStdString();
}

TEST_F(AiServiceBackendTest, AnUnreachableServerAsksTheUserToCheckTheConnection)
{
    auto ada = account(kAda);
    // Without consent the call would end earlier, with another text and no request counted.
    await(ada->context().service<AiDataConsentService>().allow());
    auto ai = countingService(*ada);
    backend->stop();

    LogCapture log;
    EXPECT_EQ(await(ai->smartHint("Q", "A", 1)), std::nullopt);
    // Exactly one: the call was attempted and not repeated after the failure.
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(ai->lastError(),
              QStringLiteral("I couldn't reach the server — check your connection."));
    EXPECT_TRUE(log.contains(QStringLiteral("AiService.smart_hint error: ")));
}

} // namespace
} // namespace tavora::test
