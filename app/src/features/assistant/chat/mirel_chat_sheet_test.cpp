/*
 * Drives the assistant chat from typed text to shown reply, with a stub in place of the agent. The
 * stub records the history it is handed and works the message into its answer, so the test can
 * check both what the view shows and what reaches the agent. Replies arrive asynchronously, so
 * each send is followed by a wait on the bubble count before anything else is checked.
 */
#include "mirel_chat_sheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "src/shared/widgets/sheet.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant {
namespace {

TEST(MirelChatSheetTest, TypingAndSendingShowsBothBubbles)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    ChatMemory memory;
    QList<ChatMessage> sentHistory;
    ChatSheetServices services;
    services.runAgent =
        [&sentHistory](
            QWidget* host, std::optional<QString>, QString message, std::function<void(QString)>,
            QString, QList<ChatMessage> history, QList<ChatAttachment>,
            std::optional<QString>) -> QCoro::Task<std::optional<AgentConversationResult>> {
        EXPECT_NE(host, nullptr);
        sentHistory = history;
        co_return AgentConversationResult{{}, u"**Paris** is the capital of "_s + message};
    };
    auto* model = new ChatSheetModel(memory, ChatScope::everything(), {}, services);
    Sheet* sheet = showMirelChat(&window, model);
    auto* chat = sheet->findChild<MirelChatSheet*>();
    ASSERT_NE(chat, nullptr);
    // isVisibleTo asks whether the menu would show if the chat did, so the result doesn't depend
    // on the window being on screen.
    EXPECT_FALSE(chat->findChild<QWidget*>(u"mirelScopeMenu"_s)->isVisibleTo(chat));
    EXPECT_EQ(chat->findChild<QLabel*>(u"mirelHint"_s)->text(),
              u"Ask me anything — or let me do the work."_s);
    EXPECT_FALSE(chat->input()->placeholderText().isEmpty());

    QTest::keyClicks(chat->input(), u"France"_s);
    QTest::mouseClick(chat->sendButton(), Qt::LeftButton);
    // ASSERT ends the test on a timeout, since the indexing below needs both bubbles to exist.
    ASSERT_TRUE(
        test::runUntil([&] { return chat->bubbles().size() == 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(chat->bubbles()[0]->objectName(), u"mirelUserBubble"_s);
    EXPECT_EQ(chat->bubbles()[1]->objectName(), u"mirelAssistantBubble"_s);
    // The user's words are plain text, Markdown and all.
    auto* mine = chat->bubbles()[0]->findChild<QLabel*>();
    EXPECT_EQ(mine->text(), u"France"_s);
    EXPECT_EQ(mine->textFormat(), Qt::PlainText);
    EXPECT_TRUE(chat->input()->toPlainText().isEmpty());
    // The message being sent isn't part of its own history, so the first send hands over an empty
    // list.
    EXPECT_TRUE(sentHistory.isEmpty());
    EXPECT_TRUE(chat->sendButton()->isEnabled());
    EXPECT_FALSE(chat->attachButton()->isEnabled()); // no picker yet

    // Return sends too; the second message carries the first exchange.
    QTest::keyClicks(chat->input(), u"Italy"_s);
    QTest::keyClick(chat->input(), Qt::Key_Return);
    ASSERT_TRUE(
        test::runUntil([&] { return chat->bubbles().size() == 4; }, std::chrono::seconds(60)));
    // One question and one answer; with "Italy" itself counted the size would be 3.
    EXPECT_EQ(sentHistory.size(), 2);
    sheet->dismiss();
}

} // namespace
} // namespace tavora::assistant
