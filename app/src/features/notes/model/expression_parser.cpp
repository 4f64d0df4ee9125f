/*
 * Compiles an expression into postfix code and runs that code on a small stack of doubles.
 * ExpressionCompiler descends from sums to primaries; operands emit their code before their
 * operator, and operators on constants are folded on the spot. Meanwhile it records the greatest
 * stack depth, and evaluate sizes its stack by that number without further checks. Variables
 * become indexes into the name list given to parse, so the values given to evaluate must follow
 * the same order. A failing rule returns false up the whole chain, and the first reason recorded
 * is the one reported.
 */
#include "src/features/notes/model/expression_parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tavora::notes {

namespace {

using Op = ExpressionProgram::Op;

struct FunctionName {
    const char* name;
    Op op;
    int minArgs;
    int maxArgs;
};

// Two spellings can share an Op, as asin and arcsin do. log is the one entry with a range of
// argument counts; parseCall gives its two-argument form an Op of its own. A name added here also
// belongs in reservedWords of expression_eval.cpp, or freeVariables would offer it as a parameter.
constexpr std::array kFunctions{
    FunctionName{"sin", Op::sin, 1, 1},     FunctionName{"cos", Op::cos, 1, 1},
    FunctionName{"tan", Op::tan, 1, 1},     FunctionName{"asin", Op::asin, 1, 1},
    FunctionName{"acos", Op::acos, 1, 1},   FunctionName{"atan", Op::atan, 1, 1},
    FunctionName{"arcsin", Op::asin, 1, 1}, FunctionName{"arccos", Op::acos, 1, 1},
    FunctionName{"arctan", Op::atan, 1, 1}, FunctionName{"sinh", Op::sinh, 1, 1},
    FunctionName{"cosh", Op::cosh, 1, 1},   FunctionName{"tanh", Op::tanh, 1, 1},
    FunctionName{"sqrt", Op::sqrt, 1, 1},   FunctionName{"abs", Op::abs, 1, 1},
    FunctionName{"ln", Op::ln, 1, 1},       FunctionName{"log", Op::log10, 1, 2},
    FunctionName{"exp", Op::exp, 1, 1},     FunctionName{"sgn", Op::sgn, 1, 1},
    FunctionName{"nrt", Op::nrt, 2, 2},     FunctionName{"ceil", Op::ceil, 1, 1},
    FunctionName{"floor", Op::floor, 1, 1},
};

// Accepts the same letters as the [a-zA-Z] pattern in freeVariables, so both sides split names
// alike. QChar::isLetter would also take letters of other scripts.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// ASCII only, because parseNumber passes the digits on to std::from_chars, which reads no others.
bool isNumberDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= '0' && u <= '9';
}

double signum(double v)
{
    // Both comparisons below are false for NaN, which would turn an undefined value into 0.
    if (std::isnan(v))
        return v;
    return double((v > 0) - (v < 0));
}

double nthRoot(double n, double x)
{
    if (n == 0 || !std::isfinite(n))
        return std::numeric_limits<double>::quiet_NaN();
    // std::pow gives NaN for a negative base with a fractional exponent, so odd roots are taken of
    // the positive value and negated: n = 3, x = -8 gives -2. Even or fractional n fall through
    // and give that NaN.
    if (x < 0 && std::floor(n) == n && std::fmod(std::fabs(n), 2.0) == 1.0)
        return -std::pow(-x, 1.0 / n);
    return std::pow(x, 1.0 / n);
}

// Arguments outside a function's domain are not checked here; the library's NaN or infinity simply
// travels on through the program, and CompiledFunction::evalAt turns a non-finite result into no
// value.
double apply1(Op op, double a)
{
    switch (op) {
    case Op::negate:
        return -a;
    case Op::sin:
        return std::sin(a);
    case Op::cos:
        return std::cos(a);
    case Op::tan:
        return std::tan(a);
    case Op::asin:
        return std::asin(a);
    case Op::acos:
        return std::acos(a);
    case Op::atan:
        return std::atan(a);
    case Op::sinh:
        return std::sinh(a);
    case Op::cosh:
        return std::cosh(a);
    case Op::tanh:
        return std::tanh(a);
    case Op::sqrt:
        return std::sqrt(a);
    case Op::abs:
        return std::fabs(a);
    case Op::ln:
        return std::log(a);
    case Op::log10:
        return std::log10(a);
    case Op::exp:
        return std::exp(a);
    case Op::sgn:
        return signum(a);
    case Op::ceil:
        return std::ceil(a);
    case Op::floor:
        return std::floor(a);
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double apply2(Op op, double a, double b)
{
    switch (op) {
    case Op::add:
        return a + b;
    case Op::subtract:
        return a - b;
    case Op::multiply:
        return a * b;
    case Op::divide:
        return a / b;
    case Op::power:
        return std::pow(a, b);
    // The base is the first argument: log(2, 8) = ln 8 / ln 2 = 3. nrt likewise takes the degree
    // first.
    case Op::logBase:
        return std::log(b) / std::log(a);
    case Op::nrt:
        return nthRoot(a, b);
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// Both emitOp and evaluate take the operand count from here. A two-operand Op missing from this
// list would be run as a unary one and leave an extra value on the stack.
bool isBinary(Op op)
{
    switch (op) {
    case Op::add:
    case Op::subtract:
    case Op::multiply:
    case Op::divide:
    case Op::power:
    case Op::logBase:
    case Op::nrt:
        return true;
    default:
        return false;
    }
}

} // namespace

// Recursive descent over the text, emitting postfix code with constants folded.
class ExpressionCompiler {
public:
    // Keeps a view of the text and a reference to the names, so both have to outlive the compiler.
    ExpressionCompiler(QStringView text, const QStringList& variables)
        : m_text(text), m_variables(variables)
    {
    }

    std::optional<ExpressionProgram> run(QString* error)
    {
        if (m_text.size() > ExpressionProgram::kMaxLength)
            return fail(error, QStringLiteral("expression too long"));
        skipSpace();
        if (atEnd())
            return fail(error, QStringLiteral("empty expression"));
        if (!parseSum())
            return fail(error, m_error);
        skipSpace();
        // parseSum stops at the first character it can't use, so leftovers such as the "2" in "x2"
        // show up only here.
        if (!atEnd())
            return fail(error, QStringLiteral("unexpected text at %1").arg(m_pos));
        m_program.m_variableCount = int(m_variables.size());
        // The program is moved out, which makes a compiler good for one run.
        return std::move(m_program);
    }

private:
    std::optional<ExpressionProgram> fail(QString* error, const QString& reason)
    {
        if (error)
            *error = reason;
        return std::nullopt;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void skipSpace()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips spaces even when the character is not there, so that operators and parentheses may
    // have space on both sides. parseNumber and parseName look at characters directly, since a
    // space has to end a number or a name.
    bool accept(char c)
    {
        skipSpace();
        if (!atEnd() && m_text[m_pos] == QLatin1Char(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Returns false so that a rule can record its reason and fail in one statement. Later reasons
    // do not replace the first.
    bool error(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }

    // Guards every recursive rule, so that no input can exhaust the stack.
    struct DepthGuard {
        // Counting in the constructor and destructor restores the depth on whichever return path a
        // rule takes.
        explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
        ~DepthGuard() { --m_depth; }
        int& m_depth;
    };
    bool tooDeep() const { return m_depth > ExpressionProgram::kMaxDepth; }

    // Emitting the operator inside the loop, right after its second operand, makes the rule left
    // associative: a-b-c becomes a b - c -, which is (a-b)-c.
    bool parseSum()
    {
        if (!parseProduct())
            return false;
        for (;;) {
            if (accept('+')) {
                if (!parseProduct())
                    return false;
                emitOp(Op::add);
            } else if (accept('-')) {
                if (!parseProduct())
                    return false;
                emitOp(Op::subtract);
            } else {
                return true;
            }
        }
    }

    // The operands are unary expressions, so a sign may follow an operator, as in 2*-x. The loop
    // groups to the left: a/b/c is (a/b)/c.
    bool parseProduct()
    {
        if (!parseUnary())
            return false;
        for (;;) {
            if (accept('*')) {
                if (!parseUnary())
                    return false;
                emitOp(Op::multiply);
            } else if (accept('/')) {
                if (!parseUnary())
                    return false;
                emitOp(Op::divide);
            } else {
                return true;
            }
        }
    }

    // A leading sign binds looser than "^": -2^2 is -4, while 2^-2 is 0.25. Every recursion
    // (parentheses, calls, signs, powers) passes through here, so the depth is counted here.
    bool parseUnary()
    {
        DepthGuard guard(m_depth);
        if (tooDeep())
            return error(QStringLiteral("expression nested too deeply"));
        if (accept('-')) {
            if (!parseUnary())
                return false;
            emitOp(Op::negate);
            return true;
        }
        // A plus sign emits nothing, but still counts towards the depth.
        if (accept('+'))
            return parseUnary();
        return parsePower();
    }

    bool parsePower()
    {
        if (!parsePrimary())
            return false;
        // The exponent goes back through parseUnary, which admits a sign and makes "^" right
        // associative: 2^3^2 is 2^9 = 512.
        if (accept('^')) {
            if (!parseUnary())
                return false;
            emitOp(Op::power);
        }
        return true;
    }

    bool parsePrimary()
    {
        skipSpace();
        if (atEnd())
            return error(QStringLiteral("unexpected end of expression"));
        const QChar c = peek();
        if (isNumberDigit(c) || c == QLatin1Char('.'))
            return parseNumber();
        if (isAsciiLetter(c))
            return parseName();
        // Parentheses emit no code of their own; the order of the postfix code already expresses
        // the grouping.
        if (accept('(')) {
            if (!parseSum())
                return false;
            if (!accept(')'))
                return error(QStringLiteral("missing )"));
            return true;
        }
        return error(QStringLiteral("unexpected character at %1").arg(m_pos));
    }

    bool parseNumber()
    {
        const qsizetype start = m_pos;
        qsizetype digits = 0;
        while (!atEnd() && isNumberDigit(peek())) {
            ++m_pos;
            ++digits;
        }
        if (!atEnd() && peek() == QLatin1Char('.')) {
            ++m_pos;
            while (!atEnd() && isNumberDigit(peek())) {
                ++m_pos;
                ++digits;
            }
        }
        // ".5" and "5." each have a digit and pass; a lone "." does not.
        if (digits == 0)
            return error(QStringLiteral("malformed number at %1").arg(start));
        // An exponent only when digits follow; otherwise the "e" is left for a name.
        if (!atEnd() && (peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))) {
            // Looks ahead with p and moves m_pos only once a digit is certain. "2e+3" is read
            // whole as 2000, while "2e+x" stops after the "2".
            qsizetype p = m_pos + 1;
            if (p < m_text.size() &&
                (m_text[p] == QLatin1Char('+') || m_text[p] == QLatin1Char('-')))
                ++p;
            if (p < m_text.size() && isNumberDigit(m_text[p])) {
                m_pos = p;
                while (!atEnd() && isNumberDigit(peek()))
                    ++m_pos;
            }
        }
        const std::string ascii = m_text.mid(start, m_pos - start).toLatin1().toStdString();
        double value = 0;
        const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        // A literal such as 1e999 doesn't fit a double and is reported as an error instead of
        // becoming infinity.
        if (ec != std::errc() || end != ascii.data() + ascii.size())
            return error(QStringLiteral("number out of range at %1").arg(start));
        pushConstant(value);
        return true;
    }

    bool parseName()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isAsciiLetter(peek()))
            ++m_pos;
        const QStringView name = m_text.mid(start, m_pos - start);
        skipSpace();
        // A name followed by "(" is taken as a call even if it is also a variable, so a(x+1) fails
        // with an unknown function.
        if (!atEnd() && peek() == QLatin1Char('('))
            return parseCall(name);
        // The position in m_variables becomes the slot that evaluate reads. If a name is listed
        // twice, the first position wins.
        for (qsizetype i = 0; i < m_variables.size(); ++i) {
            if (m_variables[i] == name) {
                m_program.m_code.push_back({Op::variable, int(i), 0});
                grow(1);
                return true;
            }
        }
        return error(QStringLiteral("unknown name %1").arg(name));
    }

    bool parseCall(QStringView name)
    {
        const FunctionName* function = nullptr;
        for (const auto& f : kFunctions) {
            if (name == QLatin1StringView(f.name))
                function = &f;
        }
        if (!function)
            return error(QStringLiteral("unknown function %1").arg(name));
        // Can't fail, because parseName has already seen the "(".
        accept('(');
        int count = 0;
        // Needs at least one argument and stops asking for commas at maxArgs. In "sin(x, 1)" the
        // comma is therefore left for the ")" check, which reports it.
        do {
            if (!parseSum())
                return false;
            ++count;
        } while (count < function->maxArgs && accept(','));
        if (!accept(')'))
            return error(QStringLiteral("missing ) after arguments of %1").arg(name));
        if (count < function->minArgs)
            return error(QStringLiteral("too few arguments for %1").arg(name));
        Op op = function->op;
        // log(x) is the decimal logarithm; log(b, x) uses its first argument as the base.
        if (op == Op::log10 && count == 2)
            op = Op::logBase;
        emitOp(op);
        return true;
    }

    void pushConstant(double value)
    {
        m_program.m_code.push_back({Op::constant, 0, value});
        grow(1);
    }

    // Folding lowers m_stack but not m_maxStack, so the maximum is an upper bound: "1+2" records
    // 2, although one constant remains.
    void grow(int by)
    {
        m_stack += by;
        m_program.m_maxStack = std::max(m_program.m_maxStack, m_stack);
    }

    // Emits an operator, folding it away when its operands are constants.
    void emitOp(Op op)
    {
        // In postfix code a constant at the end is a complete operand, so looking at the last one
        // or two instructions is enough. "2*3+x" shrinks to 6 x +, whereas "x+2+3" stays as it is,
        // because its left operand ends in an operator.
        auto& code = m_program.m_code;
        const int arity = isBinary(op) ? 2 : 1;
        const auto n = code.size();
        if (arity == 1 && n >= 1 && code[n - 1].op == Op::constant) {
            code[n - 1].value = apply1(op, code[n - 1].value);
            return;
        }
        if (arity == 2 && n >= 2 && code[n - 1].op == Op::constant &&
            code[n - 2].op == Op::constant) {
            // The result takes the place of the left operand and the right one is dropped, so the
            // stack count goes down with it.
            code[n - 2].value = apply2(op, code[n - 2].value, code[n - 1].value);
            code.pop_back();
            --m_stack;
            return;
        }
        code.push_back({op, 0, 0});
        // A binary operator takes two values and leaves one; a unary one leaves the depth
        // unchanged.
        m_stack -= arity - 1;
    }

    QStringView m_text;
    const QStringList& m_variables;
    qsizetype m_pos = 0;
    int m_depth = 0;
    // Number of values on the evaluation stack after the code emitted so far.
    int m_stack = 0;
    QString m_error;
    ExpressionProgram m_program;
};

std::optional<ExpressionProgram>
ExpressionProgram::parse(QStringView text, const QStringList& variables, QString* error)
{
    // A new compiler for each call, whose view and reference are needed only until run returns.
    // error may be null, in which case the reason is dropped.
    return ExpressionCompiler(text, variables).run(error);
}

// With the names x, pi, e, a, b the text a*x + b becomes slot 3, slot 0, multiply, slot 4, add.
// For a = 2, x = 2, b = 1 the stack goes 2; 2 2; 4; 4 1; 5.
double ExpressionProgram::evaluate(std::span<const double> values) const
{
    constexpr int kInline = 64;
    std::array<double, kInline> inlineStack;
    std::vector<double> heapStack;
    double* stack = inlineStack.data();
    // Nothing below checks for room on the stack: m_maxStack is the only bound, so code that adds
    // instructions has to keep it up to date through grow.
    if (m_maxStack > kInline) {
        heapStack.resize(std::size_t(m_maxStack));
        stack = heapStack.data();
    }
    int top = 0;
    for (const Instruction& in : m_code) {
        switch (in.op) {
        case Op::constant:
            stack[top++] = in.value;
            break;
        case Op::variable:
            // A slot without a value reads as NaN rather than past the end of the span, and the
            // NaN normally carries through to the result.
            stack[top++] = std::size_t(in.slot) < values.size()
                               ? values[std::size_t(in.slot)]
                               : std::numeric_limits<double>::quiet_NaN();
            break;
        default:
            if (isBinary(in.op)) {
                // The right operand was pushed last. After the decrement it sits at stack[top] and
                // the left one just below, where the result goes.
                --top;
                stack[top - 1] = apply2(in.op, stack[top - 1], stack[top]);
            } else {
                stack[top - 1] = apply1(in.op, stack[top - 1]);
            }
            break;
        }
    }
    // A parsed program ends with exactly one value; a program without instructions leaves none and
    // gives NaN.
    return top == 1 ? stack[0] : std::numeric_limits<double>::quiet_NaN();
}

} // namespace tavora::notes
