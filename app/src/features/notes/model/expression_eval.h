#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/expression_parser.h"

namespace tavora::notes {

// The text the evaluator parses: an optional "y =" or "f(x) =" removed, typographic symbols
// replaced, implicit products made explicit and, in degree mode, sin/cos/tan arguments scaled
// by pi/180. Blank text becomes "0".
QString preprocessExpression(const QString& text, bool degrees);

// The parameter names of an expression in order of first appearance: every run of ASCII
// letters that is not a function name, x, pi or e.
QStringList freeVariables(const QString& text, bool degrees);

// One plotted function y = f(x) with free parameters, compiled once.
class CompiledFunction {
public:
    // Never fails: a text that does not parse gives an invalid function.
    CompiledFunction(const QString& text, bool degrees);

    bool isValid() const { return m_program.has_value(); }
    const QString& text() const { return m_text; }
    bool degrees() const { return m_degrees; }
    // The expression's free parameters, in order of first appearance.
    QStringList parameterNames() const { return m_parameterNames; }
    // The current parameter values (1.0 until set).
    const QMap<QString, double>& parameters() const { return m_parameters; }

    // Copies each given value into the parameter map, replacing earlier ones.
    void setParams(const QMap<QString, double>& parameters);

    // The value at x; none for an invalid function, NaN or an infinite result.
    std::optional<double> evalAt(double x) const;

private:
    QString m_text;
    bool m_degrees = false;
    QStringList m_parameterNames;
    QMap<QString, double> m_parameters;
    // Slot 0 is x, then pi, e and the parameters in m_parameterNames order.
    std::vector<double> m_slots;
    std::optional<ExpressionProgram> m_program;
};

// The zeros of f on [a, b], ascending: sign changes between 601 samples, refined by bisection.
std::vector<double> solveZeros(const std::function<std::optional<double>(double)>& f, double a,
                               double b);
std::vector<double> findRoots(const CompiledFunction& f, double a, double b);
// Where f and g meet on [a, b]; a point where either has no value has no difference.
std::vector<double> findIntersections(const CompiledFunction& f, const CompiledFunction& g,
                                      double a, double b);
// Central difference with h = 1e-4; none when either side has no value.
std::optional<double> derivativeAt(const CompiledFunction& f, double x);
// Signed area by 400 trapezoids; trapezoids touching an undefined point count nothing.
double integrate(const CompiledFunction& f, double a, double b);

struct LinearFit {
    double intercept = 0;
    double r2 = 0;
    double slope = 0;
};
// The least-squares line; fewer than two points or equal x values give a flat line.
LinearFit linearFit(const std::vector<Point>& points);

} // namespace tavora::notes
