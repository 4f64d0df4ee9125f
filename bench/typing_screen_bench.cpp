// The typing trainer's lesson screen, offscreen at 1280 × 900:
//
//   tavora_typing_screen_bench
//
// TypingScreen/KeyToRepaint: one keystroke through the screen's key handling (key-down and
// key-up events as the desktop sends them) followed by the window's repaint of what it changed:
// the text, the live figures, the finger guide and the on-screen keyboard with the next key
// lit. TypingScreen/FullRepaint repaints the whole lesson screen after each key instead. One wrong key in twenty. Runs over the English course's first lessons; a
// finished exercise goes on to the next one outside the timing. Goal: at most 4 ms of the
// App's own work a keystroke (150 words per minute is 80 ms between keys).

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/features/typing/home_screen.h"
#include "src/features/typing/lesson_screen.h"
#include "src/features/typing/typing_practice.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora::typing {
namespace {

void keyToRepaint(benchmark::State& state, bool full)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.ini")));
    FakeClock clock;
    TypingPractice::Options options;
    options.hooks.unlockAll = true;
    options.preferences = &prefs;
    options.clock = &clock;
    options.sounds = false;
    TypingPractice practice(std::move(options));
    practice.resize(1280, 900);
    practice.show();
    practice.boot();
    practice.navigator()->setTransitionDuration(0);
    int unit = 0;
    int lesson = 0;
    auto openNext = [&]() -> LessonScreen* {
        const Course& course = practice.session()->course();
        for (;;) {
            const Unit& u = course.curriculum->units[unit % course.curriculum->units.size()];
            if (lesson >= u.lessons.size()) {
                ++unit;
                lesson = 0;
                continue;
            }
            if (u.lessons[lesson].timeLimitSeconds) {
                ++lesson;
                continue;
            }
            break;
        }
        while (practice.navigator()->depth() > 1)
            practice.navigator()->pop(TransitionKind::None);
        practice.home()->openLesson(unit % practice.session()->course().curriculum->units.size(),
                                    lesson++);
        return qobject_cast<LessonScreen*>(practice.navigator()->top());
    };
    LessonScreen* screen = openNext();
    QCoreApplication::processEvents();
    int keys = 0;
    for (auto _ : state) {
        LessonRunner& runner = screen->runner();
        if (runner.showingResults()) {
            state.PauseTiming();
            if (runner.hasNext())
                runner.next();
            else
                screen = openNext();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            continue;
        }
        const std::optional<QChar> expected = screen->runner().engine().expectedChar();
        const QString text = ++keys % 20 == 0 ? QStringLiteral("#") : QString(expected.value_or(' '));
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(screen, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(screen, &up);
        // What the key changed is painted as the window does it: the widgets that asked for an
        // update, on the window's next update request.
        if (full)
            screen->repaint();
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(80));
    }
    state.counters["keys"] = keys;
}

} // namespace
} // namespace tavora::typing

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("TypingScreen/KeyToRepaint", tavora::typing::keyToRepaint, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2000);
    benchmark::RegisterBenchmark("TypingScreen/FullRepaint", tavora::typing::keyToRepaint, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
