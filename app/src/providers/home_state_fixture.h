#pragma once

#include <memory>

#include "src/core/engine_context.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/services/design_preference_service.h"

namespace tavora::test {

// A window's home state over the engine's services, as the window root makes it; with
// `withAccount` it also fills in the public e-mail after a sign-in.
inline std::unique_ptr<HomeState> makeHomeState(EngineContext& engine, bool withAccount = false)
{
    return std::make_unique<HomeState>(
        engine.service<FlashRepository>(), engine.service<DesignPreferenceService>(),
        engine.clock(), withAccount ? &engine.service<ProfileService>() : nullptr);
}

} // namespace tavora::test
