/*
 * Runs one App entry point inside its own EngineContext and ties a widget to that context. run()
 * only queues the start, and shutDown() ends the context for good, after which run() answers
 * false. Views and the queued start therefore check for a null context first.
 */
#include "src/engine.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app_plugins_registrant.h"
#include "main.h"
#include "src/core/async.h"
#include "src/core/log.h"

namespace tavora::runner {

Engine::Engine(QString name, AppPaths paths, std::shared_ptr<ProcessServices> process,
               QObject* parent)
    : QObject(parent), m_name(name),
      m_context(std::make_unique<EngineContext>(name, paths, std::move(process)))
{
}

Engine::~Engine()
{
    shutDown();
}

bool Engine::run(const QString& entryPoint)
{
    if (!m_context || m_running)
        return false;
    // Looked up before m_running is set, so an unknown name leaves the engine free to run another.
    const app::EntryPoint entry = app::findEntryPoint(entryPoint);
    if (!entry)
        return false;
    m_running = true;
    QTimer::singleShot(0, this, [this, entry, entryPoint]() {
        if (!m_context)
            return;
        // The App's halves of the plug-ins go in before its entry point runs; the native
        // halves are registered when the window is wired, before this turn of the loop.
        app::registerAppPlugins(*m_context);
        detach(entry(*m_context), QStringLiteral("Entry point ") + entryPoint);
    });
    return true;
}

void Engine::shutDown()
{
    // Makes a second call, such as the destructor's, do nothing, so didShutDown is emitted once.
    if (!m_context)
        return;
    m_context->shutDown();
    m_context.reset();
    m_running = false;
    emit didShutDown();
}

EngineView::EngineView(Engine& engine, QWidget* parent) : QWidget(parent), m_engine(&engine)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (EngineContext* context = engine.context())
        context->attachView(this);
}

EngineView::~EngineView()
{
    if (m_engine) {
        // A newer view may have taken over, and it must stay attached.
        if (EngineContext* context = m_engine->context(); context && context->view() == this)
            context->attachView(nullptr);
    }
}

} // namespace tavora::runner
