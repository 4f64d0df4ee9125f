#pragma once

// A repository with one set and an AiService over the stub AI function, for the set's AI
// tools; the window carries a snack bar host for their messages.

#include <QWidget>
#include <memory>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/ai_service_fixture.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets::test {

using tavora::test::await;
using tavora::test::StubAiFunction;

class SetAiTest : public tavora::test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        set = repo().createSet(QStringLiteral("Capitals"));
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("ai.ini")));
        consent = std::make_unique<AiDataConsentService>(
            *preferences, clock(), [] { return std::optional(QStringLiteral("user-1")); });
        await(consent->allow());
        ai = std::make_unique<AiService>(*preferences, clock(), *consent, function.call());
        snacks = new SnackBarHost(&window, clock());
    }

    // Cards in set order, as given (the repository puts new cards on top).
    void addCards(const QList<std::pair<QString, QString>>& cards)
    {
        for (auto it = cards.crbegin(); it != cards.crend(); ++it)
            repo().addCardToSet(set->id, it->first, it->second);
    }
    const QList<FlashCard>& cards() { return repo().getSetById(set->id)->cards; }
    Json lastRequest() const { return Json::parse(function.lastBody().toStdString()); }
    QString snack() const
    {
        return snacks->queue().current() ? snacks->queue().current()->message.text : QString();
    }

    std::shared_ptr<FlashSet> set;
    StubAiFunction function;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AiDataConsentService> consent;
    std::unique_ptr<AiService> ai;
    QWidget window;
    SnackBarHost* snacks = nullptr;
};

} // namespace tavora::sets::test
