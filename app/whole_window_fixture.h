#pragma once

// Whole windows as the entry points build them, against the local backend.

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>

#include "main.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/features/ai/ai_data_consent_dialog.h"
#include "src/multi_view_app.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shell/feature_registry.h"

namespace tavora::test {

class WholeWindowTest : public BackendClientTestBase {
protected:
    struct Window {
        std::unique_ptr<ClientEngine> engine;
        QWidget view;
        TavoraMultiViewRoot* root = nullptr;

        WindowTree& tree() { return *root->treeFor(&view); }
        ZendroApp& app() { return *tree().app(); }
        AuthService& auth() { return engine->context.service<AuthService>(); }
    };

    std::unique_ptr<Window> openWindow(const QString& name)
    {
        auto window = std::make_unique<Window>();
        window->engine = makeEngine(name);
        EngineContext& context = window->engine->context;
        context.attachView(&window->view);
        window->view.resize(1280, 800);
        window->view.show();
        app::prepareEngine(context);
        await(context.service<AuthService>().initialize());
        window->root = &context.provide(
            std::make_unique<TavoraMultiViewRoot>(context, context.service<FeatureRegistry>()));
        window->root->start();
        drainEvents();
        return window;
    }

    // Signs the window's user up, then waits for what the sign-up starts in the background:
    // the account's public address is stored, and that update notifies the window once more
    // (which selects the Today tab again).
    static void signUp(Window& window, const QString& email)
    {
        await(window.auth().signUp(email, QStringLiteral("pass-word-1")));
        ASSERT_TRUE(runUntil(
            [&window] {
                const auto user = window.auth().currentUser();
                return user && user->metadata.contains("public_email");
            },
            std::chrono::seconds(30)));
        drainEvents();
    }

    // A new account's first home page asks about AI data sharing before anything else.
    static void answerAiConsent(Window& window)
    {
        ASSERT_TRUE(
            runUntil([&window] { return window.view.findChild<ai::AiDataConsentDialog*>(); }));
        QTest::mouseClick(window.view.findChild<ai::AiDataConsentDialog*>()->allowButton(),
                          Qt::LeftButton);
        drainEvents();
    }
};

} // namespace tavora::test
