#pragma once

#include <QString>
#include <functional>

#include "attachment_strip.h"
#include "src/shared/l10n_ext.h"

namespace tavora {
class AiService;
class Clock;
class FlashRepository;
class WindowLook;
class ReviewEvents;
} // namespace tavora

namespace tavora::learn {

// What every study page works with.
struct StudyServices {
    FlashRepository& repository;
    ReviewEvents& reviews;
    AiService& ai;
    WindowLook& look; // the window's design, for the page's backdrop
    Clock& clock;
    // Opens the composer on a card; the page follows the repository's change.
    std::function<void(const QString& setId, const QString& cardId)> editCard;
    // Shows a card's pictures, sounds and files, stored or downloaded; none: the plain strip.
    AttachmentViewMaker attachmentViews;
    std::shared_ptr<const AppLocalizations> texts = l10n(nullptr); // the window's
};

} // namespace tavora::learn
