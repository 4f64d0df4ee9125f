/*
 * Holds one engine's plug-ins in a vector, so lookups scan in registration order and teardown runs
 * backwards through the same list.
 */
#include "src/core/plugin_registry.h"

namespace tavora {

PlatformPlugin::~PlatformPlugin() = default;

PluginRegistry::PluginRegistry() = default;

PluginRegistry::~PluginRegistry()
{
    // Called explicitly because a vector does not promise the order in which it destroys its
    // elements.
    clear();
}

bool PluginRegistry::add(const QString& key, std::unique_ptr<PlatformPlugin> plugin)
{
    // A refused plug-in is destroyed with the parameter. Rejecting null here lets findKind
    // dereference each entry unchecked.
    if (!plugin || find(key))
        return false;
    m_entries.push_back({key, std::move(plugin)});
    return true;
}

QStringList PluginRegistry::keys() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out.append(entry.key);
    return out;
}

PlatformPlugin* PluginRegistry::find(const QString& key) const
{
    for (const auto& entry : m_entries)
        if (entry.key == key)
            return entry.plugin.get();
    return nullptr;
}

PlatformPlugin* PluginRegistry::findKind(const QString& kind) const
{
    for (const auto& entry : m_entries)
        if (entry.plugin->kind() == kind)
            return entry.plugin.get();
    return nullptr;
}

void PluginRegistry::clear()
{
    // Later registrations may depend on earlier ones: undo in reverse.
    while (!m_entries.empty())
        m_entries.pop_back();
}

} // namespace tavora
