/*
 * Turns the typed text of a formula into a function that can be sampled, and does the numeric work
 * on it: zeros, intersections, slopes, areas and a least-squares line. Text passes through
 * preprocessExpression, freeVariables picks the parameter names out of the result, and the
 * CompiledFunction constructor hands both to ExpressionProgram::parse. The program reads values by
 * index alone, so the name list given to the parser and m_slots must keep the same order. The
 * routines below reach a CompiledFunction through evalAt, where an empty optional marks an
 * undefined point.
 */
#include "src/features/notes/model/expression_eval.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace tavora::notes {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// Counts intervals, not points: a scan evaluates the function kSamples + 1 times.
constexpr int kSamples = 600;
// 80 halvings shrink a bracket by a factor of about 1.2e24, finer than a double resolves unless
// the zero lies close to 0, while still bounding the number of calls.
constexpr int kBisections = 80;
constexpr int kTrapezoids = 400;
constexpr double kSlopeStep = 1e-4;

// Must list the parser's function names plus x, pi and e. A function missing here would show up as
// a free parameter. Matching is case sensitive, so "X" is a parameter while "x" is not.
const QStringList& reservedWords()
{
    static const QStringList words{
        QStringLiteral("sin"),    QStringLiteral("cos"),    QStringLiteral("tan"),
        QStringLiteral("asin"),   QStringLiteral("acos"),   QStringLiteral("atan"),
        QStringLiteral("arcsin"), QStringLiteral("arccos"), QStringLiteral("arctan"),
        QStringLiteral("sinh"),   QStringLiteral("cosh"),   QStringLiteral("tanh"),
        QStringLiteral("sqrt"),   QStringLiteral("abs"),    QStringLiteral("ln"),
        QStringLiteral("log"),    QStringLiteral("exp"),    QStringLiteral("sgn"),
        QStringLiteral("nrt"),    QStringLiteral("ceil"),   QStringLiteral("floor"),
        QStringLiteral("x"),      QStringLiteral("pi"),     QStringLiteral("e")};
    return words;
}

// Scales the argument of every sin(, cos( and tan( by pi/180. The whole argument is wrapped,
// so that sin(x+90) means the sine of x+90 degrees, not of (x degrees)+90 radians.
QString convertDegrees(const QString& text)
{
    // The word boundary keeps asin( and arccos( out, and the required "(" keeps sinh( out. A digit
    // directly before "sin" is no boundary, so "2sin(x)" has to be "2*sin(x)" by the time it gets
    // here.
    static const QRegularExpression trig(QStringLiteral("\\b(sin|cos|tan)\\s*\\("));
    static const QString factor = QStringLiteral("(0.017453292519943295)*");
    // Texts to insert before positions of the source; each match itself is dropped.
    struct Insert {
        qsizetype at;
        QString text;
    };
    std::vector<Insert> inserts;
    std::vector<std::pair<qsizetype, qsizetype>> replaced; // [start, end) of each match
    // The matching ")" of every "(", or -1.
    std::vector<qsizetype> closing(std::size_t(text.size()), -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('(')) {
            open.push_back(i);
        } else if (text[i] == QLatin1Char(')') && !open.empty()) {
            // A ")" without a partner is skipped, and a "(" left open keeps -1.
            closing[std::size_t(open.back())] = i;
            open.pop_back();
        }
    }
    auto it = trig.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The pattern ends in "(", so the last matched character is the parenthesis whose partner
        // is wanted.
        const qsizetype close = closing[std::size_t(m.capturedEnd() - 1)];
        replaced.emplace_back(m.capturedStart(), m.capturedEnd());
        // For "sin(x)" this puts "sin(", the factor and "(" at the start, and an extra ")" before
        // the closing one. An unclosed call gets no inner "(", so it stays exactly one ")" short
        // and the parser still rejects it.
        inserts.push_back({m.capturedStart(), m.captured(1) + QStringLiteral("(") + factor +
                                                  (close >= 0 ? QStringLiteral("(") : QString())});
        if (close >= 0)
            inserts.push_back({close, QStringLiteral(")")});
    }
    if (replaced.empty())
        return text;
    // Nested calls push positions out of order: "sin(cos(x))" gives 0, 10, 4, 9. The copy loop
    // below walks forward only and needs them ascending.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const Insert& l, const Insert& r) { return l.at < r.at; });
    QString result;
    result.reserve(text.size() + qsizetype(inserts.size()) * 28);
    std::size_t next = 0;
    std::size_t match = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        while (next < inserts.size() && inserts[next].at == i)
            result += inserts[next++].text;
        // The insert for this position was written just above. Stepping to one before the match's
        // end lets ++i land on the first character of the argument, which may itself start the
        // next match.
        if (match < replaced.size() && i == replaced[match].first) {
            // The matched "sin (" itself is replaced by the inserted text.
            i = replaced[match].second - 1;
            ++match;
            continue;
        }
        if (i < text.size())
            result += text[i];
    }
    return result;
}

} // namespace

// The order of the passes matters. Roots are expanded before products, so that "√2x" takes the
// whole run and becomes "sqrt(2*x)" rather than "sqrt(2)*x". Degrees come last, because the trig
// pattern relies on the "*" inserted after digits.
QString preprocessExpression(const QString& text, bool degrees)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return QStringLiteral("0");

    // Anchored at the start, so one prefix goes at most. "yy = 1" does not match, since only
    // spaces may stand between the "y" and the "=".
    static const QRegularExpression lead(QStringLiteral("^\\s*(y|f\\s*\\(\\s*x\\s*\\))\\s*="),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = lead.match(s);
    if (m.hasMatch())
        s.remove(0, m.capturedEnd());

    s.replace(QChar(0x03C0), QStringLiteral("pi"));
    s.replace(QChar(0x00B7), QLatin1Char('*'));
    s.replace(QChar(0x00D7), QLatin1Char('*'));
    s.replace(QChar(0x00F7), QLatin1Char('/'));
    s.replace(QChar(0x2212), QLatin1Char('-'));

    // The group stops at the first ")", which is enough for nested parentheses too: all characters
    // after the root sign are put back unchanged, so "√((x+1)*2)" becomes "sqrt((x+1)*2)".
    static const QRegularExpression rootGroup(QStringLiteral("\u221A\\s*\\(([^)]*)\\)"));
    static const QRegularExpression rootRun(QStringLiteral("\u221A\\s*([a-zA-Z0-9.]+)"));
    s.replace(rootGroup, QStringLiteral("sqrt(\\1)"));
    s.replace(rootRun, QStringLiteral("sqrt(\\1)"));
    // Catches root signs that neither pattern took, such as the one in "√-x".
    s.replace(QChar(0x221A), QStringLiteral("sqrt"));

    // One pass of each rule is enough: the second character of a match can't be the first of
    // another, as it is never a digit here and never a ")" in the next rule.
    static const QRegularExpression digitThen(QStringLiteral("(\\d)([a-zA-Z(])"));
    static const QRegularExpression closeThen(QStringLiteral("(\\))([a-zA-Z0-9(])"));
    s.replace(digitThen, QStringLiteral("\\1*\\2"));
    s.replace(closeThen, QStringLiteral("\\1*\\2"));

    if (degrees)
        s = convertDegrees(s);
    return s;
}

// Reads the rewritten text, not the typed one, so the "y" of a leading "y =" is gone and "π" has
// already become the reserved word pi. The text need not parse: "m x" still yields m.
QStringList freeVariables(const QString& text, bool degrees)
{
    static const QRegularExpression word(QStringLiteral("[a-zA-Z]+"));
    QStringList names;
    auto it = word.globalMatch(preprocessExpression(text, degrees));
    while (it.hasNext()) {
        const QString name = it.next().captured(0);
        if (!reservedWords().contains(name) && !names.contains(name))
            names.append(name);
    }
    return names;
}

CompiledFunction::CompiledFunction(const QString& text, bool degrees)
    : m_text(text), m_degrees(degrees)
{
    m_parameterNames = freeVariables(text, degrees);
    QStringList names{QStringLiteral("x"), QStringLiteral("pi"), QStringLiteral("e")};
    names += m_parameterNames;
    // Slot 0 only holds the place of x; evalAt fills it in a copy. For "a*x + b" the slots are x,
    // pi, e, a, b, with a and b starting at 1.0.
    m_slots = {0.0, kPi, kE};
    for (const QString& name : std::as_const(m_parameterNames)) {
        m_parameters.insert(name, 1.0);
        m_slots.push_back(1.0);
    }
    m_program = ExpressionProgram::parse(preprocessExpression(text, degrees), names);
}

void CompiledFunction::setParams(const QMap<QString, double>& parameters)
{
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        m_parameters.insert(it.key(), it.value());
        // x, pi and e are never parameters; unused names are kept but bind nothing.
        const qsizetype index = m_parameterNames.indexOf(it.key());
        // The first three slots are x, pi and e, so b in "a*x + b", at index 1, lives in slot 4.
        if (index >= 0)
            m_slots[std::size_t(index) + 3] = it.value();
    }
}

// Works on a copy of the slots, so that a const call changes no member. Up to 32 slots, that is 29
// parameters, the copy stays on the stack, which spares an allocation for each of the hundreds of
// samples a scan takes.
std::optional<double> CompiledFunction::evalAt(double x) const
{
    if (!m_program)
        return std::nullopt;
    double value = 0;
    constexpr std::size_t kInline = 32;
    if (m_slots.size() <= kInline) {
        std::array<double, kInline> values;
        std::copy(m_slots.begin(), m_slots.end(), values.begin());
        values[0] = x;
        value = m_program->evaluate(std::span<const double>(values.data(), m_slots.size()));
    } else {
        std::vector<double> values = m_slots;
        values[0] = x;
        value = m_program->evaluate(values);
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<double> solveZeros(const std::function<std::optional<double>(double)>& f, double a,
                               double b)
{
    std::vector<double> zeros;
    if (!std::isfinite(a) || !std::isfinite(b))
        return zeros;
    const double step = (b - a) / kSamples;
    double prevX = a;
    std::optional<double> prev = f(a);
    for (int i = 1; i <= kSamples; ++i) {
        // Multiplying before dividing keeps round sample points exact (-1 on [-2, 2]).
        const double x = a + i * (b - a) / kSamples;
        const std::optional<double> cur = f(x);
        if (prev && cur) {
            // An exact zero is recorded by the pair it begins, not the one it ends, so it is
            // pushed once. It needs a defined right neighbour for that.
            if (*prev == 0) {
                zeros.push_back(prevX);
            } else if ((*prev < 0 && *cur > 0) || (*prev > 0 && *cur < 0)) {
                double lo = prevX;
                double hi = x;
                double fLo = *prev;
                double mid = lo;
                for (int k = 0; k < kBisections; ++k) {
                    mid = (lo + hi) / 2;
                    const std::optional<double> fMid = f(mid);
                    // Stops on an exact hit or on an undefined midpoint; mid is reported in both
                    // cases, which is how a pole such as that of 1/x can end up in the list.
                    if (!fMid || *fMid == 0)
                        break;
                    if ((*fMid < 0) == (fLo < 0)) {
                        lo = mid;
                        fLo = *fMid;
                    } else {
                        hi = mid;
                    }
                }
                zeros.push_back(mid);
            }
        }
        prevX = x;
        prev = cur;
    }
    // With b < a the samples run downwards, and the gap test below compares only with the last
    // kept zero.
    std::sort(zeros.begin(), zeros.end());
    // A bound given backwards still spaces the kept zeros by 1.5 sample steps.
    const double minGap = 1.5 * std::fabs(step);
    std::vector<double> kept;
    // On [0, 1] the gap is 1.5 / 600 = 0.0025: zeros at 0.301 and 0.302 merge into the first,
    // while 0.301 and 0.31 both stay.
    for (double z : zeros) {
        if (kept.empty() || z - kept.back() > minGap)
            kept.push_back(z);
    }
    return kept;
}

std::vector<double> findRoots(const CompiledFunction& f, double a, double b)
{
    return solveZeros([&f](double x) { return f.evalAt(x); }, a, b);
}

std::vector<double> findIntersections(const CompiledFunction& f, const CompiledFunction& g,
                                      double a, double b)
{
    return solveZeros(
        [&f, &g](double x) -> std::optional<double> {
            const auto fx = f.evalAt(x);
            const auto gx = g.evalAt(x);
            if (!fx || !gx)
                return std::nullopt;
            const double d = *fx - *gx;
            // Two finite values can still differ by more than a double holds, for example 1e308
            // and -1e308.
            if (!std::isfinite(d))
                return std::nullopt;
            return d;
        },
        a, b);
}

std::optional<double> derivativeAt(const CompiledFunction& f, double x)
{
    const auto right = f.evalAt(x + kSlopeStep);
    const auto left = f.evalAt(x - kSlopeStep);
    if (!right || !left)
        return std::nullopt;
    // For x^2 at 3 this is (9.00060001 - 8.99940001) / 0.0002 = 6. The function is not evaluated
    // at x itself.
    const double slope = (*right - *left) / (2 * kSlopeStep);
    if (!std::isfinite(slope))
        return std::nullopt;
    return slope;
}

double integrate(const CompiledFunction& f, double a, double b)
{
    if (a == b || !std::isfinite(a) || !std::isfinite(b))
        return 0;
    // The sum runs upwards whatever the order of the bounds; the sign is applied on return, so x
    // from 2 to 0 gives -2.
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double width = (hi - lo) / kTrapezoids;
    double sum = 0;
    std::optional<double> prev = f.evalAt(lo);
    for (int i = 1; i <= kTrapezoids; ++i) {
        const std::optional<double> cur = f.evalAt(lo + i * (hi - lo) / kTrapezoids);
        if (prev && cur)
            sum += (*prev + *cur) / 2 * width;
        prev = cur;
    }
    return a > b ? -sum : sum;
}

LinearFit linearFit(const std::vector<Point>& points)
{
    const std::size_t count = points.size();
    if (count < 2)
        return {};
    const double n = double(count);
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    for (const Point& p : points) {
        sx += p.x;
        sy += p.y;
        sxy += p.x * p.y;
        sxx += p.x * p.x;
        syy += p.y * p.y;
    }
    // For (0,1), (1,3), (2,5): d = 3 * 5 - 3 * 3 = 6, slope = (3 * 13 - 3 * 9) / 6 = 2 and
    // intercept = (9 - 2 * 3) / 3 = 1.
    const double d = n * sxx - sx * sx;
    // Equal x values leave the slope undefined, so the mean of y stands in as a flat line.
    if (d == 0)
        return {sy / n, 0, 0};
    LinearFit fit;
    fit.slope = (n * sxy - sx * sy) / d;
    fit.intercept = (sy - fit.slope * sx) / n;
    const double e = n * sxy - sx * sy;
    const double den = d * (n * syy - sy * sy);
    // Equal y values make den 0, and the flat line then fits them exactly, hence 1. The clamp
    // absorbs rounding that would push the ratio just past 1.
    fit.r2 = den > 0 ? std::clamp(e * e / den, 0.0, 1.0) : 1.0;
    // Sums that overflow give no line rather than NaN or infinities.
    if (!std::isfinite(fit.slope) || !std::isfinite(fit.intercept) || !std::isfinite(fit.r2))
        return {};
    return fit;
}

} // namespace tavora::notes
