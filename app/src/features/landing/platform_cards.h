#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace tavora::landing {

enum class AppPlatform { Apple, Android, Linux, Windows, Other };

// The platform this program was built for.
AppPlatform runningPlatform();

struct PlatformCardData {
    AppPlatform platform;
    QString title;
    QString subtitle;
    QString icon;
    QString buttonLabel;
    std::optional<QUrl> link; // none: the button cannot be pressed
    bool highlighted = false;
};

// The download page's cards in their order; the card of `running` is the highlighted one.
QList<PlatformCardData> platformCards(AppPlatform running);

// Cards per row for the grid's width: 4 from 920, 2 from 560, else 1; and each card's width
// with 16 between cards.
int platformCardsPerRow(double width);
double platformCardWidth(double width);

// The header keeps its labelled back button from this width; narrower, an icon with a tooltip.
inline constexpr int kDownloadHeaderLabelWidth = 520;

} // namespace tavora::landing
