/*
 * Builds the download page's cards, marks the one for the running platform and works out the
 * grid's columns and card widths. The platform is fixed at compile time.
 */
#include "platform_cards.h"

#include <QtGlobal>

#include "app_download_links.h"

namespace tavora::landing {

AppPlatform runningPlatform()
{
#if defined(Q_OS_ANDROID)
    // Must be tested before Linux, because Qt defines Q_OS_LINUX on Android too.
    return AppPlatform::Android;
#elif defined(Q_OS_DARWIN)
    // Darwin covers macOS as well as iOS, so a Mac build highlights the iPhone and iPad card.
    return AppPlatform::Apple;
#elif defined(Q_OS_WIN)
    return AppPlatform::Windows;
#elif defined(Q_OS_LINUX)
    return AppPlatform::Linux;
#else
    return AppPlatform::Other;
#endif
}

namespace {

// Turns an empty or invalid address into no link, which is what disables the card's button.
std::optional<QUrl> linkOf(const QUrl& url)
{
    return url.isValid() && !url.isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
}

} // namespace

QList<PlatformCardData> platformCards(AppPlatform running)
{
    QList<PlatformCardData> cards{
        {AppPlatform::Apple, QStringLiteral("iPhone & iPad"),
         QStringLiteral("Available on the App Store"), QStringLiteral("phone_iphone"),
         QStringLiteral("Download"), linkOf(AppDownloadLinks::appStore())},
        {AppPlatform::Android, QStringLiteral("Android"),
         QStringLiteral("Available on Google Play"), QStringLiteral("android"),
         QStringLiteral("Download"), linkOf(AppDownloadLinks::playStore())},
        {AppPlatform::Linux, QStringLiteral("Tavora for Linux"),
         QStringLiteral("Desktop installer for Linux"), QStringLiteral("laptop"),
         QStringLiteral("Download"), linkOf(AppDownloadLinks::desktopInstaller())},
        {AppPlatform::Windows, QStringLiteral("Windows"), QStringLiteral("Native desktop app"),
         QStringLiteral("desktop_windows"), QStringLiteral("Coming soon"), std::nullopt},
    };
    // AppPlatform::Other matches no card, so nothing is highlighted then.
    for (PlatformCardData& card : cards)
        card.highlighted = card.platform == running;
    return cards;
}

int platformCardsPerRow(double width)
{
    if (width >= 920)
        return 4;
    return width >= 560 ? 2 : 1;
}

double platformCardWidth(double width)
{
    // A row of n cards has n - 1 gaps: 920 gives (920 - 48) / 4 = 218 and 560 gives (560 - 16) / 2
    // = 272.
    const int n = platformCardsPerRow(width);
    return (width - (n - 1) * 16) / n;
}

} // namespace tavora::landing
