// The math typesetter over every key of the math keyboard (a letter in each empty pair of
// braces): typeset and draw, beside drawing the same source as plain text. Goal: 1 ms a formula.

#include "src/features/notes/canvas/math_editing.h"
#include "src/features/notes/math/math_typesetter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// The keyboard's keys, each once, without the ones that only make sense inside a matrix.
QStringList keyboardFormulas()
{
    // Built before the timing loops start, so the linear duplicate search costs the figures
    // nothing.
    QStringList formulas;
    for (const auto& category : tavora::notes::canvas::mathKeyboardTable()) {
        for (const auto& key : category.keys) {
            // Trimmed for the comparison only; the formula keeps the spaces of its key.
            const QString bare = key.latex.trimmed();
            if (bare == QStringLiteral("&") || bare == QStringLiteral(R"(\\)") ||
                bare == QStringLiteral(R"(\hline)"))
                continue;
            QString formula = key.latex;
            // Fills each empty pair, so \frac{}{} becomes \frac{x}{x}. The duplicate check comes
            // after this, so keys that differ only before the filling count once.
            formula.replace(QStringLiteral("{}"), QStringLiteral("{x}"));
            if (!formulas.contains(formula))
                formulas << formula;
        }
    }
    return formulas;
}

// One iteration covers the whole list, so the reported time is per list and us_per_formula breaks
// it down. The typesetter outlives the iterations, which keeps its construction out of the timing,
// unlike in coldTypesetAndDraw.
void typesetAndDraw(benchmark::State& state)
{
    const QStringList formulas = keyboardFormulas();
    tavora::notes::math::MathTypesetter typesetter;
    QImage image(400, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) {
        for (const QString& formula : formulas) {
            const auto box = typesetter.typeset(formula, 20, true);
            box->draw(painter, QPointF(10, 80), Qt::black);
        }
    }
    state.counters["formulas"] = double(formulas.size());
    // The rate is count over seconds and kInvert turns it over, giving seconds per formula: 10
    // iterations of 200 formulas in 0.5 s give 0.5 / 2000 = 0.00025, that is 250 microseconds.
    state.counters["us_per_formula"] =
        benchmark::Counter(double(state.iterations() * formulas.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Uses the same formulas, size and display mode as typesetAndDraw, so the gap between the two is
// roughly the cost of painting.
void typesetOnly(benchmark::State& state)
{
    const QStringList formulas = keyboardFormulas();
    tavora::notes::math::MathTypesetter typesetter;
    for (auto _ : state)
        for (const QString& formula : formulas)
            benchmark::DoNotOptimize(typesetter.typeset(formula, 20, true));
    state.counters["us_per_formula"] =
        benchmark::Counter(double(state.iterations() * formulas.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A new typesetter each round: font loading and the first look-up of every glyph included.
void coldTypesetAndDraw(benchmark::State& state)
{
    // The list, image and painter are set up once outside the loop; only the typesetter is made
    // anew.
    const QStringList formulas = keyboardFormulas();
    QImage image(400, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) {
        tavora::notes::math::MathTypesetter typesetter;
        for (const QString& formula : formulas)
            typesetter.typeset(formula, 20, true)->draw(painter, QPointF(10, 80), Qt::black);
    }
    state.counters["us_per_formula"] =
        benchmark::Counter(double(state.iterations() * formulas.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The baseline: draws the LaTeX source characters as they stand, at the same 20 pixels, position
// and image size as the typeset runs.
void plainDrawText(benchmark::State& state)
{
    const QStringList formulas = keyboardFormulas();
    QImage image(400, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (auto _ : state)
        for (const QString& formula : formulas)
            painter.drawText(QPointF(10, 80), formula);
    state.counters["us_per_formula"] =
        benchmark::Counter(double(state.iterations() * formulas.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before any font or text painting is used. It also takes the Qt options out of
    // argv, so the benchmark library's check for unknown arguments does not see them.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("MathTypesetter/TypesetAndDraw", typesetAndDraw)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MathTypesetter/TypesetOnly", typesetOnly)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MathTypesetter/ColdTypesetAndDraw", coldTypesetAndDraw)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainText/DrawText", plainDrawText)
        ->Unit(benchmark::kMillisecond);
    // Registration only stored the functions; they run here, while app is still alive.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
