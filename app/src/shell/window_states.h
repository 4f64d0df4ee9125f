#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "src/core/service_table.h"

namespace tavora {

class EngineContext;

// The objects features keep per window (a window's focus session, ...). The window root makes
// one set per platform view, has the features fill it, and releases it when the view goes.
class WindowStates {
public:
    // `servesEngineView`: the window shows the engine's own view and was there at the start, so
    // it may be served by the engine's own objects.
    WindowStates(EngineContext& engine, bool servesEngineView)
        : m_engine(engine), m_servesEngineView(servesEngineView)
    {
    }
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;

    EngineContext& engine() const { return m_engine; }
    bool servesEngineView() const { return m_servesEngineView; }

    template <typename T>
    T* find() const
    {
        return m_states.find<T>();
    }

    // An object made for this window; `onRemoved` runs when the window goes (not when the
    // engine ends with the window still there).
    template <typename T>
    T& own(std::unique_ptr<T> state, std::type_identity_t<std::function<void(T&)>> onRemoved = {})
    {
        T& added = m_states.add(std::move(state));
        if (onRemoved)
            m_onRemoved.push_back([&added, onRemoved] { onRemoved(added); });
        return added;
    }

    // An object that lives elsewhere and outlives the window.
    template <typename T>
    T& lend(T& state)
    {
        return m_states.lend(state);
    }

    // The window went away: its objects' removal steps run, newest first.
    void release()
    {
        while (!m_onRemoved.empty()) {
            auto step = std::move(m_onRemoved.back());
            m_onRemoved.pop_back();
            step();
        }
    }

private:
    EngineContext& m_engine;
    bool m_servesEngineView;
    ServiceTable m_states;
    std::vector<std::function<void()>> m_onRemoved;
};

} // namespace tavora
