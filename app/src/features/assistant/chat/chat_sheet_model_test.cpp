/*
 * Drives the chat's model through whole sends without widgets and checks both sides of each: what
 * the agent and the retrieval chat were given, and what the conversation shows afterwards.
 * ChatSheetFakes supplies the services as closures that read its fields when called, so a test can
 * change an answer between two sends. The conversations live in a ChatMemory outside the model,
 * which lets a test destroy the model and still read them. Where a test has to look at a send
 * halfway, a gate holds the fake agent until the test completes it.
 */
#include "chat_sheet_model.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/async.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant {
namespace {

using tavora::test::await;

// The app's functions as the sheet sees them, answering as each test sets them up and
// recording what they were given.
struct ChatSheetFakes {
    // Left empty, the agent gives no result and the send goes on to the retrieval chat, which is
    // the path of the tests that do not set it.
    std::optional<AgentConversationResult> agentResult;
    // Thrown after the call is recorded and progress reported, so a failing call still counts in
    // the lists below.
    bool agentThrows = false;
    // Set: the agent waits for it.
    std::optional<Completer<std::optional<AgentConversationResult>>> agentGate;
    // Resetting it makes the retrieval chat fail without an exception; the warning text then comes
    // from `lastError`.
    std::optional<QString> ragAnswer = u"From the cards."_s;
    bool ragThrows = false;
    std::optional<QString> lastError;
    QString tier = u"standard"_s;
    QList<CardText> cards;
    std::optional<ChatAttachment> picked;

    // The agent fake appends to its five lists together, so one index describes the same call in
    // each of them.
    QList<QList<ChatMessage>> agentHistories;
    QList<QList<ChatAttachment>> agentAttachments;
    QList<std::optional<QString>> agentContexts;
    QList<std::optional<QString>> agentFolders;
    QStringList agentMessages;
    QStringList ragMessages;
    QList<ChatRagOptions> ragOptions;
    QList<QList<CardText>> ragCards;
    QList<AiQuality> qualities;

    // The closures capture `this`, so the fakes must stay where they are for as long as a model
    // may call them. Fields are read at the time of the call: setting `ragAnswer` after the model
    // was made changes its next answer.
    ChatSheetServices services()
    {
        ChatSheetServices s;
        s.runAgent = [this](QWidget*, std::optional<QString> context, QString message,
                            std::function<void(QString)> progress, QString,
                            QList<ChatMessage> history, QList<ChatAttachment> attachments,
                            std::optional<QString> folderId)
            -> QCoro::Task<std::optional<AgentConversationResult>> {
            agentContexts.append(context);
            agentFolders.append(folderId);
            agentMessages.append(message);
            agentHistories.append(history);
            agentAttachments.append(attachments);
            // Reported before the throw and before the gate, so a test that holds the agent can
            // already see this text as the model's status.
            progress(u"Looking at your workspace…"_s);
            if (agentThrows)
                throw std::runtime_error("agent broke");
            // With the gate set, the value it is completed with is the agent's result and
            // `agentResult` is not looked at. The wait also leaves time to switch scope, send
            // again or destroy the model.
            if (agentGate)
                co_return co_await agentGate->wait();
            co_return agentResult;
        };
        s.chatRag = [this](QString message, QList<CardText> sent, QString,
                           ChatRagOptions options) -> QCoro::Task<std::optional<QString>> {
            ragMessages.append(message);
            ragCards.append(sent);
            ragOptions.append(options);
            if (ragThrows)
                throw std::runtime_error("rag broke");
            co_return ragAnswer;
        };
        s.lastError = [this] { return lastError; };
        s.getTier = [this]() -> QCoro::Task<QString> { co_return tier; };
        s.applyQuality = [this](AiQuality quality) -> QCoro::Task<QString> {
            qualities.append(quality);
            // Gives back a tier name rather than the quality, so the test can tell that the model
            // takes its new tier from this reply.
            co_return quality == AiQuality::balanced ? u"pro"_s : u"standard"_s;
        };
        // Ignores the scope: the cards are whatever the test put in, and cutting them to the limit
        // is left to the model.
        s.cardsOf = [this](const ChatScope&) { return cards; };
        s.summarize = [](const QList<AgentRunOutcome>& outcomes) {
            QStringList lines;
            for (const AgentRunOutcome& outcome : outcomes)
                lines.append(u"✅ "_s + outcome.label);
            return lines.join(u"\n"_s);
        };
        s.pickAttachment = [this]() -> QCoro::Task<std::optional<ChatAttachment>> {
            // Empty stands for a picker the user cancelled.
            co_return picked;
        };
        return s;
    }
};

// The tests rely on these derived values: id "s1" gives the name "Set s1", expected as the agent's
// context, and the colour is expected back from setColour().
FlashSet chatModelTestSet(const QString& id)
{
    FlashSet set;
    set.id = id;
    set.name = u"Set "_s + id;
    set.color = 0xFF112233;
    return set;
}

// Flattens messages to "role: content", so that one list comparison checks roles, texts, order and
// number together, and a mismatch prints readably.
QStringList contentsOf(const QList<ChatMessage>& messages)
{
    QStringList out;
    for (const ChatMessage& message : messages)
        out.append(message.role + u": "_s + message.content);
    return out;
}

class ChatSheetModelTest : public ::testing::Test {
protected:
    // Returned through a pointer so that a test can end the model's life early. The model keeps a
    // reference to `memory`, which belongs to the fixture and so outlives models local to a test
    // body.
    std::unique_ptr<ChatSheetModel> makeModel(ChatScope scope, QList<ChatScope> scopes = {},
                                              ChatLimits limits = {})
    {
        return std::make_unique<ChatSheetModel>(memory, std::move(scope), std::move(scopes),
                                                fakes.services(), limits);
    }

    ChatMemory memory;
    ChatSheetFakes fakes;
};

// The agent gives no result here, so both sends reach the retrieval chat and both services can be
// compared. The first send has nothing before it; the second carries the two earlier messages but
// not "Second?", which travels separately as the message. The spaces around "First?" are gone in
// the message sent as well as in the stored one.
TEST_F(ChatSheetModelTest, HistorySentIsTheEarlierExchangeWithoutTheNewMessage)
{
    auto model = makeModel(ChatScope::everything());
    await(model->send(u"  First?  "_s));
    fakes.ragAnswer = u"Second answer"_s;
    await(model->send(u"Second?"_s));

    ASSERT_EQ(fakes.agentHistories.size(), 2);
    EXPECT_TRUE(fakes.agentHistories[0].isEmpty());
    EXPECT_EQ(contentsOf(fakes.agentHistories[1]),
              (QStringList{u"user: First?"_s, u"assistant: From the cards."_s}));
    ASSERT_EQ(fakes.ragOptions.size(), 2);
    EXPECT_TRUE(fakes.ragOptions[0].history.isEmpty());
    EXPECT_EQ(contentsOf(fakes.ragOptions[1].history), contentsOf(fakes.agentHistories[1]));
    EXPECT_TRUE(fakes.ragOptions[1].generalMode);
    EXPECT_EQ(fakes.ragMessages, (QStringList{u"First?"_s, u"Second?"_s}));
    EXPECT_EQ(contentsOf(model->history()).last(), u"assistant: Second answer"_s);
    EXPECT_FALSE(model->isBusy());
}

// Blank text counts as no text, and real text is trimmed and set apart from the outcome lines by
// an empty line. With neither, the reply falls back to "Done.", so the question is not left
// without an answer.
TEST_F(ChatSheetModelTest, AgentRepliesShowTheModelsWordsThenTheOutcomeLines)
{
    const auto outcome = [](const QString& label) {
        AgentRunOutcome o;
        o.label = label;
        return o;
    };
    struct Case {
        const char* what;
        std::optional<QString> text;
        QList<AgentRunOutcome> outcomes;
        QString reply;
    };
    const QList<Case> cases{
        {"neither text nor outcomes", std::nullopt, {}, u"Done."_s},
        {"blank text, two outcomes",
         u"   "_s,
         {outcome(u"Create set"_s), outcome(u"Add cards"_s)},
         u"✅ Create set\n✅ Add cards"_s},
        {"text and an outcome",
         u"  I created the set.  "_s,
         {outcome(u"Create set"_s)},
         u"I created the set.\n\n✅ Create set"_s},
        {"text only", u"Hello"_s, {}, u"Hello"_s},
    };
    for (const Case& c : cases) {
        // A memory for each case, because the cases share one scope and would otherwise add to the
        // same conversation.
        ChatMemory own;
        fakes.agentResult = AgentConversationResult{c.outcomes, c.text};
        ChatSheetModel model(own, ChatScope::everything(), {}, fakes.services());
        await(model.send(u"Go"_s));
        EXPECT_EQ(model.history().last().content, c.reply) << c.what;
        EXPECT_EQ(model.history().last().role, u"assistant"_s) << c.what;
        EXPECT_FALSE(model.isBusy()) << c.what;
    }
    // Holds for the case without text and outcomes too: a result that is present but empty still
    // counts as the agent's answer and does not lead to the retrieval chat.
    EXPECT_TRUE(fakes.ragMessages.isEmpty());
}

// A question outcome that brings a fallback turns into a chip: its label comes from
// `fallbackLabel`, and pressing it runs `fallbackAction`. The label is cleared by the press, so
// the same offer is not left standing.
TEST_F(ChatSheetModelTest, QuestionWithFallbackOffersTheActionChip)
{
    bool ran = false;
    AgentRunOutcome question;
    question.label = u"Which set?"_s;
    question.status = AgentRunStatus::question;
    question.fallbackLabel = u"Set up the cards manually"_s;
    question.fallbackAction = [&ran]() -> QCoro::Task<> {
        ran = true;
        co_return;
    };
    fakes.agentResult = AgentConversationResult{{question}, std::nullopt};
    auto model = makeModel(ChatScope::everything());
    await(model->send(u"Make cards"_s));
    ASSERT_EQ(model->actionLabel(), u"Set up the cards manually"_s);
    // Returns nothing to await. The action here never suspends, so `ran` is already set when the
    // call returns.
    model->triggerAction();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(model->actionLabel());
}

// Two kinds of failure give different warnings. An answer that is missing shows `lastError`, or
// the general sentence when there is none. An exception shows the general sentence even though
// `lastError` holds "stale", since that text may belong to an earlier call.
TEST_F(ChatSheetModelTest, FailedAnswersWarnAndTryAgainSendsOnceMore)
{
    struct Case {
        const char* what;
        bool agentThrows;
        bool ragThrows;
        std::optional<QString> lastError;
        QString warning;
    };
    const QList<Case> cases{
        {"retrieval failure", false, false,
         u"I couldn't reach the server — check your connection."_s,
         u"⚠️ I couldn't reach the server — check your connection."_s},
        {"no consent", false, false, u"AI data sharing is disabled in Settings."_s,
         u"⚠️ AI data sharing is disabled in Settings."_s},
        {"no error text", false, false, std::nullopt,
         u"⚠️ The AI service is temporarily unavailable. Please try again."_s},
        {"the agent throws", true, false, u"stale"_s,
         u"⚠️ The AI service is temporarily unavailable. Please try again."_s},
        {"the retrieval chat throws", false, true, u"stale"_s,
         u"⚠️ The AI service is temporarily unavailable. Please try again."_s},
    };
    for (const Case& c : cases) {
        ChatMemory own;
        ChatSheetFakes f;
        f.ragAnswer.reset();
        f.agentThrows = c.agentThrows;
        f.ragThrows = c.ragThrows;
        f.lastError = c.lastError;
        ChatSheetModel model(own, ChatScope::everything(), {}, f.services());
        await(model.send(u"Why?"_s));
        EXPECT_FALSE(model.isBusy()) << c.what;
        EXPECT_EQ(model.history().last().content, c.warning) << c.what;
        EXPECT_EQ(model.retryMessage(), u"Why?"_s) << c.what;

        // The services work again for the retry, but `lastError` keeps its text: once an answer
        // arrives it must no longer matter.
        f.agentThrows = false;
        f.ragThrows = false;
        f.ragAnswer = u"Because."_s;
        await(model.retry());
        EXPECT_FALSE(model.retryMessage()) << c.what;
        // The retry adds the question a second time instead of replacing the failed exchange, so
        // the warning stays visible between the two.
        EXPECT_EQ(contentsOf(model.history()),
                  (QStringList{u"user: Why?"_s, u"warning: "_s + c.warning, u"user: Why?"_s,
                               u"assistant: Because."_s}))
            << c.what;
        // The app's warning is not the assistant's word, and the message it stood for was never
        // answered: the model hears of neither.
        ASSERT_EQ(f.agentHistories.size(), 2) << c.what;
        EXPECT_TRUE(f.agentHistories[1].isEmpty()) << c.what;
        EXPECT_TRUE(f.ragOptions.last().history.isEmpty()) << c.what;
        EXPECT_FALSE(model.actionLabel()) << c.what; // no consent service: only "Try again"
    }
}

// Follows one refused message through the consent question: refused, declined again, then allowed
// and sent anew. The refusal is recognised although the services report it as an ordinary failure
// with an error text.
TEST_F(ChatSheetModelTest, ARefusalForWantOfConsentLeadsToTheChoiceAndThenSendsAgain)
{
    bool allowed = false;
    int asked = 0;
    bool answerAllow = false;
    fakes.ragAnswer.reset();
    fakes.lastError = u"AI data sharing is disabled in Settings."_s;
    ChatSheetServices services = fakes.services();
    // Added to a copy of the services before the model takes them. Both closures refer to locals
    // declared ahead of the model, so these are still there while the model lives.
    services.hasConsent = [&allowed]() -> QCoro::Task<bool> { co_return allowed; };
    services.askConsent = [&]() -> QCoro::Task<bool> {
        ++asked;
        allowed = answerAllow;
        co_return allowed;
    };
    ChatSheetModel model(memory, ChatScope::everything(), {}, services);
    await(model.send(u"Make a set"_s));
    EXPECT_EQ(model.history().last().content, u"⚠️ AI data sharing is disabled in Settings."_s);
    ASSERT_EQ(model.actionLabel(), ChatSheetModel::consentChipLabel());

    // "Not now" again: nothing is sent, and the way to the choice stays.
    model.triggerAction();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fakes.agentMessages.size(), 1);
    EXPECT_EQ(model.actionLabel(), ChatSheetModel::consentChipLabel());

    answerAllow = true;
    fakes.ragAnswer = u"Here it is."_s;
    // Consent is now given, so this one press asks, sends "Make a set" again and stores the
    // answer. The fakes do not suspend, so the whole chain has run when the call returns. Success
    // clears both the chip and the retry message.
    model.triggerAction();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(fakes.agentMessages, (QStringList{u"Make a set"_s, u"Make a set"_s}));
    EXPECT_EQ(model.history().last().content, u"Here it is."_s);
    EXPECT_FALSE(model.actionLabel());
    EXPECT_FALSE(model.retryMessage());

    // Another failure with consent given is no consent question.
    fakes.ragAnswer.reset();
    // `allowed` is still true here, so the failure offers the plain retry and no consent chip.
    fakes.lastError = u"I couldn't reach the server — check your connection."_s;
    await(model.send(u"Again"_s));
    EXPECT_FALSE(model.actionLabel());
    EXPECT_EQ(model.retryMessage(), u"Again"_s);
}

// A folder scope passes its id on, so new sets can be made in that folder. A deck or the whole
// workspace passes none, which differs from passing an empty id.
TEST_F(ChatSheetModelTest, TheAgentMakesSetsInTheFolderTheChatIsAbout)
{
    FlashFolder folder;
    folder.id = u"f1"_s;
    folder.name = u"Languages"_s;
    const QList<std::pair<ChatScope, std::optional<QString>>> cases{
        {ChatScope::folder(folder), u"f1"_s},
        {ChatScope::deck(chatModelTestSet(u"s1"_s)), std::nullopt},
        {ChatScope::everything(), std::nullopt},
    };
    for (const auto& [scope, folderId] : cases) {
        ChatMemory own;
        ChatSheetFakes f;
        ChatSheetModel model(own, scope, {}, f.services());
        await(model.send(u"Make a set"_s));
        ASSERT_EQ(f.agentFolders.size(), 1);
        EXPECT_EQ(f.agentFolders[0], folderId) << scope.storageKey().toStdString();
    }
}

// The reply belongs to the scope in which the question was put, not to the one showing when it
// arrives. Switching neither cancels the send nor ends the busy state.
TEST_F(ChatSheetModelTest, AnAnswerStaysWithTheScopeItWasAskedIn)
{
    const ChatScope deck = ChatScope::deck(chatModelTestSet(u"s1"_s));
    auto model = makeModel(deck, {deck, ChatScope::everything()});
    fakes.agentGate.emplace();
    // Runs up to the gate before returning, so the busy state and the status can be checked at
    // once. The task is kept to be awaited after the gate opens, when the answer has been stored.
    auto sending = model->send(u"About the deck?"_s);
    EXPECT_TRUE(model->isBusy());
    EXPECT_EQ(model->status(), u"Looking at your workspace…"_s);

    model->switchScope(u"everything"_s);
    EXPECT_EQ(model->scope().kind(), ChatFocusKind::everything);
    EXPECT_TRUE(model->isBusy());
    fakes.agentGate->complete(AgentConversationResult{{}, u"Deck answer"_s});
    await(std::move(sending));

    EXPECT_FALSE(model->isBusy());
    EXPECT_TRUE(model->history().isEmpty());
    EXPECT_EQ(contentsOf(memory.history(u"deck:s1"_s)),
              (QStringList{u"user: About the deck?"_s, u"assistant: Deck answer"_s}));
}

// Six earlier messages against a limit of four leave 2 to 5, the latest ones. Five cards against a
// limit of three leave 0 to 2, the first ones. Both sends are cut, yet each notice is shown once.
TEST_F(ChatSheetModelTest, LongHistoriesAndBigFoldersAreCutAndTheChatSaysSoOnce)
{
    // A reference into the memory, so the appended messages are there before the model exists, as
    // if from an earlier sheet.
    QList<ChatMessage>& earlier = memory.history(u"everything"_s);
    for (int i = 0; i < 6; ++i)
        earlier.append(ChatMessage{i % 2 ? u"assistant"_s : u"user"_s, QString::number(i)});
    for (int i = 0; i < 5; ++i)
        fakes.cards.append(CardText{QString::number(i), u"a"_s});
    auto model = makeModel(ChatScope::everything(), {}, ChatLimits{4, 3});

    await(model->send(u"Next"_s));
    ASSERT_EQ(fakes.ragOptions.size(), 1);
    EXPECT_EQ(contentsOf(fakes.ragOptions[0].history),
              (QStringList{u"user: 2"_s, u"assistant: 3"_s, u"user: 4"_s, u"assistant: 5"_s}));
    EXPECT_EQ(fakes.ragCards[0].size(), 3);
    EXPECT_EQ(fakes.ragCards[0][0].prompt, u"0"_s);

    // By now the conversation also holds the first exchange and the notices. Four messages must
    // still be sent, so notices have to be left out before the limit is applied; otherwise they
    // would take up places.
    await(model->send(u"Again"_s));
    // Notices are the app's own lines: never sent to the model, shown once.
    for (const ChatMessage& sent : fakes.ragOptions[1].history)
        EXPECT_NE(sent.role, u"notice"_s);
    EXPECT_EQ(fakes.ragOptions[1].history.size(), 4);
    const QStringList shown = contentsOf(model->history());
    EXPECT_EQ(shown.count(u"notice: "_s + ChatSheetModel::historyNotice(4)), 1);
    EXPECT_EQ(shown.count(u"notice: "_s + ChatSheetModel::cardsNotice(3)), 1);
}

// Blank text leaves no trace in the conversation. While "One" waits at the gate, "Two" is dropped
// rather than queued, so its await ends at once.
TEST_F(ChatSheetModelTest, BlankOrBusySendsDoNothing)
{
    auto model = makeModel(ChatScope::everything());
    await(model->send(u"   "_s));
    EXPECT_TRUE(model->history().isEmpty());
    fakes.agentGate.emplace();
    auto first = model->send(u"One"_s);
    await(model->send(u"Two"_s));
    EXPECT_EQ(fakes.agentMessages, QStringList{u"One"_s});
    // No result from the agent sends "One" on to the retrieval chat, whose answer makes the second
    // of the two messages.
    fakes.agentGate->complete(std::nullopt);
    await(std::move(first));
    EXPECT_EQ(model->history().size(), 2);
}

// Starter 1 has no message of its own: its label, with the trailing space, becomes the input for
// the user to finish, and nothing is sent. Starter 0 is sent as it stands.
TEST_F(ChatSheetModelTest, StartersSendTheirMessageOrFillTheInput)
{
    auto model = makeModel(ChatScope::everything());
    QString replaced;
    QObject::connect(model.get(), &ChatSheetModel::inputReplaced,
                     [&replaced](const QString& text) { replaced = text; });
    await(model->pressStarter(1));
    EXPECT_EQ(model->input(), u"Make 5 cards about "_s);
    EXPECT_EQ(replaced, u"Make 5 cards about "_s);
    EXPECT_TRUE(fakes.agentMessages.isEmpty());
    await(model->pressStarter(0));
    EXPECT_EQ(fakes.agentMessages, QStringList{u"What's due today?"_s});

    auto deck = makeModel(ChatScope::deck(chatModelTestSet(u"s1"_s)));
    await(deck->pressStarter(2));
    EXPECT_EQ(fakes.agentMessages.last(), u"What are the main topics this deck covers?"_s);
    EXPECT_EQ(fakes.agentContexts.last(), u"Set s1"_s);
    for (ChatFocusKind kind : {ChatFocusKind::everything, ChatFocusKind::deck,
                               ChatFocusKind::folder, ChatFocusKind::note, ChatFocusKind::mindmap})
        EXPECT_EQ(ChatSheetModel::startersFor(kind).size(), 3);
}

// send() without an argument takes the stored input and empties it. The hint and the colour are
// read from the current scope, so they change with switchScope().
TEST_F(ChatSheetModelTest, InputIsSentAndClearedHintAndAccentFollowTheScope)
{
    const ChatScope deck = ChatScope::deck(chatModelTestSet(u"s1"_s));
    auto model = makeModel(deck, {deck, ChatScope::everything()});
    EXPECT_EQ(model->hintText(), u"Ask about this deck — or let me work on it."_s);
    EXPECT_EQ(model->setColour(), 0xFF112233u);
    model->setInput(u"Typed"_s);
    await(model->send());
    EXPECT_EQ(model->input(), QString());
    EXPECT_EQ(fakes.agentMessages, QStringList{u"Typed"_s});
    model->switchScope(u"everything"_s);
    EXPECT_EQ(model->hintText(), u"Ask me anything — or let me do the work."_s);
    EXPECT_EQ(model->setColour(), std::nullopt);
    EXPECT_FALSE(makeModel(ChatScope::everything())->showsScopeMenu());
    EXPECT_TRUE(model->showsScopeMenu());
}

// What is open in the editor comes first in the agent's attachments, then its study site, then
// picked files. Picked files stay for later messages until removed.
TEST_F(ChatSheetModelTest, AttachmentsGoAfterTheLiveDocumentAndItsStudySite)
{
    auto handle = std::make_shared<OpenDocHandle>();
    handle->id = u"n1"_s;
    handle->title = [] { return u"Cells"_s; };
    handle->content = [] { return u"# Cells"_s; };
    handle->studySiteConfig = [] { return u"{}"_s; };
    auto model = makeModel(ChatScope::note(handle));
    fakes.picked = ChatAttachment{u"notes.pdf"_s, u"pdf text"_s};
    await(model->attach());
    fakes.picked.reset();
    await(model->attach()); // cancelled picking adds nothing
    ASSERT_EQ(model->attachments().size(), 1);
    await(model->send(u"Summarise"_s));
    ASSERT_EQ(fakes.agentAttachments.size(), 1);
    QStringList names;
    for (const ChatAttachment& a : fakes.agentAttachments[0])
        names.append(a.name);
    EXPECT_EQ(names, (QStringList{u"CURRENTLY OPEN NOTE: Cells"_s,
                                  u"CURRENTLY OPEN STUDY SITE: Cells"_s, u"notes.pdf"_s}));
    EXPECT_EQ(model->attachments().size(), 1); // kept for later messages
    model->removeAttachment(0);
    EXPECT_TRUE(model->attachments().isEmpty());
}

// "pro-latin" shares a model with "pro", and an unknown tier falls back to Nimba, so a new tier
// name still gives the menu something to show.
TEST_F(ChatSheetModelTest, TheModelMenuFollowsTheTier)
{
    struct Case {
        QString tier;
        QString model;
    };
    for (const Case& c : QList<Case>{{u"standard"_s, u"Nimba"_s},
                                     {u"pro"_s, u"Corvo"_s},
                                     {u"pro-latin"_s, u"Corvo"_s},
                                     {u"scholar"_s, u"Zeph"_s},
                                     {u"odd"_s, u"Nimba"_s}})
        EXPECT_EQ(ChatSheetModel::modelName(ChatSheetModel::modelForTier(c.tier)), c.model)
            << c.tier.toStdString();

    fakes.tier = u"scholar"_s;
    auto model = makeModel(ChatScope::everything());
    // Before start() has read the stored tier, the model reports "standard".
    EXPECT_EQ(model->tier(), u"standard"_s);
    await(model->start());
    EXPECT_EQ(model->model(), MirelModelOption::zeph);
    await(model->chooseModel(MirelModelOption::corvo));
    EXPECT_EQ(fakes.qualities, QList<AiQuality>{AiQuality::balanced});
    EXPECT_EQ(model->tier(), u"pro"_s);
    EXPECT_EQ(model->model(), MirelModelOption::corvo);
}

// The first sheet is gone after the inner block, but its conversation is found again under the
// same scope key. Another set has another key and begins empty.
TEST_F(ChatSheetModelTest, ConversationsOutliveTheSheetPerScope)
{
    const ChatScope first = ChatScope::deck(chatModelTestSet(u"s1"_s));
    {
        auto sheet = makeModel(first);
        await(sheet->send(u"Hello deck"_s));
    }
    EXPECT_EQ(contentsOf(makeModel(first)->history()),
              (QStringList{u"user: Hello deck"_s, u"assistant: From the cards."_s}));
    EXPECT_TRUE(makeModel(ChatScope::deck(chatModelTestSet(u"s2"_s)))->history().isEmpty());
}

// The question is stored before the agent is asked, so it survives the model. The resumed send has
// to notice that the model is gone and add nothing: "Late" must not appear.
TEST_F(ChatSheetModelTest, AnAnswerAfterTheSheetClosedIsDroppedButTheQuestionStays)
{
    fakes.agentGate.emplace();
    auto model = makeModel(ChatScope::everything());
    auto sending = model->send(u"Still there?"_s);
    model.reset();
    fakes.agentGate->complete(AgentConversationResult{{}, u"Late"_s});
    await(std::move(sending));
    EXPECT_EQ(contentsOf(memory.history(u"everything"_s)), QStringList{u"user: Still there?"_s});
}

} // namespace
} // namespace tavora::assistant
