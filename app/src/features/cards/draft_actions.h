#pragma once

#include <functional>

#include "src/shared/models/flash_entities.h"

namespace tavora::cards {

class CardDraft;

// What a draft tile asks its composer page to do.
struct DraftActions {
    std::function<void()> changed;
    std::function<void(CardDraft&, AttachmentType, AttachmentSide)> pickFile;
    std::function<void(CardDraft&, AttachmentSide)> pickDrawing;
    std::function<void(CardDraft&, AttachmentSide)> pickDiagram;
    std::function<void(CardDraft&)> editTable;
    std::function<void(CardDraft&)> fillMcqWithAi;
    std::function<void(CardDraft&, AttachmentSide)> generateImage;
    std::function<void(CardDraft&, AttachmentSide)> generatePronunciation;
    // Imports replace every draft, so the page leaves these unset while editing a given card.
    std::function<void()> importCsv;
    std::function<void()> importAnki;
};

} // namespace tavora::cards
