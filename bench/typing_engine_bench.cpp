// The typing trainer's keystroke engine:
//
//   tavora_typing_bench
//
// Typing/Engine: 100,000 keystrokes through the engine over the English course's texts, one
// wrong key in twenty, 150 ms apart on a fake clock (so its ticker fires as in a lesson),
// each exercise scored when it ends (speed, accuracy, stars, problem keys, key statistics).
// Typing/KeyEvents: the same through the lesson's key-event rules, with the key to light
// looked up after every key as the screen does. Goal: at most 2 µs a keystroke.

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "src/core/clock.h"
#include "src/features/typing/model/course_catalogue.h"
#include "src/features/typing/model/lesson_input.h"
#include "src/features/typing/model/typing_engine.h"

namespace tavora::typing {
namespace {

using namespace std::chrono_literals;

constexpr int kKeystrokes = 100'000;

QList<Exercise> englishExercises()
{
    QList<Exercise> out;
    for (const Unit& unit : buildEnglishCurriculum().units)
        for (const Lesson& lesson : unit.lessons)
            out.append(lesson.exercises);
    return out;
}

template <typename Press>
int typeAll(const QList<Exercise>& exercises, FakeClock& clock, double& starsSum, Press&& press)
{
    int keys = 0;
    int at = 0;
    while (keys < kKeystrokes) {
        TypingEngine engine(exercises[at++ % exercises.size()], 30, std::nullopt, clock);
        press.begin(engine);
        while (!engine.isFinished() && keys < kKeystrokes) {
            const std::optional<QChar> expected = engine.expectedChar();
            const QString text = ++keys % 20 == 0 ? QStringLiteral("#") : QString(*expected);
            press(engine, text);
            clock.advance(150ms);
        }
        const ExerciseResult result = engine.buildResult();
        starsSum += result.stars;
        benchmark::DoNotOptimize(result);
    }
    return keys;
}

struct Direct {
    void begin(TypingEngine&) {}
    void operator()(TypingEngine& engine, const QString& text) { engine.handleChar(text); }
};

struct Routed {
    LessonInput input{KeyboardLayout::byId(LayoutId::qwerty),
                      KeyboardLayout::forCourse(LayoutId::qwerty, OsVariant::windows)};
    void begin(TypingEngine& engine) { input.setEngine(&engine); }
    void operator()(TypingEngine&, const QString& text)
    {
        input.onKey({KeyEvent::Kind::down, text});
        benchmark::DoNotOptimize(input.litKey());
    }
};

template <typename Press>
void run(benchmark::State& state)
{
    const QList<Exercise> exercises = englishExercises();
    FakeClock clock;
    int keys = 0;
    double stars = 0;
    for (auto _ : state) {
        Press press;
        keys = typeAll(exercises, clock, stars, press);
    }
    // Seconds of CPU per keystroke ("1.2u" is 1.2 µs).
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace
} // namespace tavora::typing

int main(int argc, char** argv)
{
    using namespace tavora::typing;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("Typing/Engine", run<Direct>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Typing/KeyEvents", run<Routed>)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
