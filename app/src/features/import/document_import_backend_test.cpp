// The AI import against the local backend: documents read by the backend itself, cards made by
// a stand-in model provider, lecture recordings kept private to their owner.

#include <gtest/gtest.h>

#include "backend/src/stub_provider.h"
#include "backend_lecture_uploader.h"
#include "document_import_state.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service.h"
#include "tests/support/document_fixtures.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using import::ImportStep;

// Each test calls start() itself, since the provider choice has to be made before the backend is
// set up. One signed-in device with AI consent and an empty "Biology" set is then ready.
class DocumentImportBackendTest : public AccountDataTest {
protected:
    void start(bool withProvider)
    {
        // Set ahead of the base SetUp() so that backendAi() already sees the choice when the
        // backend asks for its options.
        m_withProvider = withProvider;
        AccountDataTest::SetUp();
        device = std::make_unique<SyncDevice>(u"laptop"_s, paths, settings);
        await(device->engine.client->signUp(kAda, kAccountPassword));
        device->start();
        EngineContext& engine = device->engine.context;
        await(engine.service<AiDataConsentService>().allow());
        uploader = std::make_unique<import::BackendLectureUploader>(*device->engine.client,
                                                                    device->clock());
        set = device->repo().createSet(u"Biology"_s);
    }
    // Empty on purpose of order: the base set-up runs from start(), and running it here too would
    // do it before the provider choice is known.
    void SetUp() override {}

    backend::AiOptions backendAi() override
    {
        backend::AiOptions ai;
        // Default options, with no address, model or key, stand for a server on which AI has not
        // been configured.
        if (!m_withProvider)
            return ai;
        ai.baseUrl = provider.url();
        ai.chatModel = u"chat-model"_s;
        ai.transcriptionModel = u"speech-model"_s;
        ai.apiKey = "sk-test-provider-key";
        ai.timeoutMs = 20000;
        return ai;
    }

    // The state works on references to the device's services and to the uploader, so it has to be
    // gone before the fixture is torn down.
    std::unique_ptr<import::DocumentImportState> makeState()
    {
        return std::make_unique<import::DocumentImportState>(
            device->engine.context.service<AiService>(), device->repo(), *uploader, set->id,
            set->name, std::nullopt);
    }

    // Members are destroyed in reverse order: the uploader goes before the device whose client it
    // uses, and the provider outlives both.
    backend::test::StubProvider provider;
    bool m_withProvider = false;
    std::unique_ptr<SyncDevice> device;
    std::unique_ptr<import::BackendLectureUploader> uploader;
    std::shared_ptr<FlashSet> set;
};

// Reading a document and making cards are separate abilities: the text arrives without a provider,
// while generate() falls back to the options step with a message.
TEST_F(DocumentImportBackendTest, WithoutAProviderDocumentsAreReadButNoCardsAreMade)
{
    start(false);
    struct Row {
        QString name;
        QByteArray bytes;
        QString text;
    };
    // The two paragraphs of the .docx are expected as two lines. The texts are compared trimmed,
    // so blank space around them doesn't matter.
    const Row rows[] = {
        {u"cells.docx"_s, docx({u"Cells divide by mitosis."_s, u"DNA copies itself."_s}),
         u"Cells divide by mitosis.\nDNA copies itself."_s},
        {u"cells.pdf"_s, pdfWithPages({u"Ribosomes make proteins."_s}),
         u"Ribosomes make proteins."_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        auto state = makeState();
        await(state->takeFile(row.name, row.bytes));
        ASSERT_TRUE(state->documentText());
        EXPECT_EQ(state->documentText()->trimmed(), row.text);
        await(state->generate());
        EXPECT_EQ(state->step(), ImportStep::options);
        EXPECT_EQ(state->error(), u"AI isn't set up on this server yet."_s);
    }
    // Both rows share one set, so this covers the two failed attempts together.
    EXPECT_TRUE(device->repo().getSetById(set->id)->cards.isEmpty());
}

TEST_F(DocumentImportBackendTest, ADocumentBecomesCardsInTheSet)
{
    start(true);
    // The first card carries an extra audio_note field with a file address. The card must be
    // accepted without it, which the last check on attachments confirms.
    provider.answerChat(QByteArray(R"({"cards":[
        {"type":"single","prompt":"How do cells divide?","answer":"By mitosis",
         "audio_note":"file:///etc/passwd"},
        {"type":"mcq","prompt":"What copies itself?","answer":"DNA","options":["DNA","RNA"]}]})"));
    auto state = makeState();
    await(state->takeFile(u"cells.docx"_s,
                          docx({u"Cells divide by mitosis."_s, u"DNA copies itself."_s})));
    state->options().cardCount = 10;
    await(state->generate());
    // Stops here on failure and prints the state's error, since the checks below need a preview.
    ASSERT_EQ(state->step(), ImportStep::preview)
        << state->error().value_or(QString()).toStdString();
    EXPECT_TRUE(provider.requests().last().prompt().contains(u"Cells divide by mitosis."_s));
    ASSERT_TRUE(state->addSelected());

    const auto stored = device->repo().getSetById(set->id);
    ASSERT_EQ(stored->cards.size(), 2);
    // The set holds the cards in the reverse order of the reply: the second one, "What copies
    // itself?", comes first.
    EXPECT_EQ(stored->cards[0].question, u"What copies itself?"_s);
    EXPECT_EQ(stored->cards[0].answer, u"DNA"_s);
    EXPECT_EQ(stored->cards[0].options, (QStringList{u"DNA"_s, u"RNA"_s}));
    EXPECT_EQ(stored->cards[1].question, u"How do cells divide?"_s);
    EXPECT_TRUE(stored->cards[1].attachments.isEmpty());
}

TEST_F(DocumentImportBackendTest, ALectureIsReadOnlyByItsOwnerAndTranscribedIntoCards)
{
    start(true);
    // Two replies are lined up, one for the transcription and one for the cards. The last request
    // must then be the one for cards, and its prompt has to contain the transcript.
    provider.answer({200, R"({"text":"Today: cells divide by mitosis."})"});
    provider.answerChat(QByteArray(
        R"({"cards":[{"type":"single","prompt":"How do cells divide?","answer":"Mitosis"}]})"));
    auto state = makeState();
    await(state->takeFile(u"lecture.m4a"_s, "recorded-sound"));
    await(state->generate());
    ASSERT_EQ(state->step(), ImportStep::preview)
        << state->error().value_or(QString()).toStdString();
    EXPECT_TRUE(provider.requests().last().prompt().contains(u"Today: cells divide by mitosis."_s));

    // The recording went to the owner's folder; the address the function was given is not a
    // public one, and the object has none.
    BackendClient& client = *device->engine.client;
    // Rebuilds the object name as user id, slash, milliseconds and extension. This works because
    // the uploader was given the same device clock, which must still show the time of the upload.
    const QString key = *client.currentUserId() + u'/' +
                        QString::number(device->clock().nowUtc().millisecondsSinceEpoch()) +
                        u".m4a"_s;
    // The same object is asked for through different forms of address and by different users, so
    // just these parts vary between the checks.
    const auto fetch = [](BackendClient& reader, const QString& form, const QString& object) {
        return await(reader.send("GET", u"/storage/v1/object/"_s + form +
                                            u"lecture-transcriptions/"_s + object));
    };
    const HttpReply own = fetch(client, u"authenticated/"_s, key);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, QByteArray("recorded-sound"));
    EXPECT_EQ(fetch(client, u"public/"_s, key).status, 404);
    auto bob = account(u"bob@example.com"_s);
    // Another signed-in user gets 404, the same answer as for an object that does not exist.
    EXPECT_EQ(fetch(bob->client(), u"authenticated/"_s, key).status, 404);

    ASSERT_TRUE(state->addSelected());
    EXPECT_EQ(device->repo().getSetById(set->id)->cards.size(), 1);
}

} // namespace
} // namespace tavora::test
