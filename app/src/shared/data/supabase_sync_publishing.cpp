#include "src/shared/data/supabase_sync.h"

namespace tavora {

} // namespace tavora
