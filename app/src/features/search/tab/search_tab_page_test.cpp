// The Search tab's widgets over a real home state and a backend the test answers: the public
// segment's tiles, "Load more", a failure's "Retry", and a tile opening its preview.

#include "search_tab_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "search_result_tile.h"
#include "src/features/search/search_screens.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "tests/support/timer_wait.h"

namespace tavora::search {
namespace {

// Fixture for a page over a backend that holds a request open until the test releases it. The test
// queues answers in request order, afters records the cursors the page sent, and releases keeps
// the timers that the requests wait on.
class SearchTabPageTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        home = test::makeHomeState(engine->context);
        ASSERT_TRUE(test::runUntil([&] { return home->isReady(); }));
        SearchTabPage::Actions actions;
        actions.openScreen = [this](ScreenRequest request) -> QWidget* {
            opened << request;
            return nullptr;
        };
        page = new SearchTabPage(
            [this](PublicQuery, std::optional<PublicContentCursor> after,
                   qint64) -> QCoro::Task<PublicContentPage> {
                afters << after;
                auto release = std::make_shared<QTimer>();
                release->setSingleShot(true);
                releases << release;
                co_await test::nextTimeout(*release);
                // The index is computed after the wait, from the number of requests made by then.
                // It matches this request as long as no later one has started, so a test releases
                // one request before causing the next. Past the end of the list, value() gives a
                // default page.
                co_return answers.value(releases.size() - 1);
            },
            *home, actions);
        page->resize(1200, 900);
        // Qt reports a child as visible only while its ancestors are shown, so the isVisible()
        // checks need the page on screen.
        page->show();
    }

    void TearDown() override
    {
        // The page holds a reference to the home state, and that state was made from the base
        // fixture's engine, so they go in reverse order of creation.
        delete page;
        home.reset();
        test::FlashRepositoryTest::TearDown();
    }

    // Releases the oldest request still waiting. The done property marks timers already used, so
    // repeated calls walk through the requests in order; with none waiting, only the events are
    // drained.
    void answerNext()
    {
        for (const auto& release : releases)
            if (!release->property("done").toBool()) {
                release->setProperty("done", true);
                release->start(0);
                break;
            }
        test::drainEvents();
    }

    static PublicContentPage rows(int from, int count, qint64 total)
    {
        PublicContentPage page;
        for (int i = from; i < from + count; ++i)
            page.decks.append(Json{{"id", "d" + std::to_string(i)},
                                   {"name", "Deck " + std::to_string(i)},
                                   {"user_id", "u1"},
                                   {"updated_at", "2026-12-19T05:00:00+00:00"}});
        page.totalCount = total;
        page.hasMore = from + count < total;
        // The cursor names the last row of this page: rows(0, 30, 95) ends at d29 and has more,
        // since 30 < 95.
        page.next =
            PublicContentCursor{QStringLiteral("2026-12-19T05:00:00+00:00"), QStringLiteral("deck"),
                                QStringLiteral("d%1").arg(from + count - 1)};
        return page;
    }

    std::unique_ptr<HomeState> home;
    SearchTabPage* page = nullptr;
    QList<ScreenRequest> opened;
    QList<std::optional<PublicContentCursor>> afters;
    QList<std::shared_ptr<QTimer>> releases;
    QList<PublicContentPage> answers;
};

TEST_F(SearchTabPageTest, PublicResultsPageOnAndAFailureOffersRetry)
{
    answers << rows(0, 30, 95);
    PublicContentPage refused;
    refused.failed = true;
    answers << refused << rows(30, 30, 95);

    page->chooseSegment(kSegmentPublic);
    // Lets the request reach the backend first; without a waiting timer answerNext() would release
    // nothing.
    test::drainEvents();
    answerNext();
    ASSERT_EQ(page->tiles().size(), 30);
    EXPECT_TRUE(page->loadMoreButton()->isVisible());
    EXPECT_EQ(page->loadMoreButton()->text(), QStringLiteral("Load more (65 remaining)"));
    EXPECT_FALSE(page->emptyKindPicker()->isVisible());

    page->loadMoreButton()->click();
    test::drainEvents();
    answerNext();
    // A refused further page leaves the rows already shown in place, and the failure swaps "Load
    // more" for "Retry".
    EXPECT_EQ(page->tiles().size(), 30);
    EXPECT_TRUE(page->retryButton()->isVisible());
    EXPECT_FALSE(page->loadMoreButton()->isVisible());
    EXPECT_FALSE(page->emptyKindPicker()->isVisible());

    page->retryButton()->click();
    test::drainEvents();
    answerNext();
    ASSERT_EQ(afters.size(), 3);
    EXPECT_EQ(afters[1], afters[2]) << "the retry asks for the page that failed";
    EXPECT_EQ(page->tiles().size(), 60);
    EXPECT_FALSE(page->retryButton()->isVisible());
    // 95 in total less the 60 now shown leaves 35.
    EXPECT_EQ(page->loadMoreButton()->text(), QStringLiteral("Load more (35 remaining)"));

    // A set's tile opens the public set preview with the publisher from the row.
    page->tiles().first()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, QString::fromLatin1(kPublicSetPreviewScreen));
    EXPECT_EQ(opened[0].text(QStringLiteral("deckId")), QStringLiteral("d0"));
    EXPECT_EQ(opened[0].text(QStringLiteral("publisherId")), QStringLiteral("u1"));
}

} // namespace
} // namespace tavora::search
