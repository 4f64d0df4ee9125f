/*
 * Drives the search state against a backend whose answers are released by hand, then checks the
 * helper functions that turn rows and shared sets into items. A state test triggers a request,
 * drains the event loop so that it reaches FakeSearch, inspects the recorded call, and answers it
 * by index. Because the answers can come in any order, races between requests are played out
 * without real delays. The helper tests at the end need neither the backend nor the state.
 */
#include "search_tab_state.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "src/core/async.h"
#include "tests/support/test_support.h"
#include "tests/support/timer_wait.h"

namespace tavora::search {
namespace {

// The id doubles as the name, so a test can tell from the names shown which rows arrived.
Json deckRow(const QString& id)
{
    return Json{{"id", id.toStdString()},
                {"content_type", "deck"},
                {"name", id.toStdString()},
                {"updated_at", "2026-12-19T05:00:00.000001+00:00"}};
}

// The cursor points at the last id, as a page ending in d29 continues after d29. An empty page
// carries no cursor.
PublicContentPage pageOf(const QStringList& ids, qint64 total, bool hasMore)
{
    PublicContentPage page;
    for (const QString& id : ids)
        page.decks.append(deckRow(id));
    page.totalCount = total;
    page.hasMore = hasMore;
    if (!ids.isEmpty())
        page.next = PublicContentCursor{QStringLiteral("2026-12-19T05:00:00.000001+00:00"),
                                        QStringLiteral("deck"), ids.last()};
    return page;
}

// A backend whose answers the test releases one by one, in any order.
struct FakeSearch {
    struct Call {
        PublicQuery query;
        std::optional<PublicContentCursor> after;
        qint64 shownBefore = 0;
        // Timer and answer are shared pointers because the Call is copied: the list has one copy,
        // the suspended coroutine the other, and both must see the same timer and the same page.
        std::shared_ptr<QTimer> release = std::make_shared<QTimer>();
        std::shared_ptr<PublicContentPage> answer = std::make_shared<PublicContentPage>();
    };
    QList<Call> calls;

    SearchTabState::Fetch fetch()
    {
        return [this](PublicQuery query, std::optional<PublicContentCursor> after,
                      qint64 shownBefore) -> QCoro::Task<PublicContentPage> {
            Call call{std::move(query), std::move(after), shownBefore};
            call.release->setSingleShot(true);
            // Recorded before the wait, so a test can inspect the request while it is still
            // unanswered.
            calls.append(call);
            co_await test::nextTimeout(*call.release);
            co_return *call.answer;
        };
    }

    void answer(qsizetype index, PublicContentPage page)
    {
        *calls[index].answer = std::move(page);
        // The page is stored first, since the coroutine reads it as soon as the timer resumes it.
        // The index must belong to a recorded call.
        calls[index].release->start(0);
        test::drainEvents();
    }
};

QStringList namesOf(const QList<SearchItem>& items)
{
    QStringList names;
    for (const SearchItem& item : items)
        names << item.name;
    return names;
}

struct SearchTabStateTest : ::testing::Test {
    // The backend is declared before the state because the fetch function points back to it;
    // members are destroyed in reverse, so the state goes first.
    FakeSearch backend;
    SearchTabState state{backend.fetch()};

    // Leaves the opening request recorded as call 0 and unanswered.
    void openPublic()
    {
        state.selectSegment(kSegmentPublic);
        test::drainEvents();
    }
};

TEST_F(SearchTabStateTest, TypingSendsOneRequestForTheLastTextAndOnlyInPublic)
{
    // The state starts in the shared segment, where text is stored without starting the timer.
    state.setSearchText(QStringLiteral("bio"));
    EXPECT_FALSE(state.debouncePending());
    EXPECT_TRUE(backend.calls.isEmpty());

    openPublic();
    ASSERT_EQ(backend.calls.size(), 1);
    backend.answer(0, pageOf({}, 0, false));
    for (const char* text : {"a", "ab", "abc"})
        state.setSearchText(QString::fromLatin1(text));
    EXPECT_TRUE(state.debouncePending());
    EXPECT_EQ(backend.calls.size(), 1);
    // Runs the waiting search at once instead of sitting out the 180 ms. The three keystrokes left
    // one pending number, so a single request goes out.
    state.flushDebounce();
    test::drainEvents();
    ASSERT_EQ(backend.calls.size(), 2);
    EXPECT_EQ(backend.calls[1].query.query, QStringLiteral("abc"));
}

TEST_F(SearchTabStateTest, AnswersOfOvertakenRequestsAreDropped)
{
    openPublic();
    // Typed, then a kind chosen before the typed request's answer: the typed one is stale.
    state.setSearchText(QStringLiteral("cell"));
    state.flushDebounce();
    test::drainEvents();
    state.setKind(QStringLiteral("note"));
    test::drainEvents();
    // Call 0 came from opening the segment with number 1, call 1 from the text with number 2, and
    // call 2 from the kind with number 3.
    ASSERT_EQ(backend.calls.size(), 3);
    EXPECT_EQ(backend.calls[2].query.kind, QStringLiteral("note"));
    // The newest is answered first and the older two after it. Numbers 2 and 1 no longer match the
    // counter at 3, so their rows must neither replace nor join the list.
    backend.answer(2, pageOf({QStringLiteral("note result")}, 1, false));
    backend.answer(1, pageOf({QStringLiteral("typed result")}, 1, false));
    backend.answer(0, pageOf({QStringLiteral("first result")}, 1, false));
    EXPECT_EQ(namesOf(state.publicItems()), QStringList{QStringLiteral("note result")});
    EXPECT_FALSE(state.loading());

    // A typed request whose timer fires after a newer search started carries an old number.
    state.setSearchText(QStringLiteral("cells"));
    state.setKind(std::nullopt);
    test::drainEvents();
    const qsizetype before = backend.calls.size();
    // Nothing is waiting any more: the fresh search started by setKind() stopped the timer and
    // cleared the pending number, so the flush returns at once.
    state.flushDebounce();
    test::drainEvents();
    EXPECT_EQ(backend.calls.size(), before);
}

TEST_F(SearchTabStateTest, LoadMorePagesAfterTheLastRowOnlyWhenThePageArrives)
{
    openPublic();
    QStringList first;
    for (int i = 0; i < 30; ++i)
        first << QStringLiteral("d%1").arg(i);
    backend.answer(0, pageOf(first, 95, true));
    // 95 in total less 30 shown leaves 65.
    EXPECT_EQ(loadMoreLabel(state.total(), state.publicItems().size()),
              QStringLiteral("Load more (65 remaining)"));
    EXPECT_TRUE(state.showsLoadMore());

    // The page is refused: nothing is skipped, the failure shows and Retry asks again for
    // the page after the same row.
    detach(state.loadMore(), QStringLiteral("more"));
    test::drainEvents();
    ASSERT_EQ(backend.calls.size(), 2);
    // The request continues after the last row shown and reports the 30 rows before it.
    EXPECT_EQ(backend.calls[1].after->id, QStringLiteral("d29"));
    EXPECT_EQ(backend.calls[1].shownBefore, 30);
    EXPECT_TRUE(state.loadingMore());
    // The first page is still unanswered, so this second call must end without a request.
    detach(state.loadMore(), QStringLiteral("more"));
    test::drainEvents();
    EXPECT_EQ(backend.calls.size(), 2) << "one page at a time";
    PublicContentPage refused;
    refused.failed = true;
    backend.answer(1, refused);
    EXPECT_TRUE(state.failed());
    EXPECT_FALSE(state.showsEmptyKindPicker());
    EXPECT_EQ(state.publicItems().size(), 30);

    detach(state.retry(), QStringLiteral("retry"));
    test::drainEvents();
    ASSERT_EQ(backend.calls.size(), 3);
    // The cursor did not move with the refused page, so d29 is asked for again and d30 follows it
    // without a gap.
    EXPECT_EQ(backend.calls[2].after->id, QStringLiteral("d29"));
    backend.answer(2, pageOf({QStringLiteral("d30")}, 95, true));
    EXPECT_FALSE(state.failed());
    EXPECT_EQ(state.publicItems().size(), 31);
    EXPECT_EQ(state.publicItems().last().name, QStringLiteral("d30"));
}

// A fresh search clears the list, so only the failed flag tells a refused search from one that
// found nothing.
TEST_F(SearchTabStateTest, AFailedFreshSearchIsNoEmptyResult)
{
    openPublic();
    PublicContentPage refused;
    refused.failed = true;
    backend.answer(0, refused);
    EXPECT_TRUE(state.failed());
    EXPECT_FALSE(state.showsEmptyKindPicker());
    EXPECT_FALSE(state.showsLoadMore());
    detach(state.retry(), QStringLiteral("retry"));
    test::drainEvents();
    ASSERT_EQ(backend.calls.size(), 2);
    // The failed request was a fresh search, so the retry starts from the top, without a cursor.
    EXPECT_FALSE(backend.calls[1].after);
    backend.answer(1, pageOf({}, 0, false));
    EXPECT_FALSE(state.failed());
    EXPECT_TRUE(state.showsEmptyKindPicker());
}

TEST_F(SearchTabStateTest, SchoolFilterSendsTheIdOnlyWhenKnown)
{
    // The school's name is known here but its id is not, so the filter has nothing to send.
    state.setSchool(std::nullopt, QStringLiteral("Lycée Nord"));
    openPublic();
    state.setFromMySchool(true);
    test::drainEvents();
    EXPECT_FALSE(backend.calls.last().query.schoolId);
    state.setSchool(QStringLiteral("s1"), QStringLiteral("Lycée Nord"));
    // Setting the filter again, even to the same value, starts a new search; setSchool() on its
    // own starts none.
    state.setFromMySchool(true);
    test::drainEvents();
    EXPECT_EQ(backend.calls.last().query.schoolId, QStringLiteral("s1"));
    // An empty name counts as no name.
    state.setSchool(QStringLiteral("s1"), QString());
    EXPECT_FALSE(state.schoolName());
}

TEST(SearchItems, PublicRowsAndSubtitles)
{
    // Rows with missing or mistyped fields must still give a usable item: no name or a numeric one
    // becomes "Untitled", and a count of "x" reads as 0. A row without a content type is treated
    // as a set. Two of Rome's three tags are shown, and a count of 1 takes the singular. A folder
    // opens as a published item when it has a storage path and as a folder otherwise.
    const struct {
        const char* row;
        const char* name;
        const char* subtitle;
        ItemPreview preview;
    } cases[] = {
        {R"({"id":"d"})", "Untitled", "0 cards", ItemPreview::Set},
        {R"({"name":"War","card_count":1})", "War", "1 card", ItemPreview::Set},
        {R"({"name":"Rome","card_count":12,"subject":"History","tags":["war","empire","trade"]})",
         "Rome", "12 cards · History · war, empire", ItemPreview::Set},
        {R"({"content_type":"room","item_count":1})", "Untitled", "1 exhibit · Learning room",
         ItemPreview::Set},
        {R"({"content_type":"folder","item_count":0,"storage_path":"u/f"})", "Untitled",
         "0 items · Exported folder", ItemPreview::PublishedItem},
        {R"({"content_type":"folder","item_count":"x"})", "Untitled", "0 items · Exported folder",
         ItemPreview::Folder},
        {R"({"content_type":"note","name":5,"storage_path":"u/n"})", "Untitled", "Exported note",
         ItemPreview::PublishedItem},
    };
    for (const auto& c : cases) {
        const SearchItem item = publicRowItem(parseJson(c.row));
        EXPECT_EQ(item.name, QString::fromUtf8(c.name)) << c.row;
        EXPECT_EQ(item.subtitle, QString::fromUtf8(c.subtitle)) << c.row;
        EXPECT_EQ(previewFor(item), c.preview) << c.row;
        EXPECT_EQ(item.label, QStringLiteral("Public"));
        EXPECT_EQ(modeFromAsset(item.modeIcon), QStringLiteral("publish"));
    }
    // A set's id goes into publicDeckId, and publishedId stays empty.
    const SearchItem deck = publicRowItem(parseJson(R"({"id":"d1","user_id":"u1"})"));
    EXPECT_EQ(deck.publicDeckId, QStringLiteral("d1"));
    EXPECT_FALSE(deck.publishedId);
    EXPECT_EQ(deck.publisherUserId, QStringLiteral("u1"));
}

TEST(SearchItems, SubtitlesSplitAndTileWidths)
{
    EXPECT_EQ(splitSubtitle(QStringLiteral("Exported note")).headline,
              QStringLiteral("Exported note"));
    EXPECT_TRUE(splitSubtitle(QStringLiteral("Exported note")).chips.isEmpty());
    // Both the bullet and the middle dot separate parts. The first part is the headline and the
    // rest become chips, while a comma stays inside its chip.
    const SubtitleParts parts = splitSubtitle(QStringLiteral("3 cards • History · a, b"));
    EXPECT_EQ(parts.headline, QStringLiteral("3 cards"));
    EXPECT_EQ(parts.chips, (QStringList{QStringLiteral("History"), QStringLiteral("a, b")}));
    // A file name that is no known share mode gives no mode.
    EXPECT_EQ(modeFromAsset(QStringLiteral("lib/assets/share_modes/test.png")), std::nullopt);
    EXPECT_EQ(modeFromAsset(QStringLiteral("lib/assets/share_modes/collaborate.png")),
              QStringLiteral("collaborate"));
    // At 250 the tile takes the full width. At 1000, three tiles of 320 and two gaps of 20 fill
    // the row exactly. At 2000, five tiles of 360 and four gaps take 1880, and the tiles are not
    // stretched over the rest.
    const struct {
        int width, spacing, expected;
    } widths[] = {{250, 16, 250}, {500, 16, 360}, {1000, 20, 320}, {2000, 20, 360}};
    for (const auto& w : widths)
        EXPECT_EQ(searchTileWidthFor(w.width, w.spacing), w.expected) << w.width;
    // With nothing remaining the label drops the count.
    EXPECT_EQ(loadMoreLabel(0, 0), QStringLiteral("Load more"));
}

// The first set leaves its mode at the default and lands among the shared ones with the view icon;
// the second is marked COLLABORATE in capitals and must land in the other list.
TEST(SearchItems, SharedSetsByMode)
{
    auto view = std::make_shared<FlashSet>();
    view->name = QStringLiteral("Verbs");
    view->cards.append(FlashCard{.id = QStringLiteral("c")});
    auto collab = std::make_shared<FlashSet>();
    collab->sharedMode = QStringLiteral("COLLABORATE");
    const SharedItems items = sharedSetItems({view, collab}, {view->id});
    ASSERT_EQ(items.shared.size(), 1);
    ASSERT_EQ(items.collaborate.size(), 1);
    EXPECT_EQ(items.shared[0].subtitle, QStringLiteral("1 cards"));
    EXPECT_EQ(items.shared[0].modeIcon, QStringLiteral("lib/assets/share_modes/view.png"));
    EXPECT_EQ(items.shared[0].label, QStringLiteral("Shared"));
    EXPECT_EQ(items.collaborate[0].label, QStringLiteral("Collaborate"));
}

} // namespace
} // namespace tavora::search
