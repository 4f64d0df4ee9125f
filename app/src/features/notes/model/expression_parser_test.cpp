/*
 * Checks that arithmetic text compiles and that the resulting program gives the right numbers.
 * Tables of short expressions cover precedence, the named functions and input to be refused;
 * generated strings then push nesting, length and the evaluation stack. The tests share one
 * variable list, or pass an empty one where the text has no variables, and hand over values in
 * that list's order.
 */
#include "src/features/notes/model/expression_parser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavora::notes {
namespace {

// The order fixes the slots: x is values[0] and a is values[1] in the arrays built below.
const QStringList kVariables{QStringLiteral("x"), QStringLiteral("a")};

// Parses and evaluates in one step. A text that does not parse is recorded as a failure and gives
// NaN, which is near no expected value, so the table goes on to its next case.
double eval(const QString& text, double x = 2, double a = 3)
{
    const auto program = ExpressionProgram::parse(text, kVariables);
    EXPECT_TRUE(program.has_value()) << text.toStdString();
    if (!program)
        return std::nan("");
    const double values[] = {x, a};
    return program->evaluate(values);
}

TEST(ExpressionParserTest, EvaluatesWithUsualPrecedence)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10-4-3", 3},
        {"24/4/3", 2},
        {"2^3^2", 512}, // right-associative
        {"-2^2", -4},   // the sign binds looser than the power
        {"2^-1", 0.5},
        {"--3", 3},
        {"+3", 3},
        {"-x*a", -6},
        {"x^a", 8},
        {"2*-x", -4},
        {"1.5e3", 1500},
        {"2.5E-1", 0.25},
        {".5+5.", 5.5},
        {"1e+20/1e20", 1},
        {"  ( x )  ", 2},
        {"sqrt(16)+abs(-2)", 6},
        {"log(1000)", 3},
        {"log(2, 8)", 3},
        {"ln(exp(2))", 2},
        {"nrt(3, -27)", -3},
        {"nrt(2, 9)", 3},
        {"sgn(-4)+sgn(0)+sgn(9)", 0},
        {"ceil(1.2)+floor(1.8)", 3},
        {"arcsin(1)-asin(1)", 0},
        {"arctan(1)*4", 3.141592653589793},
        {"cosh(0)+sinh(0)+tanh(0)", 1},
        {"sin(0)+cos(0)+tan(0)", 1},
        {"acos(1)+atan(0)", 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eval(QString::fromLatin1(c.text)), c.expected, 1e-9) << c.text;
}

TEST(ExpressionParserTest, RejectsWhatIsNotArithmetic)
{
    const char* rejected[] = {
        "",       "   ",        "1+",       "(1+2",   "1+2)",  "()",     "NaN",
        "inf",    "y",          "2 x",      "x2",     "1 < 2", "1 == 1", "x ? 1 : 2",
        "1, 2",   "sum(1, 2)",  "min(1,2)", "max(1)", "sin",   "sin 1",  "sin(1,2)",
        "nrt(2)", "log(1,2,3)", "3!",       "1..2",   "1e",    "#1",     "x_a",
        "SIN(1)", "2**3",       "\u03c0",   "sqrt()", ".",     "1.2.3",  "1e999",
    };
    for (const char* text : rejected) {
        QString error;
        EXPECT_FALSE(ExpressionProgram::parse(QString::fromUtf8(text), kVariables, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(ExpressionParserTest, DeepOrLongInputIsAnErrorNotAStackOverflow)
{
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("1") +
               QString(depth, QLatin1Char(')'));
    };
    // 150 pairs stay under kMaxDepth (200). The 100,000 pairs also break the length cap with
    // 200,001 characters, so it is the 5000 signs and powers below, short enough to pass that cap,
    // that test depth by itself.
    EXPECT_TRUE(ExpressionProgram::parse(nested(150), {}));
    EXPECT_FALSE(ExpressionProgram::parse(nested(100'000), {}));
    EXPECT_FALSE(
        ExpressionProgram::parse(QString(5000, QLatin1Char('-')) + QStringLiteral("1"), {}));
    QString powers = QStringLiteral("1");
    for (int i = 0; i < 5000; ++i)
        powers += QStringLiteral("^1");
    EXPECT_FALSE(ExpressionProgram::parse(powers, {}));

    // A long but flat sum is fine; past the length cap it is refused.
    QString sum = QStringLiteral("1");
    // Each pass adds two characters, so the text stops at 50,001 with 25,001 ones, which is what
    // size / 2 + 1 gives. Three copies make 150,003 characters, over kMaxLength.
    while (sum.size() < 50'000)
        sum += QStringLiteral("+1");
    const auto program = ExpressionProgram::parse(sum, {});
    ASSERT_TRUE(program);
    EXPECT_EQ(program->evaluate({}), double(sum.size() / 2 + 1));
    EXPECT_FALSE(ExpressionProgram::parse(sum + sum + sum, {}));
}

TEST(ExpressionParserTest, VariablesAreReadFromTheirSlotsOnEachEvaluation)
{
    const auto program = ExpressionProgram::parse(QStringLiteral("a*x^2 + x"), kVariables);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->variableCount(), 2);
    for (double x : {-2.0, 0.0, 3.0}) {
        const double values[] = {x, 2};
        EXPECT_DOUBLE_EQ(program->evaluate(values), 2 * x * x + x);
    }
    // Domain errors are NaN or infinite, never a throw.
    const auto root = ExpressionProgram::parse(QStringLiteral("sqrt(x)/a"), kVariables);
    ASSERT_TRUE(root);
    // sqrt(-1) is NaN and stays NaN when divided by 1; the second set gives 1 / 0, an infinity.
    const double negative[] = {-1, 1};
    EXPECT_TRUE(std::isnan(root->evaluate(negative)));
    const double zero[] = {1, 0};
    EXPECT_TRUE(std::isinf(root->evaluate(zero)));
}

TEST(ExpressionParserTest, EvaluatesExpressionsThatNeedALargeStack)
{
    // More operands pending than the inline evaluation stack holds.
    QString text;
    // Each x waits for the bracket after it, so 150 left operands are pending at the innermost x;
    // with x = 1 the 151 ones add up to 151.
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("x+(");
    text += QStringLiteral("x");
    text += QString(150, QLatin1Char(')'));
    const auto program = ExpressionProgram::parse(text, kVariables);
    ASSERT_TRUE(program);
    const double values[] = {1, 0};
    EXPECT_EQ(program->evaluate(values), 151);
}

} // namespace
} // namespace tavora::notes
