#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

namespace tavora {

// Objects of one scope (the process, an engine, a window) by type. The table owns them and
// destroys them newest first, so an object may still use the older ones while it goes.
class ServiceTable {
public:
    ServiceTable() = default;
    ~ServiceTable() { clear(); }
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;

    template <typename T>
    T* find() const
    {
        for (const Entry& entry : m_entries)
            if (entry.type == std::type_index(typeid(T)))
                return static_cast<T*>(entry.object);
        return nullptr;
    }

    // Takes `object`; refuses a second object of the same type.
    template <typename T>
    T& add(std::unique_ptr<T> object)
    {
        if (find<T>())
            throw std::logic_error("service already exists");
        T* raw = object.get();
        m_entries.push_back({std::type_index(typeid(T)), object.release(),
                             [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

    // Lends an object the table does not own (it must outlive the table's use of it).
    template <typename T>
    T& lend(T& object)
    {
        if (find<T>())
            throw std::logic_error("service already exists");
        m_entries.push_back({std::type_index(typeid(T)), &object, [](void*) {}});
        return object;
    }

    bool empty() const { return m_entries.empty(); }

    // Destroys the objects, newest first; each is out of the table before it is destroyed.
    void clear()
    {
        while (!m_entries.empty()) {
            const Entry entry = m_entries.back();
            m_entries.pop_back();
            entry.destroy(entry.object);
        }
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
