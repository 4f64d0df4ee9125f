/*
 * Runs the AI endpoint end to end against a stub model provider and checks both sides of the
 * exchange. A test first tells the stub what to answer, then posts an action as a signed-in user,
 * and finally compares the App's reply and the request the stub received with what is expected.
 * The fixture's options point the backend at the stub, so the order matters: an answer has to be
 * set before the request that needs it. The stub's list of requests grows through a test, which is
 * why tests look at the last entry, at a position or at the size.
 */
#include "ai_test_fixture.h"
#include "stub_provider.h"

#include "tests/support/test_support.h"

#include <QNetworkReply>

namespace tavora::backend::test {
namespace {

// The same text is written into the 401 answer of the failure test. Change both together, or the
// check that the key stays out of the log no longer covers a provider that repeats it.
const QByteArray kProviderKey = "sk-test-provider-key-1234";

// A backend whose provider is the stub. Tests that need a different time limit derive from it and
// change m_timeoutMs rather than repeating the options.
class AiProviderTest : public AiTest {
protected:
    // Starts from the base fixture's options and replaces only the AI part. It reads m_provider
    // and m_timeoutMs, so it can only be used once this object is constructed; a call from the
    // base class's constructor would not reach this override.
    BackendOptions options() override
    {
        BackendOptions options = AiTest::options();
        options.ai.baseUrl = m_provider.url();
        // Each kind of work gets its own model name, so the "model" field of a captured request
        // tells which option the service picked. With equal names a mix-up between chat and vision
        // would go unnoticed.
        options.ai.chatModel = QStringLiteral("chat-model");
        options.ai.visionModel = QStringLiteral("vision-model");
        options.ai.imageModel = QStringLiteral("image-model");
        options.ai.transcriptionModel = QStringLiteral("speech-model");
        options.ai.apiKey = kProviderKey;
        options.ai.timeoutMs = m_timeoutMs;
        return options;
    }

    // In milliseconds, and long enough that a slow test machine does not run into it. It is read
    // when options() runs, so a derived fixture has to set it before then.
    int m_timeoutMs = 20000;
    StubProvider m_provider;
};

// The same backend with a limit of 300 ms, so that waiting for a silent provider costs the test a
// fraction of a second instead of 20 seconds.
class AiProviderTimeoutTest : public AiProviderTest {
protected:
    AiProviderTimeoutTest() { m_timeoutMs = 300; }
};

// Takes the fields by value and adds the name to that copy, replacing an "action" already there.
// For example "translate" with {"text":"hola"} gives an object holding both "text" and "action".
QJsonObject action(const char* name, QJsonObject fields)
{
    fields.insert(QStringLiteral("action"), QLatin1String(name));
    return fields;
}

// Malformed JSON, or JSON that is not an object, gives an empty object and no error. A typing
// mistake in a literal therefore shows up as a failed comparison later, not here.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Sends one request per model action and compares the whole reply object, so an extra or missing
// field fails as well as a wrong value. The prompt is checked only for the reply keys and the
// material it must contain, which leaves its wording free to change.
TEST_F(AiProviderTest, ModelActionsAskForTheAppsReplyShapeAndPassOnWhatFitsIt)
{
    // All seven rows run as this user and each counts towards the limit in admit(), so the
    // fixture's requestsPerMinute must not be below seven.
    const RestUser ada = userNamed(QStringLiteral("ada"));
    struct Case {
        QJsonObject request;
        const char* model;
        QStringList promptKeys; // the reply keys the prompt must ask for
        QByteArray modelAnswer;
        QJsonObject expected;
    };
    // Several model answers are flawed to show what is repaired and what is dropped. Of the four
    // entries for generate_cards two survive: the one with an empty prompt and the bare string go.
    // The mnemonic quality "Excellent" becomes "neutral" and its missing note an empty string. The
    // translation arrives in a code fence with "es" and leaves as "ES". The order of the rows
    // matters, as the checks after the loop pick requests by position.
    const Case cases[] = {
        {action(
             "generate_cards",
             parse(
                 R"({"text":"Cells have a nucleus.","preferences":{"quantity":2,"difficulty":"exam"},"tier":"pro","image_mode":"none","audio_mode":"none"})")),
         "chat-model",
         {"cards", "prompt", "answer", "options"},
         R"({"cards":[{"type":"single","prompt":"What do cells have?","answer":"A nucleus"},{"type":"mcq","prompt":"Which?","answer":"B","options":["A","C"]},{"prompt":"","answer":"x"},"junk"]})",
         // The choice without its answer among the options becomes a plain card.
         parse(
             R"({"cards":[{"type":"single","prompt":"What do cells have?","answer":"A nucleus"},{"type":"single","prompt":"Which?","answer":"B"}],"truncated":false})")},
        {action("explain_card",
                parse(R"({"prompt":"2+2?","answer":"4","user_answer":"5","tier":"pro"})")),
         "chat-model",
         {"explanation", "common_misconception", "memory_tip"},
         R"({"explanation":"Two and two make four.","memory_tip":"Count fingers."})",
         parse(
             R"({"explanation":"Two and two make four.","common_misconception":"","memory_tip":"Count fingers."})")},
        {action("find_mnemonic",
                parse(R"({"prompt":"Planets?","answer":"MVEMJSUN","tier":"pro"})")),
         "chat-model",
         {"mnemonic", "quality", "quality_note", "image_prompt"},
         R"({"mnemonic":"My Very Easy Method","quality":"Excellent"})",
         parse(R"({"mnemonic":"My Very Easy Method","quality":"neutral","quality_note":""})")},
        {action(
             "fact_check",
             parse(
                 R"({"cards":[{"index":4,"prompt":"Sky?","answer":"Green"},{"index":7,"prompt":"Sun?","answer":"A star"}]})")),
         "chat-model",
         {"results", "index", "verdict", "note"},
         // No verdict, or an index not sent: left out rather than read as correct.
         R"({"results":[{"index":4,"verdict":"false","note":"It is blue."},{"index":7},{"index":9,"verdict":"correct"}]})",
         parse(R"({"results":[{"index":4,"verdict":"false","note":"It is blue."}]})")},
        {action(
             "chat_rag",
             parse(
                 R"({"message":"What is ATP?","cards":[{"prompt":"ATP?","answer":"Energy carrier"}],"tier":"pro","history":[{"role":"assistant","content":"Hello"}]})")),
         "chat-model",
         {"response"},
         R"({"response":"ATP carries energy."})",
         parse(R"({"response":"ATP carries energy."})")},
        {action("translate", parse(R"({"text":"hola","target_lang":"EN-US"})")),
         "chat-model",
         {"text", "detected_language"},
         "```json\n{\"text\":\"hello\",\"detected_language\":\"es\"}\n```",
         parse(R"({"text":"hello","detected_language":"ES"})")},
        {action(
             "understand_image",
             parse(
                 R"({"image_base64":"iVBORw0KGgo=","mime_type":"image/png","tier":"pro","purpose":"understand"})")),
         "vision-model",
         {"content"},
         R"({"content":"A diagram of a cell."})",
         parse(R"({"content":"A diagram of a cell."})")},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so a failure message has to carry the action's name
        // to show which row it came from.
        const std::string name = c.request.value(QStringLiteral("action")).toString().toStdString();
        m_provider.answerChat(c.modelAnswer);
        const Reply reply = ai(ada, c.request);
        EXPECT_EQ(reply.status, 200) << name << reply.body.toStdString();
        EXPECT_EQ(reply.json, c.expected) << name << reply.body.toStdString();

        // Belongs to this row because a row leads to exactly one call to the provider. The
        // positions used after the loop depend on that too.
        const StubProvider::Request sent = m_provider.requests().last();
        EXPECT_EQ(sent.path, QByteArray("/v1/chat/completions")) << name;
        EXPECT_EQ(sent.headers.value("authorization"), "Bearer " + kProviderKey) << name;
        // The image row is the one that expects the vision model. Its purpose is "understand";
        // with "ocr" the service would take the readImageText() path and not ask the model this
        // way.
        EXPECT_EQ(sent.json().value(QStringLiteral("model")).toString(), QLatin1String(c.model))
            << name;
        // Asks the provider for its JSON mode. The agent test checks the opposite, since a tool
        // conversation must not be sent with it.
        EXPECT_EQ(sent.json().value(QStringLiteral("response_format")).toObject(),
                  (QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}))
            << name;
        const QString prompt = sent.prompt();
        // In the OpenAI API, JSON mode is refused when no message mentions JSON, so this phrase is
        // needed for more than the model's understanding.
        EXPECT_TRUE(prompt.contains(QStringLiteral("one JSON object"))) << name;
        // The key is looked for with its quotes. Without them ordinary words of the instructions,
        // such as answer or text, would satisfy the check even if the reply shape were missing.
        for (const QString& key : c.promptKeys) {
            EXPECT_TRUE(prompt.contains(QLatin1Char('"') + key + QLatin1Char('"')))
                << name << " asks for no " << key.toStdString();
        }
        // What the model is to work on is in the prompt.
        EXPECT_TRUE(prompt.contains(c.request.value(QStringLiteral("text")).toString()) ||
                    !c.request.contains(QStringLiteral("text")))
            << name;
        // The key stays between the server and the provider.
        EXPECT_FALSE(reply.body.contains(kProviderKey)) << name;
    }
    // Counting from zero, request 4 is chat_rag, whose card has to reach the model, and request 6
    // is understand_image, whose data has to arrive as a data URL built from "mime_type" and
    // "image_base64".
    EXPECT_TRUE(m_provider.requests()[4].prompt().contains(QStringLiteral("Energy carrier")));
    EXPECT_TRUE(m_provider.requests()[6].prompt().contains(
        QStringLiteral("data:image/png;base64,iVBORw0KGgo=")));
}

// A failure on the provider's side reaches the App as status 200 with an "error" field, so both
// are checked. Mistakes in the request itself carry a 4xx status instead, as the recording test
// shows.
TEST_F(AiProviderTest, ProviderFailuresAndUnusableAnswersBecomeErrorsForTheApp)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QJsonObject explain =
        action("explain_card", parse(R"({"prompt":"?","answer":"!","tier":"pro"})"));
    // Wraps a model's text in the body of a chat completion. Rows that use it test what the model
    // wrote; rows with a raw body test the provider's HTTP answer around it.
    const auto chat = &StubProvider::completion;
    struct Case {
        StubProvider::Answer answer;
        const char* error;
    };
    // The first five rows are status 200 answers that hold nothing usable: prose, an empty
    // explanation, a number in its place, HTML and an empty list of choices. They share one
    // message. The others are refusals, where the status is shown but the provider's own text is
    // not, and 429 has a message of its own.
    const Case cases[] = {
        {{200, chat("I think the answer is 4.")}, "The AI model's answer could not be used"},
        {{200, chat(R"({"explanation":""})")}, "The AI model's answer could not be used"},
        {{200, chat(R"({"explanation":42})")}, "The AI model's answer could not be used"},
        {{200, "<html>gateway</html>"}, "The AI model's answer could not be used"},
        {{200, R"({"choices":[]})"}, "The AI model's answer could not be used"},
        {{500, R"({"error":"overloaded"})"}, "The AI provider refused the request (500)"},
        {{401, R"({"error":"bad key sk-test-provider-key-1234"})"},
         "The AI provider refused the request (401)"},
        {{429, R"({"error":"slow down"})"}, "The AI provider is busy (rate limit, 429)"},
    };
    // Made before the requests, so that what they log is captured. That includes the line handle()
    // writes for a failure with the failure's message in it.
    tavora::test::LogCapture log;
    for (const Case& c : cases) {
        m_provider.answer(c.answer);
        const Reply reply = ai(ada, explain);
        EXPECT_EQ(reply.status, 200) << c.error << reply.body.toStdString();
        EXPECT_EQ(errorOf(reply), QLatin1String(c.error)) << reply.body.toStdString();
        // An error reply must not also carry a result, or the App could show an empty or wrong
        // explanation.
        EXPECT_FALSE(reply.json.contains(QStringLiteral("explanation")));
    }
    EXPECT_FALSE(log.contains(QString::fromLatin1(kProviderKey)));

    // A provider that is not there at all.
    m_provider.close();
    // The stub no longer listens, so this has to stay the last request of the test. It is the
    // ninth by the same user; the failed ones before it were counted too, because admit() runs
    // before the action is tried.
    const Reply unreachable = ai(ada, explain);
    EXPECT_EQ(unreachable.status, 200);
    EXPECT_EQ(errorOf(unreachable), QStringLiteral("The AI provider could not be reached"));
}

// The provider accepts the request and then stays silent, which is a different failure from one
// that cannot be reached and has its own message.
TEST_F(AiProviderTimeoutTest, AProviderThatDoesNotAnswerInTimeIsAnError)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // The last value holds the answer back. Nothing in this test releases it, so only the time
    // limit can end the call.
    m_provider.answer({200, {}, true});
    const Reply reply =
        ai(ada, action("translate", parse(R"({"text":"hola","target_lang":"EN"})")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(errorOf(reply), QStringLiteral("The AI provider did not answer in time"));
}

// Shows that a call waiting for the provider does not block the server: the second request is sent
// and answered while the first is still open.
TEST_F(AiProviderTest, OtherRequestsAreAnsweredWhileTheProviderThinks)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // The answer is prepared but held until release() is called further down.
    m_provider.answerChat(parse(R"({"text":"hello","detected_language":"ES"})"), true);

    // Built by hand because ai() returns a finished reply. Using it here would wait for an answer
    // that is released only after the hint has been checked.
    QNetworkRequest request(
        QUrl(m_backend->publicUrl() + QStringLiteral("/functions/v1/ai-service")));
    for (const auto& [name, value] :
         authHeaders(ada) + Headers{{"Content-Type", "application/json"}}) {
        request.setRawHeader(name, value);
    }
    QNetworkReply* translating =
        m_network.post(request, R"({"action":"translate","text":"hola","target_lang":"EN"})");
    // Without this wait the hint could be answered before the translation had reached the
    // provider, and the test would pass without any overlap.
    ASSERT_TRUE(tavora::test::runUntil([&] { return m_provider.requests().size() == 1; }));

    // The provider has the translation; a hint is answered meanwhile.
    const Reply hint =
        ai(ada, action("smart_hint", parse(R"({"prompt":"?","answer":"Paris","hint_level":"1"})")));
    // A hint is worked out by a rule on the server, so the held provider is not needed. At level 1
    // "Paris" keeps its first letter and shows four underscores for the rest, with the count of
    // words and letters.
    EXPECT_EQ(hint.status, 200);
    EXPECT_EQ(hint.json.value(QStringLiteral("hint")).toString(),
              QStringLiteral("P____ (1 word, 5 letters)"));
    // The check the test is about: the hint has arrived and the translation has not.
    EXPECT_FALSE(translating->isFinished());

    // Only now may the provider answer. The body is read after the reply has finished, as before
    // that it could be incomplete.
    m_provider.release();
    ASSERT_TRUE(tavora::test::runUntil([&] { return translating->isFinished(); }));
    EXPECT_EQ(QJsonDocument::fromJson(translating->readAll())
                  .object()
                  .value(QStringLiteral("text"))
                  .toString(),
              QStringLiteral("hello"));
    // The caller of post() has to dispose of the reply, and deleteLater() leaves that to the event
    // loop, where no signal of the reply is still being handled.
    translating->deleteLater();
}

// Covers the path where the text for the cards comes from an uploaded file, so it goes through
// extraction before the prompt is written.
TEST_F(AiProviderTest, CardsAreMadeFromTheTextOfASentDocument)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // The 61000 letters of the second paragraph make the text too long for one prompt. The
    // sentence about enzymes stands first so that it is in the part that is kept.
    const QByteArray document =
        docx({QStringLiteral("Enzymes speed up reactions."), QString(61000, QLatin1Char('x'))});
    m_provider.answerChat(parse(
        R"({"cards":[{"type":"single","prompt":"What do enzymes do?","answer":"Speed up reactions"}]})"));
    const Reply reply =
        ai(ada,
           action("generate_cards",
                  {{QStringLiteral("docx_base64"), QString::fromLatin1(document.toBase64())},
                   {QStringLiteral("preferences"), parse(R"({"quantity":1,"difficulty":"exam"})")},
                   {QStringLiteral("tier"), QStringLiteral("pro")},
                   {QStringLiteral("image_mode"), QStringLiteral("auto")},
                   {QStringLiteral("audio_mode"), QStringLiteral("none")}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The document is longer than one prompt holds, so the App hears that it was cut.
    EXPECT_TRUE(reply.json.value(QStringLiteral("truncated")).toBool());
    EXPECT_EQ(reply.json.value(QStringLiteral("cards")).toArray().size(), 1);
    const QString prompt = m_provider.requests().last().prompt();
    EXPECT_TRUE(prompt.contains(QStringLiteral("Enzymes speed up reactions.")));
    // The modes decide which extra keys the prompt asks for: "auto" for images brings in
    // "image_prompt", and "none" for audio leaves "audio_note" out.
    EXPECT_TRUE(prompt.contains(QStringLiteral("\"image_prompt\"")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("\"audio_note\"")));
}

// Follows a tool call through two turns. The model asks for a tool, the App receives the call with
// its arguments decoded, runs it and sends the conversation back with the result, and the model
// then finishes in words. The second request carries the whole conversation, since nothing else in
// it refers to the first.
TEST_F(AiProviderTest, AgentConversationGoesBackAndForthThroughTheApp)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // A whole assistant message, not just its text. Per the OpenAI format the arguments are JSON
    // inside a string, so they are escaped here but come out as an object in "input".
    m_provider.answerMessage(parse(
        R"({"role":"assistant","content":"Let me look.","tool_calls":[{"id":"r1","type":"function","function":{"name":"read_set","arguments":"{\"set_name\":\"Biology\"}"}},{"id":"x","type":"function","function":{"name":"launch_rockets","arguments":"{}"}}]})"));
    const Reply first = ai(
        ada,
        action(
            "agent_act",
            parse(
                R"({"message":"Add a card about ATP to Biology","tier":"pro","context":{"name":"Home"},"history":[{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello!"}]})")));
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // Tools the App does not have are left out.
    EXPECT_EQ(first.json.value(QStringLiteral("needs_tool_results")).toArray(),
              QJsonArray{parse(R"({"id":"r1","name":"read_set","input":{"set_name":"Biology"}})")});
    EXPECT_EQ(first.json.value(QStringLiteral("text")).toString(), QStringLiteral("Let me look."));

    // The provider is offered the App's tools as functions, and no JSON mode.
    const QJsonObject firstRequest = m_provider.requests().last().json();
    EXPECT_EQ(m_provider.requests().last().path, "/v1/chat/completions");
    EXPECT_EQ(firstRequest.value(QStringLiteral("model")).toString(), QStringLiteral("chat-model"));
    // The answer may be prose with tool calls beside it, which JSON mode would not allow for.
    EXPECT_FALSE(firstRequest.contains(QStringLiteral("response_format")));
    QStringList offered;
    for (const QJsonValue& tool : firstRequest.value(QStringLiteral("tools")).toArray()) {
        offered.append(tool.toObject()
                           .value(QStringLiteral("function"))
                           .toObject()
                           .value(QStringLiteral("name"))
                           .toString());
    }
    // A sample of names rather than the full list, so that adding a tool does not break the test.
    for (const char* name : {"read_set", "create_card", "move_card", "update_open_note"}) {
        EXPECT_TRUE(offered.contains(QLatin1String(name))) << name;
    }
    const QJsonArray firstMessages = firstRequest.value(QStringLiteral("messages")).toArray();
    // One system message, two from the history and the new message. The system message comes first
    // and mentions the screen named in "context".
    ASSERT_EQ(firstMessages.size(), 4);
    EXPECT_EQ(firstMessages[0].toObject().value(QStringLiteral("role")).toString(),
              QStringLiteral("system"));
    EXPECT_TRUE(firstMessages[0]
                    .toObject()
                    .value(QStringLiteral("content"))
                    .toString()
                    .contains(QStringLiteral("Home")));
    EXPECT_EQ(firstMessages[2], parse(R"({"role":"assistant","content":"Hello!"})"));
    EXPECT_EQ(firstMessages[3],
              parse(R"({"role":"user","content":"Add a card about ATP to Biology"})"));

    // The App sends the conversation back with the tool's result.
    QJsonArray conversation = first.json.value(QStringLiteral("conversation")).toArray();
    // The system message is not handed to the App, so the count is two from the history, the
    // message and the model's answer, which puts the answer at position 3.
    ASSERT_EQ(conversation.size(), 4); // history, message, the model's answer
    // The unknown call is gone from the stored answer too. The OpenAI API expects a tool result
    // for each call in an assistant message, and the App could never supply one for a tool it
    // lacks.
    EXPECT_EQ(
        conversation[3],
        parse(
            R"({"role":"assistant","content":"Let me look.","tool_calls":[{"id":"r1","type":"function","function":{"name":"read_set","arguments":"{\"set_name\":\"Biology\"}"}}]})"));
    // The App's own form of a tool result: a user message with a list of blocks, tied to the call
    // by "tool_use_id".
    conversation.append(parse(
        R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"r1","content":"Set Biology: 3 cards"}]})"));
    m_provider.answerMessage(parse(R"({"role":"assistant","content":"Adding it."})"));
    const Reply second =
        ai(ada, action("agent_act", {{QStringLiteral("tier"), QStringLiteral("pro")},
                                     {QStringLiteral("raw_messages"), conversation}}));
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    // With no tool left to run the key is absent altogether, while "tool_calls" is present and
    // empty.
    EXPECT_FALSE(second.json.contains(QStringLiteral("needs_tool_results")));
    EXPECT_EQ(second.json.value(QStringLiteral("tool_calls")).toArray(), QJsonArray());
    EXPECT_EQ(second.json.value(QStringLiteral("text")).toString(), QStringLiteral("Adding it."));
    const QJsonArray secondMessages =
        m_provider.requests().last().json().value(QStringLiteral("messages")).toArray();
    // The system message is put in front again, then come the four messages of the conversation
    // and the tool result. That shifts the model's answer from position 3 to 4.
    ASSERT_EQ(secondMessages.size(), 6);
    EXPECT_EQ(secondMessages[4], conversation[3]);
    // The block has been turned into the provider's form: role "tool", with "tool_use_id" renamed
    // to "tool_call_id".
    EXPECT_EQ(secondMessages[5],
              parse(R"({"role":"tool","tool_call_id":"r1","content":"Set Biology: 3 cards"})"));
}

// Generated images are written to storage and handed out by address, and recordings are read from
// storage by address. Both directions are tied to the user's own folder.
TEST_F(AiProviderTest, GeneratedImagesAndTranscriptsGoThroughStorage)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwA"
                               "FAAH/iZk9HQAAAABJRU5ErkJggg==");
    // Sent as "b64_json", so the service has bytes to store. An answer with a "url" would be
    // passed on and leave nothing in storage.
    m_provider.answer({200, R"({"data":[{"b64_json":")" + png.toBase64() + R"("}]})"});
    const Reply image =
        ai(ada, action("generate_image", parse(R"({"prompt":"a cell","tier":"pro"})")));
    ASSERT_EQ(image.status, 200) << image.body.toStdString();
    EXPECT_EQ(m_provider.requests().last().path, QByteArray("/v1/images/generations"));
    EXPECT_EQ(m_provider.requests().last().json().value(QStringLiteral("model")).toString(),
              QStringLiteral("image-model"));
    const QString address = image.json.value(QStringLiteral("image_url")).toString();
    // Only the part up to the user's folder can be compared, because the file name ends in a
    // random id.
    EXPECT_TRUE(address.contains(QStringLiteral("/storage/v1/object/public/flashcard-images/") +
                                 ada.id + QLatin1Char('/')))
        << address.toStdString();
    // Sent without auth headers, since the address is a public one. The bytes and the type must
    // come back as they were stored.
    const Reply stored = send("GET", pathOf(address));
    EXPECT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body, png);
    EXPECT_EQ(stored.headers.value("content-type"), QByteArray("image/png"));

    // A recording the App uploaded to the user's own folder.
    const QString key = QStringLiteral("lecture-transcriptions/%1/lecture.m4a").arg(ada.id);
    // The folder has to be the caller's id, or the transcription below would be refused. Uploading
    // first matters too, as an object that does not exist gives 404.
    const Reply upload = send("POST", QStringLiteral("/storage/v1/object/") + key, "recorded-sound",
                              authHeaders(ada) + Headers{{"Content-Type", "audio/m4a"}});
    ASSERT_EQ(upload.status, 200) << upload.body.toStdString();
    // The spaces around the text are part of the test: the transcript is expected without them.
    m_provider.answer({200, R"({"text":" Today we talk about cells. "})"});
    const QString recording =
        m_backend->publicUrl() + QStringLiteral("/storage/v1/object/public/") + key;
    const Reply transcript =
        ai(ada, action("start_transcription", {{QStringLiteral("audio_url"), recording}}));
    ASSERT_EQ(transcript.status, 200) << transcript.body.toStdString();
    EXPECT_EQ(transcript.json.value(QStringLiteral("transcript")).toString(),
              QStringLiteral("Today we talk about cells."));
    const StubProvider::Request sent = m_provider.requests().last();
    EXPECT_EQ(sent.path, QByteArray("/v1/audio/transcriptions"));
    EXPECT_TRUE(sent.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(sent.body.contains("recorded-sound"));
    EXPECT_TRUE(sent.body.contains("speech-model"));
    // The name sent to the provider is the last part of the storage key, without the user's
    // folder.
    EXPECT_TRUE(sent.body.contains("filename=\"lecture.m4a\""));

    // Another user's recording, or an address elsewhere, is not read.
    const RestUser bob = userNamed(QStringLiteral("bob"));
    // Taken before the refused requests and compared at the end, which proves that neither of them
    // reached the provider.
    const int asked = int(m_provider.requests().size());
    // The two are refused for different reasons: the first is a stored recording in another user's
    // folder, the second has no storage path in it at all. The message is the same for both.
    for (const QString& elsewhere : {recording, QStringLiteral("http://example.org/talk.mp3")}) {
        const Reply refused =
            ai(bob, action("start_transcription", {{QStringLiteral("audio_url"), elsewhere}}));
        EXPECT_EQ(refused.status, 400) << refused.body.toStdString();
        EXPECT_EQ(errorOf(refused),
                  QStringLiteral("The recording is not one stored on this server"));
    }
    EXPECT_EQ(m_provider.requests().size(), asked);
}

} // namespace
} // namespace tavora::backend::test
