// Cold start: the time from starting a process to the first paint of its window's content,
// each start in a fresh process with an empty data folder, offscreen, each beside its
// reference started right before it (a pair), so that both meet the same load:
//
//   tavora_start_bench
//
// Start/Tavora: the program's own start-up (the main window, its engine and the App's entry
// point) until the App's root widget has painted: signed out, the welcome story. Its reference
// is a QApplication and one window with a label until the label has painted.
// Start/Home: the start of a user who went on without an account ("Continue without log in")
// with the benchmark library of 2,000 sets and 100,000 cards in the data folder, and the home
// cache an earlier start wrote beside it, until the home's carousel has painted the user's sets
// (from the cache or the library, whichever is first); its reference is the same start with no
// library. Counters: *_ms the median of the runs, ratio the median of the per-pair ratios; for
// the home, block_ms the longest time the window's event loop was kept from a 1 ms timer from
// when the library is in the window's home state until a second after both that and the paint
// (median of the runs, and the longest of all as block_max_ms), library_ms when the library was
// in (median).

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/library_file.h"
#include "src/app.h"
#include "src/app_delegate.h"
#include "src/main_window.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/repository/library_document.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "src/shared/data/storage/home_cache.h"

namespace {

using namespace tavora;

constexpr char kChild[] = "--start-child";
constexpr int kPairs = 10;

// Reports the first paint of a widget that `counts` accepts: prints "painted" and calls
// `then`.
class FirstPaint : public QObject {
public:
    FirstPaint(std::function<bool(const QWidget*)> counts, std::function<void()> then)
        : m_counts(std::move(counts)), m_then(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            m_counts(static_cast<QWidget*>(watched))) {
            m_seen = true;
            QTimer::singleShot(0, [this] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                m_then();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QWidget*)> m_counts;
    std::function<void()> m_then;
    bool m_seen = false;
};

bool insideApp(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at->objectName() == QLatin1String("zendroApp"))
            return true;
    return false;
}

// The longest gap between two turns of a 1 ms timer once `counting` holds.
class BlockProbe : public QObject {
public:
    explicit BlockProbe(std::function<bool()> counting) : m_counting(std::move(counting))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double gap = double(m_clock.nsecsElapsed()) / 1e6;
            m_clock.start();
            if (m_counting())
                m_longest = std::max(m_longest, gap - 1.0);
        });
        m_clock.start();
        m_timer.start();
    }

    double longest() const { return m_longest; }

private:
    std::function<bool()> m_counting;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

void quitSoon()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
}

int runBare(QApplication& app)
{
    FirstPaint watcher([](const QWidget* w) { return qobject_cast<const QLabel*>(w); }, quitSoon);
    app.installEventFilter(&watcher);
    QWidget window;
    window.resize(1280, 800);
    QLabel label(QStringLiteral("Tavora"), &window);
    window.show();
    return app.exec();
}

int runApp(QApplication& app)
{
    QApplication::setQuitOnLastWindowClosed(false);
    FirstPaint watcher(insideApp, quitSoon);
    app.installEventFilter(&watcher);
    const AppPaths paths = AppPaths::standard();
    paths.ensureExist();
    runner::AppDelegate delegate(runner::AppDelegate::Options{paths});
    delegate.createMainWindow()->show();
    return app.exec();
}

// Goes on without an account as soon as the window's tree is there, then reports the home's
// carousel painted over the user's sets and, a second after that and the library's arrival in
// the home state, the longest block.
int runHome(QApplication& app, const QString& library)
{
    QApplication::setQuitOnLastWindowClosed(false);
    QElapsedTimer sinceStart;
    sinceStart.start();
    const AppPaths paths = AppPaths::standard();
    paths.ensureExist();
    const QString libraryFile = paths.appSupport + QStringLiteral("/flash_store.json");
    if (!library.isEmpty() && !QFile::rename(library, libraryFile))
        return 2;
    // Moved, not copied, so that it still matches the library file's state.
    const QString cache = homecache::pathFor(library);
    if (!library.isEmpty() && QFile::exists(cache) &&
        !QFile::rename(cache, homecache::pathFor(libraryFile)))
        return 2;
    QPointer<WindowTree> tree;
    const auto ready = [&tree] { return tree && tree->homeState().isReady(); };
    double libraryMs = -1;
    BlockProbe probe([&] {
        if (!ready())
            return false;
        if (libraryMs < 0)
            libraryMs = double(sinceStart.nsecsElapsed()) / 1e6;
        return true;
    });
    QTimer arrival;
    FirstPaint watcher(
        [&ready](const QWidget* w) {
            const auto* carousel = qobject_cast<const QAbstractItemView*>(w->parentWidget());
            // The user's sets, or the placeholder of a library that has none.
            return carousel && carousel->parentWidget() &&
                   carousel->inherits("tavora::home::DeckCarousel") && carousel->model() &&
                   (carousel->model()->rowCount() > 1 || ready());
        },
        [&] {
            QObject::connect(&arrival, &QTimer::timeout, [&] {
                if (!ready())
                    return;
                arrival.stop();
                QTimer::singleShot(1000, [&] {
                    std::printf("block %.3f\nlibrary %.3f\n", probe.longest(), libraryMs);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
            arrival.start(5);
        });
    app.installEventFilter(&watcher);
    runner::AppDelegate delegate(runner::AppDelegate::Options{paths});
    runner::EngineWindow* window = delegate.createMainWindow();
    window->show();
    QTimer find;
    QObject::connect(&find, &QTimer::timeout, [&] {
        tree = window->findChild<WindowTree*>();
        if (!tree)
            return;
        find.stop();
        tree->app()->routerDelegate().skipTutorial();
    });
    find.start(0);
    return app.exec();
}

int runChild(int argc, char** argv, const char* kind)
{
    QApplication app(argc, argv);
    if (std::strcmp(kind, "bare") == 0)
        return runBare(app);
    if (std::strcmp(kind, "home") == 0)
        return runHome(app, argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    return runApp(app);
}

struct Run {
    double ms = -1; // until painted; negative when the child never painted
    double blockMs = 0;
    double libraryMs = 0;
};

Run startChild(const QStringList& arguments)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    child.setProcessEnvironment(environment);
    Run run;
    QByteArray out;
    const auto begin = std::chrono::steady_clock::now();
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QString::fromLatin1(kChild)} + arguments);
    while (!out.contains("painted") && child.waitForReadyRead(60'000))
        out += child.readAll();
    const auto end = std::chrono::steady_clock::now();
    child.waitForFinished(60'000);
    out += child.readAll();
    if (!out.contains("painted"))
        return run;
    run.ms = std::chrono::duration<double, std::milli>(end - begin).count();
    const auto figure = [&out](const char* name) {
        const QByteArray key = QByteArray(name) + ' ';
        const qsizetype at = out.indexOf(key);
        if (at < 0)
            return 0.0;
        const qsizetype end = out.indexOf('\n', at);
        return out.mid(at + key.size(), end < 0 ? -1 : end - at - key.size()).trimmed().toDouble();
    };
    run.blockMs = figure("block");
    run.libraryMs = figure("library");
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `pairs` of reference then subject; the subject's times are the iteration times.
template <typename Start>
void pairs(benchmark::State& state, Start start, bool blocks)
{
    std::vector<double> subject, reference, ratios, subjectBlocks, referenceBlocks, arrivals;
    for (auto _ : state) {
        const Run before = start(false);
        const Run run = start(true);
        if (before.ms < 0 || run.ms < 0) {
            state.SkipWithError("a child never painted");
            return;
        }
        state.SetIterationTime(run.ms / 1e3);
        reference.push_back(before.ms);
        subject.push_back(run.ms);
        ratios.push_back(run.ms / before.ms);
        subjectBlocks.push_back(run.blockMs);
        referenceBlocks.push_back(before.blockMs);
        arrivals.push_back(run.libraryMs);
    }
    state.counters["ms"] = median(subject);
    state.counters["reference_ms"] = median(reference);
    state.counters["ratio"] = median(ratios);
    if (blocks) {
        state.counters["block_ms"] = median(subjectBlocks);
        state.counters["block_max_ms"] =
            *std::max_element(subjectBlocks.begin(), subjectBlocks.end());
        state.counters["reference_block_ms"] = median(referenceBlocks);
        state.counters["library_ms"] = median(arrivals);
    }
}

void startApp(benchmark::State& state)
{
    pairs(
        state,
        [](bool app) { return startChild({app ? QStringLiteral("app") : QStringLiteral("bare")}); },
        false);
}

void startHome(benchmark::State& state, const QString& library, const HomeCache& cache)
{
    QTemporaryDir scratch;
    pairs(
        state,
        [&](bool withLibrary) {
            if (!withLibrary)
                return startChild({QStringLiteral("home")});
            // A fresh copy each time, on the child's file system, which the child moves in.
            const QString copy = scratch.filePath(QStringLiteral("flash_store.json"));
            QFile::remove(copy);
            if (!QFile::copy(library, copy) || !homecache::write(copy, cache))
                return Run{};
            return startChild({QStringLiteral("home"), copy});
        },
        true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], kChild) == 0)
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    QTemporaryDir libraryDir;
    if (!tavora::benchlib::writeBigLibrary(libraryDir.path()))
        return 1;
    const QString library = libraryDir.filePath(QStringLiteral("flash_store.json"));
    // What the App writes beside the library once it has read it, written anew for each copy.
    const LibraryDocument::Loaded loaded =
        LibraryDocument::parser(std::nullopt)(readFlashFile(library));
    const HomeCache cache = homecache::of(std::nullopt, loaded.records);
    benchmark::RegisterBenchmark("Start/Tavora", startApp)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kPairs);
    benchmark::RegisterBenchmark(
        "Start/Home",
        [&library, &cache](benchmark::State& state) { startHome(state, library, cache); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kPairs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
