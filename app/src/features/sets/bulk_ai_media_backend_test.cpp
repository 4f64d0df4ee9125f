// AI-made media reach the backend with the next sync and a second device sees them.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/features/sets/bulk_ai_media.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

const QString kAda = u"ada@example.com"_s;

class BulkAiMediaBackendTest : public AccountDataTest {
protected:
    std::unique_ptr<SyncDevice> device(const QString& name, bool signUp)
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths paths = AppPaths::under(folder->path());
        EXPECT_TRUE(paths.ensureExist());
        folders.push_back(std::move(folder));
        auto made = std::make_unique<SyncDevice>(name, paths, settings);
        BackendClient& client = *made->engine.client;
        if (signUp)
            await(client.signUp(kAda, kAccountPassword));
        else
            await(client.signInWithPassword(kAda, kAccountPassword));
        made->start();
        return made;
    }
};

TEST_F(BulkAiMediaBackendTest, NewAudioSurvivesTheNextSyncAndReachesASecondDevice)
{
    auto laptop = device(u"laptop"_s, true);
    FlashRepository& repo = laptop->repo();
    const auto set = repo.createSet(u"German"_s);
    const FlashCard card = repo.addCardToSet(set->id, u"Katze"_s, u"cat"_s);
    laptop->runSync();
    laptop->clock().advance(std::chrono::minutes(1));

    StubAiFunction function;
    EngineContext& context = laptop->engine.context;
    AiDataConsentService& consent = context.service<AiDataConsentService>();
    await(consent.allow());
    AiService ai(context.preferences(), laptop->clock(), consent, function.call());
    function.replyJson(Json{{"audio_url", "https://cdn.example/katze.mp3"}});
    const QList<FlashCard> cards =
        sets::BulkAiMedia::cardsToProcess(*repo.getSetById(set->id), sets::BulkMediaKind::audio);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(await(sets::BulkAiMedia::run(
                  repo, set->id, cards,
                  sets::BulkAiMedia::generator(ai, sets::BulkMediaKind::audio, u"standard"_s))),
              1);
    laptop->runSync();
    laptop->runSync();

    const auto audioOf = [&](FlashRepository& on) -> QString {
        const auto held = on.getSetById(set->id);
        const FlashCard* found = held ? held->findCard(card.id) : nullptr;
        if (!found)
            return {};
        for (const CardAttachment& attachment : found->attachments)
            if (attachment.type == AttachmentType::audio)
                return attachment.path;
        return {};
    };
    EXPECT_EQ(audioOf(repo), u"https://cdn.example/katze.mp3"_s);

    auto phone = device(u"phone"_s, false);
    ASSERT_TRUE(runUntil(
        [&] {
            if (audioOf(phone->repo()).isEmpty())
                phone->backend->requestSync();
            return !audioOf(phone->repo()).isEmpty();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(audioOf(phone->repo()), u"https://cdn.example/katze.mp3"_s);
}

} // namespace
} // namespace tavora::test
