#pragma once

// Engines of one "device" talking to a real local backend: each test case gets a backend on
// a fresh database, and engines made here share one folder, as windows of one program do.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "backend/src/test_backend.h"
#include "src/core/clock.h"
#include "src/core/engine_context.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/data_services.h"
#include "tests/support/test_support.h"

namespace tavora::test {

struct ClientEngine {
    ClientEngine(const QString& name, const AppPaths& paths, const BackendSettings& settings)
        : context(name, paths)
    {
        // Token expiry is judged against the server's real time.
        auto fake = std::make_unique<FakeClock>(Timestamp::systemNow());
        clock = fake.get();
        context.setClock(std::move(fake));
        client = &context.provide(
            std::make_unique<BackendClient>(context.preferences(), context.clock(), settings));
        defineDataServices(context);
    }

    EngineContext context;
    FakeClock* clock = nullptr;
    BackendClient* client = nullptr;
};

class BackendClientTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::under(dir.path());
        ASSERT_TRUE(paths.ensureExist());
        backend = std::make_unique<backend::test::LocalBackend>(backendAi());
        settings.projectUrl = QUrl(backend->url());
        settings.anonKey = backend->anonKey();
        settings.callbackUrl = QStringLiteral("tavora://login-callback");
        settings.siteUrl = QUrl(QStringLiteral("https://tavora.test"));
    }

    // The model provider the backend's AI function talks to; none by default.
    virtual backend::AiOptions backendAi() { return {}; }

    std::unique_ptr<ClientEngine> makeEngine(const QString& name = QStringLiteral("main"))
    {
        return std::make_unique<ClientEngine>(name, paths, settings);
    }

    // Follows a mail's link the way a browser would, up to the redirect back to the App.
    static QUrl followMailLink(const QString& link)
    {
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(link)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = network.get(request);
        runUntil([reply] { return reply->isFinished(); });
        const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
        reply->deleteLater();
        return location;
    }

    QTemporaryDir dir;
    AppPaths paths;
    std::unique_ptr<backend::test::LocalBackend> backend;
    BackendSettings settings;
};

} // namespace tavora::test
