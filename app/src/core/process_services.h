#pragma once

#include <QObject>
#include <memory>
#include <typeindex>
#include <vector>

namespace tavora {

// The few objects that all windows of one process must share, such as the serial writer
// that keeps two windows from overwriting each other's library file. The program makes
// one and hands it to every engine; it is never reached through a global.
class ProcessServices {
public:
    ProcessServices();
    ~ProcessServices();
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

    // The shared object of type T, default-constructed on first use.
    template <typename T>
    T& get()
    {
        for (const auto& e : m_entries)
            if (e.type == std::type_index(typeid(T)))
                return *static_cast<T*>(e.object);
        auto created = std::make_unique<T>();
        T* raw = created.get();
        m_entries.push_back({std::type_index(typeid(T)), created.release(),
                             [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

private:
    struct Entry {
        std::type_index type;
        void* object;
        void (*destroy)(void*);
    };
    std::vector<Entry> m_entries;
};

} // namespace tavora
