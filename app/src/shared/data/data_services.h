#pragma once

namespace tavora {

class EngineContext;

// How an engine makes each service of the data layer: the backend client and realtime
// socket, the library's repository and sync runner, connectivity, and the account services.
// Run once per engine before its first use (the entry points do; tests that need another
// object provide it before first use).
void defineDataServices(EngineContext& engine);

} // namespace tavora
