#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "src/core/clock.h"
#include "src/core/method_channel.h"
#include "src/core/plugin_registry.h"
#include "src/core/preferences.h"
#include "src/core/process_services.h"
#include "src/core/service_table.h"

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
// down. Nothing in the App is global; composition code (the entry points, the shell and the
// features' registrations) defines how each service is made and hands services to the
// objects that use them.
class EngineContext : public QObject {
    Q_OBJECT
public:
    template <typename T>
    using Factory = std::function<std::unique_ptr<T>(EngineContext&)>;

    // Engines of one process share `process`; without one the engine makes its own.
    EngineContext(QString name, AppPaths paths, std::shared_ptr<ProcessServices> process = nullptr,
                  QObject* parent = nullptr);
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

    // How the engine makes T on first use; replaces an earlier definition. Refused once T
    // exists.
    template <typename T>
    void define(Factory<T> factory)
    {
        if (findService<T>())
            throw std::logic_error("service already exists");
        m_factories[std::type_index(typeid(T))] = [f = std::move(factory)](EngineContext& e) {
            return static_cast<void*>(f(e).release());
        };
    }
    template <typename T>
    bool isDefined() const
    {
        return m_factories.count(std::type_index(typeid(T))) > 0;
    }

    // The engine's service of type T, made on first use by its definition (a type without
    // one must be default-constructible). A definition that needs T again while making it
    // throws std::logic_error.
    template <typename T>
    T& service()
    {
        if (T* existing = findService<T>())
            return *existing;
        if (m_shutDown)
            throw std::logic_error("engine is shut down");
        std::unique_ptr<T> made;
        const auto found = m_factories.find(std::type_index(typeid(T)));
        if (found != m_factories.end()) {
            const Making making(*this, std::type_index(typeid(T)));
            made.reset(static_cast<T*>(found->second(*this)));
        } else if constexpr (std::is_default_constructible_v<T>) {
            made = std::make_unique<T>();
        } else {
            throw std::logic_error(std::string("no definition of service ") + typeid(T).name());
        }
        return m_services.add(std::move(made));
    }

    template <typename T>
    T* findService() const
    {
        return m_services.find<T>();
    }
    // For peers some engines go without (a signed-out library, tests): T when the engine has
    // it or knows how to make it, otherwise null.
    template <typename T>
    T* optionalService()
    {
        if (T* existing = findService<T>())
            return existing;
        if (m_shutDown || !isDefined<T>())
            return nullptr;
        return &service<T>();
    }

    // Installs a ready-made service (a fake in tests) before anyone asks for T.
    template <typename T>
    T& provide(std::unique_ptr<T> service)
    {
        return m_services.add(std::move(service));
    }

    // The widget that hosts this engine's screens; objects below it find the context
    // through of().
    void attachView(QObject* view);
    QObject* view() const { return m_view; }
    static EngineContext* of(const QObject* object);

    // Ends the engine: announces it, then destroys the services newest first, the plug-ins
    // and the channel handlers. Safe to call more than once.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

signals:
    void shuttingDown();

private:
    // Marks a type as being made, so that a definition needing itself fails instead of
    // recursing.
    class Making {
    public:
        Making(EngineContext& engine, std::type_index type);
        ~Making();
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;

    private:
        EngineContext& m_engine;
        std::type_index m_type;
    };

    QString m_name;
    AppPaths m_paths;
    std::shared_ptr<ProcessServices> m_process;
    std::unique_ptr<MethodChannels> m_channels;
    PluginRegistry m_plugins;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Clock> m_clock;
    std::unordered_map<std::type_index, std::function<void*(EngineContext&)>> m_factories;
    std::vector<std::type_index> m_making;
    ServiceTable m_services;
    QPointer<QObject> m_view;
    bool m_shutDown = false;
};

} // namespace tavora
