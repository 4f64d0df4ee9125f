/*
 * Destroys the registered services in reverse order of their place in the list.
 */
#include "src/core/process_services.h"

namespace tavora {

ProcessServices::ProcessServices() = default;

ProcessServices::~ProcessServices()
{
    while (!m_entries.empty()) {
        const Entry entry = m_entries.back();
        // Popped before destroy runs, so the list no longer holds that entry.
        m_entries.pop_back();
        entry.destroy(entry.object);
    }
}

} // namespace tavora
