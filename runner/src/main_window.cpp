#include "src/main_window.h"

#include <QCloseEvent>

namespace tavora::runner {

EngineWindow::EngineWindow(const QString& engineName, const AppPaths& paths, QWidget* parent)
    : QMainWindow(parent), m_engine(std::make_unique<Engine>(engineName, paths))
{
    m_view = new EngineView(*m_engine, this);
    setCentralWidget(m_view);
}

EngineWindow::~EngineWindow()
{
    tearDown();
}

void EngineWindow::tearDown()
{
    if (QWidget* view = takeCentralWidget())
        delete view;
    m_view = nullptr;
    if (m_engine)
        m_engine->shutDown();
}

void EngineWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closing(this);
}

} // namespace tavora::runner
