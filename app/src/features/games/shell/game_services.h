#pragma once

#include <QString>
#include <functional>

#include "game_context.h"

class QWidget;

namespace tavora {
class EngineContext;
class FeatureRegistry;
class WindowTree;
struct ScreenRequest;
} // namespace tavora

namespace tavora::games {

// The screen id of a game's page: "mindGame_" + the game id ("mindGame_2048").
QString gameScreenId(const QString& gameId);

// Defines the engine's DailyPlay and GameFeedback, and its ambient player unless the focus
// feature did (once).
void defineGameServices(EngineContext& engine);

// The context of a game page opened by `request` in `window`: its close is the request's
// way back.
GameContext gameContextFor(WindowTree& window, const ScreenRequest& request);
// The same over the engine's services, closed by `close`.
GameContext gameContextFor(EngineContext& engine, std::function<void()> close);

// Registers a game's page under gameScreenId(id); `make` builds it from its context. A page
// puts its board in a GameShell (title, body, actions, rules id), records a win through
// context.play (markCompleted, recordBestTime, then bestTime and streak for the result),
// shows showGameResult with onDone = context.close, and on its first frame offers
// showSolvedTodaySheet when context.play.playedToday(id) (see memory_match_page.cpp).
using GamePageFactory = std::function<QWidget*(GameContext context)>;
bool addGamePage(FeatureRegistry& registry, const QString& gameId, GamePageFactory make);

} // namespace tavora::games
