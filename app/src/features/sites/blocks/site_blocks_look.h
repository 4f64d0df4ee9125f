#pragma once

// The style sheets of the study-site block widgets.

#include <QString>
#include <cstdint>
#include <optional>

#include "../interactions/quiz_check.h"

class QWidget;

namespace tavora::sites {

void setSiteTextColor(QWidget* widget, std::uint32_t color);
// `border` none: no border line.
void styleSitePanel(QWidget* panel, std::uint32_t fill, std::optional<std::uint32_t> border,
                    int radius);
void styleSiteHighlightedText(QWidget* label, std::uint32_t text, std::uint32_t background,
                              std::uint32_t accent);
void styleSitePictureTile(QWidget* tile, std::uint32_t background, std::uint32_t foreground);
void styleSiteOverflowTile(QWidget* tile);
void styleSiteRule(QWidget* line, std::uint32_t color);
void styleSiteQuizOption(QWidget* button, QuizCheck::Look look);

} // namespace tavora::sites
