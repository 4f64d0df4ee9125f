#include "src/shared/services/design_preference_service.h"

#include <stdexcept>

#include "src/core/engine_context.h"
#include "src/core/preferences.h"

namespace tavora {

DesignPreferenceService::DesignPreferenceService(EngineContext& context)
    : m_preferences(context.preferences())
{
}

QCoro::Task<std::optional<QString>> DesignPreferenceService::loadBackdropId()
{
    co_return m_preferences.getString(QString::fromLatin1(kBackdropKey));
}

QCoro::Task<> DesignPreferenceService::saveBackdropId(QString id)
{
    if (!m_preferences.setString(QString::fromLatin1(kBackdropKey), id))
        throw std::runtime_error("Could not store the backdrop choice");
    co_return;
}

} // namespace tavora
