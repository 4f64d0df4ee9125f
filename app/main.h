#pragma once

#include <QStringView>
#include <qcoro/qcorotask.h>

namespace tavora {
class EngineContext;
}

namespace tavora::app {

// Everything an engine needs before its first window: how each service is made, and every
// feature registered. Done once per engine (again: nothing happens).
void prepareEngine(EngineContext& engine);

// The two entry points that the program runs in a window's engine: `main` in the main
// window's engine, `secondaryWindowMain` in the engine of every extra window. Each builds
// the window's screens inside the engine's view.
QCoro::Task<> main(EngineContext& engine);
QCoro::Task<> secondaryWindowMain(EngineContext& engine);

using EntryPoint = QCoro::Task<> (*)(EngineContext&);

// The entry point of that name, or null when the App has none.
EntryPoint findEntryPoint(QStringView name);

} // namespace tavora::app
