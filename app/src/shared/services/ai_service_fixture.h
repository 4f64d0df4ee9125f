#pragma once

// An AiService over a stand-in for the AI function, for the replies the local backend cannot
// give (model answers, malformed bodies, rate limits, silence) and for the exact bytes sent.

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service.h"
#include "tests/support/test_support.h"

namespace tavora::test {

// Records every body it is sent and answers with `reply` (status 200 and `body` by default);
// while `silent` it keeps the caller waiting until it is destroyed.
class StubAiFunction {
public:
    ~StubAiFunction()
    {
        // Late answers are dropped by the caller; answering lets the waiting frames end.
        for (auto& waiting : m_waiting)
            waiting.complete(HttpReply{200, "{}", {}});
    }

    AiService::FunctionCall call()
    {
        return [this](QByteArray body) { return answer(std::move(body)); };
    }

    void reply(int status, QByteArray body)
    {
        m_status = status;
        m_body = std::move(body);
        m_failure.clear();
    }
    void replyJson(const Json& json) { reply(200, QByteArray::fromStdString(dumpJson(json))); }
    // The call throws as the backend client does for a server it cannot reach.
    void failWith(QString message) { m_failure = std::move(message); }
    void setSilent(bool silent) { m_silent = silent; }
    void answerWaiting(const HttpReply& reply)
    {
        for (auto& waiting : std::exchange(m_waiting, {}))
            waiting.complete(reply);
    }

    const QList<QByteArray>& bodies() const { return m_bodies; }
    QByteArray lastBody() const { return m_bodies.value(m_bodies.size() - 1); }

private:
    QCoro::Task<HttpReply> answer(QByteArray body)
    {
        m_bodies.append(body);
        if (!m_failure.isEmpty())
            throw BackendError(0, QStringLiteral("network"), m_failure);
        if (m_silent) {
            Completer<HttpReply> later;
            m_waiting.append(later);
            co_return co_await later.wait();
        }
        co_return HttpReply{m_status, m_body, {}};
    }

    int m_status = 200;
    QByteArray m_body = "{}";
    QString m_failure;
    bool m_silent = false;
    QList<QByteArray> m_bodies;
    QList<Completer<HttpReply>> m_waiting;
};

class AiServiceStubTest : public ::testing::Test {
protected:
    AiServiceStubTest()
        : preferences(dir.filePath(QStringLiteral("prefs.ini"))),
          consent(preferences, clock, [] { return std::optional(QStringLiteral("user-1")); }),
          service(preferences, clock, consent, function.call())
    {
        await(consent.allow());
    }

    QTemporaryDir dir;
    FakeClock clock;
    Preferences preferences;
    AiDataConsentService consent;
    StubAiFunction function;
    AiService service;
};

} // namespace tavora::test
