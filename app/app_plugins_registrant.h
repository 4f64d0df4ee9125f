#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tavora {
class EngineContext;
}

namespace tavora::app {

// One step of the App's plug-in registration: installs one App-side half; throws when it
// cannot.
struct AppPluginRegistration {
    QString name;
    std::function<void(EngineContext&)> install;
};

// The App-side halves, in their fixed order: file picker, file selector, Google sign-in,
// image picker, application directory lookup, key-value preferences store, SQLite database
// factory, URL launcher, wake lock.
QList<AppPluginRegistration> appPluginRegistrations();

// Runs before the entry point. Each registration is guarded by itself: a failure prints the
// plug-in's name with the error and the next one still runs.
void registerAppPlugins(EngineContext& engine,
                        const QList<AppPluginRegistration>& steps = appPluginRegistrations());

} // namespace tavora::app
