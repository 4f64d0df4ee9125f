/*
 * Pins down the evaluator with tables of typed texts and expected results: first the rewriting and
 * the choice of names, then CompiledFunction, then the root, slope, area and line routines. The
 * tests share no state, and the helpers roots, slope and area compile their text anew on each
 * call, without degree mode. Exact comparison is used where samples or sums come out exact, and a
 * tolerance where bisection, trigonometry or trapezoids leave an error.
 */
#include "src/features/notes/model/expression_eval.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavora::notes {
namespace {

// Whole strings are compared, so the space left behind by "y =" and the ")" still absent from
// "sin(x" count as results. In "2πx" the product is inserted after the digit only; "pix" then
// stands as one word.
TEST(ExpressionEvalTest, PreprocessRewritesTypedFormsForTheParser)
{
    struct Case {
        const char* text;
        bool degrees;
        const char* expected;
    };
    const Case cases[] = {
        {"", false, "0"},
        {"   ", false, "0"},
        {" y = 2x^2 - 3", false, " 2*x^2 - 3"},
        {"F (X)= x", false, " x"},
        {"y = y = 1", false, " y = 1"}, // only one leading "y =" goes
        {"yy = 1", false, "yy = 1"},
        {"2\u03c0*x", false, "2*pi*x"},
        {"2\u03c0x", false, "2*pix"},
        {"a\u00b7b\u00d7c\u00f7d\u2212e", false, "a*b*c/d-e"},
        {"\u221a(x+1)", false, "sqrt(x+1)"},
        {"\u221a 2x", false, "sqrt(2*x)"},
        {"\u221ax.5", false, "sqrt(x.5)"},
        {"\u221a-x", false, "sqrt-x"},
        {"3(x+1)", false, "3*(x+1)"},
        {"(x+1)(x-1)", false, "(x+1)*(x-1)"},
        {"(x)2", false, "(x)*2"},
        {"(x)y", false, "(x)*y"},
        {"1e5", false, "1*e5"},
        {"sin(x)", true, "sin((0.017453292519943295)*(x))"},
        {"tan (x+90)", true, "tan((0.017453292519943295)*(x+90))"},
        {"sin(cos(x))", true, "sin((0.017453292519943295)*(cos((0.017453292519943295)*(x))))"},
        {"asin(x)+sinh(x)+arccos(x)", true, "asin(x)+sinh(x)+arccos(x)"},
        {"sin(x", true, "sin((0.017453292519943295)*x"},
        {"sin(x)", false, "sin(x)"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed text tells which row
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(preprocessExpression(QString::fromUtf8(c.text), c.degrees),
                  QString::fromUtf8(c.expected))
            << c.text;
}

// "1e5" has no names because its only word is the reserved e. "y = m x + c" shows that names are
// found even where the parser would reject the missing "*".
TEST(ExpressionEvalTest, FreeVariablesAreTheUnreservedWordsInOrder)
{
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"a*x^2 + b", {"a", "b"}},
        {"b + a + b", {"b", "a"}},
        {"ab*x", {"ab"}},
        {"sin(x) + pi + e + sqrt(k)", {"k"}},
        {"y = m x + c", {"m", "c"}},
        {"2t", {"t"}},
        {"1e5", {}},
        {"X + x", {"X"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(freeVariables(QString::fromUtf8(c.text), false), c.expected) << c.text;
    // The degree factor adds no names.
    EXPECT_EQ(freeVariables(QStringLiteral("sin(w x)"), true), QStringList{QStringLiteral("w")});
}

// The rows without an expected value still have to be valid functions: 1/x at 0, ln at 0 and exp
// at 1000 give infinities and sqrt(-1) gives NaN, and evalAt turns them into no value.
TEST(ExpressionEvalTest, CompiledFunctionEvaluatesTypedFunctions)
{
    struct Case {
        const char* text;
        bool degrees;
        double x;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"", false, 5, 0.0},
        {"y = 2x^2 - 3", false, 2, 5.0},
        {"f(x) = sin(x)", true, 90, 1.0},
        {"f(x) = sin(x)", true, 30, 0.5},
        {"cos(x + 60)", true, 0, 0.5},
        {"sin(x)", false, M_PI / 2, 1.0},
        {"1/x", false, 0, std::nullopt},
        {"1/x", false, 2, 0.5},
        {"sqrt(x)", false, -1, std::nullopt},
        {"ln(x)", false, 0, std::nullopt},
        {"2\u03c0", false, 0, 2 * M_PI},
        {"e^x", false, 1, M_E},
        {"(x+1)(x-1)", false, 3, 8.0},
        {"-x^2", false, 3, -9.0},
        {"exp(x)", false, 1000, std::nullopt},
    };
    for (const Case& c : cases) {
        const CompiledFunction f(QString::fromUtf8(c.text), c.degrees);
        EXPECT_TRUE(f.isValid()) << c.text;
        const auto value = f.evalAt(c.x);
        // ASSERT ends the test when only one side has a value, so the expected optional can be
        // read below whenever value is set.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
        if (value) {
            EXPECT_NEAR(*value, *c.expected, 1e-12) << c.text;
        }
    }
}

// The texts fail for different reasons. "(x+1" and "x+" end too early, "sin" without "(" is looked
// up as a variable, and max and sum are not in the function table. "x < 1", "x ? 1 : 2", "x2" and
// "1e5" (by then "1*e5") leave text behind after a complete expression.
TEST(ExpressionEvalTest, InvalidTextsGiveInvalidFunctions)
{
    for (const char* text :
         {"(x+1", "x+", "sin", "x < 1", "x ? 1 : 2", "max(x, 1)", "x2", "1e5", "sum(x)"}) {
        const CompiledFunction f(QString::fromUtf8(text), false);
        EXPECT_FALSE(f.isValid()) << text;
        // An optional converts to true whenever it holds a value, so even a result of 0.0 would
        // fail here.
        EXPECT_FALSE(f.evalAt(0)) << text;
        EXPECT_FALSE(f.evalAt(1)) << text;
    }
}

// Traces a*x + b at x = 2: 1*2 + 1 = 3, then 2*2 + 1 = 5 with a = 2, then 2*2 - 1 = 3 with b = -1.
// The second setParams call leaves a out, and a keeps its value.
TEST(ExpressionEvalTest, ParametersStartAtOneAndFollowSetParams)
{
    CompiledFunction f(QStringLiteral("a*x + b"), false);
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.parameterNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f.evalAt(2), 3.0);
    f.setParams({{QStringLiteral("a"), 2.0}});
    EXPECT_EQ(f.evalAt(2), 5.0);
    // Unused names are kept harmlessly; x and pi stay what they are.
    f.setParams(
        {{QStringLiteral("b"), -1.0}, {QStringLiteral("zz"), 7.0}, {QStringLiteral("x"), 100.0}});
    EXPECT_EQ(f.evalAt(2), 3.0);
    EXPECT_EQ(f.parameters().value(QStringLiteral("zz")), 7.0);

    // Copies evaluate on their own.
    CompiledFunction copy = f;
    copy.setParams({{QStringLiteral("a"), 0.0}});
    EXPECT_EQ(copy.evalAt(2), -1.0);
    EXPECT_EQ(f.evalAt(2), 3.0);
}

// 24 letters with two endings each give 48 parameters. Together with x, pi and e that makes 51
// slots, more than the 32 evalAt keeps on the stack, so this covers its vector branch.
TEST(ExpressionEvalTest, ManyParametersStillEvaluate)
{
    QString text = QStringLiteral("x");
    QMap<QString, double> values;
    for (char c = 'a'; c <= 'z'; ++c) {
        if (c == 'e' || c == 'x')
            continue;
        for (char d : {'a', 'b'}) {
            const QString name = QString(QLatin1Char(c)) + QLatin1Char(d) + QLatin1Char(d);
            text += QStringLiteral("+") + name;
            values.insert(name, 1.0);
        }
    }
    CompiledFunction f(text, false);
    ASSERT_TRUE(f.isValid());
    ASSERT_GT(f.parameterNames().size(), 40);
    EXPECT_EQ(f.evalAt(1), 1.0 + double(f.parameterNames().size()));
}

std::vector<double> roots(const char* text, double a, double b)
{
    return findRoots(CompiledFunction(QString::fromUtf8(text), false), a, b);
}

TEST(ExpressionEvalTest, FindRootsFollowsSamplesAndBisection)
{
    // Both zeros fall on samples, -2 + 150 * 4 / 600 = -1 and -2 + 450 * 4 / 600 = 1, so no
    // bisection runs and the comparison can be exact.
    EXPECT_EQ(roots("x^2 - 1", -2, 2), (std::vector<double>{-1, 1}));
    const auto sqrt2 = roots("x^2 - 2", 0, 2);
    ASSERT_EQ(sqrt2.size(), 1u);
    EXPECT_NEAR(sqrt2[0], std::sqrt(2.0), 1e-12);
    EXPECT_EQ(roots("x^2", -1, 1), (std::vector<double>{0}));
    // A touching zero that no sample hits is not found.
    EXPECT_TRUE(roots("(x-0.001)^2", -1, 1).empty());
    // A zero exactly at the last sample is not reported.
    EXPECT_TRUE(roots("x - 1", 0, 1).empty());
    // Two sign changes closer than 1.5 sample steps (0.01 here) count once.
    EXPECT_EQ(roots("(x-0.301)*(x-0.302)", 0, 1).size(), 1u);
    EXPECT_EQ(roots("(x-0.301)*(x-0.31)", 0, 1).size(), 2u);
    // The pole of 1/x is a sign change too, and is found like a zero.
    const auto pole = roots("1/x", -1, 2.1);
    // The bound 2.1 keeps the samples off 0. With 2, sample 200 would be exactly 0, where 1/x has
    // no value, and both pairs touching it would be skipped.
    ASSERT_EQ(pole.size(), 1u);
    EXPECT_NEAR(pole[0], 0, 1e-12);
    // Bounds given backwards find the same zeros; absurd bounds find none.
    const auto backwards = roots("x^2 - 2", 2, 0);
    ASSERT_EQ(backwards.size(), 1u);
    EXPECT_NEAR(backwards[0], std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(roots("x", -INFINITY, 1).empty());
    EXPECT_TRUE(roots("x", NAN, 1).empty());
    // Undefined stretches are skipped.
    const auto sine = roots("sqrt(x)*sin(x)", -5, 10);
    // The zeros are 0, pi, 2*pi and 3*pi. The first counts because sample 200 hits it, -5 + 200 *
    // 15 / 600 = 0, and the sample after it is defined.
    ASSERT_EQ(sine.size(), 4u);
    EXPECT_NEAR(sine[1], M_PI, 1e-9);
    EXPECT_NEAR(sine[3], 3 * M_PI, 1e-9);
}

TEST(ExpressionEvalTest, SolveZerosCountsItsEvaluations)
{
    int calls = 0;
    const auto zeros = solveZeros(
        [&calls](double x) -> std::optional<double> {
            ++calls;
            return x - 0.123;
        },
        0, 1);
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_NEAR(zeros[0], 0.123, 1e-12);
    // One sign change costs the 601 samples and at most 80 halvings.
    EXPECT_LE(calls, 601 + 80);
}

TEST(ExpressionEvalTest, IntersectionsAreZerosOfTheDifference)
{
    const CompiledFunction f(QStringLiteral("x^2"), false);
    const CompiledFunction g(QStringLiteral("x + 2"), false);
    const auto meet = findIntersections(f, g, -3, 3);
    ASSERT_EQ(meet.size(), 2u);
    EXPECT_NEAR(meet[0], -1, 1e-9);
    EXPECT_NEAR(meet[1], 2, 1e-9);

    const CompiledFunction root(QStringLiteral("sqrt(x)"), false);
    const CompiledFunction half(QStringLiteral("x/2"), false);
    // The curves meet at 0 and 4. Left of 0 sqrt(x) has no value, so 0 is found only as an exact
    // hit, at sample 240.
    const auto both = findIntersections(root, half, -4, 6);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(both[0], 0, 1e-9);
    EXPECT_NEAR(both[1], 4, 1e-9);

    const CompiledFunction broken(QStringLiteral("x+"), false);
    // An invalid function has no value at any sample, so no pair is ever compared.
    EXPECT_TRUE(findIntersections(f, broken, -3, 3).empty());
}

TEST(ExpressionEvalTest, DerivativeIsACentralDifference)
{
    const auto slope = [](const char* text, double x) {
        return derivativeAt(CompiledFunction(QString::fromUtf8(text), false), x);
    };
    EXPECT_NEAR(*slope("x^2", 3), 6, 1e-6);
    EXPECT_NEAR(*slope("sin(x)", 0), 1, 1e-6);
    // The left sample, at -0.0001, lies outside the domain of sqrt.
    EXPECT_FALSE(slope("sqrt(x)", 0));
    // Here the right sample lands on the pole.
    EXPECT_FALSE(slope("1/(x-0.0001)", 0));
    EXPECT_FALSE(slope("(x", 0));
    // In degree mode the slope is taken per degree, hence pi/180 instead of 1.
    const auto deg = derivativeAt(CompiledFunction(QStringLiteral("sin(x)"), true), 0);
    EXPECT_NEAR(*deg, M_PI / 180, 1e-9);
}

TEST(ExpressionEvalTest, IntegrateIsSignedTrapezoids)
{
    const auto area = [](const char* text, double a, double b) {
        return integrate(CompiledFunction(QString::fromUtf8(text), false), a, b);
    };
    EXPECT_NEAR(area("x", 2, 0), -2, 1e-12);
    EXPECT_EQ(area("x", 0, 0), 0);
    EXPECT_NEAR(area("x", 0, 2), 2, 1e-12);
    // The trapezoid error here is about 27 * 2 / (12 * 400^2) = 2.8e-5, well inside the tolerance.
    EXPECT_NEAR(area("x^2", 0, 3), 9, 1e-3);
    EXPECT_NEAR(area("sin(x)", 0, M_PI), 2, 1e-4);
    // Trapezoids touching an undefined point count nothing: sqrt(x) on [-1, 1] counts [0, 1].
    EXPECT_NEAR(area("sqrt(x)", -1, 1), 2.0 / 3, 1e-2);
    EXPECT_EQ(area("(x", 0, 1), 0);
    EXPECT_EQ(area("x", NAN, 1), 0);
    EXPECT_EQ(area("x", 0, INFINITY), 0);
}

// The noisy row has sums sx = 6, sy = 2, sxy = 4, sxx = 14, syy = 2. So d = 4 * 14 - 36 = 20,
// slope = (16 - 12) / 20 = 0.2, intercept = (2 - 1.2) / 4 = 0.2 and r2 = 16 / (20 * 4) = 0.2. In
// the overflowing row, 1e200 squared is already infinite.
TEST(ExpressionEvalTest, LinearFitCases)
{
    struct Case {
        const char* name;
        std::vector<Point> points;
        double intercept;
        double r2;
        double slope;
    };
    const Case cases[] = {
        {"exact line", {{0, 1}, {1, 3}, {2, 5}}, 1, 1, 2},
        {"equal x", {{1, 1}, {1, 2}}, 1.5, 0, 0},
        {"equal y", {{0, 4}, {1, 4}, {5, 4}}, 4, 1, 0},
        {"no points", {}, 0, 0, 0},
        {"one point", {{3, 4}}, 0, 0, 0},
        {"noisy", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 0.2, 0.2, 0.2},
        {"overflowing", {{0, 0}, {1e200, 1e200}, {2e200, 1e200}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const LinearFit fit = linearFit(c.points);
        EXPECT_NEAR(fit.intercept, c.intercept, 1e-12) << c.name;
        EXPECT_NEAR(fit.r2, c.r2, 1e-12) << c.name;
        EXPECT_NEAR(fit.slope, c.slope, 1e-12) << c.name;
    }
}

} // namespace
} // namespace tavora::notes
