#pragma once

#include <memory>

#include "find_country/geo_data.h"
#include "word_ladder/word_ladder_data.h"

namespace tavora::games {

// The word and map data of the word games, read from the compiled-in assets once per window
// on first use and shared by every page of that window.
class WordGameAssets {
public:
    // Null when the asset cannot be read (logged once).
    std::shared_ptr<const GeoData> countryMap();
    std::shared_ptr<const WordLadderData> ladders();

private:
    std::shared_ptr<const GeoData> m_map;
    std::shared_ptr<const WordLadderData> m_ladders;
    bool m_mapFailed = false;
    bool m_laddersFailed = false;
};

} // namespace tavora::games
