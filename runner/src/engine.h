#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "src/core/engine_context.h"

namespace tavora::runner {

// One UI engine: its own copy of every App service (the EngineContext) running one of the
// App's entry points.
class Engine : public QObject {
    Q_OBJECT
public:
    Engine(QString name, AppPaths paths, std::shared_ptr<ProcessServices> process,
           QObject* parent = nullptr);
    ~Engine() override;

    const QString& name() const { return m_name; }
    // Null once the engine has shut down.
    EngineContext* context() const { return m_context.get(); }

    // Starts the entry point of that name on the next turn of the event loop, after the
    // caller has finished wiring the engine's view, plug-ins and channels. False when the
    // App has no such entry point; then nothing runs.
    bool run(const QString& entryPoint);
    bool isRunning() const { return m_running; }

    // Ends the App's logic of this engine and frees its services.
    void shutDown();

signals:
    void didShutDown();

private:
    QString m_name;
    std::unique_ptr<EngineContext> m_context;
    bool m_running = false;
};

// The widget that shows one engine's screens (its view controller).
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(Engine& engine, QWidget* parent = nullptr);
    ~EngineView() override;

    Engine* engine() const { return m_engine; }

private:
    QPointer<Engine> m_engine;
};

} // namespace tavora::runner
