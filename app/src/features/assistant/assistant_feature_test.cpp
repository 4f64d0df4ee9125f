/*
 * Opens the assistant the way the program does, through openScreen on a real window tree, and
 * checks what appears over the page. The fixture registers the feature, starts the multi-view root
 * on one view and waits for the home state and the page stack. One test feeds scope arguments and
 * compares the scope the chat settles on; the other sends a query and reads the dialog that ends
 * it.
 */
#include "assistant_feature.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "chat/mirel_chat_sheet.h"
#include "src/app.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shell/feature_registry.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant {
namespace {

// A signed-in window of an engine with the assistant feature.
class AssistantFeatureTest : public test::FlashRepositoryTest {
protected:
    // The order counts: the user is set and the feature registered before the root starts, and the
    // view is attached and shown by then. Start-up finishes asynchronously, so the home state and
    // then the page stack are waited for, each for up to 60 seconds.
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        backend().user = u"u1"_s;
        features = std::make_unique<FeatureRegistry>(engine->context);
        registerFeature(*features);
        engine->context.attachView(&view);
        view.resize(1000, 800);
        view.show();
        root = std::make_unique<TavoraMultiViewRoot>(engine->context, *features,
                                                     [this] { return QList<QWidget*>{&view}; });
        root->start();
        tree = root->treeFor(&view);
        ASSERT_TRUE(test::runUntil([this] { return tree->homeState().isReady(); },
                                   std::chrono::seconds(60)));
        ASSERT_TRUE(
            test::runUntil([this] { return navigator() != nullptr; }, std::chrono::seconds(60)));
    }

    void TearDown() override
    {
        // The root holds on to the engine's context, so it goes before the base fixture is torn
        // down.
        root.reset();
        test::FlashRepositoryTest::TearDown();
    }

    // Looked up afresh on each call, as the stack does not exist until start-up has progressed;
    // SetUp waits for it to become non-null.
    PageStack* navigator() const { return tree->app()->routerView()->navigator(); }

    void open(QVariantMap args)
    {
        tree->app()->openScreen(
            screenRequest(QString::fromLatin1(screens::kAssistant), u"Ask Mirel"_s, args));
    }

    MirelChatSheet* openChat(const QString& scope)
    {
        // Sheets from an earlier case are dismissed and their events drained first; otherwise the
        // search below could return the previous chat.
        for (Sheet* old : view.findChildren<Sheet*>())
            old->dismiss();
        test::drainEvents();
        open({{u"scope"_s, scope}});
        MirelChatSheet* found = nullptr;
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void. On a
        // timeout this returns null, which the caller has to check.
        EXPECT_TRUE(test::runUntil(
            [&] {
                for (MirelChatSheet* chat : view.findChildren<MirelChatSheet*>())
                    if (chat->isVisible())
                        found = chat;
                return found != nullptr;
            },
            std::chrono::seconds(60)));
        return found;
    }

    QWidget view;
    std::unique_ptr<FeatureRegistry> features;
    std::unique_ptr<TavoraMultiViewRoot> root;
    WindowTree* tree = nullptr;
};

TEST_F(AssistantFeatureTest, TheScopeArgumentOpensTheChatOnTheUsersOwnItemOnly)
{
    const auto folder = tree->homeState().createFolder(NewFolderFields{.name = u"Bio"_s});
    // The set is placed in the folder, which is why "deck:" is expected to offer three scopes, the
    // folder two, and "everything" just one.
    const auto set = tree->homeState().createSet(u"Cells"_s, NewSetFields{.folderId = folder->id});
    // Stands for a mind map open in an editor. Its id is the only one a "mindmap:" argument can
    // match here, so "map-1" keeps its scope while "map-2" ends as "everything".
    auto handle = std::make_shared<OpenDocHandle>();
    handle->id = u"map-1"_s;
    handle->title = [] { return u"Map"_s; };
    handle->content = [] { return u"- a"_s; };
    engine->context.service<AgentEditorContext>().setOpenMindmap(handle);
    // Taken before any chat opens, so that the comparison at the end covers all six cases.
    const qsizetype depth = navigator()->depth();

    struct Case {
        QString scope;
        QString key;
        qsizetype scopes;
    };
    const QList<Case> cases{
        {u"deck:"_s + set->id, u"deck:"_s + set->id, 3},
        {u"folder:"_s + folder->id, u"folder:"_s + folder->id, 2},
        {u"deck:not-mine"_s, u"everything"_s, 1},
        {u"mindmap:map-1"_s, u"mindmap:map-1"_s, 2},
        {u"mindmap:map-2"_s, u"everything"_s, 1},
        {u"everything"_s, u"everything"_s, 1},
    };
    for (const Case& c : cases) {
        MirelChatSheet* chat = openChat(c.scope);
        ASSERT_TRUE(chat) << c.scope.toStdString();
        EXPECT_EQ(chat->model().scope().storageKey(), c.key) << c.scope.toStdString();
        EXPECT_EQ(chat->model().scopes().size(), c.scopes) << c.scope.toStdString();
    }
    // A sheet over the page, not a page of its own.
    EXPECT_EQ(navigator()->depth(), depth);
}

TEST_F(AssistantFeatureTest, APaletteQuestionNobodyAnswersSaysSoInADialog)
{
    open({{u"query"_s, u"Do something"_s}});
    DialogCard* dialog = nullptr;
    ASSERT_TRUE(test::runUntil(
        [&] {
            // A dialog that is already done may still be among the children, so only a visible,
            // unfinished one counts.
            for (DialogCard* d : view.findChildren<DialogCard*>())
                if (d->isVisible() && !d->isDone())
                    dialog = d;
            return dialog != nullptr;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Mirel"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogMessage"_s)->text(),
              u"I'm not sure how to help with that yet."_s);
    // The question's coroutine is waiting for this dialog's result; dismissing the dialog lets it
    // finish.
    dialog->dismiss();
}

} // namespace
} // namespace tavora::assistant
