/*
 * Keeps the installed halves in the order they were added, with kind as the unique key: the first
 * half of a kind stays and a later one is refused.
 */
#include "src/core/app_plugins.h"

namespace tavora {

bool AppPlugins::add(Half half)
{
    if (isInstalled(half.kind))
        return false;
    m_halves.append(std::move(half));
    return true;
}

bool AppPlugins::isInstalled(const QString& kind) const
{
    for (const Half& half : m_halves)
        if (half.kind == kind)
            return true;
    return false;
}

QStringList AppPlugins::names() const
{
    QStringList out;
    for (const Half& half : m_halves)
        out.append(half.name);
    return out;
}

} // namespace tavora
