#pragma once

// The widgets a study-site page is made of: one per block kind of a notes page and one per
// learning interaction, each read-only over the document and drawn with the site's theme.

#include <QString>
#include <QWidget>
#include <vector>

#include "../interactions/deck_study.h"
#include "site_block_context.h"
#include "site_card.h"
#include "site_interaction_widgets.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::sites {

// The widget of one block, owned by `parent`; null where the block shows nothing.
QWidget* makeSiteBlock(const notes::BlockNode& block, const SiteBlockContext& context,
                       QWidget* parent = nullptr);
// makeSiteBlock with, when the context has onEditBlock, a pencil button over the block's top
// right corner that hands the block to it. Null where the block shows nothing.
QWidget* makeEditableSiteBlock(const notes::BlockNode& block, const SiteBlockContext& context,
                               QWidget* parent = nullptr);

inline constexpr char16_t kSiteEditBlockTip[] = u"Edit this note block";

// A mind map as indented rows: depth first from the root, each node once at its first place.
struct SiteMindmapRow {
    QString text;
    int depth = 0;
    bool operator==(const SiteMindmapRow&) const = default;
};
inline constexpr int kMaxSiteMindmapRows = 2000;
inline constexpr int kMaxSiteMindmapDepth = 30; // deeper rows keep this indent
std::vector<SiteMindmapRow> siteMindmapRows(const mindmap::MindMapData& map);

// The set a flashcards block shows: the visitor's linked set when they have it, else the
// block's own cards (question and answer only).
ResolvedDeck siteFlashcardDeck(const notes::FlashcardContent& block, const OwnSetLookup& ownSet);

// "12.0", "2.5": the shortest text that reads back, whole numbers with one decimal place.
QString siteChartValueText(double value);

} // namespace tavora::sites
