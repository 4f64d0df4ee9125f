/*
 * Answers questions about the backdrop it holds by reference, so that object must outlive this
 * one, and hands a new choice to a callback.
 */
#include "src/providers/window_look.h"

#include "src/providers/home_state.h"

namespace tavora {

WindowLook::WindowLook(const HomeBackdropOption& backdrop,
                       std::function<void(const QString&)> select, QObject* parent)
    : QObject(parent), m_backdrop(backdrop), m_select(std::move(select))
{
}

bool WindowLook::prefersLightForeground() const
{
    return backdropPrefersLightForeground(m_backdrop);
}

QList<HomeBackdropOption> WindowLook::backdropOptions() const
{
    return homeBackdropOptions();
}

void WindowLook::selectBackdrop(const QString& id)
{
    // Without a callback the choice is dropped.
    if (m_select)
        m_select(id);
}

} // namespace tavora
