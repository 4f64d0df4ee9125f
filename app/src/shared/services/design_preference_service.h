#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {

class EngineContext;
class Preferences;

// The user's chosen design (backdrop), kept in the preferences store. One per engine
// (ctx.service<DesignPreferenceService>()).
class DesignPreferenceService {
public:
    static constexpr auto kBackdropKey = "home_design_backdrop";

    explicit DesignPreferenceService(EngineContext& context);
    explicit DesignPreferenceService(Preferences& preferences) : m_preferences(preferences) {}

    // The stored backdrop id, or none.
    QCoro::Task<std::optional<QString>> loadBackdropId();
    // Fails when the store cannot be written.
    QCoro::Task<> saveBackdropId(QString id);

private:
    Preferences& m_preferences;
};

} // namespace tavora
