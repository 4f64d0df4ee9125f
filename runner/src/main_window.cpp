/*
 * Ties an engine and the view that shows it to one window, and takes them down in a fixed order:
 * first the view, which was built on a reference to the engine, then the engine.
 */
#include "src/main_window.h"

#include <QCloseEvent>

namespace tavora::runner {

EngineWindow::EngineWindow(const QString& engineName, const AppPaths& paths,
                           std::shared_ptr<ProcessServices> process, QWidget* parent)
    : QMainWindow(parent), m_engine(std::make_unique<Engine>(engineName, paths, std::move(process)))
{
    m_view = new EngineView(*m_engine, this);
    setCentralWidget(m_view);
}

EngineWindow::~EngineWindow()
{
    tearDown();
}

void EngineWindow::releaseView()
{
    // takeCentralWidget hands ownership to the caller, hence the delete. It returns null on a
    // second call.
    if (QWidget* view = takeCentralWidget())
        delete view;
    m_view = nullptr;
}

void EngineWindow::tearDown()
{
    releaseView();
    if (m_engine)
        m_engine->shutDown();
}

void EngineWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // The base class decides first, so a refused close sends no signal.
    if (event->isAccepted())
        emit closing(this);
}

} // namespace tavora::runner
