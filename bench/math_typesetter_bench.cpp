// The math typesetter over every key of the math keyboard (a letter in each empty pair of
// braces): typeset and draw, beside drawing the same source as plain text. Goal: 1 ms a formula.

#include "src/shared/widgets/math/math_typesetter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QStringList keyboardFormulas()
{
    const char* const snippets[] = {
        "\\alpha ", "\\beta ", "\\gamma ", "\\delta ", "\\epsilon ", "\\zeta ", "\\eta ", "\\theta ",
        "\\kappa ", "\\lambda ", "\\mu ", "\\nu ", "\\xi ", "\\pi ", "\\rho ", "\\sigma ", "\\tau ",
        "\\phi ", "\\chi ", "\\psi ", "\\omega ", "\\Gamma ", "\\Delta ", "\\Theta ", "\\Lambda ",
        "\\Pi ", "\\Sigma ", "\\Phi ", "\\Psi ", "\\Omega ",
        "+", "-", "\\times ", "\\div ", "\\pm ", "\\mp ", "\\cdot ", "\\ast ", "^{}", "_{}",
        "\\frac{}{}", "\\sqrt{}", "\\sqrt[]{}", "\\sum_{}^{}", "\\prod_{}^{}", "\\left( \\right)",
        "\\left[ \\right]", "\\left| \\right|",
        "=", "\\neq ", "\\approx ", "\\equiv ", "\\leq ", "\\geq ", "<", ">", "\\ll ", "\\gg ",
        "\\propto ", "\\to ", "\\Rightarrow ", "\\Leftrightarrow ", "\\in ", "\\notin ", "\\subset ",
        "\\cup ", "\\cap ", "\\forall ", "\\exists ", "\\mathbb{R}", "\\mathbb{N}", "\\mathbb{Z}",
        "\\int_{}^{}", "\\iint ", "\\oint ", "\\partial ", "\\nabla ", "\\lim_{}", "\\frac{d}{dx}",
        "\\frac{\\partial}{\\partial x}", "\\infty ", "\\pm\\infty ", "\\lim_{x \\to a} ",
        "\\lim_{x \\to 0} ", "\\lim_{x \\to +\\infty} ", "\\lim_{x \\to a^{+}} ", "\\lim_{x \\to a^{-}} ",
        "\\dot{}", "\\ddot{}", "\\bar{}", "\\hat{}", "\\vec{}", "\\overline{}", "\\overline{\\overline{}}",
        "\\overline{\\mathbb{R}}", "\\text{}", "\\begin{cases} {} \\\\  \\end{cases}",
        "\\begin{matrix} {} &  \\\\  &  \\end{matrix}",
        "\\begin{array}{|c|c|c|} \\hline {} &  &  \\\\ \\hline  &  &  \\\\ \\hline \\end{array}",
        "\\begin{pmatrix} {} &  \\\\  &  \\end{pmatrix}", "\\begin{bmatrix} {} &  \\\\  &  \\end{bmatrix}",
        "\\begin{vmatrix} {} &  \\\\  &  \\end{vmatrix}", "\\text{FI}",
        "\\hbar ", "\\vec{F}", "\\vec{E}", "\\vec{B}", "\\vec{v}", "\\times 10^{}", "^{\\circ}", "\\mu_0 ",
        "\\epsilon_0 ", "\\langle \\rangle ", "\\langle {} |", "| {} \\rangle ", "\\text{Å}", "\\,\\text{m/s}",
    };
    QStringList formulas;
    for (const char* snippet : snippets)
        formulas << QString::fromUtf8(snippet).replace(QStringLiteral("{}"), QStringLiteral("{x}"));
    return formulas;
}

void typesetAndDraw(benchmark::State& state)
{
    const QStringList formulas = keyboardFormulas();
    tavora::math::MathTypesetter typesetter;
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
    state.counters["us_per_formula"] = benchmark::Counter(
        double(state.iterations() * formulas.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void typesetOnly(benchmark::State& state)
{
    const QStringList formulas = keyboardFormulas();
    tavora::math::MathTypesetter typesetter;
    for (auto _ : state)
        for (const QString& formula : formulas)
            benchmark::DoNotOptimize(typesetter.typeset(formula, 20, true));
    state.counters["us_per_formula"] = benchmark::Counter(
        double(state.iterations() * formulas.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A new typesetter each round: font loading and the first look-up of every glyph included.
void coldTypesetAndDraw(benchmark::State& state)
{
    const QStringList formulas = keyboardFormulas();
    QImage image(400, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) {
        tavora::math::MathTypesetter typesetter;
        for (const QString& formula : formulas)
            typesetter.typeset(formula, 20, true)->draw(painter, QPointF(10, 80), Qt::black);
    }
    state.counters["us_per_formula"] = benchmark::Counter(
        double(state.iterations() * formulas.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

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
    state.counters["us_per_formula"] = benchmark::Counter(
        double(state.iterations() * formulas.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}   // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("MathTypesetter/TypesetAndDraw", typesetAndDraw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MathTypesetter/TypesetOnly", typesetOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MathTypesetter/ColdTypesetAndDraw", coldTypesetAndDraw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainText/DrawText", plainDrawText)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
