#pragma once

#include <memory>

#include "src/core/service_table.h"

namespace tavora {

// The few objects that all windows of one process must share, such as the serial writer
// that keeps two windows from overwriting each other's library file. The program makes
// one and hands it to every engine; it is never reached through a global.
class ProcessServices {
public:
    ProcessServices() = default;
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

    // The shared object of type T, default-constructed on first use.
    template <typename T>
    T& get()
    {
        if (T* existing = m_table.find<T>())
            return *existing;
        return m_table.add(std::make_unique<T>());
    }

private:
    ServiceTable m_table;
};

} // namespace tavora
