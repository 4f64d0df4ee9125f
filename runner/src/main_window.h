#pragma once

#include <QMainWindow>
#include <memory>

#include "src/engine.h"

namespace tavora::runner {

// A top-level window that shows one engine's screens and owns that engine. The main
// window and every extra window are of this kind.
class EngineWindow : public QMainWindow {
    Q_OBJECT
public:
    EngineWindow(const QString& engineName, const AppPaths& paths,
                 std::shared_ptr<ProcessServices> process, QWidget* parent = nullptr);
    ~EngineWindow() override;

    Engine* engine() const { return m_engine.get(); }
    EngineView* engineView() const { return m_view; }

    // Detaches the engine's view (its screens go first) and shuts the engine down.
    void tearDown();
    // Only the screens go: open documents are saved while the engine still runs.
    void releaseView();

signals:
    void closing(tavora::runner::EngineWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Engine> m_engine;
    EngineView* m_view = nullptr;
};

} // namespace tavora::runner
