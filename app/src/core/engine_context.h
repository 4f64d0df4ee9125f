#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

#include "src/core/clock.h"
#include "src/core/method_channel.h"
#include "src/core/plugin_registry.h"
#include "src/core/preferences.h"
#include "src/core/process_services.h"

namespace tavora {

// Where an engine keeps its files. Two engines given the same paths share the library
// file, the preferences and the notes, as two windows of one program do.
struct AppPaths {
    QString appSupport;      // application-support directory: the library file, attachments
    QString documents;       // the user's documents folder of the program
    QString temp;            // the program's own temporary folder
    QString preferencesFile; // the key-value preferences store

    // The standard locations of the signed-in desktop user.
    static AppPaths standard();
    // Everything below one folder (tests, a second "device" in one test).
    static AppPaths under(const QString& root);
    // Creates the folders that are missing.
    bool ensureExist() const;
};

// One per window engine: owns every service that would otherwise be process-wide, creates
// each on first use and destroys them in reverse order of creation when the engine shuts
// down. Nothing in the App is global; code reaches its services through its context.
class EngineContext : public QObject {
    Q_OBJECT
public:
    // Engines of one process share `process`; without one the engine makes its own.
    EngineContext(QString name, AppPaths paths,
                  std::shared_ptr<ProcessServices> process = nullptr, QObject* parent = nullptr);
    ~EngineContext() override;

    const QString& name() const { return m_name; }
    const AppPaths& paths() const { return m_paths; }

    ProcessServices& process() { return *m_process; }
    MethodChannels& channels() { return *m_channels; }
    PluginRegistry& plugins() { return m_plugins; }
    Preferences& preferences();
    Clock& clock();
    // Replaces the clock; only before anything has asked for it (tests).
    void setClock(std::unique_ptr<Clock> clock);

    // The engine's service of type T, made with T(EngineContext&) on first use.
    template <typename T>
    T& service()
    {
        if (T* existing = findService<T>())
            return *existing;
        if (m_shutDown)
            throw std::logic_error("engine is shut down");
        auto created = std::make_unique<T>(*this);
        T* raw = created.get();
        m_services.push_back({std::type_index(typeid(T)), created.release(),
                              [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

    template <typename T>
    T* findService() const
    {
        for (const auto& s : m_services)
            if (s.type == std::type_index(typeid(T)))
                return static_cast<T*>(s.object);
        return nullptr;
    }

    // Installs a ready-made service (a fake in tests) before anyone asks for T.
    template <typename T>
    T& provide(std::unique_ptr<T> service)
    {
        if (findService<T>())
            throw std::logic_error("service already exists");
        T* raw = service.get();
        m_services.push_back({std::type_index(typeid(T)), service.release(),
                              [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

    // The widget that hosts this engine's screens; widgets below it find the context
    // through of().
    void attachView(QWidget* view);
    QWidget* view() const { return m_view; }
    static EngineContext* of(const QWidget* widget);

    // Ends the engine: announces it, then destroys the services newest first, the plug-ins
    // and the channel handlers. Safe to call more than once.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

signals:
    void shuttingDown();

private:
    struct ServiceEntry {
        std::type_index type;
        void* object;
        void (*destroy)(void*);
    };

    QString m_name;
    AppPaths m_paths;
    std::shared_ptr<ProcessServices> m_process;
    std::unique_ptr<MethodChannels> m_channels;
    PluginRegistry m_plugins;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Clock> m_clock;
    std::vector<ServiceEntry> m_services;
    QPointer<QWidget> m_view;
    bool m_shutDown = false;
};

} // namespace tavora
