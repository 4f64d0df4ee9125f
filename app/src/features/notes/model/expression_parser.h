#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavora::notes {

// A real-valued arithmetic expression compiled once to a flat postfix program, so that a graph
// can evaluate it at thousands of points without parsing or allocating per point.
//
// Accepted: decimal numbers (with an optional exponent), + - * / ^ (power, right-associative,
// binding tighter than a leading minus), unary minus and plus, parentheses, the variables
// named at parse time, and the calls sin cos tan asin acos atan arcsin arccos arctan sinh cosh
// tanh sqrt abs ln log exp sgn nrt ceil floor. log(x) is the base-10 logarithm and log(b, x)
// the base-b one; nrt(n, x) is the n-th root (real for a negative x and an odd n).
// Everything else (unknown words, comparisons, "?:", stray commas, empty input) is an error.
class ExpressionProgram {
public:
    // Deeper nesting than this is refused rather than risking the stack.
    static constexpr int kMaxDepth = 200;
    // Table formulas grow when their references are replaced by numbers, hence the room.
    static constexpr int kMaxLength = 100'000;

    // Variables are bound by their index in `variables`; names are ASCII letters only.
    // Nullopt on any syntax error; *error gets a short reason.
    static std::optional<ExpressionProgram> parse(QStringView text, const QStringList& variables,
                                                  QString* error = nullptr);

    // values[i] is the value of variables[i]; values must hold variableCount() entries.
    // Domain errors give NaN or an infinity, never an exception.
    double evaluate(std::span<const double> values) const;

    int variableCount() const { return m_variableCount; }

    enum class Op : std::uint8_t {
        constant,
        variable,
        negate,
        add,
        subtract,
        multiply,
        divide,
        power,
        sin,
        cos,
        tan,
        asin,
        acos,
        atan,
        sinh,
        cosh,
        tanh,
        sqrt,
        abs,
        ln,
        log10,
        exp,
        sgn,
        ceil,
        floor,
        logBase,
        nrt
    };
    struct Instruction {
        Op op = Op::constant;
        int slot = 0;
        double value = 0;
    };

private:
    friend class ExpressionCompiler;
    ExpressionProgram() = default;

    std::vector<Instruction> m_code;
    int m_maxStack = 0;
    int m_variableCount = 0;
};

} // namespace tavora::notes
