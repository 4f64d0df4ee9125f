/*
 * Checks the download page in two layers. The first tests call the plain functions that choose
 * card widths, order, links and highlighting, with no widget involved. The DownloadPageTest cases
 * build a real page through makePage, with callbacks that count the ways back and record opened
 * links instead of starting a browser. They then click buttons or resize the page and look at
 * those records or at the widgets.
 */
#include "download_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app_download_links.h"

namespace tavora::landing {
namespace {

TEST(PlatformGridTest, TheWidthDecidesTheCardsPerRow)
{
    struct Case {
        double width;
        int perRow;
    };
    // The pairs 559 and 560, and 919 and 920, pin down the exact widths at which the count
    // changes.
    for (const Case c :
         {Case{300, 1}, Case{559, 1}, Case{560, 2}, Case{919, 2}, Case{920, 4}, Case{1120, 4}})
        EXPECT_EQ(platformCardsPerRow(c.width), c.perRow) << c.width;
    // The gaps come off before dividing: 920 gives 218 for each of four cards and 600 gives 292
    // for each of two. A single card takes the whole width.
    EXPECT_DOUBLE_EQ(platformCardWidth(920), (920 - 3 * 16) / 4.0);
    EXPECT_DOUBLE_EQ(platformCardWidth(600), (600 - 16) / 2.0);
    EXPECT_DOUBLE_EQ(platformCardWidth(400), 400);
}

TEST(PlatformCardsTest, TheCardOfThePlatformTheProgramRunsOnIsHighlighted)
{
    struct Case {
        AppPlatform running;
        const char* highlighted; // none when no card is for it
    };
    for (const Case c :
         {Case{AppPlatform::Linux, "Tavora for Linux"}, Case{AppPlatform::Windows, "Windows"},
          Case{AppPlatform::Android, "Android"}, Case{AppPlatform::Apple, "iPhone & iPad"},
          Case{AppPlatform::Other, nullptr}}) {
        QStringList highlighted;
        for (const PlatformCardData& card : platformCards(c.running))
            if (card.highlighted)
                highlighted << card.title;
        // Comparing whole lists catches a second highlighted card as well as a missing one. For
        // Other the list must be empty.
        EXPECT_EQ(highlighted,
                  c.highlighted ? QStringList{QString::fromUtf8(c.highlighted)} : QStringList{});
    }
#if defined(Q_OS_LINUX)
    EXPECT_EQ(runningPlatform(), AppPlatform::Linux);
#endif
}

TEST(PlatformCardsTest, CardsComeInOrderAndOnlyWindowsHasNoLink)
{
    const QList<PlatformCardData> cards = platformCards(AppPlatform::Linux);
    QStringList titles;
    for (const auto& card : cards)
        titles << card.title;
    // The order matters beyond looks, as the page tests below pick buttons by index.
    EXPECT_EQ(titles, (QStringList{"iPhone & iPad", "Android", "Tavora for Linux", "Windows"}));
    EXPECT_EQ(cards.at(0).link, AppDownloadLinks::appStore());
    EXPECT_EQ(cards.at(1).link, AppDownloadLinks::playStore());
    EXPECT_EQ(cards.at(2).link, AppDownloadLinks::desktopInstaller());
    EXPECT_FALSE(cards.at(3).link.has_value());
    EXPECT_EQ(cards.at(3).buttonLabel, QStringLiteral("Coming soon"));
}

class DownloadPageTest : public ::testing::Test {
protected:
    void makePage(int width, AppPlatform running = AppPlatform::Linux)
    {
        page = std::make_unique<DownloadPage>([this] { ++backs; },
                                              [this](const QUrl& url) { opened << url; }, running);
        page->resize(width, 900);
        page->show();
        // Lets pending layout work finish, so that the cards have their places before a test reads
        // them.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<DownloadPage> page;
    int backs = 0;
    QList<QUrl> opened;
};

TEST_F(DownloadPageTest, DownloadButtonsOpenTheirLinksAndWindowsCannotBePressed)
{
    makePage(1200);
    ASSERT_EQ(page->cardButtons().size(), 4);
    page->cardButtons().at(0)->click();
    page->cardButtons().at(2)->click();
    EXPECT_EQ(opened,
              (QList<QUrl>{AppDownloadLinks::appStore(), AppDownloadLinks::desktopInstaller()}));
    EXPECT_FALSE(page->cardButtons().at(3)->isEnabled());
    // click() does nothing on a disabled button, so the number of opened links has to stay at 2.
    page->cardButtons().at(3)->click();
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(DownloadPageTest, OnlyTheRunningPlatformsCardCarriesTheBadge)
{
    makePage(1200, AppPlatform::Windows);
    int badges = 0;
    for (QWidget* card : page->cards()) {
        const bool has = card->findChild<QLabel*>(QStringLiteral("platformBadge")) != nullptr;
        badges += has;
        // Checked for each card in both directions: the Windows card must have the badge and the
        // others must not.
        EXPECT_EQ(has, card->property("platformTitle").toString() == u"Windows");
    }
    EXPECT_EQ(badges, 1);
}

TEST_F(DownloadPageTest, CardsWrapByTheGridWidth)
{
    makePage(1200);
    // Cards in one row share the same y, so the number of different y values is the number of
    // rows.
    const auto rowsOf = [this] {
        QSet<int> tops;
        for (QWidget* card : page->cards())
            tops.insert(card->y());
        return tops.size();
    };
    EXPECT_EQ(rowsOf(), 1);
    // The margins of 24 on each side leave at most 752, which is below 920 and gives two cards per
    // row. At 500 at most 452 is left, below 560, so each card gets its own row.
    page->resize(800, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(), 2);
    page->resize(500, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(), 4);
}

TEST_F(DownloadPageTest, ANarrowHeaderShowsOnlyTheBackIconWithItsTooltip)
{
    makePage(480);
    // isHidden() reads the button's own state, which is what layoutHeader sets, whatever the state
    // of its parents.
    EXPECT_TRUE(page->backButton()->isHidden());
    EXPECT_FALSE(page->backIcon()->isHidden());
    EXPECT_EQ(page->backIcon()->toolTip(), QStringLiteral("Back to web app"));
    page->resize(1000, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->backButton()->isHidden());
    EXPECT_TRUE(page->backIcon()->isHidden());
}

TEST_F(DownloadPageTest, EveryWayBackCallsOnBack)
{
    makePage(1000);
    page->backButton()->click();
    // The icon is hidden at this width, but click() depends only on the button being enabled, so
    // both forms can be tested on one page.
    page->backIcon()->click();
    page->brand()->click();
    page->webButton()->click();
    EXPECT_EQ(backs, 4);
}

} // namespace
} // namespace tavora::landing
