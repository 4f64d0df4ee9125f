#pragma once

// How the study-site block and interaction widgets look: the card surfaces, the fixed answer
// colours and the style sheets.

#include <QString>
#include <cstdint>
#include <optional>

#include "../paint/site_theme.h"

class QCheckBox;
class QPainter;
class QPushButton;
class QRectF;
class QWidget;

namespace tavora::sites {

// The marks of an answer, the same in every theme.
inline constexpr std::uint32_t kSiteRightFill = 0xFFD7F4E2;
inline constexpr std::uint32_t kSiteWrongFill = 0xFFFFE1E1;
inline constexpr std::uint32_t kSiteRightIcon = 0xFF4CAF50;
inline constexpr std::uint32_t kSiteWrongIcon = 0xFFF44336;
inline constexpr std::uint32_t kSiteRightText = 0xFF388E3C;
// Text on the light right and wrong fills, whatever the theme.
inline constexpr std::uint32_t kSiteOnFeedbackFill = 0xFF1B2333;
inline constexpr std::uint32_t kSiteWrongText = 0xFFD32F2F;
inline constexpr std::uint32_t kSiteOnAccent = 0xFFFFFFFF;
// The full-screen picture viewer.
inline constexpr std::uint32_t kSiteViewerBackdrop = 0xFF000000;
inline constexpr std::uint32_t kSiteViewerText = 0xFFFFFFFF;
inline constexpr std::uint32_t kSiteViewerBroken = 0x8CFFFFFF;
inline constexpr std::uint32_t kSiteTileOverlay = 0x4D000000;

// The text colour on a fill of the note's own (a callout, a highlighted paragraph, a quote):
// the theme's `text` where it reads well, else the dark or light ink that reads best. `under`
// is what a translucent fill lies on. A note's colours were chosen for a light page; the dark
// themes would put their near-white text on them.
std::uint32_t siteTextOnFill(std::uint32_t text, std::uint32_t fill, std::uint32_t under);
inline constexpr std::uint32_t kSiteDarkInk = 0xFF121A35;
inline constexpr std::uint32_t kSiteLightInk = 0xFFFFFFFF;

struct SiteGradient {
    std::uint32_t start = 0; // left
    std::uint32_t end = 0;   // right
    bool operator==(const SiteGradient&) const = default;
};

// One card surface: its fill, corner, border and drop shadow.
struct SiteCardLook {
    std::uint32_t fill = 0;
    std::optional<SiteGradient> gradient; // wins over `fill`
    double radius = 0;
    double borderWidth = 0; // 0: no border
    std::uint32_t border = 0;
    double shadowOpacity = 0; // of black; 0: no shadow
    double shadowOffsetY = 0;
    double shadowBlur = 0;
    bool operator==(const SiteCardLook&) const = default;
};

// The card of a page block: flat cards are tinted, outlined ones have a heavier border.
SiteCardLook siteBlockCardLook(const StudySiteThemeSpec& theme, studysite::StudySiteCardStyle style,
                               std::optional<std::uint32_t> fill = std::nullopt);
// The card of a learning interaction: `surface` unless told, the same border for soft and
// outlined cards.
SiteCardLook siteInteractionCardLook(const StudySiteThemeSpec& theme,
                                     studysite::StudySiteCardStyle style,
                                     std::optional<std::uint32_t> color = std::nullopt,
                                     std::optional<SiteGradient> gradient = std::nullopt);
// The shadow lies below and around `card`; the caller leaves room for it.
void paintSiteCard(QPainter& painter, const QRectF& card, const SiteCardLook& look);

void setSiteTextColor(QWidget* widget, std::uint32_t color);
void styleSiteHighlightedText(QWidget* label, std::uint32_t text, std::uint32_t background,
                              std::uint32_t accent);
void styleSiteRule(QWidget* line, std::uint32_t color);
// A full-width rounded row the visitor taps: quiz options, deck choices.
void styleSiteChoice(QPushButton* button, std::uint32_t fill, std::uint32_t text, int radius);
// A filled box; `text` also colours the text of a label.
void styleSiteBox(QWidget* box, std::uint32_t fill, int radius,
                  std::optional<std::uint32_t> text = std::nullopt);
void styleSiteFilledButton(QPushButton* button, std::uint32_t fill, int radius, int across,
                           int high);
void styleSiteOutlinedButton(QPushButton* button, std::uint32_t color, std::uint32_t border,
                             int radius, bool alignLeft = false);
void styleSiteTextButton(QPushButton* button, std::uint32_t color);
void styleSiteCheckBox(QCheckBox* box, std::uint32_t text, std::uint32_t accent,
                       std::uint32_t outline);
void styleSiteEditButton(QWidget* button, std::uint32_t fill);
void styleSiteTable(QWidget* table, std::uint32_t grid, std::uint32_t surface);
void styleSiteClear(QWidget* widget);

} // namespace tavora::sites
