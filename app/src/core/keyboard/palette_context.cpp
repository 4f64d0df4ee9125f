#include "src/core/keyboard/palette_context.h"

namespace tavora {

void PaletteContextService::registerScreen(const QObject* owner,
                                           std::function<QString()> titleGetter,
                                           std::function<QList<PaletteCommand>()> commandsBuilder)
{
    m_owner = owner;
    m_titleGetter = std::move(titleGetter);
    m_commandsBuilder = std::move(commandsBuilder);
}

void PaletteContextService::unregisterScreen(const QObject* owner)
{
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    m_titleGetter = nullptr;
    m_commandsBuilder = nullptr;
}

QList<PaletteCommand> PaletteContextService::current() const
{
    if (!m_commandsBuilder)
        return {};
    try {
        return m_commandsBuilder();
    } catch (...) {
        return {};
    }
}

std::optional<QString> PaletteContextService::title() const
{
    if (!m_titleGetter)
        return std::nullopt;
    try {
        return m_titleGetter();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tavora
