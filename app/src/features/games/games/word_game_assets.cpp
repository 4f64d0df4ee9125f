/*
 * Each accessor fills its shared pointer on the first successful load and returns that same object
 * afterwards. A std::exception thrown while loading is caught here, so callers see a null pointer
 * instead of a throw.
 */
#include "word_game_assets.h"

#include "src/core/log.h"

namespace tavora::games {

std::shared_ptr<const GeoData> WordGameAssets::countryMap()
{
    if (!m_map && !m_mapFailed) {
        try {
            m_map = std::make_shared<const GeoData>(GeoData::readAsset());
        } catch (const std::exception& error) {
            // Without this flag a null pointer would look like a first call, and the failing read
            // and its log line would repeat on each request.
            m_mapFailed = true;
            logTagged(u"Mind games", QStringLiteral("country map not loaded: ") + QString::fromUtf8(error.what()));
        }
    }
    return m_map;
}

std::shared_ptr<const WordLadderData> WordGameAssets::ladders()
{
    if (!m_ladders && !m_laddersFailed) {
        try {
            m_ladders = std::make_shared<const WordLadderData>(WordLadderData::fromAssets());
        } catch (const std::exception& error) {
            m_laddersFailed = true;
            logTagged(u"Mind games", QStringLiteral("word ladder data not loaded: ") + QString::fromUtf8(error.what()));
        }
    }
    return m_ladders;
}

} // namespace tavora::games
