// Cold start: the time from starting a process to the first paint of its window's content,
// each start in a fresh process with an empty data folder, offscreen.
//
//   tavora_start_bench
//
// Start/Tavora: the program's own start-up (the main window, its engine and the App's entry
// point) until the App's root widget has painted: signed out, the welcome story.
// Start/BareQtWindow: the reference, a QApplication and one window with a label until the label
// has painted. Both are measured alike, from the parent's QProcess::start to the child's line.

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "src/app_delegate.h"
#include "src/main_window.h"

namespace {

constexpr char kChild[] = "--start-child";

// Reports the first paint of a widget that `counts` accepts, then ends the program.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<bool(const QWidget*)> counts) : m_counts(std::move(counts))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            m_counts(static_cast<QWidget*>(watched))) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QWidget*)> m_counts;
    bool m_seen = false;
};

bool insideApp(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at->objectName() == QLatin1String("zendroApp"))
            return true;
    return false;
}

int runChild(int argc, char** argv, const char* kind)
{
    QApplication app(argc, argv);
    if (std::strcmp(kind, "bare") == 0) {
        FirstPaint watcher([](const QWidget* w) { return qobject_cast<const QLabel*>(w); });
        app.installEventFilter(&watcher);
        QWidget window;
        window.resize(1280, 800);
        QLabel label(QStringLiteral("Tavora"), &window);
        window.show();
        return app.exec();
    }
    QApplication::setQuitOnLastWindowClosed(false);
    FirstPaint watcher(insideApp);
    app.installEventFilter(&watcher);
    const tavora::AppPaths paths = tavora::AppPaths::standard();
    paths.ensureExist();
    tavora::runner::AppDelegate delegate(tavora::runner::AppDelegate::Options{paths});
    delegate.createMainWindow()->show();
    return app.exec();
}

void start(benchmark::State& state, const char* kind)
{
    const QString self = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        child.setProcessEnvironment(environment);
        const auto begin = std::chrono::steady_clock::now();
        child.start(self, {QString::fromLatin1(kChild), QString::fromLatin1(kind)});
        bool painted = false;
        while (!painted && child.waitForReadyRead(60'000))
            painted = child.readAll().contains("painted");
        const auto end = std::chrono::steady_clock::now();
        child.waitForFinished(60'000);
        if (!painted) {
            state.SkipWithError("the child never painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], kChild) == 0)
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Start/BareQtWindow", start, "bare")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("Start/Tavora", start, "app")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
