/*
 * Checks AiService against a stubbed server function: the exact request bodies it sends, how it
 * reads replies, and which error texts, consent rules, time limits and tiers it applies. A test
 * usually sets the stub's reply, awaits a service call, then looks at the returned optional
 * together with lastError(), because an empty optional alone does not tell a failure from an empty
 * answer. Table tests run their rows in order through one service, so the recorded bodies and the
 * last error carry over from row to row. Only the friendlyError() and isRomanceLang() tests call
 * static functions and need no fixture.
 */
#include "src/shared/services/ai_service.h"

#include "src/shared/services/ai_service_fixture.h"

namespace tavora::test {
namespace {

using namespace std::chrono_literals;

// These literals are compared whole, so a change of wording in the service has to be made here as
// well. This one is the fallback: unreadable bodies, values of the wrong type, timeouts and
// unmatched failures all expect it.
const QString kUnavailable =
    QStringLiteral("The AI service is temporarily unavailable. Please try again.");
const QString kBusy =
    QStringLiteral("Mirel is busy right now. Please wait a moment and try again.");
const QString kSessionExpired = QStringLiteral("Your session has expired. Please sign in again.");
const QString kNoConnection =
    QStringLiteral("I couldn't reach the server — check your connection.");
// Expected only when a 200 reply holds JSON null. An empty body, plain text or an array expects
// kUnavailable instead.
const QString kEmptyResponse =
    QStringLiteral("The AI service returned an empty response. Please try again.");
const QString kNotSetUp = QStringLiteral("AI isn't set up on this server yet.");
// Belongs to calls that are stopped before a request goes out, so no server reply leads to it
// here.
const QString kConsentRefused = QStringLiteral("AI data sharing is disabled in Settings.");

// The key order index, prompt, answer matters, because the fact_check row compares the sent body
// as text.
Json card(int index, const char* prompt, const char* answer)
{
    return Json{{"index", index}, {"prompt", prompt}, {"answer", answer}};
}

// Compares the body as raw text rather than as parsed JSON, so a moved key, an extra key or a
// number sent where text is expected makes the row fail.
TEST_F(AiServiceStubTest, EveryActionSendsItsFieldsInOrderAfterTheAction)
{
    using Call = std::function<void(AiService&)>;
    struct Row {
        const char* name;
        // Awaits its own task and drops the result, since only what was sent counts here.
        Call call;
        const char* body;
    };
    // Difficulty, tier, image mode and audio mode differ from what the defaults row sends ("exam",
    // "pro", "auto", "none"), so a value that is not copied from the options shows up in the body.
    // The assignments are in another order than the body, whose order is the service's own.
    GenerateCardsOptions everything;
    everything.addMnemonics = true;
    everything.audioMode = QStringLiteral("tts");
    everything.difficulty = QStringLiteral("intro");
    everything.docxBase64 = QStringLiteral("UEsD");
    everything.imageMode = QStringLiteral("none");
    everything.isPdf = true;
    everything.isPptx = true;
    everything.preferencesText = QStringLiteral("Short answers");
    everything.subjectContext = QStringLiteral("Biology");
    everything.tier = QStringLiteral("scholar");
    ChatRagOptions chatOptions;
    chatOptions.history = {{"user", "Hi"}, {"assistant", "Hello!"}};
    chatOptions.generalMode = true;
    chatOptions.attachments = {{"notes.txt", "Cells divide."}};
    AgentActRequest first;
    first.contextName = QStringLiteral("Biology");
    first.tier = QStringLiteral("pro");
    first.message = QStringLiteral("Make a set");
    first.history = {{"user", "Earlier"}};
    first.attachments = {{"a.md", "# A"}};
    // A follow-up has raw messages in place of a message. Its expected body goes straight from
    // tier to raw_messages, with no empty message, context, history or attachments keys.
    AgentActRequest followUp;
    followUp.tier = QStringLiteral("pro");
    followUp.rawMessages = QList<Json>{Json{{"role", "user"}, {"content", Json::array()}}};

    // Optional input that is absent leaves its key out: text given as std::nullopt, a null user
    // answer, an empty context list, or false for high accuracy. The chat card list is different
    // and is sent even when empty, as "cards":[]. Text goes out unchanged, so "Hola " keeps its
    // trailing space.
    const Row rows[] = {
        {"cards, defaults",
         [](AiService& s) { await(s.generateCards(25, QStringLiteral("Notes"))); },
         R"({"action":"generate_cards","text":"Notes","preferences":{"quantity":25,"difficulty":"exam"},"tier":"pro","image_mode":"auto","audio_mode":"none"})"},
        {"cards, every option",
         [&](AiService& s) { await(s.generateCards(5, std::nullopt, everything)); },
         R"({"action":"generate_cards","docx_base64":"UEsD","preferences":{"quantity":5,"difficulty":"intro","subject_context":"Biology"},"tier":"scholar","image_mode":"none","audio_mode":"tts","preferences_text":"Short answers","add_mnemonics":true,"is_pptx":true,"is_pdf":true})"},
        {"image", [](AiService& s) { await(s.generateImage("A cell", "pro")); },
         R"({"action":"generate_image","prompt":"A cell","tier":"pro"})"},
        {"pronunciation", [](AiService& s) { await(s.generatePronunciation("Hola ", "standard")); },
         R"({"action":"generate_pronunciation","text":"Hola ","tier":"standard"})"},
        {"insight",
         [](AiService& s) {
             // The keys are deliberately not in alphabetical order; the body must repeat them as
             // given, which holds only while Json keeps insertion order.
             await(s.sessionInsight(Json{{"total_cards", 10}, {"perfect", 7}, {"deck", "Bio"}}));
         },
         R"({"action":"session_insights","stats":{"total_cards":10,"perfect":7,"deck":"Bio"}})"},
        {"explain with an answer",
         [](AiService& s) { await(s.explainCard("Q", "A", "pro", QStringLiteral("B"))); },
         R"({"action":"explain_card","prompt":"Q","answer":"A","user_answer":"B","tier":"pro"})"},
        {"explain, empty answer",
         [](AiService& s) { await(s.explainCard("Q", "A", "pro", QString())); },
         R"({"action":"explain_card","prompt":"Q","answer":"A","tier":"pro"})"},
        {"mnemonic", [](AiService& s) { await(s.findMnemonic("Q", "A", "pro-latin")); },
         R"({"action":"find_mnemonic","prompt":"Q","answer":"A","tier":"pro-latin"})"},
        {"hint, level as text", [](AiService& s) { await(s.smartHint("Q", "A", 2)); },
         R"({"action":"smart_hint","prompt":"Q","answer":"A","hint_level":"2"})"},
        {"hint, saved hints",
         [](AiService& s) {
             // The level is passed as the number 3 but expected as the text "3" in the body.
             await(s.smartHint("Q", "A", 3, {"h1", "h2"}));
         },
         R"({"action":"smart_hint","prompt":"Q","answer":"A","hint_level":"3","saved_hints":["h1","h2"]})"},
        {"grade", [](AiService& s) { await(s.gradeAnswer("Q", "Paris", "paris")); },
         R"({"action":"grade_answer","prompt":"Q","expected_answer":"Paris","user_answer":"paris"})"},
        {"chat, plain",
         [](AiService& s) {
             await(s.chatRag("Why?", {{"Q", "A"}}, "pro"));
         },
         R"({"action":"chat_rag","message":"Why?","cards":[{"prompt":"Q","answer":"A"}],"tier":"pro"})"},
        {"chat, everything",
         [&](AiService& s) { await(s.chatRag("Why?", {}, "pro", chatOptions)); },
         R"({"action":"chat_rag","message":"Why?","cards":[],"tier":"pro","history":[{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello!"}],"general_mode":true,"attachments":[{"name":"notes.txt","content":"Cells divide."}]})"},
        {"duplicates",
         [](AiService& s) {
             // Two cards are the fewest that cause a request. A single card is answered locally,
             // and the count check in the loop below would then fail.
             await(s.findDuplicates({Json{{"id", "c1"}, {"prompt", "Q1"}, {"answer", "A1"}},
                                     Json{{"id", "c2"}, {"prompt", "Q2"}, {"answer", "A2"}}}));
         },
         R"({"action":"find_duplicates","cards":[{"id":"c1","prompt":"Q1","answer":"A1"},{"id":"c2","prompt":"Q2","answer":"A2"}]})"},
        {"image reading",
         [](AiService& s) { await(s.understandImage("iVBO", "image/png", "ocr", "standard")); },
         R"({"action":"understand_image","image_base64":"iVBO","mime_type":"image/png","tier":"standard","purpose":"ocr"})"},
        {"fact check", [](AiService& s) { await(s.factCheckCards({card(3, "Q", "A")})); },
         R"({"action":"fact_check","cards":[{"index":3,"prompt":"Q","answer":"A"}]})"},
        {"text extraction", [](AiService& s) { await(s.extractText("JVBE", "pdf")); },
         R"({"action":"extract_text","file_base64":"JVBE","kind":"pdf"})"},
        {"distractors, alone", [](AiService& s) { await(s.generateDistractors("Q", "A", {})); },
         R"({"action":"generate_distractors","prompt":"Q","answer":"A"})"},
        {"distractors, context",
         [](AiService& s) { await(s.generateDistractors("Q", "A", {"Q2: A2"})); },
         R"({"action":"generate_distractors","prompt":"Q","answer":"A","context_cards":["Q2: A2"]})"},
        {"transcription", [](AiService& s) { await(s.transcribeAudio("https://x/a.m4a", false)); },
         R"({"action":"start_transcription","audio_url":"https://x/a.m4a"})"},
        {"transcription, accurate",
         [](AiService& s) { await(s.transcribeAudio("https://x/a.m4a", true)); },
         R"({"action":"start_transcription","audio_url":"https://x/a.m4a","high_accuracy":true})"},
        {"agent, first", [&](AiService& s) { await(s.agentAct(first)); },
         R"({"action":"agent_act","message":"Make a set","tier":"pro","context":{"name":"Biology"},"history":[{"role":"user","content":"Earlier"}],"attachments":[{"name":"a.md","content":"# A"}]})"},
        {"agent, follow-up", [&](AiService& s) { await(s.agentAct(followUp)); },
         R"({"action":"agent_act","tier":"pro","raw_messages":[{"role":"user","content":[]}]})"},
    };
    for (const Row& row : rows) {
        // Measuring from the current size shows a call that sent nothing or sent twice, without
        // clearing the record between rows.
        const qsizetype before = function.bodies().size();
        row.call(service);
        // Has to stop the test on failure: if nothing was sent, lastBody() would still be the
        // previous row's body and the comparison would mislead.
        ASSERT_EQ(function.bodies().size(), before + 1) << row.name;
        EXPECT_EQ(function.lastBody().toStdString(), std::string(row.body)) << row.name;
    }
}

// Of the four entries two survive, in their original order. The bare string is no object and Q1
// has an empty answer; both are skipped without failing the call.
TEST_F(AiServiceStubTest, CardsAreReadLeavingOutWhatIsNoCard)
{
    // The explicit null under "error" is part of the case: it must count as no error.
    function.replyJson(Json::parse(R"({"error": null, "cards": [
        "not a card",
        {"prompt": "Q1", "answer": ""},
        {"prompt": "Q2", "answer": "A2"},
        {"type": "mcq", "prompt": "Q3", "answer": "A3", "options": ["A3", "B"],
         "image_prompt": "a cell", "diagram": {"kind": "flow", "nodes": [1]}, "audio_note": "slow"}
    ]})"));
    const auto result = await(service.generateCards(3, QStringLiteral("text")));
    ASSERT_TRUE(result);
    EXPECT_EQ(service.lastError(), std::nullopt);
    EXPECT_FALSE(result->truncated);
    ASSERT_EQ(result->cards.size(), 2);
    const GeneratedCard& plain = result->cards[0];
    // The Q2 entry has no "type" key, so "single" is the default being checked.
    EXPECT_EQ(plain.type, "single");
    EXPECT_EQ(plain.prompt, "Q2");
    EXPECT_FALSE(plain.options || plain.imagePrompt || plain.diagram || plain.audioNote);
    const GeneratedCard& full = result->cards[1];
    EXPECT_EQ(full.type, "mcq");
    EXPECT_EQ(full.options, QStringList({"A3", "B"}));
    EXPECT_EQ(full.imagePrompt, QStringLiteral("a cell"));
    // The diagram stays free-form JSON, so it is compared through its dumped text, which covers
    // the nested array and the key order too.
    EXPECT_EQ(dumpJson(*full.diagram), R"({"kind":"flow","nodes":[1]})");
    EXPECT_EQ(full.audioNote, QStringLiteral("slow"));

    // Without a "cards" key the call still succeeds, with an empty list instead of std::nullopt,
    // and the truncated flag is read on its own.
    function.replyJson(Json{{"truncated", true}});
    const auto none = await(service.generateCards(3, QStringLiteral("text")));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->cards.isEmpty());
    EXPECT_TRUE(none->truncated);
}

// An empty object is a valid reply whose fields all take their defaults, unlike JSON null, which
// is a failure.
TEST_F(AiServiceStubTest, ResultsTakeTheirDefaultsForMissingKeys)
{
    function.replyJson(Json::object());
    const auto explain = await(service.explainCard("Q", "A", "pro", std::nullopt));
    ASSERT_TRUE(explain);
    EXPECT_TRUE(explain->explanation.isEmpty() && explain->commonMisconception.isEmpty() &&
                explain->memoryTip.isEmpty());
    const auto mnemonic = await(service.findMnemonic("Q", "A", "pro"));
    ASSERT_TRUE(mnemonic);
    EXPECT_EQ(mnemonic->quality, "neutral");
    EXPECT_FALSE(mnemonic->imagePrompt);
    const auto grade = await(service.gradeAnswer("Q", "A", "B"));
    ASSERT_TRUE(grade);
    // A missing grade must not give credit, so both the grade and the rating fall to their lowest
    // value.
    EXPECT_EQ(grade->grade, AiGrade::incorrect);
    EXPECT_EQ(grade->rating, "Bad");
    // Two empty objects are enough to get past the local answer for short lists. Comparing the
    // optional with an empty list passes only if the optional holds a value, so a failed call
    // would not slip through.
    EXPECT_EQ(await(service.findDuplicates({Json::object(), Json::object()})),
              QList<DuplicatePair>());
    EXPECT_EQ(await(service.factCheckCards({card(0, "Q", "A")})), QList<FactCheckCardResult>());

    // Repeats the calls with the keys filled in, which proves that the empty values above came
    // from missing keys and not from keys the service does not read.
    function.replyJson(Json{
        {"explanation", "Because"}, {"common_misconception", "Not so"}, {"memory_tip", "Rhyme"}});
    const auto explained = await(service.explainCard("Q", "A", "pro", std::nullopt));
    EXPECT_EQ(explained->explanation, "Because");
    EXPECT_EQ(explained->commonMisconception, "Not so");
    EXPECT_EQ(explained->memoryTip, "Rhyme");
    function.replyJson(Json{{"mnemonic", "ROY G BIV"},
                            {"quality", "strong"},
                            {"quality_note", "vivid"},
                            {"image_prompt", "a rainbow"}});
    const auto remembered = await(service.findMnemonic("Q", "A", "pro"));
    EXPECT_EQ(remembered->mnemonic, "ROY G BIV");
    EXPECT_EQ(remembered->quality, "strong");
    EXPECT_EQ(remembered->qualityNote, "vivid");
    EXPECT_EQ(remembered->imagePrompt, QStringLiteral("a rainbow"));
}

// Only the exact lower-case words count. "Correct" with a capital ends as incorrect, just like an
// unknown word.
TEST_F(AiServiceStubTest, GradesCompareExactly)
{
    struct Row {
        const char* grade;
        AiGrade expected;
    };
    for (const Row& row : {Row{"correct", AiGrade::correct}, Row{"partial", AiGrade::partial},
                           Row{"Correct", AiGrade::incorrect}, Row{"wrong", AiGrade::incorrect}}) {
        // Feedback and rating are the same in each row, so the grade text alone decides the
        // outcome. "Good" is expected even beside an incorrect grade, which shows that the rating
        // is not derived from the grade.
        function.replyJson(Json{{"grade", row.grade}, {"feedback", "ok"}, {"rating", "Good"}});
        const auto result = await(service.gradeAnswer("Q", "A", "B"));
        ASSERT_TRUE(result) << row.grade;
        EXPECT_EQ(result->grade, row.expected) << row.grade;
        EXPECT_EQ(result->feedback, "ok");
        EXPECT_EQ(result->rating, "Good");
    }
}

// Indexes are positions in the list that was sent. With three cards 0 to 2 are valid, so 3 and -1
// drop their pairs, as does an index that is missing or null; two of the eight entries remain.
TEST_F(AiServiceStubTest, DuplicatePairsMustNameTwoCardsThatWereSent)
{
    // A missing index must not fall back to 0: the entry with only "indexB": 1 would then look
    // like a proper pair of cards 0 and 1.
    function.replyJson(Json::parse(R"({"duplicates": [
        {"indexA": 0, "indexB": 2, "similarity": 0.93},
        {"indexA": 1, "indexB": 2, "similarity": 1, "category": "similar"},
        "noise",
        {"indexB": 1, "similarity": 0.9},
        {"indexA": 0, "similarity": 0.9},
        {"indexA": 0, "indexB": null, "similarity": 0.9},
        {"indexA": 3, "indexB": 1, "similarity": 0.9},
        {"indexA": -1, "indexB": 1, "similarity": 0.9}
    ]})"));
    // The cards need no prompt or answer here, since only the length of the list decides which
    // indexes are valid.
    const QList<Json> sent = {Json{{"id", "a"}}, Json{{"id", "b"}}, Json{{"id", "c"}}};
    const auto pairs = await(service.findDuplicates(sent));
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 2);
    EXPECT_EQ((*pairs)[0].indexA, 0);
    EXPECT_EQ((*pairs)[0].indexB, 2);
    EXPECT_DOUBLE_EQ((*pairs)[0].similarity, 0.93);
    // The first entry names no category, so this is the default; the second one brings its own.
    EXPECT_EQ((*pairs)[0].category, "duplicate");
    // The reply holds the integer 1, so a whole number must be accepted where a real one is
    // expected.
    EXPECT_DOUBLE_EQ((*pairs)[1].similarity, 1.0);
    EXPECT_EQ((*pairs)[1].category, "similar");
}

// An entry without a usable verdict is kept and marked unverified instead of being dropped, so its
// card cannot pass for a checked one. Only the bare 7 disappears, leaving four of five entries.
TEST_F(AiServiceStubTest, AFactCheckWithoutAVerdictIsNotCorrect)
{
    function.replyJson(Json::parse(R"({"results": [
        {"index": 0, "verdict": "correct"},
        {"index": 1, "verdict": "incorrect", "note": "It is 8"},
        {"index": 2},
        {"index": 3, "verdict": null},
        7
    ]})"));
    const auto results = await(service.factCheckCards(
        {card(0, "Q", "A"), card(1, "Q", "A"), card(2, "Q", "A"), card(3, "Q", "A")}));
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 4);
    EXPECT_EQ((*results)[0].verdict, "correct");
    EXPECT_EQ((*results)[1].verdict, "incorrect");
    EXPECT_EQ((*results)[1].note, "It is 8");
    // Entry 2 lacks the key and entry 3 has an explicit null; both must end the same way. The
    // EXPECT_NE would still fail if kUnverified itself were ever changed to "correct", which the
    // line before it would accept.
    for (int i : {2, 3}) {
        EXPECT_EQ((*results)[i].index, i);
        EXPECT_EQ((*results)[i].verdict, QString::fromLatin1(FactCheckCardResult::kUnverified));
        EXPECT_NE((*results)[i].verdict, "correct");
    }
}

// Empty content gives std::nullopt with no last error. That pairing is how a caller tells "nothing
// came back" from a failure, which sets a text.
TEST_F(AiServiceStubTest, EmptyTextsAndListsAreNoResultButNoFailure)
{
    // One reply serves all the calls below, because each action reads its own key and ignores the
    // others.
    function.replyJson(Json{{"image_url", ""},
                            {"audio_url", ""},
                            {"insight", ""},
                            {"hint", ""},
                            {"response", ""},
                            {"content", ""},
                            {"text", ""},
                            {"transcript", ""},
                            {"distractors", Json::array()}});
    EXPECT_EQ(await(service.generateImage("p", "pro")), std::nullopt);
    EXPECT_EQ(service.lastError(), std::nullopt);
    EXPECT_EQ(await(service.generatePronunciation("p", "pro")), std::nullopt);
    EXPECT_EQ(await(service.sessionInsight(Json::object())), std::nullopt);
    EXPECT_EQ(await(service.smartHint("Q", "A", 1)), std::nullopt);
    EXPECT_EQ(await(service.chatRag("m", {}, "pro")), std::nullopt);
    EXPECT_EQ(await(service.understandImage("i", "image/png", "ocr", "pro")), std::nullopt);
    EXPECT_EQ(await(service.extractText("f", "docx")), std::nullopt);
    EXPECT_EQ(await(service.transcribeAudio("u", false)), std::nullopt);
    EXPECT_EQ(await(service.generateDistractors("Q", "A", {})), std::nullopt);
    EXPECT_EQ(service.lastError(), std::nullopt);

    // Fills four of the keys to show that the empty results above came from the empty values and
    // not from a wrong key name.
    function.replyJson(Json{{"image_url", "https://img/1.png"},
                            {"hint", "Starts with P"},
                            {"response", "Because."},
                            {"distractors", {"B", "C"}}});
    EXPECT_EQ(await(service.generateImage("p", "pro")), QStringLiteral("https://img/1.png"));
    EXPECT_EQ(await(service.smartHint("Q", "A", 1)), QStringLiteral("Starts with P"));
    EXPECT_EQ(await(service.chatRag("m", {}, "pro")), QStringLiteral("Because."));
    EXPECT_EQ(await(service.generateDistractors("Q", "A", {})), QStringList({"B", "C"}));
}

TEST_F(AiServiceStubTest, AgentRepliesAreRead)
{
    // The second tool call is an empty object and the conversation contains a plain number.
    // Neither is filtered out: the call is kept with an empty name and an empty input object, and
    // the conversation keeps both of its elements.
    function.replyJson(Json::parse(R"({
        "text": "Reading first",
        "tool_calls": [{"name": "create_set", "input": {"name": "Cells"}}, {}],
        "needs_tool_results": [{"id": "t1", "name": "read_set", "input": {"set_name": "Bio"}}],
        "conversation": [{"role": "assistant", "content": "x"}, 3]
    })"));
    AgentActRequest request;
    request.tier = QStringLiteral("pro");
    request.message = QStringLiteral("Go");
    const auto reply = await(service.agentAct(request));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, QStringLiteral("Reading first"));
    ASSERT_EQ(reply->toolCalls.size(), 2);
    EXPECT_EQ(reply->toolCalls[0].name, "create_set");
    EXPECT_EQ(dumpJson(reply->toolCalls[0].input), R"({"name":"Cells"})");
    EXPECT_EQ(reply->toolCalls[1].name, "");
    EXPECT_EQ(reply->toolCalls[1].input, Json::object());
    ASSERT_TRUE(reply->needsToolResults);
    ASSERT_EQ(reply->needsToolResults->size(), 1);
    EXPECT_EQ((*reply->needsToolResults)[0].id, "t1");
    EXPECT_EQ((*reply->needsToolResults)[0].name, "read_set");
    ASSERT_TRUE(reply->conversation);
    EXPECT_EQ(reply->conversation->size(), 2);

    // Null under "needs_tool_results" must read the same as a missing key. The missing tool calls
    // give an empty list, whereas the missing conversation gives no value at all.
    function.replyJson(Json{{"text", "Done"}, {"needs_tool_results", nullptr}});
    const auto final = await(service.agentAct(request));
    ASSERT_TRUE(final);
    EXPECT_FALSE(final->needsToolResults);
    EXPECT_FALSE(final->conversation);
    EXPECT_TRUE(final->toolCalls.isEmpty());
}

// Draws the line between skipping and failing. A stray string among cards or duplicates is
// skipped, but a field that is present with the wrong type discards the whole reply, even if the
// rest of it could be read.
TEST_F(AiServiceStubTest, AValueOfTheWrongTypeFailsTheWholeCall)
{
    using Call = std::function<bool(AiService&)>; // true when a result came back
    struct Row {
        const char* name;
        const char* reply;
        Call call;
    };
    // The index 1.0 is refused although its value is whole, while a similarity of 1 is accepted as
    // a real number. A text entry under needs_tool_results also fails the call, unlike a text
    // entry among cards.
    const Row rows[] = {
        {"truncated as text", R"({"cards": [], "truncated": "yes"})",
         [](AiService& s) { return bool(await(s.generateCards(1, QStringLiteral("t")))); }},
        {"cards as object", R"({"cards": {"prompt": "Q"}})",
         [](AiService& s) { return bool(await(s.generateCards(1, QStringLiteral("t")))); }},
        {"option as number", R"({"cards": [{"prompt": "Q", "answer": "A", "options": [1]}]})",
         [](AiService& s) { return bool(await(s.generateCards(1, QStringLiteral("t")))); }},
        {"image address as number", R"({"image_url": 5})",
         [](AiService& s) { return bool(await(s.generateImage("p", "pro"))); }},
        {"similarity as text",
         R"({"duplicates": [{"indexA": 0, "indexB": 1, "similarity": "high"}]})",
         [](AiService& s) {
             // Two cards are sent so that indexes 0 and 1 are valid. Otherwise the pair would be
             // dropped, the call would succeed with an empty list, and the similarity would not be
             // what is tested.
             return bool(await(s.findDuplicates({Json::object(), Json::object()})));
         }},
        {"index as real", R"({"results": [{"index": 1.0}]})",
         [](AiService& s) { return bool(await(s.factCheckCards({card(1, "Q", "A")}))); }},
        {"tool calls as object", R"({"tool_calls": {}})",
         [](AiService& s) { return bool(await(s.agentAct({.tier = "pro"}))); }},
        {"pending call as text", R"({"needs_tool_results": ["read_set"]})",
         [](AiService& s) { return bool(await(s.agentAct({.tier = "pro"}))); }},
    };
    for (const Row& row : rows) {
        function.reply(200, row.reply);
        // A fresh capture for each row makes the count below mean one log line per failure, which
        // also catches a failure logged twice.
        LogCapture log;
        EXPECT_FALSE(row.call(service)) << row.name;
        EXPECT_EQ(service.lastError(), kUnavailable) << row.name;
        EXPECT_EQ(log.lines().size(), 1) << row.name;
    }
}

// Covers the way from a raw reply to the text shown, including failures that arrive with status
// 200.
TEST_F(AiServiceStubTest, EachFailureEndsInItsOwnText)
{
    struct Row {
        int status;
        const char* body;
        QString expected;
    };
    // An "error" value decides even under status 200, whether it is text or an object with a
    // status. With an empty body the status alone must do, as for 403. The "connection refused,
    // then 401" row fits two texts and expects the connection one.
    const Row rows[] = {
        {200, "null", kEmptyResponse},
        {200, "", kUnavailable},
        {200, "Internal hiccup", kUnavailable},
        {200, "[1,2]", kUnavailable},
        {200, R"({"error": {"status": 429}})", kBusy},
        {200, R"({"error": "rate limit exceeded"})", kBusy},
        {200, R"({"error": "AI is not configured on this server"})", kNotSetUp},
        {200, R"({"error": "JWT expired"})", kSessionExpired},
        {200, R"({"error": "connection refused, then 401"})", kNoConnection},
        {429, R"({"error": "Too many requests"})", kBusy},
        {401, R"({"msg": "Invalid token"})", kSessionExpired},
        {403, "", kSessionExpired},
        {500, "{}", kUnavailable},
        {501, R"({"error": "not_implemented"})", kUnavailable},
    };
    for (const Row& row : rows) {
        // The message prints status and body together because many rows share status 200 and could
        // not be told apart by it.
        function.reply(row.status, row.body);
        EXPECT_EQ(await(service.explainCard("Q", "A", "pro", std::nullopt)), std::nullopt)
            << row.status << " " << row.body;
        EXPECT_EQ(service.lastError(), row.expected) << row.status << " " << row.body;
    }

    // Stands for a request that got no HTTP reply at all, so the text has to come from the wording
    // of the failure rather than from a status.
    function.failWith(
        QStringLiteral("The backend could not be reached: Host ai.invalid not found"));
    EXPECT_EQ(await(service.smartHint("Q", "A", 1)), std::nullopt);
    EXPECT_EQ(service.lastError(), kNoConnection);

    // The next call starts clean and a success leaves no text behind.
    function.replyJson(Json{{"error", nullptr}, {"hint", "P…"}});
    EXPECT_EQ(await(service.smartHint("Q", "A", 1)), QStringLiteral("P…"));
    EXPECT_EQ(service.lastError(), std::nullopt);
}

// The log keeps two kinds apart: "server error" for an error named inside the reply, and plain
// "error" with the status for a failed HTTP request.
TEST_F(AiServiceStubTest, FailuresAreLoggedByActionAndKind)
{
    LogCapture log;
    function.replyJson(Json{{"error", "quota gone"}});
    await(service.findMnemonic("Q", "A", "pro"));
    EXPECT_TRUE(log.contains(QStringLiteral("AiService.find_mnemonic server error: quota gone")));
    // The detail comes from the "message" key this time, and it has to appear after the status in
    // the log line.
    function.reply(502, R"({"message": "bad gateway"})");
    await(service.findMnemonic("Q", "A", "pro"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("AiService.find_mnemonic error: HTTP 502: bad gateway")));
}

// The order of the rules shows in "Connection refused (401)": it contains a session code too, but
// the connection rule is tried first. "Rate Limit reached" shows that case does not matter, and
// the empty text falls through to kUnavailable.
TEST(AiFriendlyErrorTest, TheFirstMatchingRuleWins)
{
    struct Row {
        const char* failure;
        QString expected;
    };
    const Row rows[] = {
        {"SocketException: Connection reset", kNoConnection},
        {"Failed host lookup: 'x'", kNoConnection},
        {"Connection refused (401)", kNoConnection},
        {"Network is unreachable", kNoConnection},
        {"The backend could not be reached: Host x not found", kNoConnection},
        {"HTTP 401: no", kSessionExpired},
        {"status 403", kSessionExpired},
        {"invalid JWT: expired", kSessionExpired},
        {"{\"code\":429}", kBusy},
        {"Rate Limit reached", kBusy},
        {"AI is not configured on this server", kNotSetUp},
        {"Transcription is not configured on this server", kNotSetUp},
        {"HTTP 500: boom", kUnavailable},
        {"", kUnavailable},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AiService::friendlyError(QString::fromUtf8(row.failure)), row.expected)
            << row.failure;
}

// Undecided must block just as declined does, so a user who has not been asked yet sends nothing.
TEST_F(AiServiceStubTest, WithoutConsentNothingIsSent)
{
    for (const AiDataConsentChoice choice :
         {AiDataConsentChoice::undecided, AiDataConsentChoice::declined}) {
        await(consent.setChoice(choice));
        // Created anew for each choice, so that the line logged for undecided cannot satisfy the
        // check for declined.
        LogCapture log;
        EXPECT_EQ(await(service.explainCard("Q", "A", "pro", std::nullopt)), std::nullopt);
        EXPECT_EQ(await(service.generateCards(3, QStringLiteral("t"))), std::nullopt);
        EXPECT_EQ(service.lastError(), kConsentRefused);
        EXPECT_TRUE(function.bodies().isEmpty());
        EXPECT_TRUE(log.contains(
            QStringLiteral("AiService.explain_card blocked: AI data sharing is not allowed")));
    }
    // After consent the same service works at once. Exactly one recorded body shows that the four
    // refused calls were not held back and sent later.
    await(consent.allow());
    function.replyJson(Json{{"hint", "H"}});
    EXPECT_EQ(await(service.smartHint("Q", "A", 1)), QStringLiteral("H"));
    EXPECT_EQ(function.bodies().size(), 1);
}

// One card cannot form a pair and an empty list has nothing to check, so both calls return an
// empty list without a request.
TEST_F(AiServiceStubTest, ShortListsAnswerAtOnceAndLeaveTheLastErrorAlone)
{
    // Provokes a failure first, so that lastError() has a known text which the short calls would
    // visibly clear or replace.
    function.reply(500, "{}");
    await(service.explainCard("Q", "A", "pro", std::nullopt));
    ASSERT_EQ(service.lastError(), kUnavailable);
    const qsizetype sent = function.bodies().size();

    EXPECT_EQ(await(service.findDuplicates({Json{{"id", "only"}}})), QList<DuplicatePair>());
    EXPECT_EQ(await(service.factCheckCards({})), QList<FactCheckCardResult>());
    EXPECT_EQ(function.bodies().size(), sent);
    // The old failure is still there after two successful results, so lastError() says something
    // about a call only if that call really went to the server.
    EXPECT_EQ(service.lastError(), kUnavailable);
}

TEST_F(AiServiceStubTest, ACallWithoutAnAnswerEndsAtItsTimeLimit)
{
    function.setSilent(true);
    struct Row {
        const char* action;
        // Returns the task instead of awaiting it, because the test has to move the clock while
        // the call is still waiting.
        std::function<QCoro::Task<bool>(AiService&)> call; // true when a result came back
        std::chrono::seconds limit;
    };
    // Reduces tasks with different result types to Task<bool>, so they fit in one table. The task
    // is taken by value and moved, which keeps it alive inside the coroutine while it is
    // suspended.
    const auto has = [](auto task) -> QCoro::Task<bool> {
        co_return bool(co_await std::move(task));
    };
    const Row rows[] = {
        {"generate_cards",
         [&](AiService& s) { return has(s.generateCards(9, QStringLiteral("t"))); },
         AiService::kLongLimit},
        {"start_transcription", [&](AiService& s) { return has(s.transcribeAudio("u", true)); },
         AiService::kLongLimit},
        {"generate_image", [&](AiService& s) { return has(s.generateImage("p", "pro")); },
         AiService::kLongLimit},
        {"explain_card",
         [&](AiService& s) { return has(s.explainCard("Q", "A", "pro", std::nullopt)); },
         AiService::kShortLimit},
        {"agent_act", [&](AiService& s) { return has(s.agentAct({.tier = "pro"})); },
         AiService::kShortLimit},
    };
    // If the two limits were equal, the table could not show which actions get the longer one.
    static_assert(AiService::kShortLimit < AiService::kLongLimit);
    for (const Row& row : rows) {
        EXPECT_EQ(AiService::timeLimit(QString::fromLatin1(row.action)), row.limit) << row.action;
        std::optional<bool> answered;
        // Task and result are parameters, not captures: the lambda object is a temporary that is
        // gone after this statement, while parameters live on in the coroutine frame. The
        // reference stays valid because `answered` is declared in the same loop pass, before
        // `waiting`.
        auto waiting = [](QCoro::Task<bool> task, std::optional<bool>& out) -> QCoro::Task<> {
            out = co_await std::move(task);
        }(row.call(service), answered);
        // Lets work that the call left to the event loop run before the clock moves.
        drainEvents();
        // Stops one second short of the limit and then adds that second, so a limit that fires too
        // early or too late is caught.
        clock.advance(row.limit - 1s);
        EXPECT_FALSE(answered.has_value()) << row.action;
        // From the second row on, the previous timeout has left kUnavailable behind. Finding no
        // text here proves that a call clears it when it starts, not when it ends.
        EXPECT_EQ(service.lastError(), std::nullopt) << row.action;
        // Starts capturing only now, so the line found below must come from the last second.
        LogCapture log;
        clock.advance(1s);
        ASSERT_TRUE(answered.has_value()) << row.action;
        EXPECT_FALSE(*answered) << row.action;
        EXPECT_EQ(service.lastError(), kUnavailable) << row.action;
        EXPECT_TRUE(log.contains(QStringLiteral("AiService.%1 error: no answer within %2 seconds")
                                     .arg(row.action)
                                     .arg(row.limit.count())))
            << row.action;
        // A late answer changes nothing.
        function.answerWaiting(HttpReply{429, "{}", {}});
        // The late reply is a 429, which would turn the text into kBusy if it were still
        // processed.
        EXPECT_EQ(service.lastError(), kUnavailable) << row.action;
    }
}

TEST_F(AiServiceStubTest, TheTierIsStoredAndTheQualityChoiceMapsToIt)
{
    // Nothing has been stored yet, so this is the default tier.
    EXPECT_EQ(await(service.getTier()), "standard");
    await(service.setTier(QStringLiteral("pro")));
    EXPECT_EQ(await(service.getTier()), "pro");
    EXPECT_EQ(preferences.getString(QStringLiteral("ai_tier")), QStringLiteral("pro"));

    struct Row {
        std::optional<QString> language;
        AiQuality quality;
        QString tier;
    };
    // Only balanced depends on the language: "fr-CA" gives "pro-latin", while "EN-US" or no
    // language gives "pro". Best and fast keep their tiers even with Romance languages, as the
    // "pt-BR" and "es" rows show.
    const Row rows[] = {
        {std::nullopt, AiQuality::balanced, "pro"},
        {QStringLiteral("fr-CA"), AiQuality::balanced, "pro-latin"},
        {QStringLiteral("EN-US"), AiQuality::balanced, "pro"},
        {QStringLiteral("pt-BR"), AiQuality::best, "scholar"},
        {QStringLiteral("es"), AiQuality::fast, "standard"},
    };
    for (const Row& row : rows) {
        // The rows share one store, so a row without a language has to remove the key or it would
        // inherit the language of an earlier row.
        if (row.language)
            preferences.setString(QStringLiteral("capture_native_lang"), *row.language);
        else
            preferences.remove(QStringLiteral("capture_native_lang"));
        EXPECT_EQ(await(service.applyAiQuality(row.quality)), row.tier);
        // Reads the tier back, since applyAiQuality() must store the tier and not just return it.
        EXPECT_EQ(await(service.getTier()), row.tier);
    }
}

TEST(AiRomanceLanguageTest, OnlyTheLanguagePartCounts)
{
    for (const char* code : {"fr", "FR-ca", "es-MX", "it", "pt-BR", "ro", "ca", "gl-ES"})
        EXPECT_TRUE(AiService::isRomanceLang(QString::fromLatin1(code))) << code;
    // The part before the dash must match as a whole: "french" merely begins with a valid code,
    // and "-fr" has nothing before the dash.
    for (const char* code : {"EN-US", "de", "", "-fr", "french", "la"})
        EXPECT_FALSE(AiService::isRomanceLang(QString::fromLatin1(code))) << code;
}

} // namespace
} // namespace tavora::test
