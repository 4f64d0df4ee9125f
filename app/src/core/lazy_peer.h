#pragma once

#include <functional>

namespace tavora {

// A peer that a service reaches only when it needs it, because making it earlier would close
// a cycle or cost a start-up it may never need. Composition code says how it is found; null
// means there is none.
template <typename T>
using LazyPeer = std::function<T*()>;

} // namespace tavora
