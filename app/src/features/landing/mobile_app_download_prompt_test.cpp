/*
 * Checks the wrapper as the desktop uses it: no banner exists, the page fills the whole area and
 * receives the clicks, and dismissing stores the clock's time.
 */
#include "mobile_app_download_prompt.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tavora::landing {
namespace {

class MobileAppDownloadPromptTest : public ::testing::Test {
protected:
    // Declared before `prefs`, whose initializer needs the directory's path.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    // The odd 123 ms would expose a time cut down to whole seconds.
    FakeClock clock{Timestamp::fromMillisecondsSinceEpoch(1'700'000'000'123, true)};
};

TEST_F(MobileAppDownloadPromptTest, TheDesktopShowsNoBannerAndThePagesGetAllInput)
{
    auto* page = new QPushButton(QStringLiteral("page"));
    int clicks = 0;
    QObject::connect(page, &QPushButton::clicked, [&] { ++clicks; });
    int downloads = 0;
    MobileAppDownloadPrompt prompt(
        page, [&] { ++downloads; }, prefs, clock);
    prompt.resize(600, 400);
    // Qt holds back the resize event of a hidden widget until it is shown, so the page has its
    // geometry only after this.
    prompt.show();
    EXPECT_FALSE(prompt.isBannerVisible());
    EXPECT_EQ(prompt.banner(), nullptr);
    EXPECT_EQ(page->geometry(), prompt.rect());
    // The strip where a banner would lie belongs to the page.
    EXPECT_EQ(prompt.childAt(300, 370), page);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(300, 370));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downloads, 0);
}

TEST_F(MobileAppDownloadPromptTest, DismissingRecordsTheTimeInMilliseconds)
{
    MobileAppDownloadPrompt prompt(new QWidget, {}, prefs, clock);
    prompt.dismiss();
    EXPECT_FALSE(prompt.isBannerVisible());
    EXPECT_EQ(prefs.getInt(QString::fromLatin1(MobileAppDownloadPrompt::kDismissedKey)),
              1'700'000'000'123);
}

} // namespace
} // namespace tavora::landing
