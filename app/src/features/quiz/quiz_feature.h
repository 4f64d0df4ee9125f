#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::quiz {

// Live quizzes: the host's lobby (the learning space's and the set page's multiplayer
// screen), the join page (the join route and the today dashboard's join tile) and the game
// page they hand over to. Every window has its own multiplayer service, holding that
// window's one quiz channel.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::quiz
