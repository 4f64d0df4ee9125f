#pragma once

// How the frame of a study site looks: every style sheet of the viewer is built here.

#include <cstdint>

#include "src/features/sites/paint/site_theme.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tavora::sites {

// White text on the hero at its three strengths.
inline constexpr std::uint32_t kSiteHeroEyebrowColor = 0xD9FFFFFF;
inline constexpr std::uint32_t kSiteHeroTitleColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kSiteHeroTaglineColor = 0xDBFFFFFF;

enum class SiteEdge { none, top, bottom, right };

void lookSiteText(QLabel* label, std::uint32_t argb, int pixelSize, int weight = 400,
                  double letterSpacing = 0);
// A filled panel; the widget needs its object name first, so children keep their own looks.
// Every text inside `root` in `family`; call after the root's own panel look.
void lookSitePanel(QWidget* widget, std::uint32_t fill, int radius = 0,
                   SiteEdge edge = SiteEdge::none, std::uint32_t outline = 0);
// Left to right, or top left to bottom right when `diagonal`.
void lookSiteGradient(QWidget* widget, std::uint32_t start, std::uint32_t end, bool diagonal,
                      int radius);
void lookSiteNavEntry(QPushButton* button, const StudySiteThemeSpec& theme, bool selected,
                      int indent);
void lookSiteProgressBar(QProgressBar* bar, const StudySiteThemeSpec& theme);
void lookSiteClear(QWidget* widget);

} // namespace tavora::sites
