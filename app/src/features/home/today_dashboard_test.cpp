/*
 * Drives the Today tab as a user would and checks its plan card, carousels, dialogs and the focus
 * launch. Tests change the library through the repository or HomeState, let the event loop turn
 * until the card has followed, then read labels found by object name. Replaced widgets are only
 * deleted later, so a test that counts tiles drains the events first, or it would see old and new
 * ones together. What the tab asks of its owner lands in the fixture's counters and lists. A
 * second fixture adds a real focus provider for the launch dialog.
 */
#include "today_dashboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "deck_carousel.h"
#include "deck_carousel_model.h"
#include "focus_launch_dialog.h"
#include "hero_actions.h"
#include "join_session_dialog.h"
#include "monthly_calendar_grid.h"
#include "src/features/focus/focus_session_provider.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/share_status_badge.h"
#include "src/shared/widgets/sheet.h"
#include "tap_frame.h"
#include "tests/support/test_support.h"
#include "today_plan_card.h"

using namespace std::chrono_literals;

namespace tavora::home {
namespace {

// The Today tab over a real HomeState on a fake clock standing at 1 May 2024, 09:00 local
// (a Wednesday), with actions that only record what they were asked.
class TodayDashboardTest : public test::FlashRepositoryTest {
protected:
    // The base fixture goes first, since the home state is made from its engine. A library that
    // never gets ready fails the assertion here, and the test body is then skipped. The host is
    // 1280 wide, well over the 600 below which the plan card turns narrow.
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        home = test::makeHomeState(engine->context);
        ASSERT_TRUE(test::runUntil([&] { return home->isReady(); }));
        host.resize(1280, 900);
        host.show();
    }

    // The dashboard goes before the HomeState it refers to. Left to the host, which as a member
    // dies only after this method, it would outlive that state. A test that never opened the tab
    // has a null pointer here, and deleting that does nothing.
    void TearDown() override
    {
        delete dashboard;
        home.reset();
        test::FlashRepositoryTest::TearDown();
    }

    // Makes the tab as a child of the host, sized by hand because the host has no layout. No cache
    // is passed, so the figures come from HomeState from the start. A test that wants a second tab
    // deletes the first one before calling this again.
    TodayDashboard& open()
    {
        TodayDashboard::Actions actions;
        actions.create = [this] { ++creates; };
        actions.join = [this](const QString& code) { joined << code; };
        actions.openSet = [this](const QString& id) { opened << id; };
        actions.startFocus = [this] { ++focusStarts; };
        dashboard = new TodayDashboard(*home, clock(), actions, &host);
        dashboard->resize(host.size());
        dashboard->show();
        return *dashboard;
    }

    // Adds a set with cards q0, q1 and so on. They carry no review date of their own and count as
    // due at once, which the summaries expected below rely on. With 0 the set exists but adds
    // nothing to the plan.
    std::shared_ptr<FlashSet> addSet(const QString& name, int dueCards)
    {
        auto set = repo().createSet(name);
        for (int i = 0; i < dueCards; ++i)
            repo().addCardToSet(set->id, QStringLiteral("q%1").arg(i), QStringLiteral("a"));
        return set;
    }

    // Finds an open dialog or sheet below the host by its object name, or gives null when there is
    // none. With two of the same name it yields just one, so the schedule test lists them all
    // instead.
    template <typename T>
    T* overlay(const QString& name) const
    {
        return host.findChild<T*>(name);
    }

    std::unique_ptr<HomeState> home;
    QWidget host;
    // Turns null when the tab is deleted, by a test or in TearDown, so a later delete can't hit
    // the same object twice.
    QPointer<TodayDashboard> dashboard;
    int creates = 0;
    int focusStarts = 0;
    QStringList joined;
    QStringList opened;
};

// With an empty library the card's three signs of "nothing due" must agree: the summary, the green
// tile in place of set tiles, and a focus button that can't be pressed.
TEST_F(TodayDashboardTest, NothingDueShowsTheCaughtUpStateAndAnEmptySheet)
{
    TodayPlanCard* card = open().planCard();
    EXPECT_EQ(card->summary()->text(), "All caught up for today!");
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("caughtUpTile")), nullptr);
    EXPECT_FALSE(card->focusButton()->isEnabled());
    EXPECT_EQ(card->viewAllButton()->text(), "View all");

    // The sheet stays available with nothing due and then shows a text of its own, worded
    // differently from the card's summary.
    card->viewAllButton()->click();
    auto* sheet = overlay<QWidget>(QStringLiteral("allDueSheet"));
    ASSERT_NE(sheet, nullptr);
    auto* empty = sheet->findChild<QLabel*>(QStringLiteral("sheetEmptyText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No cards due today — all caught up! 🎉");
}

// Checks the wording at one and at two cards. Both the summary and the tile's own label have a
// singular form.
TEST_F(TodayDashboardTest, SummaryFollowsTheLibraryInSingularAndPlural)
{
    TodayPlanCard* card = open().planCard();
    const auto set = addSet(QStringLiteral("Verbs"), 1);
    // The library's change reaches the card when the turn ends.
    ASSERT_TRUE(test::runUntil(
        [&] { return card->summary() && card->summary()->text() == "1 card due · 1 set"; }));
    test::drainEvents(); // tiles of earlier rebuilds go
    auto tiles = card->findChildren<QLabel*>(QStringLiteral("dueSetCount"));
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0]->text(), "1 card due today");
    EXPECT_TRUE(card->focusButton()->isEnabled());

    // The second card goes into the same set, so the card count turns plural while "1 set" stays
    // singular.
    repo().addCardToSet(set->id, QStringLiteral("q"), QStringLiteral("a"));
    EXPECT_TRUE(test::runUntil([&] { return card->summary()->text() == "2 cards due · 1 set"; }));
}

// Covers both ways the card can follow a change: writing new numbers into the tiles it has, or
// making the tiles again when the sets shown are no longer the same.
TEST_F(TodayDashboardTest, NewCountsOfTheSameSetsFollowInPlaceAndOtherSetsMakeNewTiles)
{
    TodayPlanCard* card = open().planCard();
    const auto set = addSet(QStringLiteral("Verbs"), 1);
    ASSERT_TRUE(test::runUntil(
        [&] { return card->summary() && card->summary()->text() == "1 card due · 1 set"; }));
    test::drainEvents();
    // The guarded pointer is the proof. Had the card been built anew, the old label would be
    // deleted while the events drain and this would read null.
    const QPointer<QLabel> count = card->findChild<QLabel*>(QStringLiteral("dueSetCount"));
    ASSERT_TRUE(count);

    repo().addCardToSet(set->id, QStringLiteral("q"), QStringLiteral("a"));
    ASSERT_TRUE(test::runUntil([&] { return card->summary()->text() == "2 cards due · 1 set"; }));
    test::drainEvents();
    ASSERT_TRUE(count); // the same tile
    EXPECT_EQ(count->text(), "2 cards due today");

    // Now two tiles are needed where one stands, so the counts can't be written in place and the
    // body is built again.
    addSet(QStringLiteral("Nouns"), 1);
    ASSERT_TRUE(test::runUntil([&] { return card->summary()->text() == "3 cards due · 2 sets"; }));
    test::drainEvents();
    QStringList shown;
    for (QLabel* name : card->findChildren<QLabel*>(QStringLiteral("dueSetName")))
        shown << name->text();
    // Nouns comes first although it was added last, because the tiles are ordered by name. The
    // counts below follow the same order: 1 for Nouns, 2 for Verbs.
    EXPECT_EQ(shown, (QStringList{"Nouns", "Verbs"}));
    QStringList counts;
    for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("dueSetCount")))
        counts << label->text();
    EXPECT_EQ(counts, (QStringList{"1 card due today", "2 cards due today"}));
}

// Several changes made in one turn must lead to one rebuild that counts them all, not just the
// first one that asked for it.
TEST_F(TodayDashboardTest, ChangesWhileThePlanWaitsForItsTurnAreAllCountedWhenItIsBuilt)
{
    TodayPlanCard* card = open().planCard();
    const auto verbs = addSet(QStringLiteral("Verbs"), 1);
    ASSERT_TRUE(test::runUntil(
        [&] { return card->summary() && card->summary()->text() == "1 card due · 1 set"; }));
    test::drainEvents();

    struct Case {
        const char* what;
        std::function<void()> changes;
        QString summary;
        QStringList counts;
    };
    // The cases run on one library, so the counts add up. Verbs starts at 1 and gets two more,
    // which makes 3. Then it gets a fourth, and Nouns brings one, which makes 5 cards in 2 sets.
    // The first case keeps the tile, the second needs a new one.
    const Case cases[] = {
        {"two new cards of the shown set",
         [&] {
             home->addCard(verbs->id, QStringLiteral("q2"), QStringLiteral("a"));
             home->addCard(verbs->id, QStringLiteral("q3"), QStringLiteral("a"));
         },
         "3 cards due · 1 set",
         {"3 cards due today"}},
        {"a new card, then a new set with its own",
         [&] {
             home->addCard(verbs->id, QStringLiteral("q4"), QStringLiteral("a"));
             const auto nouns = home->createSet(QStringLiteral("Nouns"));
             home->addCard(nouns->id, QStringLiteral("q"), QStringLiteral("a"));
         },
         "5 cards due · 2 sets",
         {"1 card due today", "4 cards due today"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.changes();
        // Each change is followed at once by the window's state; the plan waits for a turn.
        EXPECT_TRUE(card->rebuildPending());
        // Waiting for the mark to clear, not for an expected text, lets a wrong count show up as a
        // plain mismatch below and not as a timeout.
        ASSERT_TRUE(test::runUntil([&] { return !card->rebuildPending(); }));
        test::drainEvents(); // tiles of earlier rebuilds go
        EXPECT_EQ(card->summary()->text(), c.summary);
        QStringList counts;
        for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("dueSetCount")))
            counts << label->text();
        EXPECT_EQ(counts, c.counts);
    }
}

// The card has room for three sets only, while its summary and the sheet cover the whole list.
TEST_F(TodayDashboardTest, TodayViewShowsTheFirstThreeSetsByNameAndTheSheetAllFive)
{
    // Added in no order and with mixed case on purpose. Sorted they are Alpha, Charlie, Delta,
    // Echo, bravo, so the last two are left off the card.
    for (const char* name : {"Echo", "bravo", "Alpha", "Delta", "Charlie"})
        addSet(QString::fromLatin1(name), 1);
    TodayPlanCard* card = open().planCard();
    test::drainEvents(); // tiles of earlier rebuilds go
    QStringList shown;
    for (QLabel* name : card->findChildren<QLabel*>(QStringLiteral("dueSetName")))
        shown << name->text();
    // Code-unit order puts capitals first.
    EXPECT_EQ(shown, (QStringList{"Alpha", "Charlie", "Delta"}));

    card->viewAllButton()->click();
    auto* sheet = overlay<QWidget>(QStringLiteral("allDueSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("dueSetName")).size(), 5);

    // Calling click() goes straight to the button, so the sheet still open over the tab doesn't
    // keep it from arriving.
    card->focusButton()->click();
    EXPECT_EQ(focusStarts, 1);
}

// Checks the month grid and the list behind it: overdue cards fall under today, later ones under
// their own date, and a list opened later starts from the new date.
TEST_F(TodayDashboardTest, WeeklyViewShowsThisMonthAndTheScheduleFromToday)
{
    // The dates are set on the cards before the tab is opened, so the first plan already has them:
    // one card overdue, one due this evening and one four days ahead.
    const auto set = addSet(QStringLiteral("Verbs"), 3);
    set->cards[0].nextReviewDate = Timestamp::fromParts(2024, 4, 28, 8, 0); // before today
    set->cards[1].nextReviewDate = Timestamp::fromParts(2024, 5, 1, 18, 0); // today
    set->cards[2].nextReviewDate = Timestamp::fromParts(2024, 5, 5, 8, 0);
    TodayPlanCard* card = open().planCard();
    card->weeklyTab()->click();
    EXPECT_EQ(card->viewMode(), 1);
    EXPECT_EQ(card->viewAllButton()->text(), "View list");
    ASSERT_NE(card->calendar(), nullptr);
    // Two blank cells stand before the 1st, for Monday and Tuesday, so the week starts on Monday.
    EXPECT_EQ(card->calendar()->grid().leading, 2); // 1 May 2024 is a Wednesday
    EXPECT_EQ(card->calendar()->grid().days, 31);

    card->calendar()->viewListButton()->click();
    auto* sheet = overlay<QWidget>(QStringLiteral("scheduleSheet"));
    ASSERT_NE(sheet, nullptr);
    QStringList headings;
    for (QLabel* heading : sheet->findChildren<QLabel*>(QStringLiteral("scheduleDayHeading")))
        headings << heading->text();
    // Three cards give two headings, because the one from 28 April is listed under "Today"
    // together with the one from 1 May.
    EXPECT_EQ(headings, (QStringList{"Today", "May 5, 2024"}));

    // The open sheet keeps its data; a new one reads the clock again, four days on.
    clock().advance(96h);
    // It is now 5 May, so the card once listed for that day is due today and the others are
    // overdue. That leaves a single heading.
    repo().addCardToSet(set->id, QStringLiteral("q"), QStringLiteral("a"));
    // No turn of the event loop has passed since the change, so the calendar from before is still
    // there. Its button works all the same, since the sheet reads the date when it is opened.
    EXPECT_EQ(card->viewMode(), 1);
    ASSERT_NE(card->calendar(), nullptr);
    card->calendar()->viewListButton()->click();
    // The first sheet was not closed, so there are two. Children are listed in the order they were
    // added, which makes the last one the new sheet.
    const auto sheets = host.findChildren<QWidget*>(QStringLiteral("scheduleSheet"));
    ASSERT_EQ(sheets.size(), 2);
    headings.clear();
    for (QLabel* heading :
         sheets.last()->findChildren<QLabel*>(QStringLiteral("scheduleDayHeading")))
        headings << heading->text();
    EXPECT_EQ(headings, (QStringList{"Today"}));
}

TEST_F(TodayDashboardTest, TheWarmDesignsCarouselShowsTheWindowsBackdropBehindItsCards)
{
    // The home page's backdrop, a plain colour here, under the tab.
    const QColor backdropColour(0x20, 0x40, 0x60);
    // Made before the tab, the backdrop lies below it, as later siblings are stacked on top.
    auto* backdrop = new QWidget(&host);
    backdrop->setObjectName(QStringLiteral("homeBackdropFade"));
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, backdropColour);
    backdrop->setPalette(palette);
    backdrop->setGeometry(host.rect());
    backdrop->show();
    // One design of each kind. The second guards against a test that would pass for any carousel,
    // since there the plain colour must not come through.
    for (const auto& [design, showsBackdrop] :
         {std::pair{"mirel_pure", true}, std::pair{"aurora_mirel", false}}) {
        SCOPED_TRACE(design);
        home->selectBackdrop(QString::fromLatin1(design));
        // The tab of the round before has to go first. open() would otherwise overwrite the only
        // pointer to it and leave it lying in the host under the new one.
        delete dashboard;
        DeckCarousel* row = open().recentCarousel();
        test::drainEvents();
        const QImage picture = row->viewport()->grab().toImage();
        // Beside the only card, the placeholder.
        const QPoint beside(row->tileRect(0).right() + 20, row->tileRect(0).center().y());
        // Outside the picture there is no colour to read, and the comparison would then be false
        // for both designs, hiding a mistake in the second one.
        ASSERT_TRUE(row->viewport()->rect().contains(beside));
        EXPECT_EQ(picture.pixelColor(beside) == backdropColour, showsBackdrop);
    }
}

// What a tap does depends on whether the card has a set id, and not on its title or on being the
// only card in the row.
TEST_F(TodayDashboardTest, CarouselCreatesOnlyFromThePlaceholderWithoutASetId)
{
    TodayDashboard& today = open();
    // With no sets the row still holds one card, the placeholder, and tapping that one asks for a
    // new set.
    ASSERT_EQ(today.recentCarousel()->count(), 1);
    today.recentCarousel()->tap(0);
    EXPECT_EQ(creates, 1);
    EXPECT_NE(today.findChild<QWidget*>(QStringLiteral("sharedWithYouPlaceholder")), nullptr);
    EXPECT_EQ(today.sharedCarousel(), nullptr);

    // A real set, without cards and with a title that sounds like an invitation to create one. It
    // takes the placeholder's place, so the count stays at 1, and a click must open it.
    const auto named = addSet(QStringLiteral("Start a set"), 0);
    test::drainEvents();
    DeckCarousel* carousel = today.recentCarousel();
    ASSERT_EQ(carousel->count(), 1);
    QTest::mouseClick(carousel->viewport(), Qt::LeftButton, {}, carousel->tileRect(0).center());
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(opened, QStringList{named->id});
}

// A library change should touch only the rows it concerns. The test follows the model's signals
// and checks that neither the carousel nor the tab is made again.
TEST_F(TodayDashboardTest, CarouselKeepsItsCardsAndTakesLibraryChangesAsRowChanges)
{
    QList<std::shared_ptr<FlashSet>> sets;
    for (int i = 0; i < 12; ++i)
        sets.append(addSet(QStringLiteral("Set %1").arg(i), 1));
    test::drainEvents();
    TodayDashboard& today = open();
    QPointer<DeckCarousel> carousel = today.recentCarousel();
    ASSERT_EQ(carousel->count(), 12);
    int rebuilds = 0;
    QObject::connect(&today, &TodayDashboard::rebuilt, [&] { ++rebuilds; });
    // The spies are attached after the tab has been filled, so the rows of the first fill are not
    // counted.
    QSignalSpy changed(carousel->deckModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(carousel->deckModel(), &QAbstractItemModel::rowsInserted);

    // A rating changes no card of the row; a new card changes its set's row only.
    const FlashCard first = repo().getSetById(sets[4]->id)->cards.first();
    repo().updateCardStatus(sets[4]->id, first.id, CardStatus::good);
    test::drainEvents();
    EXPECT_EQ(changed.size(), 0);
    repo().addCardToSet(sets[4]->id, QStringLiteral("q"), QStringLiteral("a"));
    test::drainEvents();
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the first and the last changed row. Both being 4 means that exactly one
    // row was reported.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 4);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 4);
    EXPECT_EQ(carousel->deck(4).subtitle, QStringLiteral("2 cards"));
    // A new set is one more row.
    addSet(QStringLiteral("Newest"), 0);
    test::drainEvents();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(carousel->count(), 13);
    // The same object as at the start and no rebuild so far: the update and the new row both went
    // through the model.
    EXPECT_EQ(today.recentCarousel(), carousel.data());
    EXPECT_EQ(rebuilds, 0);

    // Only the cards in view are painted; a card scrolled to opens its set, the gap after it
    // opens nothing.
    QScrollBar* bar = carousel->horizontalScrollBar();
    // The scroll range is known only once the row has been laid out, and setting the bar before
    // that would leave it at 0.
    ASSERT_TRUE(test::runUntil([&] { return bar->maximum() > 0; }));
    test::drainEvents();
    bar->setValue(bar->maximum());
    // Tile positions are those in the viewport after scrolling. The check that follows makes sure
    // that the click lands on a card in view.
    const QRect last = carousel->tileRect(carousel->count() - 1);
    ASSERT_TRUE(carousel->viewport()->rect().contains(last));
    QTest::mouseClick(carousel->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(opened, QStringList{*carousel->deck(carousel->count() - 1).setId});
    const QRect earlier = carousel->tileRect(carousel->count() - 2);
    // Six pixels past the card's last column, which is in the gap before the next card. The list
    // of opened sets must stay at one.
    QTest::mouseClick(carousel->viewport(), Qt::LeftButton, {},
                      QPoint(earlier.right() + 6, earlier.center().y()));
    EXPECT_EQ(opened.size(), 1);
    // Only the left button opens a set, even right in the middle of a card.
    QTest::mouseClick(carousel->viewport(), Qt::RightButton, {}, earlier.center());
    EXPECT_EQ(opened.size(), 1);

    // A new design makes the tab anew.
    home->selectBackdrop(QStringLiteral("mirel_minimal"));
    // Read without draining events, so the tab has to be rebuilt before selectBackdrop returns.
    // The carousel is asked for again below because the one from before belonged to the old tiles.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_NE(today.recentCarousel(), nullptr);
    EXPECT_EQ(today.recentCarousel()->count(), 13);
}

// Checks which cards get a badge and where it is painted. The carousel is made directly from
// hand-written cards here, without a tab or a library.
TEST_F(TodayDashboardTest, CarouselCardsOfSharedSetsCarryTheShareBadgeInTheirCorner)
{
    // The title serves as the set id too, so each card has an id and none is taken for the
    // placeholder.
    const auto deck = [](const char* title, bool sharer, std::optional<QString> mode) {
        DeckInfo info;
        info.title = QString::fromLatin1(title);
        info.setId = QString::fromLatin1(title);
        info.icon = QStringLiteral("style");
        info.isActiveSharer = sharer;
        info.sharedMode = std::move(mode);
        return info;
    };
    // One card for each outcome: not shared, shared by the user, received in a known mode, and
    // received in a mode that has no picture.
    const QList<DeckInfo> items{deck("own", false, std::nullopt),
                                deck("shared by me", true, std::nullopt),
                                deck("received", false, QStringLiteral("collaborate")),
                                deck("odd mode", false, QStringLiteral("other"))};
    DeckCarousel carousel(items, false, DashboardLook(DashboardStyle::glass), false, {}, {}, &host);
    carousel.resize(1200, carousel.height());
    carousel.show();
    ASSERT_EQ(carousel.count(), 4);
    // Works out the chips from the same two fields of the card, so that an empty badge area can be
    // told apart from a badge that has no chips to show.
    const auto chipsOf = [&](int i) {
        return shareBadgeChips(carousel.deck(i).isActiveSharer, carousel.deck(i).sharedMode, false);
    };
    EXPECT_TRUE(carousel.badgeRect(0).isEmpty());
    ASSERT_EQ(chipsOf(1).size(), 1);
    EXPECT_EQ(chipsOf(1)[0].label, QStringLiteral("Shared"));
    EXPECT_FALSE(carousel.badgeRect(1).isEmpty());
    ASSERT_EQ(chipsOf(2).size(), 1);
    EXPECT_EQ(chipsOf(2)[0].asset, QStringLiteral("lib/assets/share_modes/collaborate.png"));
    // A mode without a picture shows nothing.
    EXPECT_TRUE(chipsOf(3).isEmpty());
    EXPECT_TRUE(carousel.badgeRect(3).isEmpty());
    // 14 from the card's right and bottom edges, as wide as the badge widget would be.
    const QRect card = carousel.tileRect(2);
    const QRect badge = carousel.badgeRect(2);
    // Both edges are the last pixel inside their rectangle, so the difference is the true distance
    // between them.
    EXPECT_EQ(card.right() - badge.right(), 14);
    EXPECT_EQ(card.bottom() - badge.bottom(), 14);
    EXPECT_EQ(badge.size(), ShareStatusBadge(false, QStringLiteral("collaborate"), false).size());
}

// Follows a code from the first key to the join: what is filtered out, which box is active, and
// when the button and the Return key take effect.
TEST_F(TodayDashboardTest, JoinDialogKeepsSixLettersAndDigitsUpperCased)
{
    HeroGlassActions* hero = open().hero();
    QTest::mouseClick(hero->joinTile(), Qt::LeftButton);
    auto* dialog = overlay<JoinSessionDialog>(QStringLiteral("joinSessionDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->activeBox(), 0);

    // The dash and the space are dropped and the letters raised, which leaves AB1.
    QTest::keyClicks(dialog->field(), QStringLiteral("a-b 1"));
    // Sent as the text of an unnamed key, as it is not an ASCII character. It is a letter but
    // still not accepted, so the code after the next two keys is AB12C.
    QTest::sendKeyEvent(QTest::Click, dialog->field(), Qt::Key_unknown, QStringLiteral("é"),
                        Qt::NoModifier);
    QTest::keyClicks(dialog->field(), QStringLiteral("2c"));
    EXPECT_EQ(dialog->code(), "AB12C");
    // Five characters fill boxes 0 to 4, so the active one is index 5, the last.
    EXPECT_EQ(dialog->activeBox(), 5);
    EXPECT_EQ(dialog->boxes()[4]->state(), JoinCodeBox::State::filled);
    EXPECT_EQ(dialog->boxes()[5]->state(), JoinCodeBox::State::active);
    EXPECT_FALSE(dialog->joinButton()->isEnabled());
    EXPECT_DOUBLE_EQ(dialog->joinButton()->opacity(), 0.4);
    // Return must not submit a code that is one character short.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isDone());

    // Only the D still fits and makes AB12CD. The E and F are ignored and don't push out earlier
    // characters.
    QTest::keyClicks(dialog->field(), QStringLiteral("dEF"));
    EXPECT_EQ(dialog->code(), "AB12CD");
    // A full code leaves no box waiting for input, which is reported as -1.
    EXPECT_EQ(dialog->activeBox(), -1);
    EXPECT_EQ(dialog->boxes()[5]->text(), "D");
    EXPECT_EQ(dialog->boxes()[5]->state(), JoinCodeBox::State::filled);
    EXPECT_TRUE(dialog->joinButton()->isEnabled());
    // The button comes to full strength over its fade.
    EXPECT_TRUE(test::runUntil([&] { return dialog->joinButton()->opacity() == 1.0; }));
    // Filling the last box does not join by itself; the code is handed over when the button is
    // pressed.
    EXPECT_TRUE(joined.isEmpty());
    dialog->joinButton()->click();
    EXPECT_TRUE(dialog->isDone());
    EXPECT_EQ(joined, QStringList{"AB12CD"});
}

// Checks the dialog's look at both ends of its width, and that an empty code can be neither joined
// nor lost track of by a click on the faint button.
TEST_F(TodayDashboardTest, JoinDialogIsAtMost380WideWithItsTextsAndAFaintButton)
{
    HeroGlassActions* hero = open().hero();
    hero->openJoinDialog();
    auto* dialog = overlay<JoinSessionDialog>(QStringLiteral("joinSessionDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->card()->width(), JoinSessionDialog::kMaxWidth);
    EXPECT_EQ(dialog->joinButton()->text(), QStringLiteral("Join game"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    // Labels without text are passed over, so only wording that can be read is compared.
    QStringList texts;
    for (const QLabel* label : dialog->card()->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Join a game")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Enter the 6-character code from the host")));
    // Faint from the start, and clicking it then does nothing.
    EXPECT_DOUBLE_EQ(dialog->joinButton()->opacity(), 0.4);
    QTest::mouseClick(dialog->joinButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isDone());
    // A narrow window leaves 32 on either side.
    host.resize(300, 900);
    // 300 less 32 on each side gives 236. The card follows the window while it is open, after the
    // resize has been handled.
    EXPECT_TRUE(test::runUntil([&] { return dialog->card()->width() == 300 - 64; }));
    dialog->cancelButton()->click();
    EXPECT_TRUE(dialog->isDone());
    EXPECT_TRUE(joined.isEmpty());
}

// The code is complete here, so joining would be possible. Dismissing the dialog must still hand
// over nothing.
TEST_F(TodayDashboardTest, CancelledJoinDialogJoinsNothing)
{
    HeroGlassActions* hero = open().hero();
    hero->openJoinDialog();
    auto* dialog = overlay<JoinSessionDialog>(QStringLiteral("joinSessionDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("abc123"));
    dialog->dismiss();
    EXPECT_TRUE(joined.isEmpty());
}

// Unlike the join tile, which opens its dialog when clicked anywhere, the create tile itself is
// inert and only its button acts.
TEST_F(TodayDashboardTest, CreateTileActsOnlyThroughItsNewButton)
{
    HeroGlassActions* hero = open().hero();
    QTest::mouseClick(hero->createTile(), Qt::LeftButton);
    EXPECT_EQ(creates, 0);
    hero->newButton()->click();
    EXPECT_EQ(creates, 1);
}

// The focus launch over a real provider; this platform has no focus shield.
class FocusLaunchTest : public TodayDashboardTest {
protected:
    // The provider needs the clock and the preferences of the base fixture, so it is made after
    // them.
    void SetUp() override
    {
        TodayDashboardTest::SetUp();
        provider =
            std::make_unique<focus::FocusSessionProvider>(clock(), engine->context.preferences());
    }
    // Taken down in the reverse order: the provider is disposed and freed while the engine whose
    // preferences it was given still exists.
    void TearDown() override
    {
        provider->dispose();
        provider.reset();
        TodayDashboardTest::TearDown();
    }

    // Starts the launch without waiting for it to end and returns the dialog, which has to be up
    // by then. Null means that none was opened, as happens while a session is running.
    FocusLaunchDialog* launch()
    {
        detach(FocusLaunchDialog::launch(&host, *provider, *home, [this] { ++focusPages; }),
               QStringLiteral("test launch"));
        return overlay<FocusLaunchDialog>(QStringLiteral("focusLaunchDialog"));
    }

    // Clicks the chip with this label. An unknown label clicks nothing, and the checks on the
    // lengths would then show the default.
    static void choose(ChipGroup* chips, const QString& text)
    {
        for (int i = 0; i < chips->count(); ++i)
            if (chips->chip(i)->text() == text)
                chips->chip(i)->click();
    }

    // The label of the first selected chip, or an empty string when none is selected.
    static QString selected(ChipGroup* chips)
    {
        return chips->selection().isEmpty() ? QString()
                                            : chips->chip(chips->selection().first())->text();
    }

    std::unique_ptr<focus::FocusSessionProvider> provider;
    int focusPages = 0;
};

// The chosen lengths must reach the provider before the session starts, and the session must cover
// the same sets as the plan.
TEST_F(FocusLaunchTest, StartConfiguresTheChosenLengthsAndStartsOverTodaysDueSets)
{
    addSet(QStringLiteral("b"), 2);
    addSet(QStringLiteral("a"), 1);
    FocusLaunchDialog* dialog = launch();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(selected(dialog->focusChips()), "25m");
    EXPECT_EQ(selected(dialog->shortBreakChips()), "5m");
    EXPECT_EQ(selected(dialog->longBreakChips()), "15m");
    EXPECT_EQ(dialog->shieldSwitch(), nullptr);

    choose(dialog->focusChips(), QStringLiteral("45m"));
    choose(dialog->shortBreakChips(), QStringLiteral("10m"));
    choose(dialog->longBreakChips(), QStringLiteral("30m"));
    dialog->startButton()->click();
    // The page is opened after the dialog has finished, in a later turn, so its callback is waited
    // for before the provider is read.
    ASSERT_TRUE(test::runUntil([&] { return focusPages == 1; }));
    EXPECT_EQ(provider->focusLength(), 45min);
    EXPECT_EQ(provider->shortBreakLength(), 10min);
    EXPECT_EQ(provider->longBreakLength(), 30min);
    EXPECT_TRUE(provider->active());
    EXPECT_EQ(provider->entries(), home->srsDueToday());
    // Entries are sets and not cards: three cards in two sets make two entries.
    EXPECT_EQ(provider->entries().size(), 2);
}

// Two ways in which a launch must leave the provider alone: the dialog was cancelled, or a session
// is already running.
TEST_F(FocusLaunchTest, CancelLeavesTheLengthsAndARunningSessionOnlyReopensItsPage)
{
    addSet(QStringLiteral("a"), 1);
    FocusLaunchDialog* dialog = launch();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->focusChips(), QStringLiteral("60m"));
    dialog->cancelButton()->click();
    // Lets the cancelled dialog go. Otherwise the second launch below could find it by name and
    // look as if it had opened one.
    test::drainEvents();
    EXPECT_EQ(provider->focusLength(), 25min);
    EXPECT_FALSE(provider->active());
    EXPECT_EQ(focusPages, 0);

    // Started directly on the provider, past the dialog, so the launch that follows meets a
    // running session. It should only call for the page.
    provider->startSession(home->srsDueToday());
    const auto remaining = provider->remaining();
    EXPECT_EQ(launch(), nullptr);
    EXPECT_EQ(focusPages, 1);
    EXPECT_EQ(provider->remaining(), remaining);
}

} // namespace
} // namespace tavora::home
